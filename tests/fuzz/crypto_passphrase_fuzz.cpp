// Feeds arbitrary bytes to decryptDES and decryptDESMAC under the passphrase
// the seeds were sealed with, so that mutations reach past the key check.
// Both must answer bytes or nil and never raise.
#include <cstdlib>

#include "CryptoFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace CryptoFuzz;
  Session session;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const LuaHandle sealed = RawString(input);
  try {
    Crypto().decryptDES(sealed, "fuzz passphrase");
    Crypto().decryptDESMAC(sealed, "fuzz passphrase");
  } catch (const CQ47Error&) {
    std::abort();  // the decryptors answer nil instead
  }
  return 0;
}
