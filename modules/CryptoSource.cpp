#include "modules/CryptoSource.h"

#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/misc.h>

#include "core/Q47Error.h"
#include "host/script/ScriptClassBinder.h"
#include "script/lua.h"

namespace Q47 {

CCryptoSource::CCryptoSource(lua_State* L, const LuaHandle& input, bool hex) : m_data(nullptr), m_size(0) {
  if (input.IsString()) {
    if (hex) {
      m_buffer = DecodeHex(input.GetString(), input.StrLen());
    } else {
      m_data = reinterpret_cast<const unsigned char*>(input.GetString());
      m_size = input.StrLen();
      return;
    }
  } else if (input.IsTable()) {
    ReadTable(L, input);
  } else {
    throw CQ47Error("[q47crypto::createSource] Input parameter must be a lua string or lua table.");
  }
  m_data = reinterpret_cast<const unsigned char*>(m_buffer.data());
  m_size = m_buffer.size();
}

// Keys and plain texts pass through here: the copy does not outlive the call.
CCryptoSource::~CCryptoSource() {
  if (!m_buffer.empty()) CryptoPP::SecureWipeBuffer(reinterpret_cast<CryptoPP::byte*>(&m_buffer[0]), m_buffer.size());
}

std::string CCryptoSource::DecodeHex(const char* text, size_t length) {
  std::string bytes;
  CryptoPP::HexDecoder decoder(new CryptoPP::StringSink(bytes));
  // No message end: a last digit without a partner is never delivered.
  decoder.Put(reinterpret_cast<const CryptoPP::byte*>(text), length);
  return bytes;
}

unsigned char CCryptoSource::ElementByte(lua_State* L, int index) {
  const lua_Number value = lua_tonumber(L, index);
  if (!(value > -2147483649.0 && value < 2147483648.0)) return 0;
  return static_cast<unsigned char>(static_cast<unsigned int>(static_cast<int>(value)) & 0xFFu);
}

// The element count is the table's "n" when it has one, else its highest
// numeric key; keys up to it that hold nothing give 0.
void CCryptoSource::ReadTable(lua_State* L, const LuaHandle& table) {
  LuaStackTopGuard top(L);
  ScriptPushHandle(L, table);
  const int index = lua_gettop(L);
  const int count = lua_getn(L, index);
  if (count <= 0) return;
  m_buffer.resize(static_cast<size_t>(count));
  for (int key = 1; key <= count; ++key) {
    lua_rawgeti(L, index, key);
    m_buffer[static_cast<size_t>(key) - 1] = static_cast<char>(ElementByte(L, -1));
    lua_pop(L, 1);
  }
}

}  // namespace Q47
