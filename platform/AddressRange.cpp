#include "platform/AddressRange.h"

#include <sys/mman.h>

#include <cstdint>

namespace Platform {

bool ReserveAddressRange(AddressRange& range, size_t size, size_t alignment) {
  range = AddressRange{};
  size_t total = size + alignment;
  void* p = mmap(nullptr, total, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return false;
  uintptr_t start = (reinterpret_cast<uintptr_t>(p) + alignment - 1) & ~(uintptr_t(alignment) - 1);
  range.mapping = static_cast<char*>(p);
  range.mappingSize = total;
  range.start = reinterpret_cast<char*>(start);
  range.size = size;
  return true;
}

bool CommitAddressRange(const AddressRange& range, size_t offset, size_t length, bool largePages) {
  char* at = range.start + offset;
  if (mprotect(at, length, PROT_READ | PROT_WRITE) != 0) return false;
#ifdef MADV_HUGEPAGE
  if (largePages) madvise(at, length, MADV_HUGEPAGE); // advice only: refused where unsupported
#endif
  return true;
}

void ReleaseAddressRange(AddressRange& range) {
  if (range.mapping != nullptr) munmap(range.mapping, range.mappingSize);
  range = AddressRange{};
}

}  // namespace Platform
