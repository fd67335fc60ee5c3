#pragma once

#include <cstddef>
#include <string>

#include "script/LuaHandle.h"

struct lua_State;

namespace Q47 {

// The bytes of one q47crypto byte input, read in full when the source is
// made, so that Crypto++ gets them in one block and decoders that read in
// bulk (RSA keys) see keys given as tables too.
//
// A raw string is borrowed: the script value stays alive as long as the
// argument handle the source was made from. Hex text and tables are decoded
// into the source's own buffer.
class CCryptoSource {
 public:
  // Throws the input error (CQ47Error) for anything but a narrow string or a
  // table. Tables are read on L's stack.
  CCryptoSource(lua_State* L, const LuaHandle& input, bool hex);
  ~CCryptoSource();
  CCryptoSource(const CCryptoSource&) = delete;
  CCryptoSource& operator=(const CCryptoSource&) = delete;

  const unsigned char* Data() const { return m_data; }
  size_t Size() const { return m_size; }

  // The bytes of hex text: digits 0-9, A-F and a-f pair up, high digit first;
  // every other character is skipped, and a last digit without a partner is
  // dropped.
  static std::string DecodeHex(const char* text, size_t length);
  // The byte that a table element gives: the low 8 bits of the value as an
  // integer (numbers truncated toward zero, numeric strings converted); NaN,
  // infinities, values outside the int range and other types give 0.
  static unsigned char ElementByte(lua_State* L, int index);

 private:
  void ReadTable(lua_State* L, const LuaHandle& table);

  std::string m_buffer;
  const unsigned char* m_data;
  size_t m_size;
};

}  // namespace Q47
