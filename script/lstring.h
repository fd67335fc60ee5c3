/*
** String table: one interning table for narrow and wide strings.
*/
#ifndef lstring_h
#define lstring_h

#include <string.h>

#include "lobject.h"
#include "lstate.h"

/* bit 4 of the mark byte: a fixed object, never collected */
#define FIXEDBIT 4

#define sizestring(l) (sizeof(union TString) + (cast(size_t, l) + 1) * sizeof(char))
#define sizewstring(l) (sizeof(union TString) + (cast(size_t, l) + 1) * sizeof(LuaWChar))
/* size of a string object of either kind */
#define sizeanystring(ts) \
  ((ts)->tsv.tt == LUA_TWSTRING ? sizewstring((ts)->tsv.len) : sizestring((ts)->tsv.len))

#define sizeudata(l) (sizeof(union Udata) + (l))

#define luaS_new(L, s) (luaS_newlstr(L, s, strlen(s)))
#define luaS_newliteral(L, s) (luaS_newlstr(L, "" s, (sizeof(s) / sizeof(char)) - 1))

#define luaS_fix(s) ((s)->tsv.marked |= (1 << FIXEDBIT))

void luaS_resize(lua_State *L, int newsize);
Udata *luaS_newudata(lua_State *L, size_t s);
void luaS_freeall(lua_State *L);
TString *luaS_newlstr(lua_State *L, const char *str, size_t l);
TString *luaS_newlwstr(lua_State *L, const LuaWChar *str, size_t l);

/* length of a zero-terminated wide text */
size_t luaS_wstrlen(const LuaWChar *s);

#endif
