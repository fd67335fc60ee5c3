#pragma once

#include <string>

// Upper-case hex text of bytes and back, as tests and fuzz targets give
// q47crypto its keys and codes. FromHex expects clean pairs of digits.
inline std::string CryptoToHex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

inline std::string CryptoFromHex(const std::string& text) {
  std::string bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2) bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  return bytes;
}
