#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "host/script/ScriptModule.h"
#include "script/LuaHandle.h"

namespace CryptoPP {
class BufferedTransformation;
class HashTransformation;
class StreamTransformation;
}  // namespace CryptoPP

namespace Q47 {

class CCryptoSource;

// The script module q47crypto: checksums, hashes, MACs, zlib compression,
// passphrase and ARC4 encryption, and RSA keys, encryption and signatures,
// over Crypto++.
//
// Bytes cross in one convention: a byte input is a string (raw bytes, or hex
// text while hex input is on) or a table of byte values from key 1; keys,
// expected codes, RSA ciphertexts and signatures given as strings are always
// hex text; results are upper-case hex text while hex output is on, else
// tables of byte values from key 1. Each script state has its own module
// object and so its own pair of switches.
class q47crypto : public CScriptModule {
 public:
  explicit q47crypto(CScriptManager* manager);
  ~q47crypto() override;

  bool getHexOutputEnabled();
  void setHexOutputEnabled(bool enabled);
  bool getHexInputEnabled();
  void setHexInputEnabled(bool enabled);

  LuaHandle checksumCRC(LuaHandle input);
  LuaHandle checksumADLER(LuaHandle input);
  LuaHandle hashMD2(LuaHandle input);
  LuaHandle hashRIPEMD160(LuaHandle input);
  LuaHandle hashSHA160(LuaHandle input);
  LuaHandle hashSHA256(LuaHandle input);
  LuaHandle hashSHA512(LuaHandle input);

  LuaHandle macMD5(LuaHandle input, const char* key);
  bool macMD5verify(LuaHandle expected, LuaHandle message, const char* key);
  LuaHandle hmacMD5(LuaHandle input, const char* key);
  bool hmacMD5verify(LuaHandle expected, LuaHandle message, const char* key);
  LuaHandle hmacSHA160(LuaHandle input, const char* key);
  bool hmacSHA160verify(LuaHandle expected, LuaHandle message, const char* key);
  LuaHandle hmacSHA256(LuaHandle input, const char* key);
  bool hmacSHA256verify(LuaHandle expected, LuaHandle message, const char* key);
  LuaHandle hmacSHA512(LuaHandle input, const char* key);
  bool hmacSHA512verify(LuaHandle expected, LuaHandle message, const char* key);

  LuaHandle compressZLIB(LuaHandle input);
  LuaHandle decompressZLIB(LuaHandle input);
  // The output replaces an older file only once it is written whole: after
  // any failure the older file is as it was.
  bool compressFileZLIB(const char* inputPath, const char* outputPath);
  bool decompressFileZLIB(const char* inputPath, const char* outputPath);

  LuaHandle encryptDES(LuaHandle input, const char* passphrase);
  LuaHandle decryptDES(LuaHandle input, const char* passphrase);
  LuaHandle encryptDESMAC(LuaHandle input, const char* passphrase);
  LuaHandle decryptDESMAC(LuaHandle input, const char* passphrase);
  LuaHandle encryptARC4(LuaHandle input, const std::string& key);
  LuaHandle decryptARC4(LuaHandle input, const std::string& key);

  LuaHandle createPrivateKeyRSA(int bits);
  LuaHandle createPublicKeyRSA(LuaHandle privateKey);
  LuaHandle encryptRSA(LuaHandle message, LuaHandle publicKey);
  LuaHandle decryptRSA(LuaHandle ciphertext, LuaHandle privateKey);
  LuaHandle signRSA(LuaHandle message, LuaHandle privateKey);
  bool verifyRSA(LuaHandle message, LuaHandle signature, LuaHandle publicKey);

  // decompressZLIB refuses to hold more than this many bytes of output.
  static const size_t kMaxDecompressedSize = size_t(64) << 20;

 private:
  // The bytes of a byte input; a string is hex text when hex input is on or
  // forceHex is set. Anything but a string or a table is the input error.
  std::unique_ptr<CCryptoSource> createSource(const LuaHandle& input, bool forceHex) const;
  // The bytes as the script gets them: hex text or a table.
  LuaHandle pushResult(const void* data, size_t size) const;
  // Where a filter's output goes to become a result: a hex encoder while hex
  // output is on, so that large outputs are encoded as they stream.
  CryptoPP::BufferedTransformation* createResultSink(std::string& output) const;
  // The result of what a result sink wrote.
  LuaHandle pushSinkResult(const std::string& output) const;
  // The input through the filter, its output as pushResult makes it; a
  // passphrase that does not open the data is logged and gives nil.
  LuaHandle runFilter(CryptoPP::BufferedTransformation& filter, const LuaHandle& input, bool forceHex) const;
  LuaHandle runHash(CryptoPP::HashTransformation& hash, const LuaHandle& input) const;
  bool verifyHash(CryptoPP::HashTransformation& hash, const LuaHandle& expected, const LuaHandle& message) const;
  template <class Hash>
  LuaHandle runHashOf(const LuaHandle& input) const;
  template <class Mac>
  LuaHandle runMac(const LuaHandle& input, const char* key) const;
  template <class Mac>
  bool verifyMac(const LuaHandle& expected, const LuaHandle& message, const char* key) const;
  LuaHandle runStreamCipher(CryptoPP::StreamTransformation& cipher, const LuaHandle& input) const;
  LuaHandle runARC4(const LuaHandle& input, const std::string& key) const;
  LuaHandle Nil() const;

  bool m_hexOutputEnabled;
  bool m_hexInputEnabled;
};

}  // namespace Q47

// Registers Q47::q47crypto into the manager's script state (global "q47crypto").
void RegisterCryptoModule(CScriptManager* manager);
