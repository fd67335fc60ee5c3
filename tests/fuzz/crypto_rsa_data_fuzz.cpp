// Feeds arbitrary bytes to decryptRSA as a ciphertext and to verifyRSA as a
// signature and message, under one fixed 1024-bit key pair (the OpenSSL
// fixture of the module tests). decryptRSA answers bytes or nil and
// verifyRSA a boolean; neither may raise.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "CryptoFuzzSupport.h"

namespace {

std::string Fixture(const char* name) {
  std::string folder = __FILE__;
  folder = folder.substr(0, folder.find_last_of('/'));
  std::ifstream file(folder + "/../modules/fixtures/" + name, std::ios::binary);
  if (!file) std::abort();
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace CryptoFuzz;
  Session session;
  static const std::string privateKey = Hex(Fixture("rsa1024_private.der"));
  static const std::string publicKey = Hex(Fixture("rsa1024_public.der"));
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    Crypto().decryptRSA(ByteTable(bytes), RawString(privateKey));
    const size_t split = bytes.size() < 128 ? bytes.size() : 128;
    Crypto().verifyRSA(RawString(bytes.substr(split)), ByteTable(bytes.substr(0, split)), RawString(publicKey));
  } catch (const CQ47Error&) {
    std::abort();
  }
  return 0;
}
