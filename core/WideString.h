#pragma once

#include <string>

// Carries text between the scripts' 8-bit strings and the 3D engine's wide
// strings. Only the wide form exists.
template <class T>
class CStr;

// A wide string made from narrow text. In the C locale, which the host never
// changes itself, every byte becomes the unit of the same value and back, so
// 8-bit texts round-trip unchanged; in a locale a script has set, the C
// library converts, keeping the text before a sequence it cannot read.
template <>
class CStr<wchar_t> : public std::wstring {
 public:
  CStr() = default;
  // Null gives the empty string.
  CStr(const char* text);  // NOLINT: converts implicitly, as engine calls expect
  CStr& operator=(const char* text);

  // A unit the narrow form cannot hold becomes '?'. Null gives "".
  static std::string ToNarrow(const wchar_t* text);
};

using CWideString = CStr<wchar_t>;
