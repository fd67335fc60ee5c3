#pragma once

// What the q47crypto fuzz targets share: one script manager for the whole
// run, inputs made in its script state, and calls whose only allowed failure
// is a CQ47Error (the module's failure forms).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/Q47Error.h"
#include "tests/modules/CryptoHexText.h"
#include "host/script/ScriptManager.h"
#include "modules/q47crypto.h"
#include "script/LuaState.h"

namespace CryptoFuzz {

// Each input gets a script manager of its own, freed when the input is done,
// so that what an input leaves behind shows as a leak.
inline std::unique_ptr<CScriptManager>& CurrentManager() {
  static std::unique_ptr<CScriptManager> manager;
  return manager;
}

inline CScriptManager& Manager() { return *CurrentManager(); }

struct Session {
  Session() { CurrentManager().reset(new CScriptManager()); }
  ~Session() { CurrentManager().reset(); }
};

inline Q47::q47crypto& Crypto() { return *Manager().FindModule<Q47::q47crypto>("q47crypto"); }

inline LuaHandle RawString(const std::string& bytes) {
  lua_State* L = Manager().GetLuaState()->GetCState();
  LuaStackTopGuard top(L);
  lua_pushlstring(L, bytes.data(), bytes.size());
  return LuaHandle(Manager().GetLuaState(), -1);
}

inline LuaHandle ByteTable(const std::string& bytes) {
  lua_State* L = Manager().GetLuaState()->GetCState();
  LuaStackTopGuard top(L);
  lua_newtable(L);
  for (size_t i = 0; i < bytes.size(); ++i) {
    lua_pushnumber(L, static_cast<unsigned char>(bytes[i]));
    lua_rawseti(L, -2, static_cast<int>(i + 1));
  }
  return LuaHandle(Manager().GetLuaState(), -1);
}

inline std::string Hex(const std::string& bytes) { return CryptoToHex(bytes); }

// Runs a call; a CQ47Error is an allowed outcome, anything else escapes.
template <class Call>
void Run(Call call) {
  try {
    call();
  } catch (const CQ47Error&) {
  }
}

}  // namespace CryptoFuzz

