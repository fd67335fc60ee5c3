/*
** Base library: the global functions (conversions, errors, metatables,
** environments, raw access, iteration, loading, `require', collector
** controls) and the table `coroutine'. Wide strings print, convert and
** widen here; the per-type default metatables are recorded in the registry.
*/
#include <cctype>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "lapi.h"
#include "lauxlib.h"
#include "lbuiltin.h"
#include "lualib.h"
#include "lvm.h"
#include "lwideconv.h"

static void getglobal(lua_State *L, const char *name) {
  lua_pushstring(L, name);
  lua_gettable(L, LUA_GLOBALSINDEX);
}

static void setglobal(lua_State *L, const char *name) {
  lua_pushstring(L, name);
  lua_insert(L, -2);
  lua_settable(L, LUA_GLOBALSINDEX);
}

/*
** {======================================================
** Wide output of `print'
** The target's C runtime wrote wide characters through the locale: in the
** default "C" locale units up to 0xFF are their own byte and any other unit
** cannot be written; in other locales the locale's multibyte form is used.
** =======================================================
*/

static bool isclocale() {
  const char *loc = setlocale(LC_CTYPE, NULL);
  return loc == NULL || strcmp(loc, "C") == 0 || strcmp(loc, "POSIX") == 0;
}

/* writes the units until the first one that cannot be written */
static void writewide(FILE *f, const LuaWChar *s, size_t n) {
  bool clocale = isclocale();
  mbstate_t state;
  memset(&state, 0, sizeof(state));
  for (size_t i = 0; i < n; i++) {
    unsigned long c = s[i];
    if (clocale) {
      if (c > 0xFF) return;
      putc((int)c, f);
      continue;
    }
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      i++;
    }
    char mb[MB_LEN_MAX];
    size_t len = wcrtomb(mb, (wchar_t)c, &state);
    if (len == (size_t)-1) return;
    fwrite(mb, 1, len, f);
  }
}

/* }====================================================== */

static int luaB_print(lua_State *L) {
  int n = lua_gettop(L);
  getglobal(L, "towstring");
  getglobal(L, "tostring");
  for (int i = 1; i <= n; i++) {
    bool wide = lua_type(L, i) == LUA_TWSTRING;
    lua_pushvalue(L, wide ? -2 : -1); /* the conversion function */
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    const LuaWChar *ws = wide ? lua_towstring(L, -1) : NULL;
    const char *s = wide ? NULL : lua_tostring(L, -1);
    if (ws == NULL && s == NULL)
      return luaL_error(L, "`tostring' must return a string to `print'");
    if (i > 1) fputs("\t", stdout);
    if (wide)
      writewide(stdout, ws, lua_strlen(L, -1));
    else
      fwrite(s, 1, lua_strlen(L, -1), stdout);
    lua_pop(L, 1);
  }
  fputs("\n", stdout);
  return 0;
}

/*
** {======================================================
** Number conversion in a base
** The target's C runtime converts with 32-bit unsigned longs: a leading
** sign is allowed (a minus negates modulo 2^32), base 16 accepts "0x", and
** a value too large gives 4294967295.
** =======================================================
*/

