/*
** Interface to the memory manager: every byte of script memory passes
** through luaM_realloc and the callbacks stored in the global state.
*/
#ifndef lmem_h
#define lmem_h

#include <stddef.h>

#include "llimits.h"
#include "lua.h"

#define MEMERRMSG "not enough memory"

void *luaM_realloc(lua_State *L, void *oldblock, size_t oldsize, size_t size);
/* luaM_realloc for the array or hash part of a table, which the universe's
   pool serves up to a larger size than other blocks (lslab.h) */
void *luaM_reallocpart(lua_State *L, void *oldblock, size_t oldsize, size_t size);

/* luaM_realloc for a thread's stack or call records, placed where they do
   not cross pages */
void *luaM_reallocstack(lua_State *L, void *oldblock, size_t oldsize, size_t size);
/* luaM_reallocstack that raises nothing: NULL, the block left as it was,
   where the system has no memory (the collector shrinks stacks while its
   marks are half set) */
void *luaM_shrinkstack(lua_State *L, void *oldblock, size_t oldsize, size_t size);

/* the default allocator of every universe (malloc, realloc and free) */
void *luaM_defaultrealloc(void *block, size_t oldsize, size_t newsize, void *allocData,
                          const char *nameTag, unsigned int allocFlags);
void luaM_defaultfree(void *block, size_t oldsize, void *allocData);

void *luaM_growaux(lua_State *L, void *block, int *size, int size_elem,
                   int limit, const char *errormsg);

#define luaM_free(L, b, s) luaM_realloc(L, (b), (s), 0)
#define luaM_freelem(L, b) luaM_realloc(L, (b), sizeof(*(b)), 0)
#define luaM_freearray(L, b, n, t) \
  luaM_realloc(L, (b), cast(size_t, n) * sizeof(t), 0)

#define luaM_malloc(L, t) luaM_realloc(L, NULL, 0, (t))
#define luaM_new(L, t) cast(t *, luaM_malloc(L, sizeof(t)))
#define luaM_newvector(L, n, t) \
  cast(t *, luaM_malloc(L, cast(size_t, n) * sizeof(t)))

#define luaM_growvector(L, v, nelems, size, t, limit, e) \
  if (((nelems) + 1) > (size)) \
    ((v) = cast(t *, luaM_growaux(L, v, &(size), sizeof(t), limit, e)))

#define luaM_reallocvector(L, v, oldn, n, t) \
  ((v) = cast(t *, luaM_realloc(L, v, cast(size_t, oldn) * sizeof(t), \
                                cast(size_t, n) * sizeof(t))))

#define luaM_newpartvector(L, n, t) \
  cast(t *, luaM_reallocpart(L, NULL, 0, cast(size_t, n) * sizeof(t)))
#define luaM_reallocpartvector(L, v, oldn, n, t) \
  ((v) = cast(t *, luaM_reallocpart(L, v, cast(size_t, oldn) * sizeof(t), \
                                    cast(size_t, n) * sizeof(t))))

#endif
