/*
** The string library: the table `string', operations on narrow (8-bit)
** strings, installed as the default metatable of strings so that string
** values answer method calls.
*/
#include "lstrlib.h"

#include "lauxlib.h"
#include "lbuiltin.h"
#include "lgc.h"
#include "lstate.h"
#include "lstring.h"
#include "lstrformat.h"
#include "lstrmatch.h"
#include "lua.h"
#include "lualib.h"

namespace {

/* bytes as the units of the shared string algorithms */
struct NarrowUnits {
  typedef char Ch;
  static const bool WIDE = false;
  static const bool FRONTIER = true;
  static const int STRTYPE = LUA_TSTRING;
  static const unsigned MAXUNIT = 255;
  static constexpr const char *OBSOLETEMSG = "obsolete option (d$) to `format'";
  static constexpr const char *BADOPTIONMSG = "invalid option to `format'";

  static unsigned code(char c) { return (unsigned char)c; }
  /* the C runtime classifies every byte (in its current locale) */
  static bool hasctype(unsigned) { return true; }
  static const char *check(lua_State *L, int narg, size_t *l) {
    return luaL_checklstring(L, narg, l);
  }
  static const char *get(lua_State *L, int idx, size_t *l) {
    const char *s = lua_tostring(L, idx);
    *l = lua_strlen(L, idx);
    return s;
  }
  static void push(lua_State *L, const char *s, size_t l) { lua_pushlstring(L, s, l); }
  static void buffinit(lua_State *L, luaL_Buffer *B) { luaL_buffinit(L, B); }
  static void addunit(luaL_Buffer *B, unsigned c) { luaL_putchar(B, c); }
  static void addunits(luaL_Buffer *B, const char *s, size_t l) { luaL_addlstring(B, s, l); }
  /* a `lualex' item: one byte, or with the wide flag the little-endian
  ** bytes of a 16-bit unit, so that the result holds the units of the
  ** wide literal the text spells */
  static void lexunit(luaL_Buffer *B, unsigned v, bool wide) {
    addunit(B, v & 0xFF);
    if (wide) addunit(B, (v >> 8) & 0xFF);
  }
};

typedef NarrowUnits N;

int writer(lua_State *L, const void *b, size_t size, void *B) {
  (void)L;
  luaL_addlstring((luaL_Buffer *)B, (const char *)b, size);
  return 1;
}

int str_dump(lua_State *L) {
  luaL_Buffer b;
  luaL_checktype(L, 1, LUA_TFUNCTION);
  lua_settop(L, 1); /* the function must be on top for lua_dump */
  luaL_buffinit(L, &b);
  if (!lua_dump(L, writer, &b)) luaL_error(L, "unable to dump given function");
  luaL_pushresult(&b);
  return 1;
}

const luaL_reg stringfuncs[] = {
  {"len", strlib::str_len<N>},
  {"sub", strlib::str_sub<N>},
  {"lower", strlib::str_case<N, false>},
  {"upper", strlib::str_case<N, true>},
  {"char", strlib::str_char<N>},
  {"rep", strlib::str_rep<N>},
  {"byte", strlib::str_byte<N>},
  {"format", strlib::str_format<N>},
  {"dump", str_dump},
  {"find", strlib::str_find<N>},
  {"gfind", strlib::str_gfind<N>},
  {"gsub", strlib::str_gsub<N>},
  {"lualex", strlib::str_lualex<N>},
  {NULL, NULL}
};

/* the short paths, for narrow strings and positions given as numbers */

/* the position given as the number at `o' into *pos, as the full call
   takes it (luaL_checklong); false for anything else, not a number
   included: the full call converts or refuses it */
bool inlinenumber(StkId o, long long *pos) {
  if (!ttisnumber(o) || nvalue(o) != nvalue(o)) return false;
  *pos = luaO_numbertolong(nvalue(o));
  return true;
}

/* the position argument at `o' (absent or nil: `def') into *pos */
bool inlinepos(StkId o, bool present, long long def, long long *pos) {
  if (!present || ttisnil(o)) {
    *pos = def;
    return true;
  }
  return inlinenumber(o, pos);
}

int inline_len(lua_State *, StkId func, int nargs) {
  if (nargs < 1 || !ttisstring(func + 1)) return -1;
  setnumvalue(func, cast(lua_Number, tsvalue(func + 1)->tsv.len));
  return 1;
}

int inline_byte(lua_State *, StkId func, int nargs) {
  long long pos;
  if (nargs < 1 || !ttisstring(func + 1) || !inlinepos(func + 2, nargs >= 2, 1, &pos))
    return -1;
  const TString *ts = tsvalue(func + 1);
  pos = strlib::posrelat(pos, ts->tsv.len);
  if (pos <= 0 || pos > cast(long long, ts->tsv.len)) return -1; /* no result */
  setnumvalue(func, cast(lua_Number, N::code(getstr(ts)[pos - 1])));
  return 1;
}

/* a new string may be made here only while no collection is due: the full
   call's push would run it first */
int inline_sub(lua_State *L, StkId func, int nargs) {
  long long start, end;
  if (nargs < 2 || !ttisstring(func + 1) || !inlinenumber(func + 2, &start) ||
      !inlinepos(func + 3, nargs >= 3, -1, &end) || G(L)->nblocks >= G(L)->GCthreshold)
    return -1;
  const TString *ts = tsvalue(func + 1);
  long long l = cast(long long, ts->tsv.len);
  start = strlib::posrelat(start, ts->tsv.len);
  end = strlib::posrelat(end, ts->tsv.len);
  if (start < 1) start = 1;
  if (end > l) end = l;
  const char *s = getstr(ts);
  size_t n = 0;
  if (start <= end) {
    s += start - 1;
    n = cast(size_t, end - start + 1);
  }
  setsvalue2s(func, luaS_newlstr(L, s, n));
  return 1;
}

} // namespace

const luaB_Inline luaB_strinline[] = {
  {strlib::str_len<N>, inline_len},
  {strlib::str_sub<N>, inline_sub},
  {strlib::str_byte<N>, inline_byte},
  {NULL, NULL}
};

int strlib_format(luaL_Buffer *B, lua_State *L, int arg) {
  return strlib::format<N>(B, L, arg);
}

LUALIB_API int luaopen_string(lua_State *L) {
  luaL_openlib(L, LUA_STRLIBNAME, stringfuncs, 0);
  /* the table answers the method calls of every string value */
  lua_pushstring(L, LUA_STRLIBNAME);
  lua_gettable(L, LUA_GLOBALSINDEX);
  lua_setdefaultmetatable(L, LUA_TSTRING);
  return 1;
}
