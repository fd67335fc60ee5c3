/*
 * Each conversion pushes its whole input through a Crypto++ pipeline while the StringSource is
 * being constructed, so the string behind the sink is complete when returned.
 */
#include "modules/HexText.h"

#include <cryptopp/filters.h>
#include <cryptopp/hex.h>

namespace HexText {

std::string Encode(const std::string& bytes) {
  std::string hex;
  CryptoPP::StringSource source(bytes, true, new CryptoPP::HexEncoder(new CryptoPP::StringSink(hex), true, 0, ""));
  return hex;
}

std::string Decode(const std::string& text) {
  std::string bytes;
  CryptoPP::StringSource source(text, true, new CryptoPP::HexDecoder(new CryptoPP::StringSink(bytes)));
  return bytes;
}

}  // namespace HexText
