/*
** The formatters of the string and wide-string libraries, for native code
** that formats script values the way string.format and wstring.format do.
*/
#ifndef lstrlib_h
#define lstrlib_h

#include "lauxlib.h"
#include "lua.h"

/*
** Formats the arguments from stack index arg + 1 on with the format at
** index arg into B, which it starts itself (narrow, or wide for the wide
** formatter). Returns 1 without pushing the result: finish with
** luaL_pushresult or read the buffer.
*/
int strlib_format(luaL_Buffer *B, lua_State *L, int arg);
int wstrlib_format(luaL_Buffer *B, lua_State *L, int arg);

#endif
