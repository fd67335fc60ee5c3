/*
 * Gives scripts checksums, hashes, message codes, zlib, passphrase and ARC4 ciphers and RSA
 * through Crypto++. A script value becomes bytes in createSource, passes through a shared runner
 * (runHash, verifyHash, runFilter, runStreamCipher) or a function's own pipeline, and returns as
 * hex text or a byte table from pushResult or pushSinkResult. The two hex switches carry over from
 * call to call, while ciphers, hashes and keys are built anew. Library failures are either raised
 * to the script or logged and answered with nil or false, as CryptoFailure offers. The file
 * functions stream from disk to disk instead.
 */
#include "modules/q47crypto.h"

// Has to stand before the Crypto++ includes: arc4.h, md2.h and md5.h test it when they set up the
// CryptoPP::Weak namespace, through which the code below names ARC4, MD2 and MD5.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

#include "core/Q47Error.h"
#include "host/script/SaveMode.h"
#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"
#include "modules/BoundedStringSink.h"
#include "modules/CryptoFailure.h"
#include "modules/CryptoSource.h"
#include "modules/MD5MAC.h"
#include "platform/FileBeside.h"
#include "platform/FileIdentity.h"
#include "platform/FileSystem.h"

namespace Q47 {
namespace {

using CryptoPP::byte;

// The sizes createPrivateKeyRSA accepts, both ends included. The upper bound also holds for
// imported keys, so a key made here can be read back in.
const int kMinModulusBits = 16;
const int kMaxModulusBits = 16384;
const int kPublicExponent = 17;
const int kDeflateLevel = 6;
// 2^15 = 32768 bytes, the largest window a deflate stream can use.
const int kLog2WindowSize = 15;
const size_t kArc4KeyLength = 16;
// decompressZLIB feeds its input in pieces this large, so that it notices a
// full output after at most one piece's worth of inflating.
const size_t kInflatePiece = 4096;
// The files are read in pieces this large.
const size_t kFilePiece = 65536;

// Empties the output: Get removes the bytes it copies, so a second call on the same queue gives an
// empty string. The string gets its full size first, because Get writes straight into its
// characters.
std::string ToString(CryptoPP::BufferedTransformation& output) {
  std::string bytes(static_cast<size_t>(output.MaxRetrievable()), '\0');
  if (!bytes.empty()) output.Get(reinterpret_cast<byte*>(&bytes[0]), bytes.size());
  return bytes;
}

// An imported RSA key: anything the decoder refuses, a modulus beyond what
// the key generator makes, or numbers that do not form a key fail alike.
template <class Key>
void CheckImportedKey(const Key& key) {
  // The length is tested before Validate, whose arithmetic gets slower as the numbers grow. A
  // modulus of exactly 16384 bits passes; one of 16385 is refused.
  if (key.GetModulus().BitCount() > static_cast<unsigned>(kMaxModulusBits))
    throw CryptoPP::CryptoMaterial::InvalidMaterial("RSA key: modulus longer than 16384 bits");
  // Level 1 checks that the numbers fit together, for a private key also that the primes multiply
  // to the modulus. Tests of primality begin at level 2 and draw random numbers, which NullRNG
  // answers with an exception, so raising the level needs a real generator here.
  if (!key.Validate(CryptoPP::NullRNG(), 1)) throw CryptoPP::CryptoMaterial::InvalidMaterial("RSA key: invalid key");
}

// Works for encryptors, decryptors, signers and verifiers alike, since each gives its key through
// AccessKey and GetKey. The store reads straight from the source's bytes, so the source has to
// live through this call; afterwards the key holds its own numbers. Failures leave as Crypto++
// exceptions, and the caller chooses between raising and logging them.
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
  // Used where a bad key is an error for the script. decryptRSA and verifyRSA call LoadKey
  // themselves, because for them a bad key is a log line and a result of nil or false.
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
    // Report does not return, which is why no return statement follows the handler.
    CryptoFailure::Report(CryptoFailure::TextOf(error));
  }
}

}  // namespace

q47crypto::q47crypto(CScriptManager* manager)
    : CScriptModule(manager), m_hexOutputEnabled(false), m_hexInputEnabled(false) {}

q47crypto::~q47crypto() = default;

bool q47crypto::getHexOutputEnabled() { return m_hexOutputEnabled; }
// The switch is read anew whenever a result is built, so it takes effect with the next call and
// leaves values already handed to the script as they are. The verify functions, which give a bool,
// do not depend on it.
void q47crypto::setHexOutputEnabled(bool enabled) { m_hexOutputEnabled = enabled; }
bool q47crypto::getHexInputEnabled() { return m_hexInputEnabled; }
// Affects strings only; tables are read as byte values either way. Arguments that createSource
// gets with forceHex (expected codes, RSA keys, ciphertexts, signatures) are hex text even while
// this is off.
void q47crypto::setHexInputEnabled(bool enabled) { m_hexInputEnabled = enabled; }

// --- the byte convention ----------------------------------------------------------

std::unique_ptr<CCryptoSource> q47crypto::createSource(const LuaHandle& input, bool forceHex) const {
  // A raw string is not copied, so the handle passed as input has to outlive the returned source.
  // The callers keep it as their own parameter for the whole call. An input of the wrong type
  // throws from here, before any cipher or hash has seen data.
  return std::unique_ptr<CCryptoSource>(new CCryptoSource(m_scriptManager->GetCallState()->GetCState(), input,
                                                          forceHex || m_hexInputEnabled));
}

// The caller has to hand the returned sink to a filter, which then owns and deletes it. The sink
// writes into output by reference, so that string must outlive the last write. With a group size
// of 0 the ":" separator does not appear: bytes 0A FF become "0AFF".
CryptoPP::BufferedTransformation* q47crypto::createResultSink(std::string& output) const {
  if (m_hexOutputEnabled) return new CryptoPP::HexEncoder(new CryptoPP::StringSink(output), true, 0, ":");
  return new CryptoPP::StringSink(output);
}

