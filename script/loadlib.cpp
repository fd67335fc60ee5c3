/*
** The global `loadlib': a native function from a shared library. The
** library stays loaded for the rest of the process.
*/
#include <dlfcn.h>

#include <cstdio>

#include "lauxlib.h"
#include "lualib.h"

/* nil, the system's message and which step failed ("open" or "init") */
static int loadfailure(lua_State *L, const char *step) {
  const char *msg = dlerror();
  lua_pushnil(L);
  lua_pushstring(L, msg ? msg : "unknown error");
  lua_pushstring(L, step);
  return 3;
}

static int loadlib(lua_State *L) {
  const char *path = luaL_checkstring(L, 1);
  const char *init = luaL_checkstring(L, 2);
  void *lib = dlopen(path, RTLD_NOW);
  if (lib == NULL) return loadfailure(L, "open");
  lua_CFunction f = (lua_CFunction)dlsym(lib, init);
  if (f == NULL) {
    int results = loadfailure(L, "init");
    dlclose(lib);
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
