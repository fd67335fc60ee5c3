/*
** Conversions between narrow bytes and 16-bit units shared by the
** auxiliary and standard libraries.
** Widening sign-extends each byte (0x80..0xFF become 0xFF80..0xFFFF), the
** way the target's 8-bit source text became units; narrowing keeps the low
** byte of each unit, the way `tostring' turns a wide string narrow.
*/
#ifndef lwideconv_h
#define lwideconv_h

#include <stddef.h>

#include "lauxlib.h"

inline LuaWChar luaI_widenbyte(char c) {
  return (LuaWChar)(short)(signed char)c;
}

inline void luaI_widen(const char *s, size_t n, LuaWChar *out) {
  for (size_t i = 0; i < n; i++) out[i] = luaI_widenbyte(s[i]);
}

/* pushes the narrow string made of the low byte of each unit */
inline void luaI_pushnarrowed(lua_State *L, const LuaWChar *s, size_t n) {
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (size_t i = 0; i < n; i++) luaL_putchar(&b, (char)(s[i] & 0xFF));
  luaL_pushresult(&b);
}

/* pushes the wide string made of the sign-extended bytes of s */
inline void luaI_pushwidened(lua_State *L, const char *s, size_t n) {
  luaL_Buffer b;
  luaL_wbuffinit(L, &b);
  for (size_t i = 0; i < n; i++) {
    LuaWChar u = luaI_widenbyte(s[i]);
    luaL_addlwstring(&b, &u, 1);
  }
  luaL_pushresult(&b);
}

/*
** Pushes the narrow text of the value at idx for a message meant for
** people: strings and numbers as they are, wide strings narrowed, other
** values named by their type.
*/
inline const char *luaI_pushmessage(lua_State *L, int idx) {
  int t = lua_type(L, idx);
  if (t == LUA_TWSTRING) {
    const LuaWChar *w = lua_towstring(L, idx);
    luaI_pushnarrowed(L, w, lua_strlen(L, idx));
  } else if (t == LUA_TSTRING || t == LUA_TNUMBER) {
    lua_pushvalue(L, idx);
  } else {
    lua_pushfstring(L, "(error object is a %s value)", lua_typename(L, t));
  }
  return lua_tostring(L, -1);
}

/*
** Puts the position of the given call level (`luaL_where') in front of the
** message on top. A wide message gets a widened position, since narrow and
** wide strings never concatenate.
*/
inline void luaI_prefixwhere(lua_State *L, int level) {
  bool wide = lua_type(L, -1) == LUA_TWSTRING;
  luaL_where(L, level);
  if (wide) {
    luaI_pushwidened(L, lua_tostring(L, -1), lua_strlen(L, -1));
    lua_remove(L, -2);
  }
  lua_insert(L, -2);
  lua_concat(L, 2);
}

#endif
