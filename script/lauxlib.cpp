/*
** Auxiliary library: argument checks with the standard messages, errors
** with a position prefix, registry metatables and references, table sizes,
** narrow and wide string buffers, and the loaders that widen 8-bit source
** into the 16-bit units the lexer reads.
*/
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "lapi.h"
#include "lauxlib.h"
#include "lwideconv.h"
#include "platform/FileSystem.h"

/* registry slots reserved by this library */
#define FREELIST_REF 1  /* head of the free list of `luaL_ref' */
#define RESERVED_REFS 2

#define abs_index(L, i) \
  ((i) > 0 || (i) <= LUA_REGISTRYINDEX ? (i) : lua_gettop(L) + (i) + 1)

/*
** {======================================================
** Error-report functions
** =======================================================
*/

LUALIB_API int luaL_argerror(lua_State *L, int narg, const char *extramsg) {
  lua_Debug ar;
  if (!lua_getstack(L, 0, &ar)) /* no stack frame? */
    return luaL_error(L, "bad argument #%d (%s)", narg, extramsg);
  lua_getinfo(L, "n", &ar);
  if (ar.namewhat != NULL && strcmp(ar.namewhat, "method") == 0) {
    narg--; /* do not count `self' */
    if (narg == 0)
      return luaL_error(L, "calling `%s' on bad self (%s)",
                        ar.name ? ar.name : "?", extramsg);
  }
  return luaL_error(L, "bad argument #%d to `%s' (%s)", narg,
                    ar.name ? ar.name : "?", extramsg);
}

LUALIB_API int luaL_typerror(lua_State *L, int narg, const char *tname) {
  const char *msg = lua_pushfstring(L, "%s expected, got %s", tname,
                                    lua_typename(L, lua_type(L, narg)));
  return luaL_argerror(L, narg, msg);
}

/* kept out of line, so that the argument checks stay small on their way
** to success */
[[gnu::noinline, gnu::cold]] static void tag_error(lua_State *L, int narg, int tag) {
  luaL_typerror(L, narg, lua_typename(L, tag));
}

LUALIB_API void luaL_where(lua_State *L, int level) {
  lua_Debug ar;
  if (lua_getstack(L, level, &ar)) {
    lua_getinfo(L, "Snl", &ar);
    if (ar.currentline > 0) {
      lua_pushfstring(L, "%s:%d: ", ar.short_src, ar.currentline);
      return;
    }
  }
  lua_pushliteral(L, "");
}

LUALIB_API int luaL_error(lua_State *L, const char *fmt, ...) {
  va_list argp;
  va_start(argp, fmt);
  luaL_where(L, 1);
  lua_pushvfstring(L, fmt, argp);
  va_end(argp);
  lua_concat(L, 2);
  return lua_error(L);
}

/* }====================================================== */

LUALIB_API int luaL_findstring(const char *name, const char *const list[]) {
  for (int i = 0; list[i]; i++)
    if (strcmp(list[i], name) == 0) return i;
  return -1;
}

LUALIB_API int luaL_newmetatable(lua_State *L, const char *tname) {
  lua_pushstring(L, tname);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_isnil(L, -1)) return 0; /* name already in use; leave it on top */
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushstring(L, tname);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX); /* registry[name] = metatable */
  lua_pushvalue(L, -1);
  lua_pushstring(L, tname);
  lua_rawset(L, LUA_REGISTRYINDEX); /* registry[metatable] = name */
  return 1;
}

LUALIB_API void luaL_getmetatable(lua_State *L, const char *tname) {
  lua_pushstring(L, tname);
  lua_rawget(L, LUA_REGISTRYINDEX);
}

LUALIB_API void *luaL_checkudata(lua_State *L, int ud, const char *tname) {
  if (lua_isnone(L, ud)) return NULL;
  lua_getmetatable(L, ud);
  luaL_getmetatable(L, tname);
  int same = lua_rawequal(L, -1, -2);
  lua_pop(L, 2);
  return same ? lua_touserdata(L, ud) : NULL;
}

LUALIB_API void luaL_checkstack(lua_State *L, int space, const char *mes) {
  if (!lua_checkstack(L, space)) luaL_error(L, "stack overflow (%s)", mes);
}

