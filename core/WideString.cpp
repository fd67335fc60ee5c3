#include "core/WideString.h"

#include <climits>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <new>

#include "core/Q47Error.h"

namespace {

// glibc refuses bytes of 0x80 and above in the C locale, where scripts expect
// Latin-1 text to pass unchanged: there the conversion is done by hand.
bool IsCLocale() {
  const char* name = std::setlocale(LC_CTYPE, nullptr);
  return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
}

std::wstring Widen(const char* text) {
  std::wstring wide;
  if (text == nullptr) return wide;
  const size_t length = std::strlen(text);
  wide.reserve(length);
  if (IsCLocale()) {
    for (size_t i = 0; i < length; ++i) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(text[i])));
    return wide;
  }
  std::mbstate_t state{};
  size_t at = 0;
  while (at < length) {
    wchar_t unit;
    const size_t used = std::mbrtowc(&unit, text + at, length - at, &state);
    // A bad or cut-off sequence ends the text cleanly.
    if (used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2) || used == 0) break;
    wide.push_back(unit);
    at += used;
  }
  return wide;
}

std::string Narrow(const wchar_t* text) {
  std::string narrow;
  if (text == nullptr) return narrow;
  const size_t length = std::wcslen(text);
  narrow.reserve(length);
  if (IsCLocale()) {
    for (size_t i = 0; i < length; ++i) {
      const auto unit = static_cast<unsigned long>(text[i]);
      narrow.push_back(unit <= 0xFF ? static_cast<char>(unit) : '?');
    }
    return narrow;
  }
  std::mbstate_t state{};
  char bytes[MB_LEN_MAX];
  for (size_t i = 0; i < length; ++i) {
    const size_t used = std::wcrtomb(bytes, text[i], &state);
    if (used == static_cast<size_t>(-1)) {
      narrow.push_back('?');
      state = std::mbstate_t{};
      continue;
    }
    narrow.append(bytes, used);
  }
  return narrow;
}

// Out of memory is the host's error, not the standard library's: it reaches
// the script call layer like every other failure. The target keeps its text.
template <class Convert>
auto Converted(Convert convert) {
  try {
    return convert();
  } catch (const std::bad_alloc&) {
    throw CQ47Error("[CStr<wchar_t>::operator =] Failed to allocate memory for string", true);
  }
}

}  // namespace

CStr<wchar_t>::CStr(const char* text) : std::wstring(Converted([&] { return Widen(text); })) {}

CStr<wchar_t>& CStr<wchar_t>::operator=(const char* text) {
  std::wstring::operator=(Converted([&] { return Widen(text); }));
  return *this;
}

std::string CStr<wchar_t>::ToNarrow(const wchar_t* text) {
  return Converted([&] { return Narrow(text); });
}
