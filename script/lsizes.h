/*
** Table sizes as the auxiliary library keeps them (see luaA_getn), read
** without the script API: for the API and the interpreter's short paths,
** with the universe lock held.
*/
#ifndef lsizes_h
#define lsizes_h

#include <limits.h>

#include "lobject.h"
#include "lstate.h"
#include "ltable.h"
#include "lvm.h"

/* a size read from `o': a number, or a string that converts to one, cut to
   an int (INT_MIN beyond its range, as the processor's conversion gives);
   -1 for any other value */
inline int luaA_sizevalue(lua_State *L, const TObject *o) {
  TObject n;
  if (ttisnil(o) || !tonumber(L, o, &n)) return -1;
  lua_Number v = nvalue(o);
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT_MIN;
  return cast(int, v);
}

/* the raw field "n" of h (none while the universe holds no string "n") */
inline const TObject *luaA_nfield(lua_State *L, Table *h) { return luaH_getstr(h, G(L)->nname); }

/* the table of sizes at registry slot `sizes', or NULL */
inline Table *luaA_sizestable(lua_State *L, int sizes) {
  const TObject *o = luaH_getnum(hvalue(registry(L)), sizes);
  return ttistable(o) ? hvalue(o) : NULL;
}

/* the size of the table h; -1 when the answer needs the table of sizes at
   registry slot `sizes' and there is none yet */
inline int luaA_tablegetn(lua_State *L, Table *h, int sizes) {
  int n = luaA_sizevalue(L, luaA_nfield(L, h));
  if (n >= 0) return n;
  Table *st = luaA_sizestable(L, sizes);
  if (st == NULL) return -1;
  if (h->flags & TABLE_NEVERKEY) return luaH_count(h); /* not in `st' */
  TObject key;
  sethvalue(&key, h);
  n = luaA_sizevalue(L, luaH_getobj(st, &key));
  return n >= 0 ? n : luaH_count(h);
}

#endif