LUALIB_API void luaL_checktype(lua_State *L, int narg, int t) {
  if (lua_type(L, narg) != t) tag_error(L, narg, t);
}

LUALIB_API void luaL_checkany(lua_State *L, int narg) {
  if (lua_type(L, narg) == LUA_TNONE) luaL_argerror(L, narg, "value expected");
}

LUALIB_API const char *luaL_checklstring(lua_State *L, int narg, size_t *len) {
  size_t l;
  const char *s = luaA_tolstring(L, narg, len ? len : &l);
  if (!s) tag_error(L, narg, LUA_TSTRING);
  return s;
}

LUALIB_API const char *luaL_optlstring(lua_State *L, int narg, const char *def,
                                       size_t *len) {
  if (lua_isnoneornil(L, narg)) {
    if (len) *len = def ? strlen(def) : 0;
    return def;
  }
  return luaL_checklstring(L, narg, len);
}

LUALIB_API const LuaWChar *luaL_checklwstring(lua_State *L, int narg, size_t *len) {
  const LuaWChar *s = lua_towstring(L, narg);
  if (!s) tag_error(L, narg, LUA_TWSTRING);
  if (len) *len = lua_strlen(L, narg);
  return s;
}

LUALIB_API const LuaWChar *luaL_optlwstring(lua_State *L, int narg,
                                            const LuaWChar *def, size_t *len) {
  if (lua_isnoneornil(L, narg)) {
    if (len) *len = def ? luaL_wstrlen(def) : 0;
    return def;
  }
  return luaL_checklwstring(L, narg, len);
}

LUALIB_API lua_Number luaL_checknumber(lua_State *L, int narg) {
  lua_Number d = lua_tonumber(L, narg);
  if (d == 0 && !lua_isnumber(L, narg)) /* avoid extra test when d is not 0 */
    tag_error(L, narg, LUA_TNUMBER);
  return d;
}

LUALIB_API lua_Number luaL_optnumber(lua_State *L, int narg, lua_Number def) {
  lua_Number d = lua_tonumber(L, narg);
  if (d != 0) return d; /* a number (or numeric string) other than 0 */
  if (lua_isnoneornil(L, narg)) return def;
  return luaL_checknumber(L, narg);
}

/*
** A C cast of a number outside the target type is undefined: a script's
** 1e300 must not become whatever the processor makes of it (on x86 the
** most negative value, which turns a table position into billions of
** steps). Integers follow the runtime's one rule (luaO_numbertoint); not a
** number has no integer and is refused.
*/
static inline void checkinteger(lua_State *L, int narg, lua_Number n) {
  if (n != n) luaL_argerror(L, narg, "number has no integer representation");
}

LUALIB_API int luaL_numbertoint(lua_State *L, int narg, lua_Number n) {
  checkinteger(L, narg, n);
  return luaO_numbertoint(n);
}

LUALIB_API unsigned int luaL_numbertounsigned(lua_State *L, int narg, lua_Number n) {
  checkinteger(L, narg, n);
  return luaO_numbertounsigned(n);
}

LUALIB_API long luaL_numbertolong(lua_State *L, int narg, lua_Number n) {
  checkinteger(L, narg, n);
  return luaO_numbertolong(n);
}

LUALIB_API size_t luaL_wstrlen(const LuaWChar *s) {
  size_t n = 0;
  while (s[n]) n++;
  return n;
}

LUALIB_API int luaL_getmetafield(lua_State *L, int obj, const char *event) {
  /* most objects carry their type's default metatable, which is usually
     empty; seeing that takes less than interning the field's name */
  if (luaA_emptymetatable(L, obj)) return 0;
  if (!lua_getmetatable(L, obj)) return 0;
  lua_pushstring(L, event);
  lua_rawget(L, -2);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 2); /* remove metatable and metafield */
    return 0;
  }
  lua_remove(L, -2); /* keep only the field */
  return 1;
}

LUALIB_API int luaL_callmeta(lua_State *L, int obj, const char *event) {
  obj = abs_index(L, obj);
  if (!luaL_getmetafield(L, obj, event)) return 0;
  lua_pushvalue(L, obj);
  lua_call(L, 1, 1);
  return 1;
}

