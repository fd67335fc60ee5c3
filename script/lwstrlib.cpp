/*
** The wide-string library: the table `wstring', the 16-bit twin of the
** string library. Positions, lengths and character codes count LuaWChar
** units; it is installed as the default metatable of wide strings.
*/
#include <cstring>

#include "lauxlib.h"
#include "lstrformat.h"
#include "lstrlib.h"
#include "lstrmatch.h"
#include "lua.h"
#include "lualib.h"

namespace {

/* 16-bit units as the units of the shared string algorithms */
struct WideUnits {
  typedef LuaWChar Ch;
  static const bool WIDE = true;
  /* `%f' is an ordinary escaped character in wide patterns */
  static const bool FRONTIER = false;
  static const int STRTYPE = LUA_TWSTRING;
  static const unsigned MAXUNIT = 65535;
  static constexpr const char *OBSOLETEMSG = "obsolete `format' option (d$)";
  static constexpr const char *BADOPTIONMSG = "invalid option in `format'";

  static unsigned code(LuaWChar c) { return c; }
  /* classes and case apply to ASCII units only: above 0x7F no unit is a
  ** letter, digit, space, punctuation or control, and case is unchanged,
  ** in whatever locale the C runtime runs */
  static bool hasctype(unsigned u) { return u < 0x80; }
  static const LuaWChar *check(lua_State *L, int narg, size_t *l) {
    return luaL_checklwstring(L, narg, l);
  }
  static const LuaWChar *get(lua_State *L, int idx, size_t *l) {
    const LuaWChar *s = lua_towstring(L, idx);
    *l = lua_strlen(L, idx);
    return s;
  }
  static void push(lua_State *L, const LuaWChar *s, size_t l) { lua_pushlwstring(L, s, l); }
  static void buffinit(lua_State *L, luaL_Buffer *B) { luaL_wbuffinit(L, B); }
  /* flushes the area when fewer than two bytes are free, as
  ** luaL_addlwstring does for each unit */
  static void addunit(luaL_Buffer *B, unsigned c) {
    if (B->p + sizeof(LuaWChar) > B->buffer + LUAL_BUFFERSIZE) luaL_prepbuffer(B);
    LuaWChar u = (LuaWChar)c;
    memcpy(B->p, &u, sizeof(u));
    B->p += sizeof(u);
  }
  static void addunits(luaL_Buffer *B, const LuaWChar *s, size_t l) {
    luaL_addlwstring(B, s, l);
  }
  static void lexunit(luaL_Buffer *B, unsigned v, bool) { addunit(B, v & 0xFFFF); }
};

typedef WideUnits W;

const luaL_reg wstringfuncs[] = {
  {"len", strlib::str_len<W>},
  {"sub", strlib::str_sub<W>},
  {"lower", strlib::str_case<W, false>},
  {"upper", strlib::str_case<W, true>},
  {"char", strlib::str_char<W>},
  {"rep", strlib::str_rep<W>},
  {"byte", strlib::str_byte<W>},
  {"format", strlib::str_format<W>},
  {"find", strlib::str_find<W>},
  {"gfind", strlib::str_gfind<W>},
  {"gsub", strlib::str_gsub<W>},
  {"lualex", strlib::str_lualex<W>},
  {NULL, NULL}
};

} // namespace

int wstrlib_format(luaL_Buffer *B, lua_State *L, int arg) {
  return strlib::format<W>(B, L, arg);
}

LUALIB_API int luaopen_wstring(lua_State *L) {
  luaL_openlib(L, LUA_WSTRLIBNAME, wstringfuncs, 0);
  /* the table answers the method calls of every wide-string value */
  lua_pushstring(L, LUA_WSTRLIBNAME);
  lua_gettable(L, LUA_GLOBALSINDEX);
  lua_setdefaultmetatable(L, LUA_TWSTRING);
  return 1;
}
