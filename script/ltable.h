/*
** Script tables (hash tables with an array part).
*/
#ifndef ltable_h
#define ltable_h

#include "lobject.h"

#define gnode(t, i) (&(t)->node[i])
#define gkey(n) (&(n)->i_key)
#define gval(n) (&(n)->i_val)

/* keys from 1 to 2^24 may live in the array part */
#define MAXBITS 24

const TObject *luaH_getnum(Table *t, int key);
TObject *luaH_setnum(lua_State *L, Table *t, int key);
const TObject *luaH_getstr(Table *t, TString *key);
const TObject *luaH_getwstr(Table *t, TString *key);
const TObject *luaH_get(Table *t, const TObject *key);
TObject *luaH_set(lua_State *L, Table *t, const TObject *key);
Table *luaH_new(lua_State *L, int narray, int lnhash);
void luaH_free(lua_State *L, Table *t);
int luaH_next(lua_State *L, Table *t, StkId key);

/* exported only for debugging */
Node *luaH_mainposition(const Table *t, const TObject *key);

#endif
