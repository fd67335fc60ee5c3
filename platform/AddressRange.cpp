#include "platform/AddressRange.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstdint>

namespace Platform {

bool FindAddressRange(AddressRange& range, size_t size, size_t alignment) {
  range = AddressRange{};
  // Under an address-space limit a reservation of the whole window fails
  // although the addresses are free; the largest trial the limit allows
  // still finds where the free addresses are, and the window reaches down
  // from its end over addresses the system has handed to nobody yet.
  for (size_t trial = size; trial >= alignment; trial /= 2) {
    size_t total = trial + alignment;
    void* p = mmap(nullptr, total, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) continue;
    munmap(p, total);
    uintptr_t end = (reinterpret_cast<uintptr_t>(p) + alignment - 1 + trial) & ~(uintptr_t(alignment) - 1);
    if (end < size) return false;
    range.start = reinterpret_cast<char*>(end - size);
    range.size = size;
    return true;
  }
  return false;
}

MapResult MapAddressRange(const AddressRange& range, size_t offset, size_t length, bool largePages) {
  char* at = range.start + offset;
  void* p = mmap(at, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (p == MAP_FAILED) return errno == EEXIST ? MapResult::Taken : MapResult::Refused;
  if (p != at) {  // a system that reads the flag as a hint mapped it elsewhere
    munmap(p, length);
    return MapResult::Taken;
  }
#ifdef MADV_HUGEPAGE
  if (largePages) madvise(at, length, MADV_HUGEPAGE);  // advice only: refused where unsupported
#endif
  return MapResult::Mapped;
}

bool UnmapAddressRange(const AddressRange& range, size_t offset, size_t length) {
  return munmap(range.start + offset, length) == 0;
}

}  // namespace Platform