// Takes raw bytes and brings them into the chosen form, unlike pushSinkResult, which expects
// output that is already in that form. The byte 10 becomes the text "0A" with hex output on and
// the table {10} with it off.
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
      // Without the step through unsigned char, a byte such as 0xFF would reach the script as -1
      // where char is signed.
      lua_pushnumber(L, static_cast<lua_Number>(static_cast<unsigned char>(output[i])));
      // Lua tables count from 1, so output[0] goes to key 1. The number just pushed lies on top,
      // which puts the table at -2; lua_rawseti pops the number, so the stack does not grow with
      // the output.
      lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
  }
  // The handle is made while the value is still on the stack: the return expression is evaluated
  // before `top` is destroyed.
  return ScriptGetHandle(L, lua_gettop(L));
}

// Stands for a failed operation in the functions that log instead of raising. It differs from an
// empty result, so a script can tell failure from a message of no bytes.
LuaHandle q47crypto::Nil() const {
  LuaHandle nil;
  nil.AssignNil(m_scriptManager->GetLuaState());
  return nil;
}

LuaHandle q47crypto::runFilter(CryptoPP::BufferedTransformation& filter, const LuaHandle& input,
                               bool forceHex) const {
  // Made outside the try block, so an input of the wrong type leaves as the CQ47Error it is.
  // decryptDES, decryptDESMAC and decryptRSA catch that around this whole call.
  std::unique_ptr<CCryptoSource> source = createSource(input, forceHex);
  std::string output;
  try {
    // Attach replaces the filter's output and takes ownership of the sink. The filter lives in the
    // caller and keeps a sink that refers to the local `output`, so it must be given no more data
    // after this method returns.
    filter.Attach(createResultSink(output));
    filter.Put(source->Data(), source->Size());
    // Filters hold data back until the message ends: the last cipher block, the end of a zlib
    // stream, or the whole RSA operation. Without this call the output would be cut short or
    // empty.
    filter.MessageEnd();
  } catch (const CryptoPP::KeyBadErr& error) {
    CryptoFailure::Log(CryptoFailure::TextOf(error));
    return Nil();
  } catch (const CryptoPP::Exception& error) {
    CryptoFailure::Report(CryptoFailure::TextOf(error));
  }
  return pushSinkResult(output);
}

// The hash arrives ready for use, with its key already set if it is a MAC. The digest length comes
// from the object, for example 4 bytes for CRC-32 and 64 for SHA-512, so a new algorithm needs no
// change here. An empty input is hashed as a message of no bytes.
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
  // Expected codes are hex text whatever the input switch says, while the message follows the
  // switch. Both sources are made before the size test, so a wrong argument type is an error even
  // when the answer would have been false.
  std::unique_ptr<CCryptoSource> expectedSource = createSource(expected, true);
  if (expectedSource->Size() < hash.DigestSize()) return false;
  try {
    hash.Update(messageSource->Data(), messageSource->Size());
    // Verify finishes the digest and compares it itself. A mismatch is a plain false, not an
    // exception, so the handler below sees library failures only.
    return hash.Verify(expectedSource->Data());
  } catch (const CryptoPP::Exception& error) {
    CryptoFailure::Report(CryptoFailure::TextOf(error));
  }
}

LuaHandle q47crypto::runStreamCipher(CryptoPP::StreamTransformation& cipher, const LuaHandle& input) const {
  std::unique_ptr<CCryptoSource> source = createSource(input, false);
  CryptoPP::SecByteBlock output(source->Size());
  try {
    // A stream cipher gives one output byte for each input byte, so the output block has the
    // input's size. Empty input skips the cipher and ends as an empty result.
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
    // strlen needs a key that is not null. HMAC takes any length, an empty key included, so a
    // refusal comes from MD5MAC, which wants exactly 16 bytes before the first zero byte: a
    // 16-byte key with a zero at its sixth byte counts as 5 and is refused.
    mac.SetKey(reinterpret_cast<const byte*>(key), std::strlen(key));
  } catch (const CryptoPP::Exception& error) {
    CryptoFailure::ReportQuietly(CryptoFailure::TextOf(error));
  }
}

}  // namespace

// A fresh object for each call, so nothing of an earlier message can enter the next digest. A type
// fits here if it has a default constructor and is a CryptoPP::HashTransformation.
template <class Hash>
LuaHandle q47crypto::runHashOf(const LuaHandle& input) const {
  Hash hash;
  return runHash(hash, input);
}

template <class Mac>
LuaHandle q47crypto::runMac(const LuaHandle& input, const char* key) const {
  Mac mac;
  // The key is set before the input is looked at, so when both are bad the script gets the error
  // about the key. verifyMac keeps the same order.
  SetMacKey(mac, key);
  return runHash(mac, input);
}

template <class Mac>
bool q47crypto::verifyMac(const LuaHandle& expected, const LuaHandle& message, const char* key) const {
  Mac mac;
  SetMacKey(mac, key);
  return verifyHash(mac, expected, message);
}

// Crypto++ treats the two checksums as hashes with 4-byte digests, which lets them share the path
// of the real hashes and come back as four bytes, not as a number.
LuaHandle q47crypto::checksumCRC(LuaHandle input) { return runHashOf<CryptoPP::CRC32>(input); }
LuaHandle q47crypto::checksumADLER(LuaHandle input) { return runHashOf<CryptoPP::Adler32>(input); }
LuaHandle q47crypto::hashMD2(LuaHandle input) { return runHashOf<CryptoPP::Weak::MD2>(input); }
LuaHandle q47crypto::hashRIPEMD160(LuaHandle input) { return runHashOf<CryptoPP::RIPEMD160>(input); }
LuaHandle q47crypto::hashSHA160(LuaHandle input) { return runHashOf<CryptoPP::SHA1>(input); }
LuaHandle q47crypto::hashSHA256(LuaHandle input) { return runHashOf<CryptoPP::SHA256>(input); }
LuaHandle q47crypto::hashSHA512(LuaHandle input) { return runHashOf<CryptoPP::SHA512>(input); }

