#include "platform/Memory.h"

#include <malloc.h>

namespace Platform {

void ReturnLargeBlocksWhenFreed() {
  // Setting either bound also stops the runtime from moving them.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 4 << 20);
}

void ReturnFreeHeapEnd() { malloc_trim(0); }

}  // namespace Platform
