#pragma once

#include <cstddef>

namespace Platform {

// A range of addresses reserved for one owner, that costs no memory until
// parts of it are made usable and then touched. A plain record, so that
// records filled field by field (the script runtime's) can hold one; all
// fields zero is a range that holds nothing.
struct AddressRange {
  char* mapping;      // what the system handed out
  size_t mappingSize;
  char* start;        // aligned start of the usable range
  size_t size;        // 0: no range
};

// Reserves `size` bytes starting at a multiple of `alignment` (a power of
// two, a multiple of the page size); false, with the range empty, when the
// system refuses.
bool ReserveAddressRange(AddressRange& range, size_t size, size_t alignment);

// Makes [offset, offset + length) readable and writable; false when the
// system refuses. `largePages` asks for the part to be backed by large
// pages where the system offers them: fewer faults and fewer address
// translations for memory that is visited all over.
bool CommitAddressRange(const AddressRange& range, size_t offset, size_t length, bool largePages);

// Gives the whole range back and empties the record.
void ReleaseAddressRange(AddressRange& range);

}  // namespace Platform
