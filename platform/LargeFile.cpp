/*
 * Passes seeks and tells to fseeko and ftello, and refuses to compile where off_t would cut
 * offsets.
 */
#include "platform/LargeFile.h"

#include <sys/types.h>

static_assert(sizeof(off_t) == 8, "64-bit file offsets");

namespace Platform {

int SeekFile64(std::FILE* file, int64_t offset, int origin) {
  return fseeko(file, static_cast<off_t>(offset), origin);
}

int64_t TellFile64(std::FILE* file) { return static_cast<int64_t>(ftello(file)); }

}  // namespace Platform
