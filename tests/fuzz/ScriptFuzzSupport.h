// What the script fuzz targets share: collecting a dump, and running a
// loaded chunk under an instruction budget with the part of the base
// library that touches no files and writes nothing.
#ifndef ScriptFuzzSupport_h
#define ScriptFuzzSupport_h

#include <string>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

namespace fuzz {

inline int collect(lua_State *, const void *p, size_t size, void *ud) {
  static_cast<std::string *>(ud)->append(static_cast<const char *>(p), size);
  return 0;
}

inline void openQuietBase(lua_State *L) {
  luaopen_base(L);
  for (const char *name : {"dofile", "loadfile", "require", "print", "_ALERT"}) {
    lua_pushstring(L, name);
    lua_pushnil(L);
    lua_settable(L, LUA_GLOBALSINDEX);
  }
  lua_settop(L, 0);
}

// Loops are part of what the targets run: a run ends after about 200,000
// instructions.
inline int &budget() {
  static int steps;
  return steps;
}

inline void countSteps(lua_State *L, lua_Debug *) {
  if (--budget() <= 0) luaL_error(L, "instruction budget spent");
}

// Calls the function on top of the stack, which it pops; errors are results.
inline void runWithBudget(lua_State *L) {
  budget() = 200;
  lua_sethook(L, countSteps, LUA_MASKCOUNT, 1000);
  lua_pcall(L, 0, 0, 0);
  lua_sethook(L, nullptr, 0, 0);
  lua_settop(L, 0);
}

} // namespace fuzz

#endif
