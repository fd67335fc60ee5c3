/*
** Q47 script runtime: auxiliary functions for building libraries and
** native functions (argument checks, errors, buffers, loaders).
*/
#ifndef lauxlib_h
#define lauxlib_h

#include <stddef.h>
#include <stdio.h>

#include "lua.h"

#ifndef LUALIB_API
#define LUALIB_API LUA_API
#endif

/* An array of these ends with an entry whose name is NULL; luaL_openlib walks it until then. */
typedef struct luaL_reg {
  const char *name;
  lua_CFunction func;
} luaL_reg;

/* Expects nup upvalues on top, copies them into each closure and pops them at the end. With a NULL
   libname the table to fill must already lie just below them. */
LUALIB_API void luaL_openlib(lua_State *L, const char *libname,
                             const luaL_reg *l, int nup);
/* Pushes the field and returns 1; on 0 the stack is as before, so pop only after a 1. */
LUALIB_API int luaL_getmetafield(lua_State *L, int obj, const char *e);
LUALIB_API int luaL_callmeta(lua_State *L, int obj, const char *e);
LUALIB_API int luaL_typerror(lua_State *L, int narg, const char *tname);
/* In a method call self is not counted: argument 2 is reported as #1, and argument 1 as a bad
   self. */
LUALIB_API int luaL_argerror(lua_State *L, int numarg, const char *extramsg);
LUALIB_API const char *luaL_checklstring(lua_State *L, int numArg, size_t *l);
LUALIB_API const char *luaL_optlstring(lua_State *L, int numArg,
                                       const char *def, size_t *l);
LUALIB_API const LuaWChar *luaL_checklwstring(lua_State *L, int numArg, size_t *l);
LUALIB_API const LuaWChar *luaL_optlwstring(lua_State *L, int numArg,
                                            const LuaWChar *def, size_t *l);
LUALIB_API lua_Number luaL_checknumber(lua_State *L, int numArg);
LUALIB_API lua_Number luaL_optnumber(lua_State *L, int nArg, lua_Number def);
/* argument narg's number n as an int, the 32 bits of an unsigned int or a
   long: truncated toward zero, values beyond the type are held at its ends
   (luaO_numbertoint, luaO_numbertounsigned, luaO_numbertolong), NaN is an
   argument error */
LUALIB_API int luaL_numbertoint(lua_State *L, int narg, lua_Number n);
LUALIB_API unsigned int luaL_numbertounsigned(lua_State *L, int narg, lua_Number n);
LUALIB_API long luaL_numbertolong(lua_State *L, int narg, lua_Number n);

LUALIB_API void luaL_checkstack(lua_State *L, int sz, const char *msg);
LUALIB_API void luaL_checktype(lua_State *L, int narg, int t);
LUALIB_API void luaL_checkany(lua_State *L, int narg);

/* One value is left on top either way: the new metatable with 1, or what the registry already
   holds under tname with 0. */
LUALIB_API int luaL_newmetatable(lua_State *L, const char *tname);
LUALIB_API void luaL_getmetatable(lua_State *L, const char *tname);
LUALIB_API void *luaL_checkudata(lua_State *L, int ud, const char *tname);

LUALIB_API void luaL_where(lua_State *L, int lvl);
LUALIB_API int luaL_error(lua_State *L, const char *fmt, ...);

LUALIB_API int luaL_findstring(const char *st, const char *const lst[]);

/* Pops the value and stores it in a freed slot if there is one. Slots 1 and 2 are reserved, so in
   an empty table the size 0 is raised to 2 and the first reference is 3. */
LUALIB_API int luaL_ref(lua_State *L, int t);
/* Negative references are ignored. Release a reference only once: a second release in a row links
   the slot to itself, and later luaL_ref calls would keep handing it out. */
LUALIB_API void luaL_unref(lua_State *L, int t, int ref);

LUALIB_API int luaL_getn(lua_State *L, int t);
LUALIB_API void luaL_setn(lua_State *L, int t, int n);

LUALIB_API int luaL_loadfile(lua_State *L, const char *filename);
LUALIB_API int luaL_loadbuffer(lua_State *L, const char *buff, size_t sz,
                               const char *name);

LUALIB_API size_t luaL_wstrlen(const LuaWChar *s);

/*
** ===============================================================
** some useful macros
** ===============================================================
*/
#define luaL_argcheck(L, cond, numarg, extramsg) \
  if (!(cond)) luaL_argerror(L, numarg, extramsg)
