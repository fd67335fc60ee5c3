#pragma once

#include <exception>

// Thrown by a single kind's map for an id it does not hold. Deliberately not a
// CQ47Error: a failed lookup publishes no Error event, and only callers that
// expect it (the script modules, which turn it into a script error) catch it.
// Callers that may meet such an id test Exists first or use the collection,
// which answers null instead.
class CUnitNotFoundError : public std::exception {
 public:
  // The two texts scripts and logs see; the object keeps only the pointer.
  static constexpr const char* kGetUnit = "[CWorldMap::GetUnit] Unit not found.";
  static constexpr const char* kCopyUnit = "[CWorldMap::CopyUnit] Unit not found.";

  explicit CUnitNotFoundError(const char* text) : m_text(text) {}
  const char* what() const noexcept override { return m_text; }

 private:
  const char* m_text;
};
