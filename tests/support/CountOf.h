#pragma once

#include <string>

namespace TestSupport {

// How often `part` stands in `text`, overlaps counted.
inline int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace TestSupport
