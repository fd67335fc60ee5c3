/*
** Interface to the memory manager.
*/
#include "lmem.h"

#include <stdlib.h>
#include <string.h>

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

/* process-wide allocator defaults, copied into every new universe */
void *luaM_defaultrealloc(void *block, size_t oldsize, size_t newsize, void *allocData,
                          const char *nameTag, unsigned int allocFlags) {
  UNUSED(oldsize); UNUSED(allocData); UNUSED(nameTag); UNUSED(allocFlags);
  /* most requests are for new blocks, which malloc serves with less work */
  return block == NULL ? malloc(newsize) : realloc(block, newsize);
}

void luaM_defaultfree(void *block, size_t oldsize, void *allocData) {
  UNUSED(oldsize); UNUSED(allocData);
  free(block);
}

/*
** The block cache: small blocks freed while the universe uses the default
** allocator wait on a list of their exact size and serve the next request of
** that size, which spares the C allocator most of the churn of short-lived
** tables, closures and strings. A cached block still counts as freed (the
** byte count and so the collector's pace are as without the cache), and is
** a block from malloc, so an allocator installed later may free one that
** was handed out again. Only the universe's own functions use it: with any
** other allocator every request reaches that allocator.
** The cache never holds more than the collector's threshold leaves room for
** (live bytes plus cached bytes stay under it), so a program that frees
** many blocks of one size and then asks for another never keeps more
** memory than one collection cycle would. Resizing a small block goes
** through the cache too: otherwise blocks only ever grown by resizing
** would pile up in it without being asked for again.
*/
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
/* a cached block is out of bounds for everything but its link */
#define cacheputaway(b, s) ASAN_POISON_MEMORY_REGION(cast(char *, b) + sizeof(void *), (s) - sizeof(void *))
#define cachehandout(b, s) ASAN_UNPOISON_MEMORY_REGION(b, s)
#else
#define cacheputaway(b, s) ((void)0)
#define cachehandout(b, s) ((void)0)
#endif

struct BlockCache {
  void *free[BLOCKCACHE_MAX + 1]; /* by exact size; linked through the first word */
  size_t bytes;                   /* bytes of all cached blocks */
};

static inline bool cacheable(size_t size) {
  return size >= sizeof(void *) && size <= BLOCKCACHE_MAX;
}

/* false when the cache is full: the caller gives the block back itself */
static inline bool cachepush(global_State *g, BlockCache *c, void *block, size_t size) {
  if (g->nblocks + c->bytes + size > g->GCthreshold) return false;
  *static_cast<void **>(block) = c->free[size];
  c->free[size] = block;
  c->bytes += size;
  cacheputaway(block, size);
  return true;
}

static inline void *cachepop(BlockCache *c, size_t size) {
  void *block = c->free[size];
  cachehandout(block, size);
  c->free[size] = *static_cast<void **>(block);
  c->bytes -= size;
  return block;
}

static void cacheput(global_State *g, void *block, size_t size) {
  BlockCache *c = g->blockcache;
  if (c == NULL) {
    /* the cache's own table is the allocator's bookkeeping, not script
       memory: it is not counted */
    c = static_cast<BlockCache *>(calloc(1, sizeof(BlockCache)));
    if (c == NULL) {
      g->freefunc(block, size, g->allocdata);
      return;
    }
    g->blockcache = c;
  }
  if (!cachepush(g, c, block, size)) g->freefunc(block, size, g->allocdata);
}

void luaM_freecache(global_State *g) {
  BlockCache *c = g->blockcache;
  if (c == NULL) return;
  for (size_t size = 0; size <= BLOCKCACHE_MAX; size++) {
    void *block = c->free[size];
    while (block != NULL) {
      cachehandout(block, size);
      void *next = *static_cast<void **>(block);
      luaM_defaultfree(block, size, NULL);
      block = next;
    }
  }
  free(c);
  g->blockcache = NULL;
}

/* a small block resized: the new block from the cache when one waits there,
   the old one into it */
static void *resizecached(lua_State *L, void *block, size_t oldsize, size_t size) {
  global_State *g = G(L);
  BlockCache *c = g->blockcache;
  void *nb;
  if (c != NULL && cacheable(size) && c->free[size] != NULL)
    nb = cachepop(c, size);
  else {
    nb = g->reallocfunc(NULL, 0, size, g->allocdata, NULL, L->allocflags);
    if (nb == NULL) luaD_throw(L, LUA_ERRMEM);
  }
  memcpy(nb, block, oldsize < size ? oldsize : size);
  if (cacheable(oldsize))
    cacheput(g, block, oldsize);
  else
    g->freefunc(block, oldsize, g->allocdata);
  return nb;
}

/* everything but the two cases the cache serves */
__attribute__((noinline)) static void *reallocblock(lua_State *L, void *block, size_t oldsize,
                                                   size_t size) {
  global_State *g = G(L);
  lua_assert((oldsize == 0) == (block == NULL));
  if (size == 0) {
    if (block != NULL) {
      if (cacheable(oldsize) && g->freefunc == luaM_defaultfree)
        cacheput(g, block, oldsize);
      else
        g->freefunc(block, oldsize, g->allocdata);
      block = NULL;
    }
    else return NULL; /* avoid `nblocks' computations when oldsize==size==0 */
  }
  else if (size >= MAX_SIZET)
    luaG_runerror(L, "memory allocation error: block too big");
  else if (block != NULL && (cacheable(oldsize) || cacheable(size)) &&
           g->reallocfunc == luaM_defaultrealloc && g->freefunc == luaM_defaultfree)
    block = resizecached(L, block, oldsize, size);
  else {
    block = g->reallocfunc(block, oldsize, size, g->allocdata, NULL, L->allocflags);
    if (block == NULL)
      luaD_throw(L, LUA_ERRMEM);
  }
  g->nblocks -= cast(lu_mem, oldsize);
  g->nblocks += cast(lu_mem, size);
  return block;
}

/*
** generic allocation routine. A small block given back, or asked for while
** one of its size waits in the cache, takes no call at all.
*/
void *luaM_realloc(lua_State *L, void *block, size_t oldsize, size_t size) {
  global_State *g = G(L);
  BlockCache *c = g->blockcache;
  if (c != NULL) {
    if (size == 0) {
      if (block != NULL && cacheable(oldsize) && g->freefunc == luaM_defaultfree &&
          cachepush(g, c, block, oldsize)) {
        g->nblocks -= cast(lu_mem, oldsize);
        return NULL;
      }
    }
    else if (block == NULL && cacheable(size) && c->free[size] != NULL &&
             g->reallocfunc == luaM_defaultrealloc) {
      block = cachepop(c, size);
      g->nblocks += cast(lu_mem, size);
      return block;
    }
  }
  return reallocblock(L, block, oldsize, size);
}
