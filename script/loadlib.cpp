/*
** The global `loadlib': a native function from a shared library. The
** library stays loaded for the rest of the process.
*/
#include "lauxlib.h"
#include "lualib.h"
#include "platform/DynamicLibrary.h"

/* nil, the loader's message and which step failed ("open" or "init") */
static int loadfailure(lua_State *L, const char *step) {
  lua_pushnil(L);
  lua_pushstring(L, Platform::LastLibraryError());
  lua_pushstring(L, step);
  return 3;
}

static int loadlib(lua_State *L) {
  const char *path = luaL_checkstring(L, 1);
  const char *init = luaL_checkstring(L, 2);
  void *lib = Platform::LoadLibrary(path);
  if (lib == NULL) return loadfailure(L, "open");
  lua_CFunction f = (lua_CFunction)Platform::GetLibrarySymbol(lib, init);
  if (f == NULL) {
    int results = loadfailure(L, "init");
    Platform::FreeLibrary(lib);
    return results;
  }
  lua_pushlightuserdata(L, lib);
  lua_pushcclosure(L, f, 1);
  return 1;
}

LUALIB_API int luaopen_loadlib(lua_State *L) {
  lua_register(L, "loadlib", loadlib);
  return 0;
}
