// q47crypto's own pieces and the failures it must survive: MD5-MAC as a
// Crypto++ MAC, the texts scripts see, the bounded zlib output, files given
// as their own output, imported RSA keys that are no keys, and log lines.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include <cryptopp/integer.h>
#include <cryptopp/osrng.h>
#include <cryptopp/queue.h>
#include <cryptopp/rsa.h>
#include <cryptopp/zlib.h>

#include "CryptoTestSupport.h"
#include "support/TempDirectoryTest.h"
#include "modules/BoundedStringSink.h"
#include "modules/CryptoFailure.h"
#include "modules/MD5MAC.h"
#include "support/OpenWatch.h"
#include "support/TestFiles.h"

namespace {

using CryptoPP::byte;

const byte kMacKey[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                          0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};

std::string Code(Q47::MD5MAC& mac) {
  byte code[16];
  mac.Final(code);
  return std::string(reinterpret_cast<char*>(code), sizeof code);
}

// Pieces of every size across the 64-byte block, fed in one or many
// updates, give the same code; the padding's extra block (55 against 56
// bytes) included.
TEST(MD5MAC, CodeDoesNotDependOnHowTheMessageIsSplit) {
  std::string message;
  for (int i = 0; i < 300; ++i) message += static_cast<char>(i * 31);
  for (size_t length : {0, 1, 55, 56, 63, 64, 65, 127, 128, 129, 300}) {
    Q47::MD5MAC whole(kMacKey, sizeof kMacKey);
    whole.Update(reinterpret_cast<const byte*>(message.data()), length);
    const std::string expected = Code(whole);
    for (size_t piece : {1, 3, 17, 64, 100}) {
      Q47::MD5MAC split(kMacKey, sizeof kMacKey);
      for (size_t at = 0; at < length; at += piece)
        split.Update(reinterpret_cast<const byte*>(message.data()) + at, std::min(piece, length - at));
      EXPECT_EQ(expected, Code(split)) << length << " in pieces of " << piece;
    }
    // Final starts the MAC over under the same key.
    whole.Update(reinterpret_cast<const byte*>(message.data()), length);
    EXPECT_EQ(expected, Code(whole)) << length;
  }
}

TEST(MD5MAC, KeyLengthIsCheckedByTheLibrary) {
  Q47::MD5MAC mac;
  EXPECT_EQ("MD5-MAC", mac.AlgorithmName());
  EXPECT_EQ(16u, mac.DigestSize());
  for (size_t length : {0, 15, 17}) {
    try {
      mac.SetKey(kMacKey, length);
      ADD_FAILURE() << length;
    } catch (const CryptoPP::InvalidKeyLength& error) {
      EXPECT_EQ("MD5-MAC: " + std::to_string(length) + " is not a valid key length", error.GetWhat());
    }
  }
  mac.SetKey(kMacKey, sizeof kMacKey);
  const byte published[16] = {0x56, 0xD3, 0x2B, 0x6C, 0x34, 0x76, 0x65, 0xD9,
                              0x74, 0xD6, 0xF7, 0x5C, 0x3F, 0xC6, 0xF0, 0x40};
  EXPECT_TRUE(mac.VerifyDigest(published, reinterpret_cast<const byte*>("abc"), 3));
  byte changed[16];
  std::memcpy(changed, published, 16);
  changed[15] ^= 1;
  EXPECT_FALSE(mac.VerifyDigest(changed, reinterpret_cast<const byte*>("abc"), 3));
}

TEST(CryptoFailure, ScriptsSeeTheirOwnTextsForThisLibrarysWording) {
  const std::pair<const char*, const char*> cases[] = {
      {"DataDecryptor: cannot decrypt message with this passphrase",
       "DefaultDecryptor: cannot decrypt message with this passphrase"},
      {"DataDecryptorWithMAC: MAC check failed", "DefaultDecryptorWithMAC: MAC check failed"},
      {"RSA/OAEP-MGF1(SHA-1): message length of 87 exceeds the maximum of 86 for this public key",
       "RSA/OAEP-MGF1(SHA-1): message too long for this public key"},
      {"RSA/OAEP-MGF1(SHA-1): message length of 1000 exceeds the maximum of 0 for this public key",
       "RSA/OAEP-MGF1(SHA-1): message too long for this public key"},
      // Everything else is the library's own.
      {"BER decode error", "BER decode error"},
      {"ZlibDecompressor: header decoding error", "ZlibDecompressor: header decoding error"},
      {"DataDecryptor: cannot decrypt message with this passphrase!",
       "DataDecryptor: cannot decrypt message with this passphrase!"},
      {"X: message length of many exceeds the maximum of 86 for this public key",
       "X: message length of many exceeds the maximum of 86 for this public key"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.second, CryptoFailure::ScriptText(c.first)) << c.first;
}

TEST(BoundedStringSink, HoldsUpToItsLimitAndNotesWhatItDropped) {
  std::string output;
  Q47::CBoundedStringSink sink(output, 5);
  sink.Put(reinterpret_cast<const byte*>("abc"), 3);
  sink.Put(reinterpret_cast<const byte*>("de"), 2);
  EXPECT_EQ("abcde", output);
  EXPECT_FALSE(sink.Overflowed());
  sink.Put(reinterpret_cast<const byte*>("f"), 1);
  EXPECT_EQ("abcde", output);
  EXPECT_TRUE(sink.Overflowed());
}

class CryptoModuleTest : public CryptoTest {};

// A small stream that inflates past the limit fails without holding more.
TEST_F(CryptoModuleTest, DecompressionStopsPastItsLimit) {
  std::string packed;
  {
    CryptoPP::ZlibCompressor compressor(new CryptoPP::StringSink(packed), 1);
    const std::string zeros(1 << 20, '\0');
    for (int i = 0; i < 64; ++i) compressor.Put(reinterpret_cast<const byte*>(zeros.data()), zeros.size());
    compressor.Put(reinterpret_cast<const byte*>("!"), 1);
    compressor.MessageEnd();
  }
  ASSERT_LT(packed.size(), 1u << 20);
  EXPECT_EQ("[Cryptographic ERROR] ZlibDecompressor: decompressed data exceeds the limit of 67108864 bytes",
            ErrorOf([&] { crypto().decompressZLIB(Raw(packed)); }));
}

// Reading a file while writing it would empty it first.
class CryptoFileTest : public TempDirectoryTest {
 protected:
  Q47::q47crypto& crypto() { return *manager.FindModule<Q47::q47crypto>("q47crypto"); }
  CScriptManager manager;
};

TEST_F(CryptoFileTest, AFileIsNeverItsOwnOutput) {
  const std::string file = Path("data.bin");
  TestSupport::WriteFile(file, "keep this content");
  std::filesystem::create_symlink(file, Path("link.bin"));
  std::filesystem::create_hard_link(file, Path("hard.bin"));
  for (const std::string& output : {file, Path("link.bin"), Path("hard.bin"), Path("./data.bin")}) {
    for (bool compress : {true, false}) {
      const std::string error = CryptoTest::ErrorOf([&] {
        if (compress)
          crypto().compressFileZLIB(file.c_str(), output.c_str());
        else
          crypto().decompressFileZLIB(output.c_str(), file.c_str());
      });
      EXPECT_EQ(0u, error.find("[Cryptographic ERROR] FileSink: output file is the input file: ")) << error;
      EXPECT_EQ("keep this content", TestSupport::ReadFile(file)) << output;
    }
  }
  // Distinct files still work both ways.
  EXPECT_TRUE(crypto().compressFileZLIB(file.c_str(), Path("packed.z").c_str()));
  EXPECT_TRUE(crypto().decompressFileZLIB(Path("packed.z").c_str(), Path("unpacked.bin").c_str()));
  EXPECT_EQ("keep this content", ReadFile("unpacked.bin"));
}

// A failed run leaves an older output file as it was and nothing beside it;
// a whole run replaces it, however long it was.
TEST_F(CryptoFileTest, OutputIsReplacedOnlyByAWholeRun) {
  const std::string output = Path("out.bin");
  std::string packed;
  {
    CryptoPP::ZlibCompressor compressor(new CryptoPP::StringSink(packed));
    compressor.Put(reinterpret_cast<const byte*>("new content"), 11);
    compressor.MessageEnd();
  }
  WriteFile("packed.z", packed);
  WriteFile("cut.z", packed.substr(0, packed.size() - 5));
  WriteFile("damaged.z", "not a zlib stream");
  const struct {
    const char* why;
    bool compress;
    std::string input;
    const char* error;
  } failures[] = {
      {"compress a missing input", true, Path("missing"), "FileStore: error opening file for reading: "},
      {"decompress a missing input", false, Path("missing"), "FileStore: error opening file for reading: "},
      {"decompress no zlib stream", false, Path("damaged.z"), "ZlibDecompressor: header decoding error"},
      {"decompress a cut stream", false, Path("cut.z"), "Inflator: unexpected end of compressed block"},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.why);
    TestSupport::WriteFile(output, "old content that is longer than the new");
    const std::string error = CryptoTest::ErrorOf([&] {
      if (failure.compress)
        crypto().compressFileZLIB(failure.input.c_str(), output.c_str());
      else
        crypto().decompressFileZLIB(failure.input.c_str(), output.c_str());
    });
    EXPECT_EQ(0u, error.find(std::string("[Cryptographic ERROR] ") + failure.error)) << error;
    EXPECT_EQ("old content that is longer than the new", TestSupport::ReadFile(output));
    EXPECT_FALSE(std::filesystem::exists(output + ".saving"));
  }
  // An output that cannot take the new file's place (a folder) is the
  // failure to write it, with the path the script gave.
  std::filesystem::create_directory(Path("folder"));
  EXPECT_EQ("[Cryptographic ERROR] FileSink: error opening file for writing: " + Path("folder"),
            CryptoTest::ErrorOf([&] { crypto().decompressFileZLIB(Path("packed.z").c_str(), Path("folder").c_str()); }));
  EXPECT_FALSE(std::filesystem::exists(Path("folder.saving")));

  EXPECT_TRUE(crypto().decompressFileZLIB(Path("packed.z").c_str(), output.c_str()));
  EXPECT_EQ("new content", TestSupport::ReadFile(output));
  EXPECT_FALSE(std::filesystem::exists(output + ".saving"));

  // What already holds the name beside the output is not the run's own: it
  // stays as it was, and the run writes beside it under another name.
  std::filesystem::create_directory(output + ".saving");
  TestSupport::WriteFile(output + ".saving2", "another program's");
  TestSupport::WriteFile(output, "old");
  EXPECT_TRUE(crypto().decompressFileZLIB(Path("packed.z").c_str(), output.c_str()));
  EXPECT_EQ("new content", TestSupport::ReadFile(output));
  EXPECT_TRUE(std::filesystem::is_directory(output + ".saving"));
  EXPECT_EQ("another program's", TestSupport::ReadFile(output + ".saving2"));
  EXPECT_FALSE(std::filesystem::exists(output + ".saving3"));
}

// The output is written through the file made beside it, never opened again
// by its name (another program may have put a pipe or a link there
// meanwhile); an input that is no plain file (a pipe nobody writes, a
// device) is refused at once, never waited on nor read.
TEST_F(CryptoFileTest, FilesAreOpenedOnlyAsWhatTheyAre) {
  WriteFile("plain", "plain content");
  for (bool compress : {true, false}) {
    SCOPED_TRACE(compress ? "compress" : "decompress");
    const std::string input = compress ? Path("plain") : Path("packed.z");
    const std::string output = compress ? Path("packed.z") : Path("unpacked");
    const std::string name = compress ? "packed.z.saving" : "unpacked.saving";
    bool done = false;
    const int opens = TestSupport::CountOpens(m_root, name, [&] {
      done = compress ? crypto().compressFileZLIB(input.c_str(), output.c_str())
                      : crypto().decompressFileZLIB(input.c_str(), output.c_str());
    });
    EXPECT_TRUE(done);
    EXPECT_EQ(opens, 1);
  }
  EXPECT_EQ("plain content", ReadFile("unpacked"));

  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0666), 0);
  std::vector<std::string> inputs = {"pipe", "."};
  if (geteuid() == 0) {
    // A null device of the test's own, which reads as empty.
    ASSERT_EQ(mknod(Path("device").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    inputs.push_back("device");
  }
  for (const std::string& input : inputs) {
    for (bool compress : {true, false}) {
      SCOPED_TRACE(input + (compress ? ", compress" : ", decompress"));
      WriteFile("out", "old");
      const std::string error = CryptoTest::ErrorOf([&] {
        if (compress)
          crypto().compressFileZLIB(Path(input).c_str(), Path("out").c_str());
        else
          crypto().decompressFileZLIB(Path(input).c_str(), Path("out").c_str());
      });
      EXPECT_EQ("[Cryptographic ERROR] FileStore: error opening file for reading: " + Path(input), error);
      EXPECT_EQ("old", ReadFile("out"));
      EXPECT_FALSE(std::filesystem::exists(Path("out.saving")));
    }
  }
}

template <class Key>
std::string Der(const Key& key) {
  CryptoPP::ByteQueue queue;
  key.DEREncode(queue);
  std::string bytes(static_cast<size_t>(queue.MaxRetrievable()), '\0');
  queue.Get(reinterpret_cast<byte*>(&bytes[0]), bytes.size());
  return bytes;
}

std::string PublicKey(const CryptoPP::Integer& modulus, const CryptoPP::Integer& exponent) {
  CryptoPP::RSAFunction key;
  key.Initialize(modulus, exponent);
  return Der(key);
}

// Imported keys that decode but are no usable key fail as undecodable keys
// do: quietly where those raise, logged where those are logged.
TEST_F(CryptoModuleTest, ImportedKeysThatAreNoKeysFailAsUndecodableOnes) {
  const CryptoPP::Integer huge = CryptoPP::Integer::Power2(16400) + 1;
  const CryptoPP::Integer even = CryptoPP::Integer::Power2(1023) + 2;
  const CryptoPP::Integer odd = CryptoPP::Integer::Power2(1023) + 1;
  const std::pair<std::string, std::string> publicKeys[] = {
      {PublicKey(huge, 17), "RSA key: modulus longer than 16384 bits"},
      {PublicKey(even, 17), "RSA key: invalid key"},
      {PublicKey(odd, 1), "RSA key: invalid key"},
      {PublicKey(odd, odd + 2), "RSA key: invalid key"},
  };
  for (const auto& key : publicKeys) {
    EXPECT_EQ("[Cryptographic ERROR] " + key.second,
              ErrorOf([&] { crypto().encryptRSA(Raw("message"), Hex(key.first)); }));
    log.Clear();
    EXPECT_FALSE(crypto().verifyRSA(Raw("message"), Hex(std::string(128, '\1')), Table(key.first)));
    ASSERT_EQ(1u, log.Lines().size());
    EXPECT_EQ("[Cryptographic ERROR] " + key.second, log.Lines()[0]);
  }

  // A private key whose numbers do not fit together.
  CryptoPP::InvertibleRSAFunction good;
  CryptoPP::AutoSeededRandomPool random;
  good.Initialize(random, 512, 17);
  CryptoPP::InvertibleRSAFunction bad;
  bad.Initialize(good.GetModulus() + 2, good.GetPublicExponent(), good.GetPrivateExponent(), good.GetPrime1(),
                 good.GetPrime2(), good.GetModPrime1PrivateExponent(), good.GetModPrime2PrivateExponent(),
                 good.GetMultiplicativeInverseOfPrime2ModPrime1());
  const std::string badKey = Der(bad);
  EXPECT_EQ("[Cryptographic ERROR] RSA key: invalid key", ErrorOf([&] { crypto().createPublicKeyRSA(Hex(badKey)); }));
  EXPECT_EQ("[Cryptographic ERROR] RSA key: invalid key", ErrorOf([&] { crypto().signRSA(Raw("m"), Hex(badKey)); }));
  log.Clear();
  EXPECT_TRUE(crypto().decryptRSA(Hex(std::string(64, '\1')), Hex(badKey)).IsNil());
  ASSERT_EQ(1u, log.Lines().size());
  EXPECT_EQ("[Cryptographic ERROR] RSA key: invalid key", log.Lines()[0]);
  EXPECT_EQ("", ErrorOf([&] { crypto().createPublicKeyRSA(Hex(Der(good))); }));
}

// Logged failures write exactly one log line; the quiet "false" of a
// signature of the wrong length writes none.
TEST_F(CryptoModuleTest, LoggedFailuresWriteOneLogLine) {
  const std::string sealed = Bytes(crypto().encryptDES(Raw("secret"), "right"));
  const std::string privateKey = Bytes(crypto().createPrivateKeyRSA(512));
  const std::string otherKey = Bytes(crypto().createPrivateKeyRSA(512));
  const std::string publicKey = Bytes(crypto().createPublicKeyRSA(Table(privateKey)));
  const std::string ciphertext = Bytes(crypto().encryptRSA(Raw("secret"), Table(publicKey)));
  const std::string signature = Bytes(crypto().signRSA(Raw("signed"), Table(privateKey)));
  LuaHandle boolean, number;
  {
    LuaStackTopGuard top(L());
    lua_pushboolean(L(), 1);
    boolean = LuaHandle(manager.GetLuaState(), -1);
    lua_pushnumber(L(), 5);
    number = LuaHandle(manager.GetLuaState(), -1);
  }
  ASSERT_TRUE(log.Lines().empty());

  struct Case {
    const char* label;
    std::function<bool()> failed;
    const char* line;  // how the one log line begins; null for none
  };
  const Case cases[] = {
      {"wrong passphrase", [&] { return crypto().decryptDES(Table(sealed), "wrong").IsNil(); },
       "[Cryptographic ERROR] DefaultDecryptor: cannot decrypt message with this passphrase"},
      {"wrong private key", [&] { return crypto().decryptRSA(Table(ciphertext), Table(otherKey)).IsNil(); },
       "[Cryptographic ERROR] [Cryptographic ERROR] "},
      {"undecodable private key", [&] { return crypto().decryptRSA(Table(ciphertext), Raw("3000")).IsNil(); },
       "[Cryptographic ERROR] BER decode error"},
      // A ciphertext of another type is a failure of the decryption, not an
      // error of the call as a key of another type is.
      {"boolean ciphertext", [&] { return crypto().decryptRSA(boolean, Table(privateKey)).IsNil(); },
       "[Cryptographic ERROR] [q47crypto::createSource] Input parameter must be a lua string or lua table."},
      {"number ciphertext", [&] { return crypto().decryptRSA(number, Table(privateKey)).IsNil(); },
       "[Cryptographic ERROR] [q47crypto::createSource] Input parameter must be a lua string or lua table."},
      {"undecodable public key", [&] { return !crypto().verifyRSA(Raw("signed"), Table(signature), Raw("00")); },
       "[Cryptographic ERROR] BER decode error"},
      {"short signature",
       [&] { return !crypto().verifyRSA(Raw("signed"), Table(signature.substr(1)), Table(publicKey)); }, nullptr},
      {"changed message", [&] { return !crypto().verifyRSA(Raw("signeD"), Table(signature), Table(publicKey)); },
       nullptr},
  };
  for (const Case& c : cases) {
    log.Clear();
    EXPECT_TRUE(c.failed()) << c.label;
    if (c.line == nullptr) {
      EXPECT_TRUE(log.Lines().empty()) << c.label;
    } else {
      ASSERT_EQ(1u, log.Lines().size()) << c.label;
      EXPECT_EQ(0u, log.Lines()[0].find(c.line)) << c.label << ": " << log.Lines()[0];
    }
  }
  EXPECT_EQ("secret", Bytes(crypto().decryptRSA(Table(ciphertext), Table(privateKey))));
}

}  // namespace
