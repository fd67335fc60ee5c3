/*
** Script tables (hash tables with an array part).
*/
#ifndef ltable_h
#define ltable_h

#include <string.h>

#include "lobject.h"

#define gnode(t, i) (&(t)->node[i])
#define gkey(n) (&(n)->i_key)
#define gval(n) (&(n)->i_val)

/* keys from 1 to 2^24 may live in the array part */
#define MAXBITS 24

/* the main position of a number key: the two 32-bit halves of the double
   n + 1 (which makes -0 and 0 one key), added, modulo an odd number */
inline Node *luaH_numnode(const Table *t, lua_Number n) {
  unsigned int a[2];
  n += 1;
  memcpy(a, &n, sizeof(a));
  return &t->node[cast(lu_hash, a[0] + a[1]) % cast(lu_hash, ((1 << t->lsizenode) - 1) | 1)];
}

/* raw read by a number key in the hash part: one that is not whole or lies
   outside the array part */
inline const TObject *luaH_getnumhash(Table *t, lua_Number key) {
  Node *n = luaH_numnode(t, key);
  do { /* check whether `key' is somewhere in the chain */
    if (n->i_key.tt == LUA_TNUMBER && n->i_key.value.n == key)
      return &n->i_val; /* that's it */
    else n = n->next;
  } while (n);
  return &luaO_nilobject;
}

/* raw read by an integer key */
inline const TObject *luaH_getnum(Table *t, int key) {
  if (cast(unsigned int, key) - 1u < cast(unsigned int, t->sizearray))
    return &t->array[key - 1];
  return luaH_getnumhash(t, cast(lua_Number, key));
}
TObject *luaH_setnum(lua_State *L, Table *t, int key);
/* raw read by string key; a narrow and a wide key never match each other */
inline const TObject *luaH_getanystr(Table *t, TString *key, int tt) {
  Node *n = &t->node[key->tsv.hash & ((1u << t->lsizenode) - 1)];
  /* most keys sit at the head of their chain: that case falls through */
  while (rarecase(n->i_key.tt != tt || n->i_key.value.gc != cast(GCObject *, key))) {
    n = n->next;
    if (n == NULL) return &luaO_nilobject;
  }
  return &n->i_val;
}

inline const TObject *luaH_getstr(Table *t, TString *key) {
  return luaH_getanystr(t, key, LUA_TSTRING);
}

inline const TObject *luaH_getwstr(Table *t, TString *key) {
  return luaH_getanystr(t, key, LUA_TWSTRING);
}
const TObject *luaH_get(Table *t, const TObject *key);
TObject *luaH_set(lua_State *L, Table *t, const TObject *key);
/* luaH_set for a narrow-string key */
TObject *luaH_setstr(lua_State *L, Table *t, TString *key);
Table *luaH_new(lua_State *L, int narray, int lnhash);
void luaH_free(lua_State *L, Table *t);
int luaH_next(lua_State *L, Table *t, StkId key);
/* luaH_next without the error: -1, with nothing written, for a key the
   table does not hold */
int luaH_nextknown(Table *t, StkId key);

/* exported only for debugging */
Node *luaH_mainposition(const Table *t, const TObject *key);

#endif
