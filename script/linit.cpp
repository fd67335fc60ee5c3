/*
** Opens every standard library, in the order the script state's owner
** opens them: base with coroutines, table, io with os, string, wstring,
** math, debug and loadlib.
*/
#include "lauxlib.h"
#include "lualib.h"

static const lua_CFunction stdlibs[] = {
    luaopen_base,    luaopen_table, luaopen_io,    luaopen_string,
    luaopen_wstring, luaopen_math,  luaopen_debug, luaopen_loadlib};

LUALIB_API void luaopen_stdlibs(lua_State *L) {
  for (lua_CFunction open : stdlibs) {
    int top = lua_gettop(L);
    open(L);
    lua_settop(L, top); /* drop the library tables the openers leave */
  }
}