template <typename Char>
static bool iswhite(Char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

static int digitvalue(unsigned c) {
  if (c >= '0' && c <= '9') return (int)(c - '0');
  if (c >= 'a' && c <= 'z') return (int)(c - 'a' + 10);
  if (c >= 'A' && c <= 'Z') return (int)(c - 'A' + 10);
  return 99;
}

/* converts s[0..n) in base; true when at least one digit and only white space after */
template <typename Char>
static bool convertinbase(const Char *s, size_t n, int base, unsigned long *result) {
  size_t i = 0;
  while (i < n && iswhite(s[i])) i++;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = (s[i++] == '-');
  if (base == 16 && i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') &&
      i + 2 < n && digitvalue(s[i + 2]) < 16)
    i += 2;
  const unsigned long long limit = 0xFFFFFFFFull;
  unsigned long long value = 0;
  bool overflow = false;
  size_t first = i;
  while (i < n && digitvalue(s[i]) < base) {
    value = value * (unsigned)base + (unsigned)digitvalue(s[i]);
    if (value > limit) {
      overflow = true;
      value = limit;
    }
    i++;
  }
  if (i == first) return false; /* no digit */
  while (i < n && iswhite(s[i])) i++;
  if (i != n) return false; /* trailing characters */
  if (overflow)
    *result = (unsigned long)limit;
  else
    *result = (unsigned long)(negative ? (0x100000000ull - value) & limit : value);
  return true;
}

/* }====================================================== */

static int luaB_tonumber(lua_State *L) {
  int base = luaL_optint(L, 2, 10);
  if (base == 10) { /* standard conversion */
    luaL_checkany(L, 1);
    if (lua_isnumber(L, 1)) {
      lua_pushnumber(L, lua_tonumber(L, 1));
      return 1;
    }
  } else {
    unsigned long n;
    bool ok;
    if (lua_type(L, 1) == LUA_TWSTRING) {
      const LuaWChar *s = luaL_checkwstring(L, 1);
      luaL_argcheck(L, 2 <= base && base <= 36, 2, "base out of range");
      ok = convertinbase(s, luaL_wstrlen(s), base, &n); /* stops at a zero unit */
    } else {
      size_t l;
      const char *s = luaL_checklstring(L, 1, &l);
      luaL_argcheck(L, 2 <= base && base <= 36, 2, "base out of range");
      ok = convertinbase(s, strlen(s), base, &n); /* stops at an embedded zero */
    }
    if (ok) {
      lua_pushnumber(L, (lua_Number)n);
      return 1;
    }
  }
  lua_pushnil(L); /* not a number */
  return 1;
}

/* tonumber of one value, answered in the interpreter loop: the conversion
   lua_isnumber and lua_tonumber make, once */
static int inline_tonumber(lua_State *L, StkId func, int nargs) {
  if (nargs != 1) return -1;
  TObject n;
  const TObject *o = func + 1;
  if (tonumber(L, o, &n))
    setnumvalue(func, nvalue(o));
  else
    setnilvalue(func);
  return 1;
}

const luaB_Inline luaB_baseinline[] = {{luaB_tonumber, inline_tonumber}, {NULL, NULL}};

static int luaB_error(lua_State *L) {
  int level = luaL_optint(L, 2, 1);
  luaL_checkany(L, 1);
  if (!lua_isstring(L, 1) || level == 0)
    lua_pushvalue(L, 1); /* the message goes on unchanged */
  else {
    lua_pushvalue(L, 1);
    luaI_prefixwhere(L, level);
  }
  return lua_error(L);
}

static int luaB_getmetatable(lua_State *L) {
  luaL_checkany(L, 1);
  if (!lua_getmetatable(L, 1)) {
    lua_pushnil(L);
    return 1;
  }
  luaL_getmetafield(L, 1, "__metatable"); /* a protecting field hides the table */
  return 1;
}

static int luaB_setmetatable(lua_State *L) {
  int t = lua_type(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_argcheck(L, t == LUA_TNIL || t == LUA_TTABLE, 2, "nil or table expected");
  if (luaL_getmetafield(L, 1, "__metatable"))
    luaL_error(L, "cannot change a protected metatable");
  lua_settop(L, 2);
  lua_setmetatable(L, 1);
  return 1;
}

/* pushes the function given as argument 1, or the one at the given level */
static void getfunc(lua_State *L) {
  if (lua_isfunction(L, 1))
    lua_pushvalue(L, 1);
  else {
    lua_Debug ar;
    int level = luaL_optint(L, 1, 1);
    luaL_argcheck(L, level >= 0, 1, "level must be non-negative");
    if (lua_getstack(L, level, &ar) == 0) luaL_argerror(L, 1, "invalid level");
    lua_getinfo(L, "f", &ar);
    if (lua_isnil(L, -1))
      luaL_error(L, "no function environment for tail call at level %d", level);
  }
}

/* pushes the environment of the function on top and its "__fenv" field */
static int aux_getfenv(lua_State *L) {
  lua_getfenv(L, -1);
  lua_pushliteral(L, "__fenv");
  lua_rawget(L, -2);
  return !lua_isnil(L, -1);
}

static int luaB_getfenv(lua_State *L) {
  getfunc(L);
  if (!aux_getfenv(L)) lua_pop(L, 1); /* no "__fenv": answer the real environment */
  return 1;
}

static int luaB_setfenv(lua_State *L) {
  luaL_checktype(L, 2, LUA_TTABLE);
  getfunc(L);
  if (aux_getfenv(L))
    luaL_error(L, "`setfenv' cannot change a protected environment");
  else
    lua_pop(L, 2); /* the "__fenv" field and the environment */
  lua_pushvalue(L, 2);
  if (lua_isnumber(L, 1) && lua_tonumber(L, 1) == 0)
    lua_replace(L, LUA_GLOBALSINDEX); /* level 0: the thread's globals */
  else if (lua_setfenv(L, -2) == 0)
    luaL_error(L, "`setfenv' cannot change environment of given function");
  return 0;
}

static int luaB_rawequal(lua_State *L) {
  luaL_checkany(L, 1);
  luaL_checkany(L, 2);
  lua_pushboolean(L, lua_rawequal(L, 1, 2));
  return 1;
}

static int luaB_rawget(lua_State *L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checkany(L, 2);
  lua_rawget(L, 1);
  return 1;
}

static int luaB_rawset(lua_State *L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checkany(L, 2);
  luaL_checkany(L, 3);
  lua_rawset(L, 1);
  return 1;
}

static int luaB_gcinfo(lua_State *L) {
  lua_pushnumber(L, (lua_Number)lua_getgccount(L));
  lua_pushnumber(L, (lua_Number)lua_getgcthreshold(L));
  return 2;
}

static int luaB_collectgarbage(lua_State *L) {
  lua_setgcthreshold(L, luaL_optint(L, 1, 0));
  return 0;
}

static int luaB_type(lua_State *L) {
  luaL_checkany(L, 1);
  lua_pushstring(L, lua_typename(L, lua_type(L, 1)));
  return 1;
}

int luaB_next(lua_State *L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2); /* a missing key means the first one */
  if (lua_next(L, 1)) return 2;
  lua_pushnil(L);
  return 1;
}

static int luaB_pairs(lua_State *L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushliteral(L, "next");
  lua_rawget(L, LUA_GLOBALSINDEX);
  lua_pushvalue(L, 1);
  lua_pushnil(L);
  return 3;
}

int luaB_ipairs(lua_State *L) {
  lua_Number i = lua_tonumber(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  if (i == 0 && lua_isnone(L, 2)) { /* start of the loop */
    lua_pushliteral(L, "ipairs");
    lua_rawget(L, LUA_GLOBALSINDEX);
    lua_pushvalue(L, 1);
    lua_pushnumber(L, 0);
    return 3;
  }
  i++; /* a step of the loop */
  lua_pushnumber(L, i);
  if (i > -2147483649.0 && i < 2147483648.0) /* an int once cut */
    lua_rawgeti(L, 1, (int)i);
  else if (i != i)
    luaL_numbertoint(L, 2, i); /* raises */
  else { /* beyond an int the index itself is the key */
    lua_pushvalue(L, -1);
    lua_rawget(L, 1);
  }
  return lua_isnil(L, -1) ? 0 : 2;
}

static int load_aux(lua_State *L, int status) {
  if (status == 0) return 1; /* the compiled chunk */
  lua_pushnil(L);
  lua_insert(L, -2); /* nil, then the message */
  return 2;
}

static int luaB_loadstring(lua_State *L) {
  size_t l;
  const char *s = luaL_checklstring(L, 1, &l);
  const char *chunkname = luaL_optstring(L, 2, s);
  return load_aux(L, luaL_loadbuffer(L, s, l, chunkname));
}

static int luaB_loadfile(lua_State *L) {
  const char *fname = luaL_optstring(L, 1, NULL);
  return load_aux(L, luaL_loadfile(L, fname));
}

static int luaB_dofile(lua_State *L) {
  const char *fname = luaL_optstring(L, 1, NULL);
  int n = lua_gettop(L);
  int status = luaL_loadfile(L, fname);
  if (status != 0) lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - n;
}

static int luaB_assert(lua_State *L) {
  luaL_checkany(L, 1);
  if (!lua_toboolean(L, 1))
    return luaL_error(L, "%s", luaL_optstring(L, 2, "assertion failed!"));
  lua_settop(L, 1);
  return 1;
}

static int luaB_unpack(lua_State *L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  int n = luaL_getn(L, 1);
  luaL_checkstack(L, n, "table too big to unpack");
  for (int i = 1; i <= n; i++) lua_rawgeti(L, 1, i);
  return n;
}

static int luaB_pcall(lua_State *L) {
  luaL_checkany(L, 1);
  int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
  lua_pushboolean(L, status == 0);
  lua_insert(L, 1);
  return lua_gettop(L); /* the flag and every result */
}

static int luaB_xpcall(lua_State *L) {
  luaL_checkany(L, 2);
  lua_settop(L, 2);
  lua_insert(L, 1); /* the error function below the function */
  int status = lua_pcall(L, 0, LUA_MULTRET, 1);
  lua_pushboolean(L, status == 0);
  lua_replace(L, 1);
  return lua_gettop(L);
}

/* "table: %p" and the like for the values shown by address; false for others */
static bool addresstext(lua_State *L, int idx, char *buff, size_t size) {
  switch (lua_type(L, idx)) {
    case LUA_TTABLE:
      snprintf(buff, size, "%.40s: %p", lua_typename(L, LUA_TTABLE), lua_topointer(L, idx));
      return true;
    case LUA_TFUNCTION:
      snprintf(buff, size, "function: %p", lua_topointer(L, idx));
      return true;
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA:
      snprintf(buff, size, "userdata: %p", lua_touserdata(L, idx));
      return true;
    case LUA_TTHREAD:
      snprintf(buff, size, "thread: %p", (void *)lua_tothread(L, idx));
      return true;
    default:
      return false;
  }
}

static int luaB_tostring(lua_State *L) {
  char buff[128];
  luaL_checkany(L, 1);
  if (luaL_callmeta(L, 1, "__tostring")) return 1; /* the metamethod's answer */
  switch (lua_type(L, 1)) {
    case LUA_TNUMBER:
      lua_pushstring(L, lua_tostring(L, 1));
      return 1;
    case LUA_TSTRING:
      lua_pushvalue(L, 1);
      return 1;
    case LUA_TWSTRING:
      luaI_pushnarrowed(L, lua_towstring(L, 1), lua_strlen(L, 1));
      return 1;
    case LUA_TBOOLEAN:
      lua_pushstring(L, lua_toboolean(L, 1) ? "true" : "false");
      return 1;
    default:
      if (addresstext(L, 1, buff, sizeof(buff)))
        lua_pushstring(L, buff);
      else
        lua_pushliteral(L, "nil");
      return 1;
  }
}

static int luaB_towstring(lua_State *L) {
  char buff[128];
  switch (lua_type(L, 1)) {
    case LUA_TNIL:
      lua_pushwliteral(L, "nil");
      return 1;
    case LUA_TNUMBER:
      lua_towstring(L, 1); /* converts the argument in place */
      lua_pushvalue(L, 1);
      return 1;
    case LUA_TSTRING:
      luaI_pushwidened(L, lua_tostring(L, 1), lua_strlen(L, 1));
      return 1;
    case LUA_TWSTRING:
      lua_pushvalue(L, 1);
      return 1;
    case LUA_TLIGHTUSERDATA: /* like no value and booleans: nothing to widen */
      break;
    default:
      if (addresstext(L, 1, buff, sizeof(buff))) {
        luaI_pushwidened(L, buff, strlen(buff));
        return 1;
      }
  }
  return luaL_argerror(L, 1, "value expected");
}

/*
** {======================================================
** `require'
** =======================================================
*/

#define LUA_PATH "LUA_PATH"
#define LUA_PATH_SEP ';'
#define LUA_PATH_MARK '?'
#define LUA_PATH_DEFAULT "?;?.lua"
#define REQTAB "_LOADED"

/* pushes the search path: the global, else the environment, else the default */
static const char *pushpath(lua_State *L) {
  getglobal(L, LUA_PATH);
  if (lua_type(L, -1) == LUA_TSTRING) return lua_tostring(L, -1);
  lua_pop(L, 1);
  const char *path = getenv(LUA_PATH);
  lua_pushstring(L, path ? path : LUA_PATH_DEFAULT);
  return lua_tostring(L, -1);
}

/* pushes the next component of the path; null when there is none */
static const char *pushnextpath(lua_State *L, const char *path) {
  if (*path == '\0') return NULL;
  if (*path == LUA_PATH_SEP) path++;
  const char *l = strchr(path, LUA_PATH_SEP);
  if (l == NULL) l = path + strlen(path);
  lua_pushlstring(L, path, (size_t)(l - path));
  return l;
}

/* replaces the component on top by its candidate file name */
static void pushcomposename(lua_State *L) {
  const char *path = lua_tostring(L, -1);
  const char *wild;
  int n = 1;
  while ((wild = strchr(path, LUA_PATH_MARK)) != NULL) {
    luaL_checkstack(L, 3, "too many marks in a path component");
    lua_pushlstring(L, path, (size_t)(wild - path));
    lua_pushvalue(L, 1); /* the package name in place of the mark */
    path = wild + 1;
    n += 2;
  }
  lua_pushstring(L, path);
  lua_concat(L, n);
}

static int luaB_require(lua_State *L) {
  int status = LUA_ERRFILE; /* not found yet */
  luaL_checkstring(L, 1);
  lua_settop(L, 1);
  getglobal(L, REQTAB); /* 2: the book-keeping table */
  if (!lua_istable(L, 2)) return luaL_error(L, "`" REQTAB "' is not a table");
  const char *path = pushpath(L); /* 3 */
  lua_pushvalue(L, 1);
  lua_rawget(L, 2); /* 4 */
  if (lua_toboolean(L, -1)) return 1; /* already loaded: its earlier result */
  while (status == LUA_ERRFILE) {
    lua_settop(L, 4);
    if ((path = pushnextpath(L, path)) == NULL) break;
    pushcomposename(L);
    status = luaL_loadfile(L, lua_tostring(L, -1));
  }
  switch (status) {
    case 0: {
      getglobal(L, "_REQUIREDNAME"); /* the previous name, restored after */
      lua_insert(L, -2);
      lua_pushvalue(L, 1);
      setglobal(L, "_REQUIREDNAME");
      lua_call(L, 0, 1);
      lua_insert(L, -2);
      setglobal(L, "_REQUIREDNAME");
      if (lua_isnil(L, -1)) { /* no result: the package counts as true */
        lua_pushboolean(L, 1);
        lua_replace(L, -2);
      }
      lua_pushvalue(L, 1);
      lua_pushvalue(L, -2);
      lua_rawset(L, 2);
      return 1;
    }
    case LUA_ERRFILE:
      return luaL_error(L, "could not load package `%s' from path `%s'",
                        lua_tostring(L, 1), lua_tostring(L, 3));
    default:
      return luaL_error(L, "error loading package `%s' (%s)", lua_tostring(L, 1),
                        luaI_pushmessage(L, -1));
  }
}

/* }====================================================== */

static const luaL_reg base_funcs[] = {
    {"error", luaB_error},
    {"getmetatable", luaB_getmetatable},
    {"setmetatable", luaB_setmetatable},
    {"getfenv", luaB_getfenv},
    {"setfenv", luaB_setfenv},
    {"next", luaB_next},
    {"ipairs", luaB_ipairs},
    {"pairs", luaB_pairs},
    {"print", luaB_print},
    {"tonumber", luaB_tonumber},
    {"tostring", luaB_tostring},
    {"towstring", luaB_towstring},
    {"type", luaB_type},
    {"assert", luaB_assert},
    {"unpack", luaB_unpack},
    {"rawequal", luaB_rawequal},
    {"rawget", luaB_rawget},
    {"rawset", luaB_rawset},
    {"pcall", luaB_pcall},
    {"xpcall", luaB_xpcall},
    {"collectgarbage", luaB_collectgarbage},
    {"gcinfo", luaB_gcinfo},
    {"loadfile", luaB_loadfile},
    {"dofile", luaB_dofile},
    {"loadstring", luaB_loadstring},
    {"require", luaB_require},
    {NULL, NULL}};

/*
** {======================================================
** Coroutine library
** =======================================================
*/

/* resumes `co' with the top `narg' values; its results, or the error value,
   follow `true' (or `false') when `withstatus' is set */
static int auxresume(lua_State *L, lua_State *co, int narg, int withstatus) {
  int r = luaA_resume(L, co, narg, withstatus);
  if (r == LUAA_TOOMANYARGS) luaL_error(L, "too many arguments to resume");
  if (r == LUAA_TOOMANYRESULTS) luaL_error(L, "too many results to resume");
  return r;
}

static int luaB_coresume(lua_State *L) {
  lua_State *co = lua_tothread(L, 1);
  luaL_argcheck(L, co, 1, "coroutine expected");
  int r = auxresume(L, co, lua_gettop(L) - 1, 1);
  if (r < 0) return 2; /* false and the error value */
  return r + 1; /* true and the values of the yield or return */
}

static int luaB_auxwrap(lua_State *L) {
  lua_State *co = lua_tothread(L, lua_upvalueindex(1));
  int r = auxresume(L, co, lua_gettop(L), 0);
  if (r < 0) {
    if (lua_isstring(L, -1)) luaI_prefixwhere(L, 1); /* the caller's position */
    lua_error(L);
  }
  return r;
}

static int luaB_cocreate(lua_State *L) {
  lua_State *NL = lua_newthread(L);
  luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1,
                "Lua function expected");
  lua_pushvalue(L, 1);
  lua_xmove(L, NL, 1); /* the body waits on the new thread's stack */
  return 1;
}

static int luaB_cowrap(lua_State *L) {
  luaB_cocreate(L);
  lua_pushcclosure(L, luaB_auxwrap, 1);
  return 1;
}

static int luaB_yield(lua_State *L) { return lua_yield(L, lua_gettop(L)); }

static int luaB_costatus(lua_State *L) {
  lua_State *co = lua_tothread(L, 1);
  luaL_argcheck(L, co, 1, "coroutine expected");
  lua_pushstring(L, luaA_costatus(L, co));
  return 1;
}

static const luaL_reg co_funcs[] = {
    {"create", luaB_cocreate},
    {"wrap", luaB_cowrap},
    {"resume", luaB_coresume},
    {"yield", luaB_yield},
    {"status", luaB_costatus},
    {NULL, NULL}};

/* }====================================================== */

static int luaB_newproxy(lua_State *L) {
  lua_settop(L, 1);
  lua_newuserdata(L, 0);
  if (lua_toboolean(L, 1) == 0) return 1; /* keeps the default metatable */
  if (lua_isboolean(L, 1)) {
    lua_newtable(L); /* a new metatable, recorded as valid for proxies */
    lua_pushvalue(L, -1);
    lua_pushboolean(L, 1);
    lua_rawset(L, lua_upvalueindex(1));
  } else {
    lua_getmetatable(L, 1);
    lua_rawget(L, lua_upvalueindex(1));
    int validproxy = lua_toboolean(L, -1);
    lua_pop(L, 1);
    luaL_argcheck(L, validproxy, 1, "boolean or proxy expected");
    lua_getmetatable(L, 1); /* share the other proxy's metatable */
  }
  lua_setmetatable(L, 2);
  return 1;
}

/* registry keys of the per-type default metatables, by type number */
static const char *const defaultmetatable_keys[] = {
    "_nil", "_boolean", "_lightuserdata", "_number", "_string",
    "_table", "_function", "_userdata", "_thread", "_wstring"};

static void base_open(lua_State *L) {
  lua_pushliteral(L, "_G");
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  luaL_openlib(L, NULL, base_funcs, 0);
  lua_pushliteral(L, "_VERSION");
  lua_pushliteral(L, LUA_VERSION);
  lua_rawset(L, -3);
  lua_pushliteral(L, "newproxy");
  lua_newtable(L); /* the weak set of proxy metatables */
  lua_pushvalue(L, -1);
  lua_setmetatable(L, -2);
  lua_pushliteral(L, "__mode");
  lua_pushliteral(L, "k");
  lua_rawset(L, -3);
  lua_pushcclosure(L, luaB_newproxy, 1);
  lua_rawset(L, -3);
  lua_rawset(L, LUA_GLOBALSINDEX); /* _G */
}

LUALIB_API int luaopen_base(lua_State *L) {
  base_open(L);
  luaL_openlib(L, LUA_COLIBNAME, co_funcs, 0);
  lua_newtable(L);
  setglobal(L, REQTAB);
  for (int t = 0; t < (int)(sizeof(defaultmetatable_keys) / sizeof(defaultmetatable_keys[0])); t++) {
    lua_pushstring(L, defaultmetatable_keys[t]);
    lua_getdefaultmetatable(L, t);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
  return 0;
}