LUALIB_API void luaL_openlib(lua_State *L, const char *libname,
                             const luaL_reg *l, int nup) {
  if (libname) {
    /* reuse the table of an earlier opening, else make a new global one */
    lua_pushstring(L, libname);
    lua_gettable(L, LUA_GLOBALSINDEX);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushstring(L, libname);
      lua_pushvalue(L, -2);
      lua_settable(L, LUA_GLOBALSINDEX);
    }
    lua_insert(L, -(nup + 1)); /* move the library table below the upvalues */
  }
  for (; l->name; l++) {
    lua_pushstring(L, l->name);
    for (int i = 0; i < nup; i++) lua_pushvalue(L, -(nup + 1)); /* copy upvalues */
    lua_pushcclosure(L, l->func, nup);
    lua_settable(L, -(nup + 3));
  }
  lua_pop(L, nup);
}

/*
** {======================================================
** Table sizes (the field "n", else the weak "sizes" table)
** =======================================================
*/

/* pushes the table of sizes, made at its first use: weak-keyed, its own
   metatable */
static void getsizes(lua_State *L) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, ARRAYSIZE_REF);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setmetatable(L, -2); /* it is its own metatable */
    lua_pushliteral(L, "__mode");
    lua_pushliteral(L, "k");
    lua_rawset(L, -3);
    lua_pushvalue(L, -1);
    lua_rawseti(L, LUA_REGISTRYINDEX, ARRAYSIZE_REF);
  }
}

LUALIB_API void luaL_setn(lua_State *L, int t, int n) {
  if (!luaA_setn(L, t, ARRAYSIZE_REF, n, true)) {
    getsizes(L);
    lua_pop(L, 1);
    luaA_setn(L, t, ARRAYSIZE_REF, n, false);
  }
}

/* a value at `t' that is not a table is a bad argument */
LUALIB_API int luaL_getn(lua_State *L, int t) {
  int n = luaA_getn(L, t, ARRAYSIZE_REF, true);
  if (n < 0) {
    luaL_checktype(L, t, LUA_TTABLE);
    getsizes(L); /* made when first looked at, as ever */
    lua_pop(L, 1);
    n = luaA_getn(L, t, ARRAYSIZE_REF, false);
  }
  return n;
}

/* }====================================================== */

/*
** {======================================================
** References
** =======================================================
*/

LUALIB_API int luaL_ref(lua_State *L, int t) {
  int ref;
  t = abs_index(L, t);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return LUA_REFNIL; /* nil has one fixed reference */
  }
  lua_rawgeti(L, t, FREELIST_REF);
  ref = (int)lua_tonumber(L, -1);
  lua_pop(L, 1);
  if (ref != 0) { /* reuse a freed slot: unlink it from the free list */
    lua_rawgeti(L, t, ref);
    lua_rawseti(L, t, FREELIST_REF);
  } else {
    ref = luaL_getn(L, t);
    if (ref < RESERVED_REFS) ref = RESERVED_REFS;
    ref++;
    luaL_setn(L, t, ref);
  }
  lua_rawseti(L, t, ref);
  return ref;
}

LUALIB_API void luaL_unref(lua_State *L, int t, int ref) {
  if (ref >= 0) {
    t = abs_index(L, t);
    lua_rawgeti(L, t, FREELIST_REF);
    lua_rawseti(L, t, ref); /* t[ref] = old head of the free list */
    lua_pushnumber(L, (lua_Number)ref);
    lua_rawseti(L, t, FREELIST_REF); /* the freed slot is the new head */
  }
}

/* }====================================================== */

/*
** {======================================================
** Generic buffer manipulation
** Pieces that do not fit the area wait on the stack; `adjuststack' keeps
** their number low by merging a new piece into the smaller ones below it.
** =======================================================
*/

#define bufflen(B) ((size_t)((B)->p - (B)->buffer))
#define bufffree(B) ((size_t)(LUAL_BUFFERSIZE - bufflen(B)))

#define LIMIT (LUA_MINSTACK / 2)

