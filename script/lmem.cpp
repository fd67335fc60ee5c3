/*
** Interface to the memory manager.
*/
#include "lmem.h"

#include <stdlib.h>
#include <string.h>

#include "ldebug.h"
#include "ldo.h"
#include "lobject.h"
#include "lslab.h"
#include "lstate.h"
#include "platform/Memory.h"

#define MINSIZEARRAY 4
#define STACK_PAGE 4096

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
** Blocks of up to SLAB_ANYREQUEST bytes, and the arrays and hash parts of
** tables up to SLAB_MAXREQUEST, come from the universe's pool while it
** uses its own allocator functions (lslab.h); an allocator installed in
** their place serves and sees every later request. A block is given back
** to where it came from: a pool block to the pool whichever allocator is
** installed by then, any other block to the installed free function. The
** byte count (and so the collector's pace and what scripts read of it)
** counts requested sizes, wherever a block comes from.
*/
static inline bool ownallocator(const global_State *g) {
  return g->reallocfunc == luaM_defaultrealloc;
}

static void giveback(global_State *g, void *block, size_t size) {
  if (luaM_slabowns(&g->slab, block))
    luaM_slabfree(&g->slab, block);
  else
    g->freefunc(block, size, g->allocdata);
}

/* the system refused the state a block: noted for the next collection,
   and the chunks the pool keeps empty for later given back to the system,
   whether any went (the block is then asked again) */
static bool relieved(global_State *g) {
  luaM_slabnoterefusal(&g->slab);
  return luaM_slabrelieve(&g->slab);
}

/* a new block of `size' (> 0) bytes, or NULL (the refusal noted); the pool
   serves it up to `limit', else the C allocator. A block the pool should
   have served but the system refused it a chunk for is asked of the C
   allocator as one of at least Platform::kSmallestUncachedBlock bytes: a
   smaller one, freed, would stay in the thread's cache of the C allocator,
   and with it the end of the heap where it lies, once the collection gave
   back all else (lslab.h) */
static void *tryblock(lua_State *L, size_t size, size_t limit) {
  global_State *g = G(L);
  void *nb;
  do {
    nb = NULL;
    size_t asked = size;
    if (size <= limit && ownallocator(g)) {
      nb = luaM_slaballoc(&g->slab, size);
      if (nb == NULL && luaM_slabrefused(&g->slab) && asked < Platform::kSmallestUncachedBlock)
        asked = Platform::kSmallestUncachedBlock;
    }
    if (nb == NULL) nb = g->reallocfunc(NULL, 0, asked, g->allocdata, NULL, L->allocflags);
  } while (nb == NULL && relieved(g));
  return nb;
}

static void *newblock(lua_State *L, size_t size, size_t limit) {
  void *nb = tryblock(L, size, limit);
  if (nb == NULL) luaD_throw(L, LUA_ERRMEM);
  return nb;
}

/* the counts after a block of `oldsize' bytes (from the pool or not) was
   replaced by `block' of `size' */
static void countmoved(global_State *g, bool frompool, const void *block, size_t oldsize,
                       size_t size) {
  if (frompool) g->slab.bytes -= oldsize;
  if (luaM_slabowns(&g->slab, block)) g->slab.bytes += size;
  g->nblocks -= cast(lu_mem, oldsize);
  g->nblocks += cast(lu_mem, size);
}

/* everything but the two cases the pool serves inline */
__attribute__((noinline)) static void *reallocblock(lua_State *L, void *block, size_t oldsize,
                                                   size_t size, size_t limit) {
  global_State *g = G(L);
  lua_assert((oldsize == 0) == (block == NULL));
  bool frompool = luaM_slabowns(&g->slab, block);
  if (size == 0) {
    if (block == NULL) return NULL; /* avoid `nblocks' computations when oldsize==size==0 */
    giveback(g, block, oldsize);
    block = NULL;
  }
  else if (size >= MAX_SIZET)
    luaG_runerror(L, "memory allocation error: block too big");
  else if (block == NULL)
    block = newblock(L, size, limit);
  else if (frompool || (size <= limit && ownallocator(g))) {
    /* into or out of the pool: a new block and a copy */
    void *nb = newblock(L, size, limit);
    memcpy(nb, block, oldsize < size ? oldsize : size);
    giveback(g, block, oldsize);
    block = nb;
  }
  else {
    void *nb;
    while ((nb = g->reallocfunc(block, oldsize, size, g->allocdata, NULL, L->allocflags)) == NULL)
      if (!relieved(g)) luaD_throw(L, LUA_ERRMEM);
    block = nb;
  }
  countmoved(g, frompool, block, oldsize, size);
  return block;
}

/*
** A pool block given back, or a small block asked for while the page at
** the head of its class has room, takes no call at all.
*/
static inline void *reallocupto(lua_State *L, void *block, size_t oldsize, size_t size,
                                size_t limit) {
  global_State *g = G(L);
  SlabPool *p = &g->slab;
  if (size == 0) {
    if (luaM_slabowns(p, block)) {
      luaM_slabfree(p, block);
      p->bytes -= oldsize;
      g->nblocks -= cast(lu_mem, oldsize);
      return NULL;
    }
  }
  else if (block == NULL && size <= limit && ownallocator(g)) {
    /* luaM_slaballoc's first step only: its slow path stays out of line */
    SlabPage *pg = p->avail[luaM_slabclass(size)];
    if (pg != NULL && (block = luaM_slabtake(pg)) != NULL) {
      slabhandout(block, size);
      p->bytes += size;
      g->nblocks += cast(lu_mem, size);
      return block;
    }
  }
  return reallocblock(L, block, oldsize, size, limit);
}

/* generic allocation routine */
void *luaM_realloc(lua_State *L, void *block, size_t oldsize, size_t size) {
  return reallocupto(L, block, oldsize, size, SLAB_ANYREQUEST);
}

void *luaM_reallocpart(lua_State *L, void *block, size_t oldsize, size_t size) {
  return reallocupto(L, block, oldsize, size, SLAB_MAXREQUEST);
}

/*
** A thread's stack or its array of call records. Their slots are 12 bytes
** apart (the records 40, with 8-byte fields at 4-byte offsets), so that
** wherever a page boundary falls inside one, a payload or field may lie
** across it, and a store that straddles two pages costs the processor as
** much as twenty others: a recursion whose frames reach that place pays it
** in every call. While the universe uses its own allocator functions, such
** an array past the pool's sizes therefore starts on a page: the
** boundaries inside it then fall between values (or between a slot's type
** and its payload) up to 682 slots or 204 call records. The byte count is
** as for any block.
*/
static_assert(sizeof(TObject) == 12 && sizeof(CallInfo) == 40, "the figures above");

/* a block of `size' > 0 bytes for a stack, `block' moved into it; NULL
   (the refusal noted, `block' as it was) where the system has none */
static void *trystack(lua_State *L, void *block, size_t oldsize, size_t size) {
  global_State *g = G(L);
  bool frompool = luaM_slabowns(&g->slab, block);
  void *nb = NULL;
  if (size > SLAB_ANYREQUEST && ownallocator(g)) {
    while (posix_memalign(&nb, STACK_PAGE, size) != 0 || nb == NULL)
      if (!relieved(g)) return NULL;
  }
  else if (frompool || ownallocator(g) || block == NULL) {
    if ((nb = tryblock(L, size, SLAB_ANYREQUEST)) == NULL) return NULL;
  }
  else { /* the installed allocator's own block, resized in place or moved */
    while ((nb = g->reallocfunc(block, oldsize, size, g->allocdata, NULL, L->allocflags)) == NULL)
      if (!relieved(g)) return NULL;
    countmoved(g, false, nb, oldsize, size);
    return nb;
  }
  if (block != NULL) {
    memcpy(nb, block, oldsize < size ? oldsize : size);
    giveback(g, block, oldsize);
  }
  countmoved(g, frompool, nb, oldsize, size);
  return nb;
}

void *luaM_reallocstack(lua_State *L, void *block, size_t oldsize, size_t size) {
  if (size == 0) return luaM_realloc(L, block, oldsize, 0);
  void *nb = trystack(L, block, oldsize, size);
  if (nb == NULL) luaD_throw(L, LUA_ERRMEM);
  return nb;
}

void *luaM_shrinkstack(lua_State *L, void *block, size_t oldsize, size_t size) {
  return trystack(L, block, oldsize, size);
}