LuaHandle q47crypto::macMD5(LuaHandle input, const char* key) { return runMac<MD5MAC>(input, key); }
// The expected code comes first and the message second, here and in the HMAC checks; verifyRSA
// takes the message first. Both arguments have the same type, so the compiler does not notice them
// swapped.
bool q47crypto::macMD5verify(LuaHandle expected, LuaHandle message, const char* key) {
  return verifyMac<MD5MAC>(expected, message, key);
}
// Unlike macMD5 this takes keys of any length: HMAC hashes a key longer than the hash's block, 64
// bytes for MD5, and pads a shorter one with zeros. The same holds for the SHA variants, where
// SHA-512 has a block of 128 bytes.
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
  // The compressor starts without an output of its own, as runFilter attaches the sink. The last
  // argument lets it stop trying to compress data that does not shrink.
  CryptoPP::ZlibCompressor compressor(nullptr, kDeflateLevel, kLog2WindowSize, true);
  return runFilter(compressor, input, false);
}

// The output is bounded: a small stream may inflate to any size.
LuaHandle q47crypto::decompressZLIB(LuaHandle input) {
  std::unique_ptr<CCryptoSource> source = createSource(input, false);
  std::string output;
  try {
    // The decompressor owns and deletes the sink. The plain pointer is kept only to ask about the
    // overflow, and is good as long as the decompressor lives, which is to the end of this block.
    CBoundedStringSink* sink = new CBoundedStringSink(output, kMaxDecompressedSize);
    // With `false` the decompressor stops after one zlib stream and does not start on another that
    // follows it; -1 passes end signals down the whole chain.
    CryptoPP::ZlibDecompressor decompressor(sink, false, -1);
    // For 10000 bytes the pieces are 4096, 4096 and 1808. The overflow flag is looked at between
    // pieces, so the rest of the input is not inflated once the output is full.
    for (size_t at = 0; at < source->Size() && !sink->Overflowed(); at += kInflatePiece)
      decompressor.Put(source->Data() + at, std::min(kInflatePiece, source->Size() - at));
    // Ending the message is what makes a truncated stream fail. After an overflow the decompressor
    // has not seen all its input, and ending it then would raise an error about an unexpected end
    // in place of the one about the limit.
    if (!sink->Overflowed()) decompressor.MessageEnd();
    if (sink->Overflowed()) {
      // Clearing alone would keep the capacity, so shrink_to_fit asks for the large buffer to be
      // given back before the error text is put together.
      output.clear();
      output.shrink_to_fit();
      CryptoFailure::Report("ZlibDecompressor: decompressed data exceeds the limit of " +
                            std::to_string(kMaxDecompressedSize) + " bytes");
    }
  } catch (const CryptoPP::Exception& error) {
    CryptoFailure::Report(CryptoFailure::TextOf(error));
  }
  // The sink collected raw bytes, so the limit counts decompressed bytes and not hex digits. That
  // is also why pushResult is used here and not pushSinkResult.
  return pushResult(output.data(), output.size());
}

namespace {

// Writing a file onto itself would empty it before it is read.
void RefuseSameFile(const char* inputPath, const char* outputPath) {
  if (Platform::IsSameFile(inputPath, outputPath))
    CryptoFailure::Report(std::string("FileSink: output file is the input file: ") + outputPath);
}

// The end of a filter that writes to an open stream, failing as the
// library's file sink does.
class StreamSink : public CryptoPP::Bufferless<CryptoPP::Sink> {
 public:
  explicit StreamSink(std::FILE* stream) : m_stream(stream) {}
  size_t Put2(const byte* data, size_t length, int messageEnd, bool) override {
    // A zero length is skipped, since a message end often arrives without data. The flush at that
    // point brings out write errors still waiting in the stream's buffer, while they can still be
    // thrown as the library's WriteErr.
    if ((length > 0 && std::fwrite(data, 1, length, m_stream) != length) ||
        (messageEnd != 0 && std::fflush(m_stream) != 0))
      throw CryptoPP::FileSink::WriteErr();
    // In Crypto++ the return value is the number of bytes not taken; 0 tells the filter above that
    // it need not offer them again.
    return 0;
  }

 private:
  // Borrowed: FilterFile closes the stream, and does so only after the filter that owns this sink
  // has been destroyed.
  std::FILE* m_stream;
};

using Stream = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Runs the input file through the filter that `makeFilter` builds around a
// sink. The output is written whole beside its place, through the file made
// there (never opened again by its name: see Platform::CFileBeside), and
// only then renamed over it: a missing or damaged input, or a write that
// fails, leaves an older output file as it was, and whatever else stands
// beside it, and no file of its own. An input that is no plain file is
// refused as one that cannot be opened: a pipe nobody writes would be
// waited on for ever, a device read without end.
template <class MakeFilter>
void FilterFile(const char* inputPath, const char* outputPath, MakeFilter makeFilter) {
  // Comes before anything is opened, so this refusal touches no file at all.
  RefuseSameFile(inputPath, outputPath);
  const std::string cannotWrite = std::string("FileSink: error opening file for writing: ") + outputPath;
  // Declared before `written` on purpose. Objects are destroyed in reverse order, so when an error
  // leaves this function the stream is closed first and `output` goes after it.
  Platform::CFileBeside output;
  if (!output.Open(outputPath)) CryptoFailure::Report(cannotWrite);
  Stream written(output.OpenStream(), std::fclose);
  if (written == nullptr) CryptoFailure::Report(cannotWrite);
  try {
    const Stream input(Platform::OpenPlainFileToRead(inputPath), std::fclose);
    // Thrown inside the try block so that a missing input passes through TextOf like the library's
    // own failures and carries the input path in its text.
    if (input == nullptr) throw CryptoPP::FileStore::OpenErr(inputPath);
    // The filter takes over the StreamSink and deletes it. It is made after the input is open and
    // ends with this block, before the output stream is closed below.
    const std::unique_ptr<CryptoPP::BufferedTransformation> filter(makeFilter(new StreamSink(written.get())));
    std::vector<byte> piece(kFilePiece);
    size_t got;
    do {
      got = std::fread(piece.data(), 1, piece.size(), input.get());
      filter->Put(piece.data(), got);
    } while (got == piece.size());
    // Tells a read error from the real end. It has to come before MessageEnd, which would
    // otherwise finish a valid zlib stream around half a file.
    if (std::ferror(input.get())) throw CryptoPP::FileStore::ReadErr();
    filter->MessageEnd();
  } catch (const CryptoPP::Exception& error) {
    CryptoFailure::Report(CryptoFailure::TextOf(error));
  }
  // release() keeps the unique_ptr from closing the stream a second time. The close comes before
  // Commit because it may still write buffered data; if it fails, `||` skips Commit and the older
  // output file stays in place.
  if (std::fclose(written.release()) != 0 || !output.Commit()) CryptoFailure::Report(cannotWrite);
}

}  // namespace