static int emptybuffer(luaL_Buffer *B) {
  size_t l = bufflen(B);
  if (l == 0) return 0; /* put nothing on the stack */
  if (B->wide)
    lua_pushlwstring(B->L, (const LuaWChar *)B->buffer, l / sizeof(LuaWChar));
  else
    lua_pushlstring(B->L, B->buffer, l);
  B->p = B->buffer;
  B->lvl++;
  return 1;
}

static void adjuststack(luaL_Buffer *B) {
  if (B->lvl > 1) {
    lua_State *L = B->L;
    int toget = 1; /* number of levels to concatenate */
    size_t toplen = lua_strlen(L, -1);
    do {
      size_t l = lua_strlen(L, -(toget + 1));
      if (B->lvl - toget + 1 >= LIMIT || toplen > l) {
        toplen += l;
        toget++;
      } else
        break;
    } while (toget < B->lvl);
    lua_concat(L, toget);
    B->lvl = B->lvl - toget + 1;
  }
}

LUALIB_API char *luaL_prepbuffer(luaL_Buffer *B) {
  if (emptybuffer(B)) adjuststack(B);
  return B->buffer;
}

/* as many putchar steps: the area is flushed only when full, before the
** next byte */
LUALIB_API void luaL_addlstring(luaL_Buffer *B, const char *s, size_t l) {
  if (l <= 8) { /* a few bytes: no call to copy them */
    while (l--) luaL_putchar(B, *s++);
    return;
  }
  while (l > 0) {
    size_t room = bufffree(B);
    if (room == 0) {
      luaL_prepbuffer(B);
      room = bufffree(B);
    }
    size_t n = (l < room) ? l : room;
    memcpy(B->p, s, n);
    B->p += n;
    s += n;
    l -= n;
  }
}

LUALIB_API void luaL_addstring(luaL_Buffer *B, const char *s) {
  luaL_addlstring(B, s, strlen(s));
}

/* as many single units: the area is flushed only when fewer than two
** bytes are free, before the next unit */
LUALIB_API void luaL_addlwstring(luaL_Buffer *B, const LuaWChar *s, size_t l) {
  while (l > 0) {
    size_t room = bufffree(B) / sizeof(LuaWChar);
    if (room == 0) {
      luaL_prepbuffer(B);
      room = bufffree(B) / sizeof(LuaWChar);
    }
    size_t n = (l < room) ? l : room;
    memcpy(B->p, s, n * sizeof(LuaWChar));
    B->p += n * sizeof(LuaWChar);
    s += n;
    l -= n;
  }
}

LUALIB_API void luaL_addwstring(luaL_Buffer *B, const LuaWChar *s) {
  luaL_addlwstring(B, s, luaL_wstrlen(s));
}

LUALIB_API void luaL_pushresult(luaL_Buffer *B) {
  emptybuffer(B);
  if (B->lvl == 0 && B->wide)
    lua_pushlwstring(B->L, u"", 0); /* an empty wide result stays wide */
  else if (B->lvl != 1) /* one piece is the result itself */
    lua_concat(B->L, B->lvl);
  B->lvl = 1;
}

/*
** Brings the value on top to the buffer's kind: a narrow buffer receives a
** wide string as its narrowed text (as `tostring' narrows) and a wide
** buffer receives a narrow string widened (as `towstring' widens), so
** neither kind ever reads text that a value does not have.
*/
static void matchkind(luaL_Buffer *B) {
  lua_State *L = B->L;
  int t = lua_type(L, -1);
  if (!B->wide && t == LUA_TWSTRING) {
    luaI_pushnarrowed(L, lua_towstring(L, -1), lua_strlen(L, -1));
    lua_remove(L, -2);
  } else if (B->wide && t == LUA_TSTRING) {
    size_t l;
    const char *s = lua_tostring(L, -1);
    l = lua_strlen(L, -1);
    luaI_pushwidened(L, s, l);
    lua_remove(L, -2);
  }
}

