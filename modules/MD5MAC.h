#pragma once

#include <cstdint>
#include <string>

#include <cryptopp/cryptlib.h>

namespace Q47 {

// MD5-MAC: the MDx-MAC construction over MD5's compression function, with
// its fixed 16-byte key and 16-byte code. Crypto++ no longer ships it, and
// scripts keep codes made by earlier builds, so it lives here as a Crypto++
// MAC: keying goes through the library's key-length check ("MD5-MAC: 15 is
// not a valid key length"), and Verify uses the library's constant-time
// comparison.
class MD5MAC : public CryptoPP::MessageAuthenticationCode {
 public:
  enum { KEYLENGTH = 16, DIGESTSIZE = 16, BLOCKSIZE = 64 };

  MD5MAC();
  // Keyed at once; a key of another length throws InvalidKeyLength.
  MD5MAC(const CryptoPP::byte* key, size_t length);
  ~MD5MAC() override;

  static const char* StaticAlgorithmName() { return "MD5-MAC"; }
  std::string AlgorithmName() const override { return StaticAlgorithmName(); }

  size_t MinKeyLength() const override { return KEYLENGTH; }
  size_t MaxKeyLength() const override { return KEYLENGTH; }
  size_t DefaultKeyLength() const override { return KEYLENGTH; }
  size_t GetValidKeyLength(size_t) const override { return KEYLENGTH; }
  IV_Requirement IVRequirement() const override { return NOT_RESYNCHRONIZABLE; }

  void Update(const CryptoPP::byte* input, size_t length) override;
  void TruncatedFinal(CryptoPP::byte* digest, size_t digestSize) override;
  void Restart() override;
  unsigned int DigestSize() const override { return DIGESTSIZE; }
  unsigned int BlockSize() const override { return BLOCKSIZE; }

 protected:
  const CryptoPP::Algorithm& GetAlgorithm() const override { return *this; }
  void UncheckedSetKey(const CryptoPP::byte* key, unsigned int length, const CryptoPP::NameValuePairs& params) override;

 private:
  void Compress(const CryptoPP::byte* block);
  void Wipe();

  // The chaining value starts from the first subkey; the second shifts each
  // round's additive constants; the third makes the closing block.
  uint32_t m_initial[4];
  uint32_t m_roundKeys[4];
  CryptoPP::byte m_closing[BLOCKSIZE];
  uint32_t m_state[4];
  CryptoPP::byte m_buffer[BLOCKSIZE];
  uint64_t m_length;  // message bytes since the last restart
};

}  // namespace Q47
