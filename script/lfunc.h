/*
** Auxiliary functions to manipulate prototypes, closures and upvalues.
*/
#ifndef lfunc_h
#define lfunc_h

#include "lobject.h"

/* The struct already counts one element, hence n - 1; luaF_freeclosure recomputes the size from
   `nupvalues', so that count must stay as allocated. */
#define sizeCclosure(n) (sizeof(CClosure) + sizeof(TObject) * ((n) - 1))
#define sizeLclosure(n) (sizeof(LClosure) + sizeof(UpVal *) * ((n) - 1))

Proto *luaF_newproto(lua_State *L);
Closure *luaF_newCclosure(lua_State *L, int nelems);
Closure *luaF_newLclosure(lua_State *L, int nelems, TObject *e);
UpVal *luaF_findupval(lua_State *L, StkId level);
/* The open list runs from the highest stack level down, so closing stops at the first upvalue
   below `level'. */
void luaF_close(lua_State *L, StkId level);
void luaF_freeproto(lua_State *L, Proto *f);
void luaF_freeclosure(lua_State *L, Closure *c);

const char *luaF_getlocalname(const Proto *func, int local_number, int pc);

#endif
