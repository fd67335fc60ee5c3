/*
 * Canonicalises a URL in a fixed order: optional decoding, resolution of the path's dot segments,
 * then escaping unless the flags forbid it. Decoding comes first, so an escaped segment such as
 * "%2e%2e" is resolved too. Each step returns its own string, and the caller's output is written
 * only once the result is known to fit.
 */
#include "platform/Url.h"

#include <cstring>
#include <vector>

namespace Platform {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Decode(const std::string& text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    int high, low;
    // An escape needs two hex digits after the percent sign, so "%zz" or a final "%4" is copied as
    // it stands. Decoded characters are not scanned again: "%2541" gives "%41".
    if (text[i] == '%' && i + 2 < text.size() && (high = HexValue(text[i + 1])) >= 0 &&
        (low = HexValue(text[i + 2])) >= 0) {
      decoded += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

bool IsUnsafe(unsigned char c) { return c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\^`{|}", c) != nullptr; }

std::string Encode(const std::string& text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string encoded;
  for (unsigned char c : text) {
    if (IsUnsafe(c)) {
      encoded += '%';
      encoded += kDigits[c >> 4];
      encoded += kDigits[c & 15];
    } else {
      encoded += static_cast<char>(c);
    }
  }
  return encoded;
}

// Resolves "." and ".." segments of an absolute path; ".." never climbs
// above the root.
std::string RemoveDotSegments(const std::string& path) {
  std::vector<std::string> segments;
  size_t start = 1;
  bool directory = false;
  // The bound includes the size itself, so a trailing slash yields a last empty segment: "/a/"
  // splits into "a" and "" and keeps its slash.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string segment = path.substr(start, end - start);
    directory = segment == "." || segment == "..";
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string resolved;
  for (const std::string& segment : segments) resolved += "/" + segment;
  // A path ending in a dot segment keeps a closing slash: "/a/b/.." leaves "/a" and becomes "/a/".
  if (directory || resolved.empty()) resolved += "/";
  return resolved;
}

std::string ResolvePath(const std::string& url) {
  size_t scheme = url.find("://");
  if (scheme == std::string::npos || scheme == 0) return url;
  size_t pathStart = url.find('/', scheme + 3);
  size_t pathEnd = url.find_first_of("?#", scheme + 3);
  // A slash after "?" or "#" belongs to the query or fragment and starts no path.
  if (pathStart == std::string::npos || (pathEnd != std::string::npos && pathEnd < pathStart)) return url;
  if (pathEnd == std::string::npos) pathEnd = url.size();
  return url.substr(0, pathStart) + RemoveDotSegments(url.substr(pathStart, pathEnd - pathStart)) +
         url.substr(pathEnd);
}

}  // namespace

bool CanonicalizeUrl(const std::string& url, uint32_t flags, size_t capacity, std::string& out) {
  std::string result = (flags & kUrlDecode) ? Decode(url) : url;
  result = ResolvePath(result);
  if (!(flags & kUrlNoEncode)) result = Encode(result);
  if (result.size() + 1 > capacity) return false;
  out = result;
  return true;
}

}  // namespace Platform
