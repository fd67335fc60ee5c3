// Feeds arbitrary bytes as DER keys: as a private key to createPublicKeyRSA,
// and as a public key to encryptRSA and verifyRSA, given as hex text or (first
// byte odd) as a byte table. A key that is no key must end in the module's
// failure forms, never in a crash, a hang or unbounded work.
#include "CryptoFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace CryptoFuzz;
  Session session;
  if (size == 0) return 0;
  const std::string der(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool asTable = (data[0] & 1) != 0;
  auto key = [&] { return asTable ? ByteTable(der) : RawString(Hex(der)); };
  Run([&] { Crypto().createPublicKeyRSA(key()); });
  Run([&] { Crypto().encryptRSA(RawString("message"), key()); });
  Run([&] { Crypto().verifyRSA(RawString("message"), ByteTable(std::string(128, '\x5a')), key()); });
  return 0;
}
