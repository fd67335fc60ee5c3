/*
** Script virtual machine and the operations it shares with the raw API.
*/
#ifndef lvm_h
#define lvm_h

#include "ldo.h"
#include "lobject.h"
#include "ltm.h"

#define tostring(L, o) ((ttype(o) == LUA_TSTRING) || (luaV_tostring(L, o)))

#define tonumber(L, o, n) (ttisnumber(o) || \
                           (((o) = luaV_tonumber(L, o, n)) != NULL))

/* values of different types are never equal, save the two forms of a number */
#define equalobj(L, o1, o2) \
  (ttype(o1) == ttype(o2) ? luaV_equalval(L, o1, o2) : luaO_rawequalObj(o1, o2))

int luaV_lessthan(lua_State *L, const TObject *l, const TObject *r);
int luaV_equalval(lua_State *L, const TObject *t1, const TObject *t2);
const TObject *luaV_tonumber(lua_State *L, const TObject *obj, TObject *n);
int luaV_tostring(lua_State *L, StkId obj);
/* converts a number in place to a wide string; whether it now is one */
int luaV_towstring(lua_State *L, StkId obj);
const TObject *luaV_gettable(lua_State *L, const TObject *t, TObject *key, int loop);
void luaV_settable(lua_State *L, const TObject *t, TObject *key, StkId val);
StkId luaV_execute(lua_State *L);
/* gives the instructions of a loaded function (and of the functions inside
   it) the variants that their operands allow */
void luaV_quicken(Proto *p);
void luaV_concat(lua_State *L, int total, int last);
/* a sweep is freeing strings: the joins remembered before stop holding */
void luaV_concatmemostale();

#endif
