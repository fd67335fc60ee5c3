// Feeds arbitrary text as hex input. Every pair of hex digits is one byte and
// every other character is skipped, so the bytes that come back through ARC4
// twice are known; codes given as hex text are read the same way.
#include <cctype>
#include <cstdlib>

#include "CryptoFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace CryptoFuzz;
  Session session;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string digits;
  for (char c : text)
    if (std::isxdigit(static_cast<unsigned char>(c))) digits += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (digits.size() % 2 != 0) digits.pop_back();

  Crypto().setHexInputEnabled(true);
  Crypto().setHexOutputEnabled(true);
  const LuaHandle input = RawString(text);
  const LuaHandle once = Crypto().encryptARC4(input, "key");
  const LuaHandle twice = Crypto().decryptARC4(once, "key");
  if (!twice.IsString() || std::string(twice.GetString(), twice.StrLen()) != digits) std::abort();

  Run([&] { Crypto().hmacSHA256verify(input, input, "key"); });
  Crypto().setHexInputEnabled(false);
  Run([&] { Crypto().macMD5verify(input, input, "0123456789abcdef"); });
  return 0;
}
