/*
** The small-block pool of a universe. Blocks of up to SLAB_MAXREQUEST
** bytes come in classes SLAB_GRAIN bytes apart, cut from pages of
** SLAB_PAGE bytes inside one address range the universe reserves for
** itself. A page serves one class at a time and keeps its own list of
** freed blocks; once its last block is freed it joins the pool's empty
** pages, which any class takes before the pool grows. Each page starts its
** blocks a little further from its record than the page before it. A block's page is its
** address rounded down, so a block is freed without its size and without a
** search, and whether a block is the pool's at all is one comparison.
**
** Blocks sit side by side, with no header each and in order of allocation,
** which spares memory and cache lines next to the C allocator; past the
** first SLAB_FLATBYTES the range asks for large pages, which spares the
** page faults and address translations of a heap of tens of megabytes
** visited in no order by the collector.
*/
#ifndef lslab_h
#define lslab_h

#include <stddef.h>
#include <stdint.h>

#include "llimits.h"
#include "platform/AddressRange.h"

#if defined(Q47_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
/* a poisoned gap after every block, as the C allocator leaves */
#define SLAB_REDZONE 16
/* a free block is out of bounds but for its link */
#define slabputaway(b, s) \
  (ASAN_POISON_MEMORY_REGION(b, s), ASAN_UNPOISON_MEMORY_REGION(b, sizeof(void *)))
#define slabhandout(b, s) ASAN_UNPOISON_MEMORY_REGION(b, s)
#else
#define SLAB_REDZONE 0
#define slabputaway(b, s) ((void)0)
#define slabhandout(b, s) ((void)0)
#endif

#define SLAB_GRAIN 16     /* block sizes (and alignment) step by this */
#define SLAB_MAXBLOCK 1024 /* largest block */
#define SLAB_MAXREQUEST (SLAB_MAXBLOCK - SLAB_REDZONE)
#define SLAB_NCLASS (SLAB_MAXBLOCK / SLAB_GRAIN)
#define SLAB_PAGE ((size_t)64 * 1024)
#define SLAB_HEADER 64 /* a page's own record; its blocks follow */
/* A page's first block sits SLAB_GRAIN times 0 to SLAB_COLOURS - 1 bytes
   after its record, a different amount from page to page: otherwise the
   first blocks of all pages (a thread's stack, a table's array, the hot
   blocks of a program) would share their address's low bits, and the
   processor takes loads and stores that agree in the low 12 bits for the
   same place until it has compared the whole addresses. */
#define SLAB_COLOURS 64
#define SLAB_CHUNK ((size_t)2 * 1024 * 1024) /* the range is made usable by this */
#define SLAB_FLATBYTES ((size_t)8 * 1024 * 1024) /* usable without large pages */
#define SLAB_RANGE ((size_t)8 * 1024 * 1024 * 1024) /* addresses reserved */

struct SlabPage {
  void *free;  /* freed blocks, linked through their first word */
  char *bump;  /* the first block never handed out */
  char *end;   /* blocks start below this */
  SlabPage *next; /* in its class's list of pages with room, or of empty pages */
  SlabPage *prev;
  uint32_t used; /* blocks handed out */
  uint16_t blocksize;
  uint8_t cls;
  uint8_t listed; /* in its class's list */
};

#pragma pack(push, 4)

struct SlabPool {
  Platform::AddressRange range; /* size 0: no pool, every block from the C allocator */
  size_t top;       /* offset of the first page never handed out */
  size_t committed; /* offset of the end of the usable part */
  SlabPage *avail[SLAB_NCLASS + 1]; /* pages with room, by class */
  SlabPage *empty;  /* pages without blocks */
  size_t bytes;     /* bytes asked for of the blocks handed out */
};

#pragma pack(pop)

/* reserves the pool's range; a pool that could not reserve one serves nothing */
void luaM_slabinit(SlabPool *p);
/* gives the whole range back, blocks still handed out included */
void luaM_slabrelease(SlabPool *p);

void *luaM_slaballocslow(SlabPool *p, unsigned cls);
void luaM_slabfreeslow(SlabPool *p, SlabPage *pg);

inline bool luaM_slabowns(const SlabPool *p, const void *block) {
  return cast(uintptr_t, block) - cast(uintptr_t, p->range.start) < p->range.size;
}

inline unsigned luaM_slabclass(size_t size) {
  return cast(unsigned, (size + SLAB_REDZONE + SLAB_GRAIN - 1) / SLAB_GRAIN);
}

/* a block of the page's class, NULL when the page is full */
inline void *luaM_slabtake(SlabPage *pg) {
  void *b = pg->free;
  if (b != NULL)
    pg->free = *static_cast<void **>(b);
  else if (pg->bump < pg->end) {
    b = pg->bump;
    pg->bump += pg->blocksize;
  }
  else
    return NULL;
  pg->used++;
  return b;
}

/* a block of 1 to SLAB_MAXREQUEST bytes; NULL when the range is full */
inline void *luaM_slaballoc(SlabPool *p, size_t size) {
  unsigned cls = luaM_slabclass(size);
  SlabPage *pg = p->avail[cls];
  void *b;
  if ((pg == NULL || (b = luaM_slabtake(pg)) == NULL) && (b = luaM_slaballocslow(p, cls)) == NULL)
    return NULL;
  slabhandout(b, size);
  return b;
}

/* a block the pool owns */
inline void luaM_slabfree(SlabPool *p, void *block) {
  SlabPage *pg = reinterpret_cast<SlabPage *>(cast(uintptr_t, block) & ~(SLAB_PAGE - 1));
  slabputaway(block, pg->blocksize);
  *static_cast<void **>(block) = pg->free;
  pg->free = block;
  if (--pg->used == 0 || !pg->listed) luaM_slabfreeslow(p, pg);
}

#endif