LUALIB_API void luaL_addvalue(luaL_Buffer *B) {
  lua_State *L = B->L;
  matchkind(B);
  /* convert a number to the buffer's kind before its length is taken */
  size_t vl = 0;
  const void *src;
  if (B->wide) {
    src = lua_towstring(L, -1);
    vl = lua_strlen(L, -1);
  } else
    src = luaA_tolstring(L, -1, &vl);
  size_t bytes = B->wide ? vl * sizeof(LuaWChar) : vl;
  if (bytes <= bufffree(B)) { /* fits into the area? */
    memcpy(B->p, src, bytes);
    B->p += bytes;
    lua_pop(L, 1);
  } else {
    if (emptybuffer(B)) lua_insert(L, -2); /* area's piece goes below the value */
    B->lvl++;                              /* the value is a piece of its own */
    adjuststack(B);
  }
}

static void buffinit(lua_State *L, luaL_Buffer *B, int wide) {
  B->L = L;
  B->p = B->buffer;
  B->lvl = 0;
  B->wide = wide;
}

LUALIB_API void luaL_buffinit(lua_State *L, luaL_Buffer *B) { buffinit(L, B, 0); }

LUALIB_API void luaL_wbuffinit(lua_State *L, luaL_Buffer *B) { buffinit(L, B, 1); }

/* }====================================================== */

/*
** {======================================================
** Load functions
** =======================================================
*/

#define LOADF_BYTES 1024

typedef struct LoadF {
  FILE *f;
  int textmode; /* opened in text mode: CR LF reads as LF, as the target's C runtime did */
  union {
    char bytes[LOADF_BYTES];
    LuaWChar units[LOADF_BYTES / sizeof(LuaWChar)];
  } area;
} LoadF;

/* drops the CR of every CR LF pair, looking one byte ahead at the end */
static size_t textmode_lines(FILE *f, char *bytes, size_t n) {
  size_t out = 0;
  for (size_t i = 0; i < n; i++) {
    if (bytes[i] == '\r') {
      if (i + 1 < n) {
        if (bytes[i + 1] == '\n') continue;
      } else {
        int next = getc(f);
        if (next == '\n') {
          bytes[out++] = '\n';
          continue;
        }
        if (next != EOF) ungetc(next, f);
      }
    }
    bytes[out++] = bytes[i];
  }
  return out;
}

/* 8-bit text: each byte becomes one sign-extended unit */
static const void *getF_text(lua_State *L, void *ud, size_t *size) {
  LoadF *lf = (LoadF *)ud;
  char bytes[LOADF_BYTES / sizeof(LuaWChar)];
  if (feof(lf->f)) return NULL;
  size_t n = fread(bytes, 1, sizeof(bytes), lf->f);
  if (n == 0) return NULL;
  if (lf->textmode) n = textmode_lines(lf->f, bytes, n);
  luaI_widen(bytes, n, lf->area.units);
  *size = n;
  return lf->area.units;
}

/* UTF-16LE text after its mark: an odd last byte is dropped */
static const void *getF_utf16(lua_State *L, void *ud, size_t *size) {
  LoadF *lf = (LoadF *)ud;
  if (feof(lf->f)) return NULL;
  size_t n = fread(lf->area.bytes, 1, LOADF_BYTES, lf->f);
  if (n < 2) return NULL;
  size_t units = n / 2;
  for (size_t i = 0; i < units; i++)
    lf->area.units[i] = (LuaWChar)((unsigned char)lf->area.bytes[2 * i] |
                                   ((unsigned char)lf->area.bytes[2 * i + 1] << 8));
  *size = units;
  return lf->area.units;
}

/* compiled chunks: bytes as they stand, counted in bytes */
static const void *getF_raw(lua_State *L, void *ud, size_t *size) {
  LoadF *lf = (LoadF *)ud;
  if (feof(lf->f)) return NULL;
  size_t n = fread(lf->area.bytes, 1, LOADF_BYTES / 2, lf->f);
  if (n == 0) return NULL;
  *size = n;
  return lf->area.bytes;
}

static int errfile(lua_State *L, int fnameindex) {
  const char *filename = lua_tostring(L, fnameindex) + 1;
  lua_pushfstring(L, "cannot read %s: %s", filename, strerror(errno));
  lua_remove(L, fnameindex);
  return LUA_ERRFILE;
}

#define LUA_SIGNATURE_ESC 27

