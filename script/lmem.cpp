/*
** Interface to the memory manager.
*/
#include "lmem.h"

#include "ldebug.h"
#include "ldo.h"
#include "lobject.h"
#include "lstate.h"

#define MINSIZEARRAY 4

void *luaM_growaux(lua_State *L, void *block, int *size, int size_elems,
                   int limit, const char *errormsg) {
  void *newblock;
  int newsize;
  if (*size >= limit / 2) { /* cannot double it? */
    if (*size < limit - MINSIZEARRAY) /* try something smaller... */
      newsize = limit; /* still have at least MINSIZEARRAY free places */
    else
      luaG_runerror(L, errormsg);
  }
  else {
    newsize = (*size) * 2;
    if (newsize < MINSIZEARRAY)
      newsize = MINSIZEARRAY; /* minimum size */
  }
  newblock = luaM_realloc(L, block,
                          cast(size_t, *size) * cast(size_t, size_elems),
                          cast(size_t, newsize) * cast(size_t, size_elems));
  *size = newsize; /* update only when everything else is OK */
  return newblock;
}

/*
** generic allocation routine.
*/
void *luaM_realloc(lua_State *L, void *block, size_t oldsize, size_t size) {
  global_State *g = G(L);
  lua_assert((oldsize == 0) == (block == NULL));
  if (size == 0) {
    if (block != NULL) {
      g->freefunc(block, oldsize, g->allocdata);
      block = NULL;
    }
    else return NULL; /* avoid `nblocks' computations when oldsize==size==0 */
  }
  else if (size >= MAX_SIZET)
    luaG_runerror(L, "memory allocation error: block too big");
  else {
    block = g->reallocfunc(block, oldsize, size, g->allocdata, NULL, L->allocflags);
    if (block == NULL)
      luaD_throw(L, LUA_ERRMEM);
  }
  g->nblocks -= cast(lu_mem, oldsize);
  g->nblocks += cast(lu_mem, size);
  return block;
}
