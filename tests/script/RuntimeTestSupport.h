// A raw script universe for the runtime-core tests, and helpers to run
// script text on it.
#ifndef Q47_TESTS_SCRIPT_RUNTIMETESTSUPPORT_H
#define Q47_TESTS_SCRIPT_RUNTIMETESTSUPPORT_H

#include <cstring>
#include <string>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

class RawState {
public:
  explicit RawState(bool libraries = true) : L(lua_open()) {
    if (libraries) luaopen_stdlibs(L);
    lua_settop(L, 0);
  }
  ~RawState() {
    if (L) lua_close(L);
  }
  RawState(const RawState &) = delete;
  RawState &operator=(const RawState &) = delete;

  // Runs script text; returns "" on success, else the error value as text.
  std::string Run(const char *code) {
    int top = lua_gettop(L);
    int status = luaL_loadbuffer(L, code, std::strlen(code), "=test");
    if (status == 0) status = lua_pcall(L, 0, 0, 0);
    std::string result;
    if (status != 0) {
      const char *message = lua_tostring(L, -1);
      result = message ? message : "(non-string error)";
    }
    lua_settop(L, top);
    return result;
  }

  // The global `name' as a number.
  double Number(const char *name) {
    lua_pushstring(L, name);
    lua_gettable(L, LUA_GLOBALSINDEX);
    double n = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return n;
  }

  lua_State *L;
};

#endif