// Works on the files' raw bytes, whatever the hex switches say. A failure leaves through an error,
// so a call that returns gives true; decompressFileZLIB behaves the same way.
bool q47crypto::compressFileZLIB(const char* inputPath, const char* outputPath) {
  FilterFile(inputPath, outputPath, [](CryptoPP::BufferedTransformation* sink) {
    return new CryptoPP::ZlibCompressor(sink, kDeflateLevel, kLog2WindowSize, true);
  });
  return true;
}

bool q47crypto::decompressFileZLIB(const char* inputPath, const char* outputPath) {
  FilterFile(inputPath, outputPath, [](CryptoPP::BufferedTransformation* sink) {
    // The arguments match those in decompressZLIB, so a file and a byte input are read by the same
    // rules: one zlib stream, with its end checked when FilterFile ends the message.
    return new CryptoPP::ZlibDecompressor(sink, false, -1);
  });
  return true;
}

// --- passphrase and ARC4 ciphers --------------------------------------------------------

// The passphrase formats are the old ones (DES-EDE2 with SHA-1), which data
// that scripts stored is written in; this Crypto++ keeps them as Legacy*.
LuaHandle q47crypto::encryptDES(LuaHandle input, const char* passphrase) {
  // The passphrase is a C string, so it ends at its first zero byte. It is handed to the library
  // as text and is not hex-decoded, even while hex input is on.
  CryptoPP::LegacyEncryptor encryptor(passphrase, nullptr);
  return runFilter(encryptor, input, false);
}

LuaHandle q47crypto::decryptDES(LuaHandle input, const char* passphrase) {
  // The `true` asks for exceptions. The format carries a key check ahead of the data, so a
  // passphrase that does not fit is noticed there and thrown as KeyBadErr, which runFilter logs
  // and answers with nil.
  CryptoPP::LegacyDecryptor decryptor(passphrase, nullptr, true);
  try {
    return runFilter(decryptor, input, false);
  } catch (const CQ47Error&) {
    return Nil();
  }
}

LuaHandle q47crypto::encryptDESMAC(LuaHandle input, const char* passphrase) {
  // The code is computed over the plain bytes and encrypted behind them, which makes this a format
  // of its own: decryptDESMAC is the matching reader, not decryptDES.
  CryptoPP::LegacyEncryptorWithMAC encryptor(passphrase, nullptr);
  return runFilter(encryptor, input, false);
}

LuaHandle q47crypto::decryptDESMAC(LuaHandle input, const char* passphrase) {
  CryptoPP::LegacyDecryptorWithMAC decryptor(passphrase, nullptr, true);
  try {
    LuaHandle result = runFilter(decryptor, input, false);
    // A passphrase that does not open the data comes back from runFilter as nil without an
    // exception, so this line is reached then too, and both branches give nil. A code that does
    // not match is thrown by the decryptor and ends in the handler below.
    return decryptor.CheckLastMAC() ? result : Nil();
  } catch (const CQ47Error&) {
    return Nil();
  }
}

// The key is the first 16 bytes of the text, zero-padded when it is shorter:
// a key of 15 or more bytes keys the cipher as it always did.
LuaHandle q47crypto::runARC4(const LuaHandle& input, const std::string& key) const {
  // The initializer zeroes the array, and that is the padding: "abc" gives 61 62 63 and thirteen
  // zero bytes. A 20-byte key loses its last four. The key is a std::string, so zero bytes inside
  // it count, unlike in the MAC keys.
  byte keyBytes[kArc4KeyLength] = {};
  std::memcpy(keyBytes, key.data(), std::min(key.size(), kArc4KeyLength));
  CryptoPP::Weak::ARC4 cipher;
  try {
    cipher.SetKey(keyBytes, kArc4KeyLength);
  } catch (const CryptoPP::Exception& error) {
    // Report does not return, so the key copy has to be wiped here as well as after the try block.
    // The cipher has built its own state from the key by then and no longer needs the array.
    CryptoPP::SecureWipeArray(keyBytes, kArc4KeyLength);
    CryptoFailure::Report(CryptoFailure::TextOf(error));
  }
  CryptoPP::SecureWipeArray(keyBytes, kArc4KeyLength);
  // The cipher is new, so the keystream starts from its beginning on each call. Data encrypted in
  // one call has to be decrypted from its first byte; a later part on its own would meet the wrong
  // stretch of keystream.
  return runStreamCipher(cipher, input);
}

LuaHandle q47crypto::encryptARC4(LuaHandle input, const std::string& key) { return runARC4(input, key); }

// ARC4 combines the data with its keystream by XOR, and doing so twice with one key restores the
// input. Encryption and decryption are therefore the same call.
LuaHandle q47crypto::decryptARC4(LuaHandle input, const std::string& key) { return runARC4(input, key); }

// --- RSA --------------------------------------------------------------------------------

LuaHandle q47crypto::createPrivateKeyRSA(int bits) {
  // Both bounds are tested while the size is still signed: the cast below would turn -1 into
  // 4294967295. The sizes 16 and 16384 themselves are accepted.
  if (bits < kMinModulusBits) CryptoFailure::Report("InvertibleRSAFunction: specified modulus size is too small");
  if (bits > kMaxModulusBits)
    CryptoFailure::Report("InvertibleRSAFunction: specified modulus size is larger than 16384 bits");
  std::unique_ptr<CryptoPP::AutoSeededRandomPool> random = MakeRandomPool();
  std::string der;
  try {
    CryptoPP::InvertibleRSAFunction key;
    // Searches for random primes that suit the exponent 17. The time this takes grows steeply with
    // the size, and the script waits for it.
    key.Initialize(*random, static_cast<unsigned int>(bits), CryptoPP::Integer(kPublicExponent));
    CryptoPP::ByteQueue queue;
    key.DEREncode(queue);
    der = ToString(queue);
  } catch (const CryptoPP::Exception& error) {
    CryptoFailure::Report(CryptoFailure::TextOf(error));
  }
  LuaHandle result = pushResult(der.data(), der.size());
  // Wipes the local copy of the private key once the result has been built from it; the script's
  // own value is not touched. Taking &der[0] is in order because this point is reached only after
  // an encoding, which is never empty.
  CryptoPP::SecureWipeBuffer(reinterpret_cast<byte*>(&der[0]), der.size());
  return result;
}

