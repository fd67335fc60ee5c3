#include "platform/Memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>

namespace Platform {

void ReturnLargeBlocksWhenFreed() {
  // Setting either bound also stops the runtime from moving them.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 4 << 20);
}

void ReturnFreeHeapEnd() { malloc_trim(0); }

void* MapLargeBlock(size_t size) noexcept {
  // Mapped a large page longer and cut to a large page's boundary: only
  // whole aligned large pages can be backed by one.
  const size_t mapped = size + kLargePageSize;
  void* made = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (made == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(made);
  const uintptr_t aligned = (start + kLargePageSize - 1) & ~(uintptr_t{kLargePageSize} - 1);
  if (aligned > start) munmap(made, aligned - start);
  const uintptr_t end = start + mapped, blockEnd = aligned + size;
  if (end > blockEnd) munmap(reinterpret_cast<void*>(blockEnd), end - blockEnd);
  void* block = reinterpret_cast<void*>(aligned);
  // Only advice: without large pages the block works in small ones.
  madvise(block, size, MADV_HUGEPAGE);
  return block;
}

void UnmapLargeBlock(void* block, size_t size) noexcept { munmap(block, size); }

}  // namespace Platform
