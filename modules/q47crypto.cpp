#include "modules/q47crypto.h"

#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <cryptopp/adler32.h>
#include <cryptopp/arc4.h>
#include <cryptopp/crc.h>
#include <cryptopp/default.h>
#include <cryptopp/files.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/hmac.h>
#include <cryptopp/md2.h>
#include <cryptopp/md5.h>
#include <cryptopp/osrng.h>
#include <cryptopp/queue.h>
#include <cryptopp/ripemd.h>
#include <cryptopp/rsa.h>
#include <cryptopp/secblock.h>
#include <cryptopp/sha.h>
#include <cryptopp/zlib.h>

#include "host/Q47Error.h"
#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"
#include "modules/BoundedStringSink.h"
#include "modules/CryptoFailure.h"
#include "modules/CryptoSource.h"
#include "modules/MD5MAC.h"
#include "platform/FileIdentity.h"

namespace Q47 {
namespace {

using CryptoPP::byte;

const int kMinModulusBits = 16;
const int kMaxModulusBits = 16384;
const int kPublicExponent = 17;
const int kDeflateLevel = 6;
const int kLog2WindowSize = 15;
const size_t kArc4KeyLength = 16;
// decompressZLIB feeds its input in pieces this large, so that it notices a
// full output after at most one piece's worth of inflating.
const size_t kInflatePiece = 4096;

std::string ToString(CryptoPP::BufferedTransformation& output) {
  std::string bytes(static_cast<size_t>(output.MaxRetrievable()), '\0');
  if (!bytes.empty()) output.Get(reinterpret_cast<byte*>(&bytes[0]), bytes.size());
  return bytes;
}

// An imported RSA key: anything the decoder refuses, a modulus beyond what
// the key generator makes, or numbers that do not form a key fail alike.
template <class Key>
void CheckImportedKey(const Key& key) {
  if (key.GetModulus().BitCount() > static_cast<unsigned>(kMaxModulusBits))
    throw CryptoPP::CryptoMaterial::InvalidMaterial("RSA key: modulus longer than 16384 bits");
  if (!key.Validate(CryptoPP::NullRNG(), 1)) throw CryptoPP::CryptoMaterial::InvalidMaterial("RSA key: invalid key");
}

template <class Scheme>
void LoadKey(Scheme& scheme, const CCryptoSource& source) {
  CryptoPP::StringStore store(source.Data(), source.Size());
  scheme.AccessKey().BERDecode(store);
  CheckImportedKey(scheme.GetKey());
}

// The key of a scheme, decoded from the source; an undecodable or invalid key
// is the quiet failure.
template <class Scheme>
void LoadKeyOrReport(Scheme& scheme, const CCryptoSource& source) {
  try {
    LoadKey(scheme, source);
  } catch (const CryptoPP::Exception& error) {
    CryptoFailure::ReportQuietly(CryptoFailure::TextOf(error));
  }
}

// A failing random source is reported like any other library failure.
std::unique_ptr<CryptoPP::AutoSeededRandomPool> MakeRandomPool() {
  try {
    return std::unique_ptr<CryptoPP::AutoSeededRandomPool>(new CryptoPP::AutoSeededRandomPool());
  } catch (const CryptoPP::Exception& error) {
    CryptoFailure::Report(CryptoFailure::TextOf(error));
  }
}

}  // namespace

q47crypto::q47crypto(CScriptManager* manager)
    : CScriptModule(manager), m_hexOutputEnabled(false), m_hexInputEnabled(false) {}

q47crypto::~q47crypto() = default;

bool q47crypto::getHexOutputEnabled() { return m_hexOutputEnabled; }
void q47crypto::setHexOutputEnabled(bool enabled) { m_hexOutputEnabled = enabled; }
bool q47crypto::getHexInputEnabled() { return m_hexInputEnabled; }
void q47crypto::setHexInputEnabled(bool enabled) { m_hexInputEnabled = enabled; }

// --- the byte convention ----------------------------------------------------------

std::unique_ptr<CCryptoSource> q47crypto::createSource(const LuaHandle& input, bool forceHex) const {
  return std::unique_ptr<CCryptoSource>(new CCryptoSource(m_scriptManager->GetCallState()->GetCState(), input,
                                                          forceHex || m_hexInputEnabled));
}

CryptoPP::BufferedTransformation* q47crypto::createResultSink(std::string& output) const {
  if (m_hexOutputEnabled) return new CryptoPP::HexEncoder(new CryptoPP::StringSink(output), true, 0, ":");
  return new CryptoPP::StringSink(output);
}

LuaHandle q47crypto::pushResult(const void* data, size_t size) const {
  if (!m_hexOutputEnabled) return pushSinkResult(std::string(static_cast<const char*>(data), size));
  std::string text;
  text.reserve(2 * size);
  CryptoPP::HexEncoder encoder(new CryptoPP::StringSink(text), true, 0, ":");
  encoder.Put(static_cast<const byte*>(data), size);
  encoder.MessageEnd();
  return pushSinkResult(text);
}

// Results are built on the stack of the thread that calls.
LuaHandle q47crypto::pushSinkResult(const std::string& output) const {
  lua_State* L = m_scriptManager->GetCallState()->GetCState();
  LuaStackTopGuard top(L);
  if (m_hexOutputEnabled) {
    lua_pushlstring(L, output.data(), output.size());
  } else {
    lua_newtable(L);
    for (size_t i = 0; i < output.size(); ++i) {
      lua_pushnumber(L, static_cast<lua_Number>(static_cast<unsigned char>(output[i])));
      lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
  }
  return ScriptGetHandle(L, lua_gettop(L));
}

LuaHandle q47crypto::Nil() const {
  LuaHandle nil;
  nil.AssignNil(m_scriptManager->GetLuaState());
  return nil;
}

LuaHandle q47crypto::runFilter(CryptoPP::BufferedTransformation& filter, const LuaHandle& input,
                               bool forceHex) const {
  std::unique_ptr<CCryptoSource> source = createSource(input, forceHex);
  std::string output;
  try {
    filter.Attach(createResultSink(output));
    filter.Put(source->Data(), source->Size());
    filter.MessageEnd();
  } catch (const CryptoPP::KeyBadErr& error) {
    CryptoFailure::Log(CryptoFailure::TextOf(error));
    return Nil();
  } catch (const CryptoPP::Exception& error) {
    CryptoFailure::Report(CryptoFailure::TextOf(error));
  }
  return pushSinkResult(output);
}

LuaHandle q47crypto::runHash(CryptoPP::HashTransformation& hash, const LuaHandle& input) const {
  std::unique_ptr<CCryptoSource> source = createSource(input, false);
  CryptoPP::SecByteBlock digest(hash.DigestSize());
  try {
    hash.Update(source->Data(), source->Size());
    hash.Final(digest);
  } catch (const CryptoPP::Exception& error) {
    CryptoFailure::Report(CryptoFailure::TextOf(error));
  }
  return pushResult(digest.data(), digest.size());
}

// An expected value shorter than the digest (empty included) never matches:
// it is not compared as a prefix, nor read beyond its end.
bool q47crypto::verifyHash(CryptoPP::HashTransformation& hash, const LuaHandle& expected,
                           const LuaHandle& message) const {
  std::unique_ptr<CCryptoSource> messageSource = createSource(message, false);
  std::unique_ptr<CCryptoSource> expectedSource = createSource(expected, true);
  if (expectedSource->Size() < hash.DigestSize()) return false;
  try {
    hash.Update(messageSource->Data(), messageSource->Size());
    return hash.Verify(expectedSource->Data());
  } catch (const CryptoPP::Exception& error) {
    CryptoFailure::Report(CryptoFailure::TextOf(error));
  }
}

LuaHandle q47crypto::runStreamCipher(CryptoPP::StreamTransformation& cipher, const LuaHandle& input) const {
  std::unique_ptr<CCryptoSource> source = createSource(input, false);
  CryptoPP::SecByteBlock output(source->Size());
  try {
    if (source->Size() != 0) cipher.ProcessData(output.data(), source->Data(), source->Size());
  } catch (const CryptoPP::Exception& error) {
    CryptoFailure::Report(CryptoFailure::TextOf(error));
  }
  return pushResult(output.data(), output.size());
}

// --- checksums, hashes and MACs ---------------------------------------------------------

namespace {

// A MAC key is the text up to its first zero byte, never hex-decoded. A
// length the MAC does not take is the quiet failure.
void SetMacKey(CryptoPP::MessageAuthenticationCode& mac, const char* key) {
  try {
    mac.SetKey(reinterpret_cast<const byte*>(key), std::strlen(key));
  } catch (const CryptoPP::Exception& error) {
    CryptoFailure::ReportQuietly(CryptoFailure::TextOf(error));
  }
}

}  // namespace

template <class Hash>
LuaHandle q47crypto::runHashOf(const LuaHandle& input) const {
  Hash hash;
  return runHash(hash, input);
}

template <class Mac>
LuaHandle q47crypto::runMac(const LuaHandle& input, const char* key) const {
  Mac mac;
  SetMacKey(mac, key);
  return runHash(mac, input);
}

template <class Mac>
bool q47crypto::verifyMac(const LuaHandle& expected, const LuaHandle& message, const char* key) const {
  Mac mac;
  SetMacKey(mac, key);
  return verifyHash(mac, expected, message);
}

LuaHandle q47crypto::checksumCRC(LuaHandle input) { return runHashOf<CryptoPP::CRC32>(input); }
LuaHandle q47crypto::checksumADLER(LuaHandle input) { return runHashOf<CryptoPP::Adler32>(input); }
LuaHandle q47crypto::hashMD2(LuaHandle input) { return runHashOf<CryptoPP::Weak::MD2>(input); }
LuaHandle q47crypto::hashRIPEMD160(LuaHandle input) { return runHashOf<CryptoPP::RIPEMD160>(input); }
LuaHandle q47crypto::hashSHA160(LuaHandle input) { return runHashOf<CryptoPP::SHA1>(input); }
LuaHandle q47crypto::hashSHA256(LuaHandle input) { return runHashOf<CryptoPP::SHA256>(input); }
LuaHandle q47crypto::hashSHA512(LuaHandle input) { return runHashOf<CryptoPP::SHA512>(input); }

LuaHandle q47crypto::macMD5(LuaHandle input, const char* key) { return runMac<MD5MAC>(input, key); }
bool q47crypto::macMD5verify(LuaHandle expected, LuaHandle message, const char* key) {
  return verifyMac<MD5MAC>(expected, message, key);
}
LuaHandle q47crypto::hmacMD5(LuaHandle input, const char* key) {
  return runMac<CryptoPP::HMAC<CryptoPP::Weak::MD5>>(input, key);
}
bool q47crypto::hmacMD5verify(LuaHandle expected, LuaHandle message, const char* key) {
  return verifyMac<CryptoPP::HMAC<CryptoPP::Weak::MD5>>(expected, message, key);
}
LuaHandle q47crypto::hmacSHA160(LuaHandle input, const char* key) {
  return runMac<CryptoPP::HMAC<CryptoPP::SHA1>>(input, key);
}
bool q47crypto::hmacSHA160verify(LuaHandle expected, LuaHandle message, const char* key) {
  return verifyMac<CryptoPP::HMAC<CryptoPP::SHA1>>(expected, message, key);
}
LuaHandle q47crypto::hmacSHA256(LuaHandle input, const char* key) {
  return runMac<CryptoPP::HMAC<CryptoPP::SHA256>>(input, key);
}
bool q47crypto::hmacSHA256verify(LuaHandle expected, LuaHandle message, const char* key) {
  return verifyMac<CryptoPP::HMAC<CryptoPP::SHA256>>(expected, message, key);
}
LuaHandle q47crypto::hmacSHA512(LuaHandle input, const char* key) {
  return runMac<CryptoPP::HMAC<CryptoPP::SHA512>>(input, key);
}
bool q47crypto::hmacSHA512verify(LuaHandle expected, LuaHandle message, const char* key) {
  return verifyMac<CryptoPP::HMAC<CryptoPP::SHA512>>(expected, message, key);
}

// --- compression ----------------------------------------------------------------------

LuaHandle q47crypto::compressZLIB(LuaHandle input) {
  CryptoPP::ZlibCompressor compressor(nullptr, kDeflateLevel, kLog2WindowSize, true);
  return runFilter(compressor, input, false);
}

// The output is bounded: a small stream may inflate to any size.
LuaHandle q47crypto::decompressZLIB(LuaHandle input) {
  std::unique_ptr<CCryptoSource> source = createSource(input, false);
  std::string output;
  try {
    CBoundedStringSink* sink = new CBoundedStringSink(output, kMaxDecompressedSize);
    CryptoPP::ZlibDecompressor decompressor(sink, false, -1);
    for (size_t at = 0; at < source->Size() && !sink->Overflowed(); at += kInflatePiece)
      decompressor.Put(source->Data() + at, std::min(kInflatePiece, source->Size() - at));
    if (!sink->Overflowed()) decompressor.MessageEnd();
    if (sink->Overflowed()) {
      output.clear();
      output.shrink_to_fit();
      CryptoFailure::Report("ZlibDecompressor: decompressed data exceeds the limit of " +
                            std::to_string(kMaxDecompressedSize) + " bytes");
    }
  } catch (const CryptoPP::Exception& error) {
    CryptoFailure::Report(CryptoFailure::TextOf(error));
  }
  return pushResult(output.data(), output.size());
}

namespace {

// Writing a file onto itself would empty it before it is read.
void RefuseSameFile(const char* inputPath, const char* outputPath) {
  if (Platform::IsSameFile(inputPath, outputPath))
    CryptoFailure::Report(std::string("FileSink: output file is the input file: ") + outputPath);
}

// Runs the input file through the filter that `makeFilter` builds around a
// sink. The output is written whole beside its place ("<output>.saving") and
// only then renamed over it: a missing or damaged input, or a write that
// fails, leaves an older output file as it was and no file beside it.
template <class MakeFilter>
void FilterFile(const char* inputPath, const char* outputPath, MakeFilter makeFilter) {
  RefuseSameFile(inputPath, outputPath);
  const std::string temporary = std::string(outputPath) + ".saving";
  const std::string cannotWrite = std::string("FileSink: error opening file for writing: ") + outputPath;
  try {
    CryptoPP::FileSource source(inputPath, true, makeFilter(new CryptoPP::FileSink(temporary.c_str(), true)), true);
  } catch (const CryptoPP::FileSink::OpenErr&) {
    CryptoFailure::Report(cannotWrite);
  } catch (const CryptoPP::Exception& error) {
    std::remove(temporary.c_str());
    CryptoFailure::Report(CryptoFailure::TextOf(error));
  }
  if (std::rename(temporary.c_str(), outputPath) != 0) {
    std::remove(temporary.c_str());
    CryptoFailure::Report(cannotWrite);
  }
}

}  // namespace

bool q47crypto::compressFileZLIB(const char* inputPath, const char* outputPath) {
  FilterFile(inputPath, outputPath, [](CryptoPP::BufferedTransformation* sink) {
    return new CryptoPP::ZlibCompressor(sink, kDeflateLevel, kLog2WindowSize, true);
  });
  return true;
}

bool q47crypto::decompressFileZLIB(const char* inputPath, const char* outputPath) {
  FilterFile(inputPath, outputPath, [](CryptoPP::BufferedTransformation* sink) {
    return new CryptoPP::ZlibDecompressor(sink, false, -1);
  });
  return true;
}

// --- passphrase and ARC4 ciphers --------------------------------------------------------

// The passphrase formats are the old ones (DES-EDE2 with SHA-1), which data
// that scripts stored is written in; this Crypto++ keeps them as Legacy*.
LuaHandle q47crypto::encryptDES(LuaHandle input, const char* passphrase) {
  CryptoPP::LegacyEncryptor encryptor(passphrase, nullptr);
  return runFilter(encryptor, input, false);
}

LuaHandle q47crypto::decryptDES(LuaHandle input, const char* passphrase) {
  CryptoPP::LegacyDecryptor decryptor(passphrase, nullptr, true);
  try {
    return runFilter(decryptor, input, false);
  } catch (const CQ47Error&) {
    return Nil();
  }
}

LuaHandle q47crypto::encryptDESMAC(LuaHandle input, const char* passphrase) {
  CryptoPP::LegacyEncryptorWithMAC encryptor(passphrase, nullptr);
  return runFilter(encryptor, input, false);
}

LuaHandle q47crypto::decryptDESMAC(LuaHandle input, const char* passphrase) {
  CryptoPP::LegacyDecryptorWithMAC decryptor(passphrase, nullptr, true);
  try {
    LuaHandle result = runFilter(decryptor, input, false);
    return decryptor.CheckLastMAC() ? result : Nil();
  } catch (const CQ47Error&) {
    return Nil();
  }
}

// The key is the first 16 bytes of the text, zero-padded when it is shorter:
// a key of 15 or more bytes keys the cipher as it always did.
LuaHandle q47crypto::runARC4(const LuaHandle& input, const std::string& key) const {
  byte keyBytes[kArc4KeyLength] = {};
  std::memcpy(keyBytes, key.data(), std::min(key.size(), kArc4KeyLength));
  CryptoPP::Weak::ARC4 cipher;
  try {
    cipher.SetKey(keyBytes, kArc4KeyLength);
  } catch (const CryptoPP::Exception& error) {
    CryptoPP::SecureWipeArray(keyBytes, kArc4KeyLength);
    CryptoFailure::Report(CryptoFailure::TextOf(error));
  }
  CryptoPP::SecureWipeArray(keyBytes, kArc4KeyLength);
  return runStreamCipher(cipher, input);
}

LuaHandle q47crypto::encryptARC4(LuaHandle input, const std::string& key) { return runARC4(input, key); }

LuaHandle q47crypto::decryptARC4(LuaHandle input, const std::string& key) { return runARC4(input, key); }

// --- RSA --------------------------------------------------------------------------------

LuaHandle q47crypto::createPrivateKeyRSA(int bits) {
  if (bits < kMinModulusBits) CryptoFailure::Report("InvertibleRSAFunction: specified modulus size is too small");
  if (bits > kMaxModulusBits)
    CryptoFailure::Report("InvertibleRSAFunction: specified modulus size is larger than 16384 bits");
  std::unique_ptr<CryptoPP::AutoSeededRandomPool> random = MakeRandomPool();
  std::string der;
  try {
    CryptoPP::InvertibleRSAFunction key;
    key.Initialize(*random, static_cast<unsigned int>(bits), CryptoPP::Integer(kPublicExponent));
    CryptoPP::ByteQueue queue;
    key.DEREncode(queue);
    der = ToString(queue);
  } catch (const CryptoPP::Exception& error) {
    CryptoFailure::Report(CryptoFailure::TextOf(error));
  }
  LuaHandle result = pushResult(der.data(), der.size());
  CryptoPP::SecureWipeBuffer(reinterpret_cast<byte*>(&der[0]), der.size());
  return result;
}

LuaHandle q47crypto::createPublicKeyRSA(LuaHandle privateKey) {
  std::unique_ptr<CCryptoSource> keySource = createSource(privateKey, true);
  CryptoPP::RSAES_OAEP_SHA_Decryptor decryptor;
  LoadKeyOrReport(decryptor, *keySource);
  std::string der;
  try {
    CryptoPP::RSAES_OAEP_SHA_Encryptor encryptor;
    encryptor.AccessKey().AssignFrom(decryptor.GetKey());
    CryptoPP::ByteQueue queue;
    encryptor.GetKey().DEREncode(queue);
    der = ToString(queue);
  } catch (const CryptoPP::Exception& error) {
    CryptoFailure::Report(CryptoFailure::TextOf(error));
  }
  return pushResult(der.data(), der.size());
}

LuaHandle q47crypto::encryptRSA(LuaHandle message, LuaHandle publicKey) {
  std::unique_ptr<CCryptoSource> keySource = createSource(publicKey, true);
  std::unique_ptr<CryptoPP::AutoSeededRandomPool> random = MakeRandomPool();
  CryptoPP::RSAES_OAEP_SHA_Encryptor encryptor;
  LoadKeyOrReport(encryptor, *keySource);
  CryptoPP::PK_EncryptorFilter filter(*random, encryptor, nullptr);
  return runFilter(filter, message, false);
}

// Every failure but a failing random source is logged and gives nil.
LuaHandle q47crypto::decryptRSA(LuaHandle ciphertext, LuaHandle privateKey) {
  std::unique_ptr<CCryptoSource> keySource = createSource(privateKey, true);
  std::unique_ptr<CryptoPP::AutoSeededRandomPool> random = MakeRandomPool();
  CryptoPP::RSAES_OAEP_SHA_Decryptor decryptor;
  try {
    LoadKey(decryptor, *keySource);
  } catch (const CryptoPP::Exception& error) {
    CryptoFailure::Log(CryptoFailure::TextOf(error));
    return Nil();
  }
  CryptoPP::PK_DecryptorFilter filter(*random, decryptor, nullptr);
  try {
    return runFilter(filter, ciphertext, true);
  } catch (const CQ47Error& error) {
    CryptoFailure::Log(error.what());
    return Nil();
  }
}

LuaHandle q47crypto::signRSA(LuaHandle message, LuaHandle privateKey) {
  std::unique_ptr<CCryptoSource> keySource = createSource(privateKey, true);
  std::unique_ptr<CryptoPP::AutoSeededRandomPool> random = MakeRandomPool();
  CryptoPP::RSASSA_PKCS1v15_SHA_Signer signer;
  LoadKeyOrReport(signer, *keySource);
  CryptoPP::SignerFilter filter(*random, signer, nullptr, false);
  return runFilter(filter, message, false);
}

// A signature of the wrong length, or one that does not match, is false
// without a log line; any library failure is logged and false.
bool q47crypto::verifyRSA(LuaHandle message, LuaHandle signature, LuaHandle publicKey) {
  std::unique_ptr<CCryptoSource> keySource = createSource(publicKey, true);
  std::unique_ptr<CCryptoSource> signatureSource = createSource(signature, true);
  std::unique_ptr<CCryptoSource> messageSource = createSource(message, false);
  try {
    CryptoPP::RSASSA_PKCS1v15_SHA_Verifier verifier;
    LoadKey(verifier, *keySource);
    if (signatureSource->Size() != verifier.SignatureLength()) return false;
    CryptoPP::SignatureVerificationFilter filter(verifier, nullptr,
                                                 CryptoPP::SignatureVerificationFilter::SIGNATURE_AT_BEGIN |
                                                     CryptoPP::SignatureVerificationFilter::PUT_RESULT);
    filter.Put(signatureSource->Data(), signatureSource->Size());
    filter.Put(messageSource->Data(), messageSource->Size());
    filter.MessageEnd();
    return filter.GetLastResult();
  } catch (const CryptoPP::Exception& error) {
    CryptoFailure::Log(CryptoFailure::TextOf(error));
    return false;
  }
}

}  // namespace Q47

void RegisterCryptoModule(CScriptManager* manager) {
  using Q47::q47crypto;
  static const ScriptFunction<q47crypto> functions[] = {
      {"getHexOutputEnabled", &q47crypto::getHexOutputEnabled},
      {"setHexOutputEnabled", &q47crypto::setHexOutputEnabled},
      {"getHexInputEnabled", &q47crypto::getHexInputEnabled},
      {"setHexInputEnabled", &q47crypto::setHexInputEnabled},
      {"checksumCRC", &q47crypto::checksumCRC},
      {"checksumADLER", &q47crypto::checksumADLER},
      {"hashMD2", &q47crypto::hashMD2},
      {"hashRIPEMD160", &q47crypto::hashRIPEMD160},
      {"hashSHA160", &q47crypto::hashSHA160},
      {"hashSHA256", &q47crypto::hashSHA256},
      {"hashSHA512", &q47crypto::hashSHA512},
      {"macMD5", &q47crypto::macMD5},
      {"macMD5verify", &q47crypto::macMD5verify},
      {"hmacMD5", &q47crypto::hmacMD5},
      {"hmacMD5verify", &q47crypto::hmacMD5verify},
      {"hmacSHA160", &q47crypto::hmacSHA160},
      {"hmacSHA160verify", &q47crypto::hmacSHA160verify},
      {"hmacSHA256", &q47crypto::hmacSHA256},
      {"hmacSHA256verify", &q47crypto::hmacSHA256verify},
      {"hmacSHA512", &q47crypto::hmacSHA512},
      {"hmacSHA512verify", &q47crypto::hmacSHA512verify},
      {"compressZLIB", &q47crypto::compressZLIB},
      {"decompressZLIB", &q47crypto::decompressZLIB},
      {"compressFileZLIB", &q47crypto::compressFileZLIB},
      {"decompressFileZLIB", &q47crypto::decompressFileZLIB},
      {"encryptDES", &q47crypto::encryptDES},
      {"decryptDES", &q47crypto::decryptDES},
      {"encryptDESMAC", &q47crypto::encryptDESMAC},
      {"decryptDESMAC", &q47crypto::decryptDESMAC},
      {"encryptARC4", &q47crypto::encryptARC4},
      {"decryptARC4", &q47crypto::decryptARC4},
      {"createPrivateKeyRSA", &q47crypto::createPrivateKeyRSA},
      {"createPublicKeyRSA", &q47crypto::createPublicKeyRSA},
      {"encryptRSA", &q47crypto::encryptRSA},
      {"decryptRSA", &q47crypto::decryptRSA},
      {"signRSA", &q47crypto::signRSA},
      {"verifyRSA", &q47crypto::verifyRSA},
  };
  BindScriptModule(manager->GetLuaState(), manager->GetCryptoModule(), "Q47::q47crypto", "q47crypto", functions);
}
