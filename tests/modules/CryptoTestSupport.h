#pragma once

#include <gtest/gtest.h>

#include <string>

#include "CryptoHexText.h"
#include "host/LogCapture.h"
#include "core/Q47Error.h"
#include "support/ErrorOf.h"
#include "host/script/ScriptManager.h"
#include "modules/q47crypto.h"
#include "script/LuaState.h"

// Calls q47crypto's functions directly on a script manager's module object,
// with inputs made in its script state, and keeps the log.
class CryptoTest : public ::testing::Test {
 protected:
  Q47::q47crypto& crypto() { return *manager.FindModule<Q47::q47crypto>("q47crypto"); }
  lua_State* L() { return manager.GetLuaState()->GetCState(); }

  // A script string holding the bytes as they are.
  LuaHandle Raw(const std::string& bytes) {
    LuaStackTopGuard top(L());
    lua_pushlstring(L(), bytes.data(), bytes.size());
    return LuaHandle(manager.GetLuaState(), -1);
  }
  // A script table of the bytes' values from key 1.
  LuaHandle Table(const std::string& bytes) {
    LuaStackTopGuard top(L());
    lua_newtable(L());
    for (size_t i = 0; i < bytes.size(); ++i) {
      lua_pushnumber(L(), static_cast<unsigned char>(bytes[i]));
      lua_rawseti(L(), -2, static_cast<int>(i + 1));
    }
    return LuaHandle(manager.GetLuaState(), -1);
  }
  // A script string of the bytes as upper-case hex text.
  LuaHandle Hex(const std::string& bytes) { return Raw(ToHex(bytes)); }

  // The bytes of a result, whichever form it has; "<nil>" for nil.
  std::string Bytes(const LuaHandle& result) {
    if (result.IsNil()) return "<nil>";
    if (result.IsString()) return FromHex(std::string(result.GetString(), result.StrLen()));
    EXPECT_TRUE(result.IsTable());
    std::string bytes;
    LuaStackTopGuard top(L());
    result.Push();
    const int count = lua_getn(L(), -1);
    for (int i = 1; i <= count; ++i) {
      lua_rawgeti(L(), -1, i);
      bytes += static_cast<char>(static_cast<int>(lua_tonumber(L(), -1)));
      lua_pop(L(), 1);
    }
    return bytes;
  }

  // Shared with tests that need no script state of their own.
 public:
  static std::string ToHex(const std::string& bytes) { return CryptoToHex(bytes); }
  static std::string FromHex(const std::string& text) { return CryptoFromHex(text); }

  // The text of the error a call throws, "" when it throws none.
  template <class Call>
  static std::string ErrorOf(Call call) {
    return TestSupport::ErrorOf(call);
  }

 protected:
  LogCapture log;
  CScriptManager manager;
};