#define luaL_checkstring(L, n) (luaL_checklstring(L, (n), NULL))
#define luaL_optstring(L, n, d) (luaL_optlstring(L, (n), (d), NULL))
#define luaL_checkwstring(L, n) (luaL_checklwstring(L, (n), NULL))
#define luaL_optwstring(L, n, d) (luaL_optlwstring(L, (n), (d), NULL))
/* The macro uses n twice, so an argument with side effects would run them twice. */
#define luaL_checkint(L, n) luaL_numbertoint(L, (n), luaL_checknumber(L, n))
#define luaL_checklong(L, n) luaL_numbertolong(L, (n), luaL_checknumber(L, n))
#define luaL_optint(L, n, d) luaL_numbertoint(L, (n), luaL_optnumber(L, n, (lua_Number)(d)))
#define luaL_optlong(L, n, d) luaL_numbertolong(L, (n), luaL_optnumber(L, n, (lua_Number)(d)))

/*
** {======================================================
** Generic Buffer manipulation: narrow bytes, or 16-bit units when `wide'
** =======================================================
*/
#ifndef LUAL_BUFFERSIZE
#define LUAL_BUFFERSIZE 512
#endif

/* Flushed pieces wait on the Lua stack, so between calls the caller must leave the stack at the
   level it found. As p points into the struct's own area, a copied struct would still write to the
   old one. */
typedef struct luaL_Buffer {
  char *p; /* current position in buffer */
  /* With pieces of 1000 and 400 bytes waiting, a new one of 512 merges with the 400 but not the
     1000, so lvl goes from 3 to 2, unless the piece limit forces more merging. */
  int lvl; /* number of strings in the stack (level) */
  int wide; /* 0: narrow pieces; 1: wide pieces (buffer holds LuaWChar units) */
  lua_State *L;
  char buffer[LUAL_BUFFERSIZE];
} luaL_Buffer;

#define luaL_putchar(B, c) \
  ((void)((B)->p < ((B)->buffer + LUAL_BUFFERSIZE) || luaL_prepbuffer(B)), \
   (*(B)->p++ = (char)(c)))

/* Counts bytes, even in a wide buffer, and checks no bound: n must not exceed the room left after
   luaL_prepbuffer. */
#define luaL_addsize(B, n) ((B)->p += (n))

LUALIB_API void luaL_buffinit(lua_State *L, luaL_Buffer *B);
LUALIB_API void luaL_wbuffinit(lua_State *L, luaL_Buffer *B);
LUALIB_API char *luaL_prepbuffer(luaL_Buffer *B);
LUALIB_API void luaL_addlstring(luaL_Buffer *B, const char *s, size_t l);
LUALIB_API void luaL_addstring(luaL_Buffer *B, const char *s);
/* Here l counts units: with 512 bytes, 300 units go in as 256, a flush, then 44. */
LUALIB_API void luaL_addlwstring(luaL_Buffer *B, const LuaWChar *s, size_t l);
LUALIB_API void luaL_addwstring(luaL_Buffer *B, const LuaWChar *s);
/* Takes the value on top of the stack. One too big for the free room stays there as a piece, with
   the area's bytes pushed beneath it to keep the order. */
LUALIB_API void luaL_addvalue(luaL_Buffer *B);
LUALIB_API void luaL_pushresult(luaL_Buffer *B);

/* }====================================================== */

/*
** running chunks: load, call with all results; failures go to _ALERT or
** standard error and the status is returned
*/
LUALIB_API int lua_dofile(lua_State *L, const char *filename);
/* The text doubles as the chunk name, and strlen ends it at the first zero byte. */
LUALIB_API int lua_dostring(lua_State *L, const char *str);
LUALIB_API int lua_dobuffer(lua_State *L, const char *buff, size_t sz,
                            const char *n);

#define luaL_check_lstr luaL_checklstring
#define luaL_opt_lstr luaL_optlstring
#define luaL_check_number luaL_checknumber
#define luaL_opt_number luaL_optnumber
#define luaL_arg_check luaL_argcheck
#define luaL_check_string luaL_checkstring
#define luaL_opt_string luaL_optstring
#define luaL_check_int luaL_checkint
#define luaL_check_long luaL_checklong
#define luaL_opt_int luaL_optint
#define luaL_opt_long luaL_optlong

#endif
