/*
 * Splits and normalises paths, matches wildcards and turns text into integers and back. Each path
 * getter parses the whole path anew and keeps one piece of it. The integer readers report no
 * errors: text without digits counts as 0 and values too large are held at an end of int.
 */
#include "core/Utilities.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "platform/FileSystem.h"

bool FileExists(const std::string& path) { return Platform::PathExists(path); }

namespace {

struct SplitPath {
  std::string drive, directory, fileName, extension;

  explicit SplitPath(const std::string& path) {
    size_t start = 0;
    if (path.size() >= 2 && path[1] == ':') {
      drive = path.substr(0, 2);
      start = 2;
    }
    size_t separator = path.find_last_of("\\/");
    size_t nameStart = start;
    if (separator != std::string::npos && separator >= start) {
      directory = path.substr(start, separator + 1 - start);
      nameStart = separator + 1;
    }
    size_t dot = path.rfind('.');
    // A dot before the file name belongs to a directory: in "a.b/c" it is at 1 while the name
    // starts at 4, so there is no extension. ".cfg" is all extension with an empty name.
    if (dot != std::string::npos && dot >= nameStart) {
      fileName = path.substr(nameStart, dot - nameStart);
      extension = path.substr(dot);
    } else {
      fileName = path.substr(nameStart);
    }
  }
};

}  // namespace

std::string GetDrive(const std::string& path) { return SplitPath(path).drive; }
std::string GetDirectory(const std::string& path) { return SplitPath(path).directory; }
std::string GetFileName(const std::string& path) { return SplitPath(path).fileName; }
std::string GetExtension(const std::string& path) { return SplitPath(path).extension; }
bool HasExtension(const std::string& name) { return !GetExtension(name).empty(); }

static void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  // Resumes after the inserted text, so a replacement that contains the sought text is not
  // replaced again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

void NormalisePathSeparators(std::string& path, const std::string& separator) {
  if (separator.empty()) return;
  ReplaceAll(path, separator == "\\" ? "/" : "\\", separator);
  const std::string doubled = separator + separator;
  // Searches again from the same place, because a run of three leaves another pair there: "a///b"
  // becomes "a//b", then "a/b".
  for (size_t at = path.find(doubled); at != std::string::npos; at = path.find(doubled, at))
    path.erase(at, separator.size());
}

bool WildcardMatch(const std::string& text, const std::string& pattern) {
  size_t t = 0, p = 0;
  while (p < pattern.size() && t < text.size()) {
    char c = pattern[p];
    if (c == '*') {
      while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '?')) ++p;
      if (p == pattern.size()) return true;
      // Jumps to the first occurrence of the next literal, which the increments below then step
      // past: "a.b.txt" fails "*.txt" because after the first dot 'b' is not 't'.
      t = text.find(pattern[p], t);
      if (t == std::string::npos) return false;
    } else if (c != '?' && c != text[t]) {
      return false;
    }
    ++p;
    ++t;
  }
  return p == pattern.size() && t == text.size();
}

int HexStringToInt(const std::string& text) {
  // Read from the most significant digit on, the value only grows: once it
  // passes 32 bits it is held, whatever further digits say.
  const uint64_t beyond = 0x100000000ULL;
  uint64_t value = 0;
  for (size_t i = 2; i < text.size(); ++i) {
    const char c = text[i];
    uint64_t digit = 0;
    if (c >= '0' && c <= '9')
      digit = static_cast<uint64_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<uint64_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<uint64_t>(c - 'A' + 10);
    // The value is below 2^32 here, so the product fits 64 bits. "0x1F" gives 1 * 16 + 15 = 31.
    value = value * 16 + digit;
    if (value >= beyond) return INT_MAX;
  }
  return static_cast<int>(static_cast<uint32_t>(value));
}

int DecimalStringToInt(const std::string& text) {
  size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  const bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  // Beyond 2^31 the value is held, whatever further digits say.
  const long long beyond = 2147483648LL;
  long long magnitude = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    if (magnitude < beyond) magnitude = magnitude * 10 + (text[at] - '0');
  // Held values include exactly 2^31, which is INT_MIN when negated but one too many for INT_MAX.
  if (negative) return magnitude >= beyond ? INT_MIN : static_cast<int>(-magnitude);
  return magnitude >= beyond ? INT_MAX : static_cast<int>(magnitude);
}

int IntegerStringToInt(const std::string& text) {
  // Only a lower-case "0x" at the very start selects hexadecimal; "0X10" and "-0x10" are read as
  // decimal and stop at the letter, giving 0.
  return text.compare(0, 2, "0x") == 0 ? HexStringToInt(text) : DecimalStringToInt(text);
}

std::string ByteToHexString(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value));
  return std::string(text);
}
