/*
 * Makes random version 4 UUIDs and converts between the structure and its 36-character text.
 * Generation and parsing both fill 16 bytes in text order and share one step that packs them into
 * the fields, so formatting a parsed text gives the same digits back, in lower case. Both leave
 * the caller's structure untouched on failure.
 */
#include "platform/Uuid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Platform {

static bool ReadRandom(uint8_t* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    // A call may return fewer bytes than asked or be interrupted by a signal, so the loop goes on
    // after what is already filled.
    ssize_t got = getrandom(bytes + done, size - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    done += static_cast<size_t>(got);
  }
  if (done == size) return true;
  // The fallback fills the whole buffer again from its start.
  FILE* source = std::fopen("/dev/urandom", "rb");
  if (source == nullptr) return false;
  bool ok = std::fread(bytes, 1, size, source) == size;
  std::fclose(source);
  return ok;
}

// The bytes in text order, as the target's generator filled them.
static void FromBytes(const uint8_t* bytes, Uuid& uuid) {
  uuid.data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) |
               (uint32_t(bytes[2]) << 8) | bytes[3];
  uuid.data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  uuid.data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  std::memcpy(uuid.data4, bytes + 8, 8);
}

bool CreateUuid(Uuid& uuid) {
  uint8_t bytes[16];
  if (!ReadRandom(bytes, sizeof bytes)) return false;
  // Only the upper four bits change: 0xAB becomes 0x4B.
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  FromBytes(bytes, uuid);
  return true;
}

std::string FormatUuid(const Uuid& uuid) {
  char text[37];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                static_cast<unsigned>(uuid.data1), uuid.data2, uuid.data3, uuid.data4[0],
                uuid.data4[1], uuid.data4[2], uuid.data4[3], uuid.data4[4], uuid.data4[5],
                uuid.data4[6], uuid.data4[7]);
  return std::string(text);
}

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseUuid(const char* text, Uuid& uuid) {
  if (text == nullptr || std::strlen(text) != 36) return false;
  uint8_t bytes[16];
  int count = 0;
  for (int i = 0; i < 36;) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return false;
      ++i;
      continue;
    }
    // The groups between the dashes have even lengths, so a pair never spans a dash, and the last
    // pair reads indexes 34 and 35.
    int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[count++] = static_cast<uint8_t>((high << 4) | low);
    i += 2;
  }
  FromBytes(bytes, uuid);
  return true;
}

}  // namespace Platform
