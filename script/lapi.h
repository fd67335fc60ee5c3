/*
** Auxiliary functions of the raw API.
*/
#ifndef lapi_h
#define lapi_h

#include "lobject.h"

void luaA_pushobject(lua_State *L, const TObject *o);

/* whether the metatable of the value at `idx' holds no entry at all (or
   there is none); for the auxiliary library's metafield lookups */
int luaA_emptymetatable(lua_State *L, int idx);

/* the text and length of the narrow string at `idx' in one look (a number
   there becomes its string, as lua_tostring makes it), or NULL for any
   other value */
const char *luaA_tolstring(lua_State *L, int idx, size_t *len);

/* calls the function at `f' with the values at `a' and `b' and gives its
   first result as a boolean; the stack is as before afterwards (for order
   functions called from C, as the table sort does) */
int luaA_callorder(lua_State *L, int f, int a, int b);

/* lua_checkstack(to, n) and then lua_xmove(from, to, n) in one step: 0,
   with nothing moved, when `to' cannot take `n' more values; the top
   `uncounted' values of `to', pushed just before, do not count against its
   limit */
int luaA_checkxmove(lua_State *from, lua_State *to, int n, int uncounted);

/* the base library's `next' and `ipairs': a generic `for' loop that steps
   with either takes the next element in place, without a call */
int luaB_next(lua_State *L);
int luaB_ipairs(lua_State *L);

#endif
