// Feeds arbitrary bytes to decompressZLIB, as a string or (first byte odd) as
// a byte table, with hex output on when the first byte's second bit is set.
// Every outcome but a result or the module's failure is a fault.
#include "CryptoFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace CryptoFuzz;
  Session session;
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  Crypto().setHexOutputEnabled((data[0] & 2) != 0);
  Run([&] { Crypto().decompressZLIB((data[0] & 1) ? ByteTable(input) : RawString(input)); });
  return 0;
}