LuaHandle q47crypto::createPublicKeyRSA(LuaHandle privateKey) {
  std::unique_ptr<CCryptoSource> keySource = createSource(privateKey, true);
  // Serves only to read and check the private key; nothing is decrypted here. Its scheme does not
  // limit the result, which is a plain RSA public key that encryptRSA and verifyRSA both take.
  CryptoPP::RSAES_OAEP_SHA_Decryptor decryptor;
  LoadKeyOrReport(decryptor, *keySource);
  std::string der;
  try {
    CryptoPP::RSAES_OAEP_SHA_Encryptor encryptor;
    // Copies the modulus and the public exponent, the two values a public key has, so the primes
    // and the private exponent do not reach the encoded result.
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
  // Gathers the message and encrypts it as one block at MessageEnd, so a message that is too long
  // fails there. OAEP with SHA-1 takes 2 * 20 + 2 = 42 bytes: a 2048-bit key has 256 bytes and
  // leaves 214. The filter keeps references to the generator and the encryptor, which therefore
  // have to be declared before it.
  CryptoPP::PK_EncryptorFilter filter(*random, encryptor, nullptr);
  return runFilter(filter, message, false);
}

// Every failure but a failing random source is logged and gives nil.
LuaHandle q47crypto::decryptRSA(LuaHandle ciphertext, LuaHandle privateKey) {
  // Outside the try blocks, so a private key of the wrong type is an error for the script. The
  // ciphertext is read inside runFilter below, where the same mistake is logged and gives nil.
  std::unique_ptr<CCryptoSource> keySource = createSource(privateKey, true);
  std::unique_ptr<CryptoPP::AutoSeededRandomPool> random = MakeRandomPool();
  CryptoPP::RSAES_OAEP_SHA_Decryptor decryptor;
  try {
    LoadKey(decryptor, *keySource);
  } catch (const CryptoPP::Exception& error) {
    CryptoFailure::Log(CryptoFailure::TextOf(error));
    return Nil();
  }
  // Decryption uses the generator too: Crypto++ blinds the private-key operation with a random
  // value.
  CryptoPP::PK_DecryptorFilter filter(*random, decryptor, nullptr);
  try {
    // forceHex is true because ciphertexts given as strings are hex text at all times.
    // encryptRSA's result can thus be passed straight back in either output form, as hex text or
    // as a byte table.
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
  // The final `false` keeps the message out of the output, so the result is the signature alone,
  // as long as the modulus: 256 bytes for a 2048-bit key. This padding has no random part, so one
  // key and message give the same signature again; the generator serves the private-key operation.
  CryptoPP::SignerFilter filter(*random, signer, nullptr, false);
  return runFilter(filter, message, false);
}

// A signature of the wrong length, or one that does not match, is false
// without a log line; any library failure is logged and false.
bool q47crypto::verifyRSA(LuaHandle message, LuaHandle signature, LuaHandle publicKey) {
  // The three sources are made before the try block, so an argument of the wrong type is an error
  // for the script. From there on, library failures end as false.
  std::unique_ptr<CCryptoSource> keySource = createSource(publicKey, true);
  std::unique_ptr<CCryptoSource> signatureSource = createSource(signature, true);
  std::unique_ptr<CCryptoSource> messageSource = createSource(message, false);
  try {
    CryptoPP::RSASSA_PKCS1v15_SHA_Verifier verifier;
    LoadKey(verifier, *keySource);
    // The filter takes its first SignatureLength() bytes as the signature. Without this test a
    // shorter one would be filled up with bytes of the message, and the surplus of a longer one
    // would be read as message.
    if (signatureSource->Size() != verifier.SignatureLength()) return false;
    // SIGNATURE_AT_BEGIN fixes the order of the two Put calls below: signature first, then
    // message. THROW_EXCEPTION is not among the flags, so a signature that does not match ends as
    // a false result and not as an exception.
    CryptoPP::SignatureVerificationFilter filter(verifier, nullptr,
                                                 CryptoPP::SignatureVerificationFilter::SIGNATURE_AT_BEGIN |
                                                     CryptoPP::SignatureVerificationFilter::PUT_RESULT);
    filter.Put(signatureSource->Data(), signatureSource->Size());
    filter.Put(messageSource->Data(), messageSource->Size());
    filter.MessageEnd();
    // The result is settled by MessageEnd, so it must not be asked for earlier.
    return filter.GetLastResult();
  } catch (const CryptoPP::Exception& error) {
    CryptoFailure::Log(CryptoFailure::TextOf(error));
    return false;
  }
}

}  // namespace Q47

// Scripts reach the module through the names in this table, so renaming an entry breaks the
// scripts that call it, while the C++ method behind it can be renamed freely.
void RegisterCryptoModule(CScriptManager* manager) {
  using Q47::q47crypto;
  // The third text of an entry has fields split by "|": arguments, result, description and, where
  // there are any, errors. A field without content still keeps its place, as in
  // setHexOutputEnabled, which has no result. The texts repeat limits and messages that the code
  // above holds, such as 16384 bits, the 42 bytes of OAEP and the input error, so a change there
  // has to be made here too.
  static const ScriptFunction<q47crypto> functions[] = {
      {"getHexOutputEnabled", &q47crypto::getHexOutputEnabled,
       " | true while results are hex text | Tells whether results are hex text or tables of bytes."},
      {"setHexOutputEnabled", &q47crypto::setHexOutputEnabled,
       "enabled: true for upper-case hex text results, false for tables of byte values (the start) | | Chooses the "
       "form of byte results for this script state."},
      {"getHexInputEnabled", &q47crypto::getHexInputEnabled,
       " | true while string inputs are read as hex text | Tells how string inputs are read."},
      {"setHexInputEnabled", &q47crypto::setHexInputEnabled,
       "enabled: true to read string inputs as hex text, false to take their raw bytes (the start) | | Chooses how "
       "byte inputs given as strings are read, for this script state. Hex text is read two digits to a byte, either "
       "case; a character that is no hex digit is skipped, as if it were not there (\"zz\" is no bytes, so "
       "hashSHA256(\"zz\") hashes nothing, and \"a 1\" is the byte A1), and a last digit left without its pair "
       "is dropped."},
      {"checksumCRC", &q47crypto::checksumCRC,
       "input: required: the bytes: a string (hex text while hex input is on) or a table of byte values from 1 | the "
       "result's bytes: upper-case hex text while hex output is on, else a table of byte values from 1 | Computes "
       "the CRC-32 checksum (4 bytes). | a byte argument that is neither a string nor a table: "
       "\"[q47crypto::createSource] Input parameter must be a lua string or lua table.\""},
      {"checksumADLER", &q47crypto::checksumADLER,
       "input: required: the bytes: a string (hex text while hex input is on) or a table of byte values from 1 | the "
       "result's bytes: upper-case hex text while hex output is on, else a table of byte values from 1 | Computes "
       "the Adler-32 checksum (4 bytes). | a byte argument that is neither a string nor a table: "
       "\"[q47crypto::createSource] Input parameter must be a lua string or lua table.\""},
      {"hashMD2", &q47crypto::hashMD2,
       "input: required: the bytes: a string (hex text while hex input is on) or a table of byte values from 1 | the "
       "result's bytes: upper-case hex text while hex output is on, else a table of byte values from 1 | Computes "
       "the MD2 hash (16 bytes). | a byte argument that is neither a string nor a table: \"[q47crypto::createSource] "
       "Input parameter must be a lua string or lua table.\""},
      {"hashRIPEMD160", &q47crypto::hashRIPEMD160,
       "input: required: the bytes: a string (hex text while hex input is on) or a table of byte values from 1 | the "
       "result's bytes: upper-case hex text while hex output is on, else a table of byte values from 1 | Computes "
       "the RIPEMD-160 hash (20 bytes). | a byte argument that is neither a string nor a table: "
       "\"[q47crypto::createSource] Input parameter must be a lua string or lua table.\""},
      {"hashSHA160", &q47crypto::hashSHA160,
       "input: required: the bytes: a string (hex text while hex input is on) or a table of byte values from 1 | the "
       "result's bytes: upper-case hex text while hex output is on, else a table of byte values from 1 | Computes "
       "the SHA-1 hash (20 bytes). | a byte argument that is neither a string nor a table: "
       "\"[q47crypto::createSource] Input parameter must be a lua string or lua table.\""},
      {"hashSHA256", &q47crypto::hashSHA256,
       "input: required: the bytes: a string (hex text while hex input is on) or a table of byte values from 1 | the "
       "result's bytes: upper-case hex text while hex output is on, else a table of byte values from 1 | Computes "
       "the SHA-256 hash (32 bytes). | a byte argument that is neither a string nor a table: "
       "\"[q47crypto::createSource] Input parameter must be a lua string or lua table.\""},
      {"hashSHA512", &q47crypto::hashSHA512,
       "input: required: the bytes: a string (hex text while hex input is on) or a table of byte values from 1 | the "
       "result's bytes: upper-case hex text while hex output is on, else a table of byte values from 1 | Computes "
       "the SHA-512 hash (64 bytes). | a byte argument that is neither a string nor a table: "
       "\"[q47crypto::createSource] Input parameter must be a lua string or lua table.\""},
      {"macMD5", &q47crypto::macMD5,
       "input: the bytes: a string (hex text while hex input is on) or a table of byte values from 1; key: the "
       "key's raw bytes, up to the first zero byte (16 bytes) | the result's bytes: upper-case hex text while hex "
       "output is on, else a table of byte values from 1 | Computes the MD5-MAC code (16 bytes). | a byte argument "
       "that is neither a string nor a table: \"[q47crypto::createSource] Input parameter must be a lua string or "
       "lua table.\"; a key length the code does not take: \"[Cryptographic ERROR] ...\""},
      {"macMD5verify", &q47crypto::macMD5verify,
       "expected: the code to check, hex text or a table of byte values; message: the bytes: a string (hex text "
       "while hex input is on) or a table of byte values; key: the key's raw bytes, up to the first zero byte (16 "
       "bytes), as macMD5's | true when the message's code equals the expected one | Checks an MD5-MAC code. | a byte argument that is neither a string "
       "nor a table: \"[q47crypto::createSource] Input parameter must be a lua string or lua table.\"; a key length "
       "the code does not take: \"[Cryptographic ERROR] ...\""},
      {"hmacMD5", &q47crypto::hmacMD5,
       "input: the bytes: a string (hex text while hex input is on) or a table of byte values from 1; key: the "
       "key's raw bytes, up to the first zero byte | the result's bytes: upper-case hex text while hex output is "
       "on, else a table of byte values from 1 | Computes the HMAC-MD5 code (16 bytes). | a byte argument that is "
       "neither a string nor a table: \"[q47crypto::createSource] Input parameter must be a lua string or lua "
       "table.\""},
      {"hmacMD5verify", &q47crypto::hmacMD5verify,
       "expected: the code to check, hex text or a table of byte values; message: the bytes: a string (hex text "
       "while hex input is on) or a table of byte values; key: the key's raw bytes, up to the first zero byte | "
       "true when the message's code equals the expected one (a shorter expected code never does) | Checks an "
       "HMAC-MD5 code. | a byte argument that is neither a string nor a table: \"[q47crypto::createSource] Input "
       "parameter must be a lua string or lua table.\""},
      {"hmacSHA160", &q47crypto::hmacSHA160,
       "input: the bytes: a string (hex text while hex input is on) or a table of byte values from 1; key: the "
       "key's raw bytes, up to the first zero byte | the result's bytes: upper-case hex text while hex output is "
       "on, else a table of byte values from 1 | Computes the HMAC-SHA-1 code (20 bytes). | a byte argument that is "
       "neither a string nor a table: \"[q47crypto::createSource] Input parameter must be a lua string or lua "
       "table.\""},
      {"hmacSHA160verify", &q47crypto::hmacSHA160verify,
       "expected: the code to check, hex text or a table of byte values; message: the bytes: a string (hex text "
       "while hex input is on) or a table of byte values; key: the key's raw bytes, up to the first zero byte | "
       "true when the message's code equals the expected one (a shorter expected code never does) | Checks an "
       "HMAC-SHA-1 code. | a byte argument that is neither a string nor a table: \"[q47crypto::createSource] Input "
       "parameter must be a lua string or lua table.\""},
      {"hmacSHA256", &q47crypto::hmacSHA256,
       "input: the bytes: a string (hex text while hex input is on) or a table of byte values from 1; key: the "
       "key's raw bytes, up to the first zero byte | the result's bytes: upper-case hex text while hex output is "
       "on, else a table of byte values from 1 | Computes the HMAC-SHA-256 code (32 bytes). | a byte argument that "
       "is neither a string nor a table: \"[q47crypto::createSource] Input parameter must be a lua string or lua "
       "table.\""},
      {"hmacSHA256verify", &q47crypto::hmacSHA256verify,
       "expected: the code to check, hex text or a table of byte values; message: the bytes: a string (hex text "
       "while hex input is on) or a table of byte values; key: the key's raw bytes, up to the first zero byte | "
       "true when the message's code equals the expected one (a shorter expected code never does) | Checks an "
       "HMAC-SHA-256 code. | a byte argument that is neither a string nor a table: \"[q47crypto::createSource] "
       "Input parameter must be a lua string or lua table.\""},
      {"hmacSHA512", &q47crypto::hmacSHA512,
       "input: the bytes: a string (hex text while hex input is on) or a table of byte values from 1; key: the "
       "key's raw bytes, up to the first zero byte | the result's bytes: upper-case hex text while hex output is "
       "on, else a table of byte values from 1 | Computes the HMAC-SHA-512 code (64 bytes). | a byte argument that "
       "is neither a string nor a table: \"[q47crypto::createSource] Input parameter must be a lua string or lua "
       "table.\""},
      {"hmacSHA512verify", &q47crypto::hmacSHA512verify,
       "expected: the code to check, hex text or a table of byte values; message: the bytes: a string (hex text "
       "while hex input is on) or a table of byte values; key: the key's raw bytes, up to the first zero byte | "
       "true when the message's code equals the expected one (a shorter expected code never does) | Checks an "
       "HMAC-SHA-512 code. | a byte argument that is neither a string nor a table: \"[q47crypto::createSource] "
       "Input parameter must be a lua string or lua table.\""},
      {"compressZLIB", &q47crypto::compressZLIB,
       "input: required: the bytes: a string (hex text while hex input is on) or a table of byte values from 1 | the "
       "result's bytes: upper-case hex text while hex output is on, else a table of byte values from 1 | Compresses "
       "the bytes into a zlib stream. | a byte argument that is neither a string nor a table: "
       "\"[q47crypto::createSource] Input parameter must be a lua string or lua table.\"; a failure of the crypto "
       "library: \"[Cryptographic ERROR] ...\" with its text"},
      {"decompressZLIB", &q47crypto::decompressZLIB,
       "input: required: the bytes: a string (hex text while hex input is on) or a table of byte values from 1 (a "
       "zlib stream) | the result's bytes: upper-case hex text while hex output is on, else a table of byte values "
       "from 1 | Decompresses a zlib stream, of at most 64 MiB of output. | a byte argument that is neither a string "
       "nor a table: \"[q47crypto::createSource] Input parameter must be a lua string or lua table.\"; damaged data "
       "or more than 64 MiB of output: \"[Cryptographic ERROR] ...\""},
      {"compressFileZLIB", &q47crypto::compressFileZLIB,
       "inputPath: the file to compress, a plain file; outputPath: the zlib file to write: " Q47_SAVE_BESIDE " | true | "
       "Compresses a file into a zlib file. | a missing input or one that is no plain file (a pipe, a device or a "
       "folder, refused at once: \"FileStore: error opening file for reading: NAME\"), the output being the input, "
       "a failed write or an output a save may not replace: \"[Cryptographic ERROR] ...\" (an older output file is "
       "left as it was)"},
      {"decompressFileZLIB", &q47crypto::decompressFileZLIB,
       "inputPath: the zlib file, a plain file; outputPath: the file to write: " Q47_SAVE_BESIDE " | true | "
       "Decompresses a zlib file. | a missing or damaged input, or one that is no plain file (a pipe, a device or a "
       "folder, refused at once: \"FileStore: error opening file for reading: NAME\"), the output being the input, "
       "a failed write or an output a save may not replace: \"[Cryptographic ERROR] ...\" (an older output file is "
       "left as it was)"},
      {"encryptDES", &q47crypto::encryptDES,
       "input: the bytes: a string (hex text while hex input is on) or a table of byte values from 1; passphrase: "
       "the passphrase, up to its first zero byte | the result's bytes: upper-case hex text while hex output is on, "
       "else a table of byte values from 1 | Encrypts with a passphrase (DES-EDE2 with SHA-1, the legacy passphrase "
       "format). | a byte argument that is neither a string nor a table: \"[q47crypto::createSource] Input "
       "parameter must be a lua string or lua table.\"; a failure of the crypto library: \"[Cryptographic ERROR] "
       "...\" with its text"},
      {"decryptDES", &q47crypto::decryptDES,
       "input: the bytes: a string (hex text while hex input is on) or a table of byte values from 1; passphrase: "
       "the passphrase | the result's bytes: upper-case hex text while hex output is on, else a table of byte "
       "values from 1; nil when the passphrase does not open the data (logged), the data is damaged or the input is "
       "neither a string nor a table | Decrypts what encryptDES made."},
      {"encryptDESMAC", &q47crypto::encryptDESMAC,
       "input: the bytes: a string (hex text while hex input is on) or a table of byte values from 1; passphrase: "
       "the passphrase, up to its first zero byte | the result's bytes: upper-case hex text while hex output is on, "
       "else a table of byte values from 1 | Encrypts with a passphrase, adding a code that decryption checks. | a "
       "byte argument that is neither a string nor a table: \"[q47crypto::createSource] Input parameter must be a "
       "lua string or lua table.\"; a failure of the crypto library: \"[Cryptographic ERROR] ...\" with its text"},
      {"decryptDESMAC", &q47crypto::decryptDESMAC,
       "input: the bytes: a string (hex text while hex input is on) or a table of byte values from 1; passphrase: "
       "the passphrase | the result's bytes: upper-case hex text while hex output is on, else a table of byte "
       "values from 1; nil when the passphrase does not open the data, the code does not match, the data is damaged "
       "or the input is neither a string nor a table | Decrypts what encryptDESMAC made and checks its code."},
      {"encryptARC4", &q47crypto::encryptARC4,
       "input: the bytes: a string (hex text while hex input is on) or a table of byte values from 1; key: the key, "
       "its first 16 bytes (shorter keys padded with zero bytes) | the result's bytes: upper-case hex text while "
       "hex output is on, else a table of byte values from 1 | Encrypts with the ARC4 stream cipher. | a byte "
       "argument that is neither a string nor a table: \"[q47crypto::createSource] Input parameter must be a lua "
       "string or lua table.\""},
      {"decryptARC4", &q47crypto::decryptARC4,
       "input: the bytes: a string (hex text while hex input is on) or a table of byte values from 1; key: the key, "
       "its first 16 bytes (shorter keys padded with zero bytes) | the result's bytes: upper-case hex text while "
       "hex output is on, else a table of byte values from 1 | Decrypts ARC4 data (the same operation as "
       "encryptARC4). | a byte argument that is neither a string nor a table: \"[q47crypto::createSource] Input "
       "parameter must be a lua string or lua table.\""},
      {"createPrivateKeyRSA", &q47crypto::createPrivateKeyRSA,
       "bits: the modulus size, 16 to 16384 (2048 or more for real use) | the private key's bytes (DER, PKCS #8, "
       "public exponent 17), as results are given | Makes a new RSA private key. | a size outside 16 to 16384: "
       "\"[Cryptographic ERROR] InvertibleRSAFunction: specified modulus size is too small\" (or \"... is larger "
       "than 16384 bits\")"},
      {"createPublicKeyRSA", &q47crypto::createPublicKeyRSA,
       "privateKey: required: a private key (DER, PKCS #8): hex text or a table of byte values | the public key's "
       "bytes (DER, X.509), as results are given | Derives the public key of a private key. | a key that is neither "
       "a string nor a table: the input error; a key that does not decode or is invalid: \"[Cryptographic ERROR] "
       "...\""},
      {"encryptRSA", &q47crypto::encryptRSA,
       "message: the bytes: a string (hex text while hex input is on) or a table of byte values, at most the key's "
       "size in bytes less 42; publicKey: required: a public key (DER, X.509): hex text or a table of byte values | "
       "the ciphertext's bytes, as results are given | Encrypts a short message with RSA (OAEP with SHA-1). | a byte "
       "argument that is neither a string nor a table: \"[q47crypto::createSource] Input parameter must be a lua "
       "string or lua table.\"; a key that does not decode or a message too long for it: \"[Cryptographic ERROR] "
       "...\""},
      {"decryptRSA", &q47crypto::decryptRSA,
       "ciphertext: the ciphertext: hex text or a table of byte values; privateKey: required: a private key (DER, "
       "PKCS #8): hex text or a table of byte values | the message's bytes, as results are given; nil, with the "
       "failure in the log, when the key or the ciphertext does not decode and when the ciphertext is neither a "
       "string nor a table (\"[Cryptographic ERROR] [q47crypto::createSource] Input parameter must be a lua string "
       "or lua table.\") | Decrypts what encryptRSA made. | a private key that is neither a string nor a table: "
       "\"[q47crypto::createSource] Input parameter must be a lua string or lua table.\""},
      {"signRSA", &q47crypto::signRSA,
       "message: the bytes: a string (hex text while hex input is on) or a table of byte values; privateKey: "
       "required: a private key (DER, PKCS #8): hex text or a table of byte values | the signature's bytes, as "
       "results are given | Signs a message with RSA (PKCS #1 v1.5 with SHA-1). | a byte argument that is neither a "
       "string nor a table: \"[q47crypto::createSource] Input parameter must be a lua string or lua table.\"; a key "
       "that does not decode: \"[Cryptographic ERROR] ...\""},
      {"verifyRSA", &q47crypto::verifyRSA,
       "message: the bytes: a string (hex text while hex input is on) or a table of byte values; signature: the "
       "signature: hex text or a table of byte values; publicKey: required: a public key (DER, X.509): hex text or a "
       "table of byte values | true when the signature is the message's; false otherwise, and when the key does not "
       "decode (logged) | Checks an RSA signature. | a byte argument that is neither a string nor a table: "
       "\"[q47crypto::createSource] Input parameter must be a lua string or lua table.\""},
  };
  // The functions are bound to one module object, obtained from the manager, and that object holds
  // the hex switches. A switch set through one function therefore governs the others in the same
  // script state.
  BindScriptModule(manager->GetLuaState(), manager->Module<Q47::q47crypto>("q47crypto"), "Q47::q47crypto", "q47crypto", functions,
                   ScriptModuleText("Checksums, hashes, message codes, zlib compression, passphrase and ARC4 "
                                    "encryption, and RSA keys, encryption and signatures. Bytes go in as a string "
                                    "(raw, or hex text while hex input is on) or a table of byte values from 1; "
                                    "expected codes, RSA keys, ciphertexts and signatures given as strings are "
                                    "always hex text. Results are upper-case hex text while hex output is on, else "
                                    "tables of byte values. Both switches are off at start and belong to the "
                                    "script state. An RSA key given to a function is refused as one that does not "
                                    "decode when its modulus is longer than 16384 bits (\"RSA key: modulus longer "
                                    "than 16384 bits\") or it fails validation (\"RSA key: invalid key\"). The "
                                    "zlib file functions write their output beside it, as saves are written "
                                    "([Writing beside a file](../guide/files.md#writing-beside-a-file))."));
}
