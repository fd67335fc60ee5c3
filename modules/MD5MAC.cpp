/*
 * Computes a 16-byte message code by running MD5's compression with a keyed starting value, keyed
 * round offsets and a keyed closing block. The library's SetKey checks the key length and calls
 * UncheckedSetKey, which derives the three subkeys and restarts. Update then compresses whole
 * 64-byte blocks and keeps the remainder in m_buffer; TruncatedFinal pads, closes and restarts, so
 * one keyed object can code several messages in turn.
 */
#include "modules/MD5MAC.h"

#include <cstring>

#include <cryptopp/misc.h>

namespace Q47 {
namespace {

using CryptoPP::byte;

// MD5's additive constants, shifts and message-word order, round by round.
const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
const unsigned kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
const uint32_t kMd5Initial[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
const uint32_t kNoOffsets[4] = {0, 0, 0, 0};

// The construction's three 16-byte constants.
const byte kT[3][16] = {
    {0x97, 0xef, 0x45, 0xac, 0x29, 0x0f, 0x43, 0xcd, 0x45, 0x7e, 0x1b, 0x55, 0x1c, 0x80, 0x11, 0x34},
    {0xb1, 0x77, 0xce, 0x96, 0x2e, 0x72, 0x8e, 0x7c, 0x5f, 0x5a, 0xab, 0x0a, 0x36, 0x43, 0xbe, 0x18},
    {0x9d, 0x21, 0xb4, 0x21, 0xbc, 0x87, 0xb9, 0x4d, 0xa2, 0x9d, 0x27, 0xbd, 0xc7, 0x5b, 0xd7, 0xc3},
};

// n has to stay from 1 to 31, because shifting a 32-bit value by 32 is undefined; the shifts in
// kShift run from 4 to 23.
inline uint32_t Rotate(uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); }

// Builds the word byte by byte, so the result does not depend on the host's byte order: 78 56 34
// 12 gives 0x12345678.
inline uint32_t LoadLittle(const byte* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline void StoreLittle(byte* p, uint32_t v) {
  p[0] = byte(v);
  p[1] = byte(v >> 8);
  p[2] = byte(v >> 16);
  p[3] = byte(v >> 24);
}

// One MD5 compression of a 64-byte block into the chaining value, with
// offsets[r] added to every additive constant of round r.
void CompressBlock(uint32_t state[4], const byte* block, const uint32_t offsets[4]) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = LoadLittle(block + 4 * i);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    const int round = i / 16;
    uint32_t f;
    int word;
    // Rounds after the first read the words in stepped orders: i = 16 takes word (5 * 16 + 1) % 16
    // = 1, and i = 17 takes word 6.
    switch (round) {
      case 0: f = (b & c) | (~b & d); word = i; break;
      case 1: f = (d & b) | (~d & c); word = (5 * i + 1) % 16; break;
      case 2: f = b ^ c ^ d; word = (3 * i + 5) % 16; break;
      default: f = c ^ (b | ~d); word = (7 * i) % 16; break;
    }
    const uint32_t sum = a + f + (kSine[i] + offsets[round]) + x[word];
    a = d;
    d = c;
    c = b;
    b = b + Rotate(sum, kShift[round][i % 4]);
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  // While a key is being set the block holds the key itself, so the copy in x is wiped.
  CryptoPP::SecureWipeArray(x, 16);
}

}  // namespace

MD5MAC::MD5MAC() : m_length(0) {
  std::memset(m_initial, 0, sizeof m_initial);
  std::memset(m_roundKeys, 0, sizeof m_roundKeys);
  std::memset(m_closing, 0, sizeof m_closing);
  Restart();
}

// The delegated constructor has finished by the time SetKey runs, so the destructor still wipes
// the object when SetKey throws.
MD5MAC::MD5MAC(const byte* key, size_t length) : MD5MAC() { SetKey(key, length); }

MD5MAC::~MD5MAC() { Wipe(); }

void MD5MAC::Wipe() {
  CryptoPP::SecureWipeArray(m_initial, 4);
  CryptoPP::SecureWipeArray(m_roundKeys, 4);
  CryptoPP::SecureWipeArray(m_closing, sizeof m_closing);
  CryptoPP::SecureWipeArray(m_state, 4);
  CryptoPP::SecureWipeArray(m_buffer, sizeof m_buffer);
}

// Each subkey is plain MD5's compression, without padding, of
// key || Ti Ti+1 Ti+2 Ti Ti+1 Ti+2 || key (indices taken modulo 3).
void MD5MAC::UncheckedSetKey(const byte* key, unsigned int length, const CryptoPP::NameValuePairs&) {
  uint32_t subkeys[3][4];
  byte input[2 * BLOCKSIZE];
  for (int i = 0; i < 3; ++i) {
    std::memcpy(input, key, KEYLENGTH);
    // The 128 bytes are 16 of key, 96 of constants and 16 of key again; for i = 1 the constants
    // run T1 T2 T0 T1 T2 T0.
    for (int j = 0; j < 6; ++j) std::memcpy(input + KEYLENGTH + 16 * j, kT[(i + j) % 3], 16);
    std::memcpy(input + KEYLENGTH + 96, key, KEYLENGTH);
    std::memcpy(subkeys[i], kMd5Initial, sizeof kMd5Initial);
    CompressBlock(subkeys[i], input, kNoOffsets);
    CompressBlock(subkeys[i], input + BLOCKSIZE, kNoOffsets);
  }
  std::memcpy(m_initial, subkeys[0], sizeof m_initial);
  std::memcpy(m_roundKeys, subkeys[1], sizeof m_roundKeys);
  byte third[16];
  for (int i = 0; i < 4; ++i) StoreLittle(third + 4 * i, subkeys[2][i]);
  std::memcpy(m_closing, third, 16);
  // The closing block is the third subkey followed by its XOR with each of the constants: 4 * 16 =
  // 64 bytes.
  for (int t = 0; t < 3; ++t)
    for (int i = 0; i < 16; ++i) m_closing[16 * (t + 1) + i] = byte(third[i] ^ kT[t][i]);
  CryptoPP::SecureWipeArray(&subkeys[0][0], 12);
  CryptoPP::SecureWipeArray(input, sizeof input);
  CryptoPP::SecureWipeArray(third, sizeof third);
  Restart();
}

void MD5MAC::Restart() {
  std::memcpy(m_state, m_initial, sizeof m_state);
  m_length = 0;
}

void MD5MAC::Compress(const byte* block) { CompressBlock(m_state, block, m_roundKeys); }

void MD5MAC::Update(const byte* input, size_t length) {
  size_t used = size_t(m_length % BLOCKSIZE);
  m_length += length;
  if (used != 0) {
    // With 6 bytes waiting, 100 new ones first give 58 to fill the buffer; the other 42 are less
    // than a block and wait in it.
    const size_t take = std::min(length, size_t(BLOCKSIZE) - used);
    std::memcpy(m_buffer + used, input, take);
    input += take;
    length -= take;
    if (used + take < BLOCKSIZE) return;
    Compress(m_buffer);
  }
  for (; length >= BLOCKSIZE; input += BLOCKSIZE, length -= BLOCKSIZE) Compress(input);
  if (length != 0) std::memcpy(m_buffer, input, length);
}

// MD5's own padding and bit length, then the keyed closing block.
void MD5MAC::TruncatedFinal(byte* digest, size_t digestSize) {
  // Refuses a size above 16, which would read past the end of `full` below.
  ThrowIfInvalidTruncatedSize(digestSize);
  const uint64_t bits = m_length * 8;
  size_t used = size_t(m_length % BLOCKSIZE);
  m_buffer[used++] = 0x80;
  // The bit length needs the last 8 bytes of a block: a 55-byte message still fits with its 0x80,
  // while one of 56 bytes takes a further block.
  if (used > BLOCKSIZE - 8) {
    std::memset(m_buffer + used, 0, BLOCKSIZE - used);
    Compress(m_buffer);
    used = 0;
  }
  std::memset(m_buffer + used, 0, BLOCKSIZE - 8 - used);
  StoreLittle(m_buffer + BLOCKSIZE - 8, uint32_t(bits));
  StoreLittle(m_buffer + BLOCKSIZE - 4, uint32_t(bits >> 32));
  Compress(m_buffer);
  Compress(m_closing);
  byte full[DIGESTSIZE];
  for (int i = 0; i < 4; ++i) StoreLittle(full + 4 * i, m_state[i]);
  std::memcpy(digest, full, digestSize);
  CryptoPP::SecureWipeArray(full, sizeof full);
  Restart();
}

}  // namespace Q47