/*
** Picks the reader for a file whose first byte is not text: UTF-16LE after
** the mark FF FE, raw bytes for a compiled chunk (first byte ESC), and the
** 8-bit text reader for anything else (a UTF-8 mark, a Latin-1 letter): a
** raw reader would hand the lexer bytes counted as units.
*/
static lua_Chunkreader binaryreader(FILE *f) {
  unsigned char mark[2];
  size_t got = fread(mark, 1, 2, f);
  if (got == 2 && mark[0] == 0xFF && mark[1] == 0xFE) return getF_utf16;
  clearerr(f);
  fseek(f, 0, SEEK_SET);
  if (got >= 1 && mark[0] == LUA_SIGNATURE_ESC) return getF_raw;
  return getF_text;
}

LUALIB_API int luaL_loadfile(lua_State *L, const char *filename) {
  LoadF lf;
  lua_Chunkreader reader = getF_text;
  int fnameindex = lua_gettop(L) + 1; /* index of the chunk name */
  lf.textmode = 1;
  if (filename == NULL) {
    lua_pushliteral(L, "=stdin");
    lf.f = stdin;
  } else {
    lua_pushfstring(L, "@%s", filename);
    /* only a plain file: a pipe or a device would keep the load waiting */
    lf.f = Platform::OpenPlainFileToRead(filename, false);
    if (lf.f == NULL) return errfile(L, fnameindex);
    int c = getc(lf.f);
    ungetc(c, lf.f);
    if (!(c != EOF && (isspace(c) || isprint(c)))) {
      /* not text: reopen in binary mode and look at the first bytes */
      fclose(lf.f);
      lf.f = Platform::OpenPlainFileToRead(filename, true);
      if (lf.f == NULL) return errfile(L, fnameindex);
      lf.textmode = 0;
      reader = binaryreader(lf.f);
    }
  }
  int status = lua_load(L, reader, &lf, lua_tostring(L, -1));
  int readstatus = ferror(lf.f);
  if (lf.f != stdin) fclose(lf.f);
  if (readstatus) {
    lua_settop(L, fnameindex); /* drop any result; keep the name for errfile */
    return errfile(L, fnameindex);
  }
  lua_remove(L, fnameindex);
  return status;
}

#define LOADS_UNITS 100

typedef struct LoadS {
  const char *s;
  LuaWChar units[LOADS_UNITS];
  size_t size;
} LoadS;

static const void *getS(lua_State *L, void *ud, size_t *size) {
  LoadS *ls = (LoadS *)ud;
  if (ls->size == 0) return NULL;
  size_t n = ls->size < LOADS_UNITS ? ls->size : LOADS_UNITS;
  luaI_widen(ls->s, n, ls->units);
  ls->s += n;
  ls->size -= n;
  *size = n;
  return ls->units;
}

LUALIB_API int luaL_loadbuffer(lua_State *L, const char *buff, size_t size,
                               const char *name) {
  LoadS ls;
  ls.s = buff;
  ls.size = size;
  return lua_load(L, getS, &ls, name);
}

/* }====================================================== */

/*
** {======================================================
** compatibility code
** =======================================================
*/

static void callalert(lua_State *L, int status) {
  if (status == 0) return;
  lua_pushliteral(L, "_ALERT");
  lua_gettable(L, LUA_GLOBALSINDEX);
  if (lua_isfunction(L, -1)) {
    lua_insert(L, -2);
    lua_call(L, 1, 0);
  } else { /* no _ALERT function: the message goes to standard error */
    fprintf(stderr, "%s\n", luaI_pushmessage(L, -2));
    lua_pop(L, 3); /* the text, _ALERT and the message */
  }
}

static int aux_do(lua_State *L, int status) {
  if (status == 0) status = lua_pcall(L, 0, LUA_MULTRET, 0);
  callalert(L, status);
  return status;
}

LUALIB_API int lua_dofile(lua_State *L, const char *filename) {
  return aux_do(L, luaL_loadfile(L, filename));
}

LUALIB_API int lua_dobuffer(lua_State *L, const char *buff, size_t size,
                            const char *name) {
  return aux_do(L, luaL_loadbuffer(L, buff, size, name));
}

LUALIB_API int lua_dostring(lua_State *L, const char *str) {
  return lua_dobuffer(L, str, strlen(str), str);
}

/* }====================================================== */
