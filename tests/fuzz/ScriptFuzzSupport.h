// What the script fuzz targets share: collecting a dump, and running a
// loaded chunk under an instruction budget with the part of the base
// library that touches no files and writes nothing.
#ifndef ScriptFuzzSupport_h
#define ScriptFuzzSupport_h

#include <string>

#include "lauxlib.h"
#include "lstate.h"
#include "lua.h"
#include "lualib.h"

namespace fuzz {

// A forged table constructor may ask for a table of a billion entries: the
// allocation fails at once rather than fill memory (or take minutes).
struct MemoryLimit {
  lua_ReallocFunction realloc;
  lua_FreeFunction free;
  void *data;
  long long used;
};

inline MemoryLimit &memoryLimit() {
  static MemoryLimit limit;
  return limit;
}

inline void *limitedRealloc(void *block, size_t oldsize, size_t newsize, void *, const char *tag,
                            unsigned int flags) {
  MemoryLimit &limit = memoryLimit();
  const long long growth = static_cast<long long>(newsize) - static_cast<long long>(oldsize);
  if (growth > 0 && limit.used + growth > (64 << 20)) return nullptr;
  void *result = limit.realloc(block, oldsize, newsize, limit.data, tag, flags);
  if (result != nullptr || newsize == 0) limit.used += growth;
  return result;
}

inline void limitedFree(void *block, size_t oldsize, void *) {
  MemoryLimit &limit = memoryLimit();
  limit.used -= static_cast<long long>(oldsize);
  limit.free(block, oldsize, limit.data);
}

// A new state whose allocations stop at 64 MiB.
inline lua_State *openLimited() {
  lua_State *L = lua_open();
  MemoryLimit &limit = memoryLimit();
  lua_getdefaultallocfunctions(&limit.realloc, &limit.free, &limit.data);
  limit.used = 0;
  G(L)->reallocfunc = limitedRealloc;
  G(L)->freefunc = limitedFree;
  G(L)->allocdata = nullptr;
  return L;
}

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
// instructions. The end is a host exception, which the script's own
// protected calls pass on: a loop around pcall would catch a script error
// and go on forever.
struct BudgetSpent {};

inline int &budget() {
  static int steps;
  return steps;
}

inline void countSteps(lua_State *, lua_Debug *) {
  if (--budget() <= 0) throw BudgetSpent();
}

// Calls the function on top of the stack, which it pops; errors are results.
inline void runWithBudget(lua_State *L) {
  budget() = 200;
  lua_sethook(L, countSteps, LUA_MASKCOUNT, 1000);
  try {
    lua_pcall(L, 0, 0, 0);
  } catch (const BudgetSpent &) {
  }
  lua_sethook(L, nullptr, 0, 0);
  lua_settop(L, 0);
}

} // namespace fuzz

#endif
