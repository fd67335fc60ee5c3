/*
** Q47 script runtime: the standard libraries.
*/
#ifndef lualib_h
#define lualib_h

#include "lua.h"

#ifndef LUALIB_API
/* Follows LUA_API unless defined before this point, so a build that changes only LUA_API changes
   the linkage of the libraries too. */
#define LUALIB_API LUA_API
#endif

#define LUA_COLIBNAME "coroutine"
LUALIB_API int luaopen_base(lua_State *L);

#define LUA_TABLIBNAME "table"
/* Returns 1 because the library table stays on the stack as its result. */
LUALIB_API int luaopen_table(lua_State *L);

/* Both names belong to the single opener below; `os' has none of its own. */
#define LUA_IOLIBNAME "io"
#define LUA_OSLIBNAME "os"
LUALIB_API int luaopen_io(lua_State *L);

#define LUA_STRLIBNAME "string"
LUALIB_API int luaopen_string(lua_State *L);

#define LUA_WSTRLIBNAME "wstring"
LUALIB_API int luaopen_wstring(lua_State *L);

#define LUA_MATHLIBNAME "math"
LUALIB_API int luaopen_math(lua_State *L);

#define LUA_DBLIBNAME "debug"
LUALIB_API int luaopen_debug(lua_State *L);

LUALIB_API int luaopen_loadlib(lua_State *L);

/* opens every standard library above into L */
LUALIB_API void luaopen_stdlibs(lua_State *L);

#endif
