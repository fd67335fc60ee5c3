// q47crypto against data from outside: Crypto++'s own test vectors and data,
// published vectors, zlib, and keys, a signature and a ciphertext made with
// OpenSSL.

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <map>
#include <string>

#include <cryptopp/integer.h>
#include <cryptopp/queue.h>
#include <cryptopp/rsa.h>

#include "CryptoTestSupport.h"
#include "CryptoTestVectors.h"
#include "support/TestFiles.h"

namespace {

std::string Fixture(const std::string& name) { return TestSupport::ReadData("modules/fixtures/" + name); }

// The checks do not stop the test: an unreadable file records a failure and returns no cases, so
// the caller's loop runs zero times. Fatal assertions are not possible here, because GoogleTest
// allows them only in functions returning void.
CCryptoTestVectors LoadVectors(const std::string& file) {
  CCryptoTestVectors vectors;
  const std::string path = CCryptoTestVectors::DataFolder() + "/TestVectors/" + file;
  EXPECT_TRUE(vectors.Load(path)) << "cannot read " << path << " (package libcrypto++-utils)";
  EXPECT_FALSE(vectors.Cases().empty()) << path;
  return vectors;
}

// Encodes the key into a queue first because the length of the DER is known only afterwards; the
// string is then sized from the queue and filled in one read.
template <class Key>
std::string VectorDer(const Key& key) {
  CryptoPP::ByteQueue queue;
  key.DEREncode(queue);
  std::string bytes(static_cast<size_t>(queue.MaxRetrievable()), '\0');
  queue.Get(reinterpret_cast<CryptoPP::byte*>(&bytes[0]), bytes.size());
  return bytes;
}

// Reads the field as an unsigned number with the most significant byte first, so the bytes 01 00
// 01 become 65537. A case without the field makes at() throw, which fails the test.
CryptoPP::Integer Number(const CCryptoTestVectors::Case& c, const char* field) {
  const std::string bytes = CCryptoTestVectors::Data(c.at(field));
  return CryptoPP::Integer(reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size());
}

// The PKCS #8 private key and SubjectPublicKeyInfo public key of a case,
// given as DER or as the key's numbers.
void CaseKeys(const CCryptoTestVectors::Case& c, std::string& privateKey, std::string& publicKey) {
  // The field is looked up with find because a case may lack it; any case not marked "DER" is
  // taken as giving the key's numbers.
  auto format = c.find("KeyFormat");
  if (format != c.end() && format->second == "DER") {
    privateKey = CCryptoTestVectors::Data(c.at("PrivateKey"));
    publicKey = CCryptoTestVectors::Data(c.at("PublicKey"));
    return;
  }
  CryptoPP::InvertibleRSAFunction key;
  key.Initialize(Number(c, "Modulus"), Number(c, "PublicExponent"), Number(c, "PrivateExponent"),
                 Number(c, "Prime1"), Number(c, "Prime2"), Number(c, "ModPrime1PrivateExponent"),
                 Number(c, "ModPrime2PrivateExponent"), Number(c, "MultiplicativeInverseOfPrime2ModPrime1"));
  privateKey = VectorDer(key);
  CryptoPP::RSAFunction publicPart;
  // The public key is built from the private key's own modulus and exponent, so the two encodings
  // belong to one pair.
  publicPart.Initialize(key.GetModulus(), key.GetPublicExponent());
  publicKey = VectorDer(publicPart);
}

// Pointers to member functions let a table map an algorithm's name in the vector file to the
// module function under test. They are called on the fixture's module object as
// (crypto().*function)(...), so the signatures here must match the module's exactly.
typedef LuaHandle (Q47::q47crypto::*HashFunction)(LuaHandle);
typedef LuaHandle (Q47::q47crypto::*MacFunction)(LuaHandle, const char*);
typedef bool (Q47::q47crypto::*VerifyFunction)(LuaHandle, LuaHandle, const char*);

class CryptoVectorsTest : public CryptoTest {};

TEST_F(CryptoVectorsTest, ShaDigestsMatchTheLibrarysVectors) {
  const std::map<std::string, HashFunction> functions = {
      {"SHA-1", &Q47::q47crypto::hashSHA160},
      {"SHA-256", &Q47::q47crypto::hashSHA256},
      {"SHA-512", &Q47::q47crypto::hashSHA512},
  };
  // Counts the comparisons made. If no name in the files matched the table, the loop would check
  // nothing and the test would pass without the final expectation.
  int checked = 0;
  for (const char* file : {"sha.txt", "sha1_160_fips_180.txt", "sha2_256_fips_180.txt", "sha2_512_fips_180.txt"}) {
    const CCryptoTestVectors vectors = LoadVectors(file);
    for (const CCryptoTestVectors::Case& c : vectors.Cases()) {
      auto function = functions.find(c.at("Name"));
      if (function == functions.end() || c.at("Test") != "Verify") continue;
      const std::string message = CCryptoTestVectors::Data(c.at("Message"));
      // Both sides are shown as hex so that a mismatch prints readably; Bytes first brings the
      // module's result, whether hex string or table, back to plain bytes.
      EXPECT_EQ(CryptoTest::ToHex(CCryptoTestVectors::Data(c.at("Digest"))),
                CryptoTest::ToHex(Bytes((crypto().*function->second)(Raw(message)))))
          << file << " " << c.at("Name") << " of " << message.size() << " bytes";
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

// The library's HMAC keys hold no zero byte, so each goes in as key text; a
// truncated code is shorter than the digest and so never verifies.
TEST_F(CryptoVectorsTest, HmacCodesMatchTheLibrarysVectors) {
  // Each name maps to the function that makes the code and the one that checks it, so a case tests
  // both against the same key and message.
  const std::map<std::string, std::pair<MacFunction, VerifyFunction>> functions = {
      {"HMAC(MD5)", {&Q47::q47crypto::hmacMD5, &Q47::q47crypto::hmacMD5verify}},
      {"HMAC(SHA-1)", {&Q47::q47crypto::hmacSHA160, &Q47::q47crypto::hmacSHA160verify}},
      {"HMAC(SHA-256)", {&Q47::q47crypto::hmacSHA256, &Q47::q47crypto::hmacSHA256verify}},
      {"HMAC(SHA-512)", {&Q47::q47crypto::hmacSHA512, &Q47::q47crypto::hmacSHA512verify}},
  };
  int checked = 0;
  const CCryptoTestVectors vectors = LoadVectors("hmac.txt");
    for (const CCryptoTestVectors::Case& c : vectors.Cases()) {
    auto function = functions.find(c.at("Name"));
    if (function == functions.end()) continue;
    const std::string key = CCryptoTestVectors::Data(c.at("Key"));
    const std::string message = CCryptoTestVectors::Data(c.at("Message"));
    const std::string code = CCryptoTestVectors::Data(c.at("MAC"));
    // The key is passed as a C string, which ends at its first zero byte. Stopping here keeps a
    // key that would be cut short from showing up as a wrong code.
    ASSERT_EQ(key.find('\0'), std::string::npos);
    const auto mac = function->second.first;
    const auto verify = function->second.second;
    if (c.at("Test") == "Verify") {
      EXPECT_EQ(CryptoTest::ToHex(code), CryptoTest::ToHex(Bytes((crypto().*mac)(Raw(message), key.c_str()))))
          << c.at("Name") << " " << c.at("Comment");
      // The verifier takes the code as hex text, whereas the message goes in as plain bytes.
      EXPECT_TRUE((crypto().*verify)(Hex(code), Raw(message), key.c_str())) << c.at("Name") << " " << c.at("Comment");
      ++checked;
    } else if (c.at("Test") == "VerifyTruncated") {
      EXPECT_FALSE((crypto().*verify)(Hex(code), Raw(message), key.c_str())) << c.at("Name");
    }
  }
  EXPECT_GT(checked, 0);
}

// The message is a C string, so it cannot hold a zero byte. The digest must be upper-case hex,
// because it is compared as text with what ToHex produces.
struct PublishedDigest {
  HashFunction function;
  const char* message;
  const char* digest;
};

// MD2 from RFC 1319, RIPEMD-160 from its designers' page.
TEST_F(CryptoVectorsTest, Md2AndRipemd160MatchPublishedVectors) {
  const PublishedDigest cases[] = {
      {&Q47::q47crypto::hashMD2, "", "8350E5A3E24C153DF2275C9F80692773"},
      {&Q47::q47crypto::hashMD2, "a", "32EC01EC4A6DAC72C0AB96FB34C0B5D1"},
      {&Q47::q47crypto::hashMD2, "abc", "DA853B0D3F88D99B30283A69E6DED6BB"},
      {&Q47::q47crypto::hashMD2, "message digest", "AB4F496BFB2A530B219FF33031FE06B0"},
      {&Q47::q47crypto::hashMD2, "abcdefghijklmnopqrstuvwxyz", "4E8DDFF3650292AB5A4108C3AA47940B"},
      {&Q47::q47crypto::hashMD2, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "DA33DEF2A42DF13975352846C30338CD"},
      {&Q47::q47crypto::hashMD2,
       "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "D5976F79D83D3A0DC9806C3C66F3EFD8"},
      {&Q47::q47crypto::hashRIPEMD160, "", "9C1185A5C5E9FC54612808977EE8F548B2258D31"},
      {&Q47::q47crypto::hashRIPEMD160, "a", "0BDC9D2D256B3EE9DAAE347BE6F4DC835A467FFE"},
      {&Q47::q47crypto::hashRIPEMD160, "abc", "8EB208F7E05D987A9B044A8E98C6B087F15A0BFC"},
      {&Q47::q47crypto::hashRIPEMD160, "message digest", "5D0689EF49D2FAE572B881B123A85FFA21595F36"},
      {&Q47::q47crypto::hashRIPEMD160, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "12A053384A9C0C88E405A06C27DCF49ADA62EB2B"},
  };
  for (const PublishedDigest& c : cases)
    EXPECT_EQ(c.digest, CryptoTest::ToHex(Bytes((crypto().*c.function)(Raw(c.message))))) << c.message;
}

TEST_F(CryptoVectorsTest, Md5MacMatchesPublishedVectors) {
  // These are 16 raw bytes, none of them zero, so c_str() below hands over the whole key.
  const std::string key = CryptoTest::FromHex("0123456789ABCDEFFEDCBA9876543210");
  const std::pair<const char*, const char*> cases[] = {
      {"", "2F6E7313BFBBBFCC3A2DDE268B59CC4D"},
      {"abc", "56D32B6C347665D974D6F75C3FC6F040"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.second, CryptoTest::ToHex(Bytes(crypto().macMD5(Raw(c.first), key.c_str())))) << c.first;
    // The expected code is already hex text and goes in through Raw; Hex would encode it a second
    // time.
    EXPECT_TRUE(crypto().macMD5verify(Raw(c.second), Raw(c.first), key.c_str())) << c.first;
  }
}

// Lengths around the 64-byte block, the padding's own block and the buffer.
TEST_F(CryptoVectorsTest, ChecksumsAgreeWithZlib) {
  std::string data;
  // The product stays within int: the last one, 69999 * 7919, is 554322081. Only the low byte of
  // the shifted value is kept, so i = 2 gives 15838 >> 3 = 1979 (0x7BB) and the byte 0xBB.
  for (int i = 0; i < 70000; ++i) data += static_cast<char>((i * 7919) >> 3);
  for (size_t size : {0, 1, 9, 55, 56, 63, 64, 65, 5552, 5553, 70000}) {
    const std::string part = data.substr(0, size);
    const Bytef* bytes = reinterpret_cast<const Bytef*>(part.data());
    // Calling zlib with a null buffer returns the checksum's starting value, which is 0 for CRC-32
    // and 1 for Adler-32; the outer call then runs over the data.
    const uLong crc = crc32(crc32(0, Z_NULL, 0), bytes, static_cast<uInt>(size));
    const uLong adler = adler32(adler32(0, Z_NULL, 0), bytes, static_cast<uInt>(size));
    // The module gives the two checksums in opposite byte orders. A CRC of 0x12345678 is expected
    // as 78 56 34 12, while an Adler value of 0x12345678 is expected as 12 34 56 78.
    const std::string crcBytes = {char(crc), char(crc >> 8), char(crc >> 16), char(crc >> 24)};
    const std::string adlerBytes = {char(adler >> 24), char(adler >> 16), char(adler >> 8), char(adler)};
    EXPECT_EQ(CryptoTest::ToHex(crcBytes), CryptoTest::ToHex(Bytes(crypto().checksumCRC(Raw(part))))) << size;
    EXPECT_EQ(CryptoTest::ToHex(adlerBytes), CryptoTest::ToHex(Bytes(crypto().checksumADLER(Raw(part))))) << size;
  }
}

TEST_F(CryptoVectorsTest, ZlibStreamsGoBothWays) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i % 97) + "\n";
  // Empty input, a single byte and a long repetitive text are each packed by the module and
  // unpacked by zlib, then the other way round, so an error shared by the module's two directions
  // cannot hide.
  for (const std::string& data : {std::string(), std::string("x"), text}) {
    const std::string packed = Bytes(crypto().compressZLIB(Raw(data)));
    // On the way in, size is the room zlib may use, here exactly the expected length, so a longer
    // result fails the call. On the way out it is the length written, so a shorter one fails the
    // comparison below.
    uLongf size = static_cast<uLongf>(data.size());
    // The extra byte gives the buffer real storage even when the data is empty.
    std::string inflated(data.size() + 1, '\0');
    ASSERT_EQ(Z_OK, uncompress(reinterpret_cast<Bytef*>(&inflated[0]), &size,
                               reinterpret_cast<const Bytef*>(packed.data()), static_cast<uLong>(packed.size())));
    EXPECT_EQ(data, inflated.substr(0, size));

    // compressBound gives the worst-case packed size; compress2 then replaces it with the real
    // one, and the string is cut to that before it is unpacked.
    uLongf zsize = compressBound(static_cast<uLong>(data.size()));
    std::string zpacked(zsize, '\0');
    ASSERT_EQ(Z_OK, compress2(reinterpret_cast<Bytef*>(&zpacked[0]), &zsize,
                              reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 9));
    zpacked.resize(zsize);
    EXPECT_EQ(data, Bytes(crypto().decompressZLIB(Raw(zpacked))));
  }
}

TEST_F(CryptoVectorsTest, Pkcs1SignaturesMatchTheLibrarysVectors) {
  int checked = 0;
  const CCryptoTestVectors vectors = LoadVectors("rsa_pkcs1_1_5.txt");
    for (const CCryptoTestVectors::Case& c : vectors.Cases()) {
    if (c.at("Name") != "RSA/PKCS1-1.5(SHA-1)" || (c.at("Test") != "Verify" && c.at("Test") != "NotVerify")) continue;
    std::string privateKey, publicKey;
    CaseKeys(c, privateKey, publicKey);
    const std::string message = CCryptoTestVectors::Data(c.at("Message"));
    const std::string signature = CCryptoTestVectors::Data(c.at("Signature"));
    if (c.at("Test") == "Verify") {
      // PKCS #1 v1.5 signing uses no random input, so the same key and message must reproduce the
      // vector's signature exactly.
      EXPECT_EQ(CryptoTest::ToHex(signature), CryptoTest::ToHex(Bytes(crypto().signRSA(Raw(message), Hex(privateKey)))));
      EXPECT_TRUE(crypto().verifyRSA(Raw(message), Hex(signature), Hex(publicKey)));
      EXPECT_EQ(CryptoTest::ToHex(publicKey), CryptoTest::ToHex(Bytes(crypto().createPublicKeyRSA(Table(privateKey)))));
      ++checked;
    } else {
      // A "NotVerify" case must be answered with a plain false. The empty log expected at the end
      // shows that it is not reported as an error either.
      EXPECT_FALSE(crypto().verifyRSA(Raw(message), Table(signature), Table(publicKey)));
    }
  }
  // Only "Verify" cases are counted, so this stays at 2 however many "NotVerify" cases the file
  // holds.
  EXPECT_EQ(checked, 2);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(CryptoVectorsTest, OaepCiphertextsOfTheLibrarysVectorsDecrypt) {
  int checked = 0;
  const CCryptoTestVectors vectors = LoadVectors("rsa_oaep.txt");
    for (const CCryptoTestVectors::Case& c : vectors.Cases()) {
    if (c.at("Name") != "RSA/OAEP-MGF1(SHA-1)" || c.at("Test") != "DecryptMatch") continue;
    std::string privateKey, publicKey;
    CaseKeys(c, privateKey, publicKey);
    // OAEP mixes random bytes into each encryption, so a published ciphertext cannot be
    // reproduced. Decrypting it is the comparison that can be made. A failed decryption would come
    // back as nil, which Bytes turns into "<nil>", and so would not match.
    EXPECT_EQ(CryptoTest::ToHex(CCryptoTestVectors::Data(c.at("Plaintext"))),
              CryptoTest::ToHex(Bytes(crypto().decryptRSA(Hex(CCryptoTestVectors::Data(c.at("Ciphertext"))),
                                                          Hex(privateKey)))))
        << c.at("Comment");
    ++checked;
  }
  EXPECT_GT(checked, 0);
  EXPECT_TRUE(log.Lines().empty());
}

// The library's sample of the old passphrase format with a MAC.
TEST_F(CryptoVectorsTest, TheLibrarysPassphraseSampleOpens) {
  const std::string sealed = TestSupport::ReadFile(CCryptoTestVectors::DataFolder() + "/TestData/defdmac1.bin");
  // Without the sample the checks below would say nothing useful, so the test stops here and names
  // the package to install.
  ASSERT_FALSE(sealed.empty()) << "no sample in " << CCryptoTestVectors::DataFolder() << " (package libcrypto++-utils)";
  const LuaHandle opened = crypto().decryptDESMAC(Raw(sealed), "super secret password");
  EXPECT_FALSE(opened.IsNil());
  // The wrong passphrase is the counterpart of the check above: it shows that a result other than
  // nil depends on the passphrase. The opened content itself is not compared.
  EXPECT_TRUE(crypto().decryptDESMAC(Raw(sealed), "another password").IsNil());
}

TEST_F(CryptoVectorsTest, OpenSslKeysSignatureAndCiphertextWorkBothWays) {
  // The keys, signature and ciphertext come from fixture files. The calls below pass them as hex
  // strings in some places and as byte tables in others, so both input forms are exercised.
  const std::string privateKey = Fixture("rsa1024_private.der");
  const std::string publicKey = Fixture("rsa1024_public.der");
  const std::string message = Fixture("message.txt");
  const std::string signature = Fixture("message.sha1.sig");

  // Our public key and signature are OpenSSL's, byte for byte.
  EXPECT_EQ(CryptoTest::ToHex(publicKey), CryptoTest::ToHex(Bytes(crypto().createPublicKeyRSA(Hex(privateKey)))));
  EXPECT_EQ(CryptoTest::ToHex(signature), CryptoTest::ToHex(Bytes(crypto().signRSA(Raw(message), Table(privateKey)))));
  EXPECT_TRUE(crypto().verifyRSA(Raw(message), Hex(signature), Hex(publicKey)));
  EXPECT_EQ(message, Bytes(crypto().decryptRSA(Raw(ToHex(Fixture("message.oaep"))), Hex(privateKey))));
  // Encryption is randomised, so our ciphertext cannot be compared with the fixture's; its length
  // and the way back are checked instead.
  const std::string ours = Bytes(crypto().encryptRSA(Raw(message), Hex(publicKey)));
  // An RSA ciphertext is as long as the modulus: 1024 bits / 8 = 128 bytes.
  EXPECT_EQ(128u, ours.size());
  EXPECT_EQ(message, Bytes(crypto().decryptRSA(Table(ours), Table(privateKey))));
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
