#pragma once

#include <cstdint>
#include <string>

namespace Platform {

// A UUID laid out like the target's GUID: the first three groups are numbers,
// the last eight bytes are kept in text order.
struct Uuid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
};

// A random (version 4) UUID from the operating system's random source.
// False when the source could not be read; the UUID is then left unchanged.
bool CreateUuid(Uuid& uuid);

// The 36-character text form: lower-case hexadecimal digits in the groups
// 8-4-4-4-12 joined by "-".
std::string FormatUuid(const Uuid& uuid);

// Reads a text in the form FormatUuid writes, digits in either case. False,
// with the UUID unchanged, for anything else.
bool ParseUuid(const char* text, Uuid& uuid);

}  // namespace Platform
