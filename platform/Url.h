#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Platform {

// Flags of URL canonicalisation, numbered as on the target.
enum : uint32_t {
  kUrlDecode = 0x10000000,    // turn "%" escapes back into characters
  kUrlNoEncode = 0x20000000,  // leave unsafe characters as they are
};

// Our stand-in for the target's URL canonicalisation: with the flags 0,
// unsafe characters (controls, space, bytes above 0x7E and " < > \ ^ ` { | })
// become "%" escapes with upper-case digits, while "%" itself stays; with
// kUrlDecode every valid escape is decoded first. In a URL of the form
// scheme://host/path the "." and ".." segments of the path are resolved.
// False when the result with its terminating zero does not fit in
// `capacity` characters.
bool CanonicalizeUrl(const std::string& url, uint32_t flags, size_t capacity, std::string& out);

}  // namespace Platform
