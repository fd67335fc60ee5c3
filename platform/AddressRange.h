#pragma once

#include <cstddef>

namespace Platform {

// A window of addresses that one owner maps parts of as it needs them and
// gives back when it no longer does. The window itself holds neither memory
// nor addresses: the system may hand any part of it that the owner has not
// mapped to anyone else, so the owner keeps its own record of what it
// holds. A plain record, so that records filled field by field (the script
// runtime's) can hold one; all fields zero is a window of no addresses.
struct AddressRange {
  char* start;  // a multiple of the alignment asked for
  size_t size;  // 0: no window
};

// Finds a window of `size` bytes starting at a multiple of `alignment` (a
// power of two, a multiple of the page size) where nothing is mapped: it
// ends where a trial reservation of the whole window, or of the largest
// part of it that an address-space limit lets the process take, ended, and
// the system places later mappings of its own from its top down. False,
// with the window empty, when not even `alignment` bytes can be reserved.
bool FindAddressRange(AddressRange& range, size_t size, size_t alignment);

enum class MapResult {
  Mapped,   // the part is the owner's, readable and writable
  Taken,    // something else is mapped in it: it is not the owner's to map
  Refused,  // the system has no memory or addresses left for it
};

// Maps [offset, offset + length) of the window readable and writable,
// where nothing else lies. `largePages` asks for the part to be backed by
// large pages where the system offers them: fewer faults and fewer address
// translations for memory that is visited all over.
MapResult MapAddressRange(const AddressRange& range, size_t offset, size_t length, bool largePages);

// Gives [offset, offset + length), mapped by MapAddressRange, back to the
// system, its addresses with its memory; false when the system refuses (it
// may, when the cut leaves it more mappings than it allows a process), and
// the part then stays mapped as it was.
bool UnmapAddressRange(const AddressRange& range, size_t offset, size_t length);

}  // namespace Platform
