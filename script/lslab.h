/*
** The block pool of a universe. Blocks of up to SLAB_ANYREQUEST bytes, and
** the arrays and hash parts of tables up to SLAB_MAXREQUEST, come in
** classes, SLAB_GRAIN bytes apart up to SLAB_SMALLBLOCK and SLAB_STEPS to
** each doubling above it, cut from pages of SLAB_PAGE bytes, which the
** pool maps SLAB_CHUNK bytes at a time inside one window of addresses it
** found free. A page serves one class at a time and keeps its own list of
** freed blocks; once its last block is freed it joins the pool's empty
** pages, which any class takes before the pool grows. Each page starts its
** blocks a little further from its record than the page before it. A
** block's page is its address rounded down, so a block is freed without
** its size and without a search, and whether a block is the pool's at all
** is one comparison below the first chunk that is not the pool's, and a
** look at its chunk's record above it.
**
** Blocks sit side by side, with no header each and in order of allocation,
** which spares memory and cache lines next to the C allocator; past the
** first SLAB_FLATBYTES the window asks for large pages, which spares the
** page faults and address translations of a heap of tens of megabytes
** visited in no order by the collector. The parts of tables of up to a
** thousand elements (arrays of up to 1024, hash parts of up to 512) are
** the pool's: a program that fills and drops tables of tables by the
** thousand reuses the pages the collector emptied, where the C allocator
** would give the top of its heap back to the system page by page as the
** collector freed the newest blocks first, and ask for it again moments
** later. Other blocks past SLAB_ANYREQUEST, strings above all, come in
** every size: in the pool each size would keep pages of its own, where the
** C allocator serves any size from what another left.
**
** The end of a collection gives back to the system, addresses and memory,
** the chunks whose pages are all empty, while more empty pages stay than
** pages in use (and than SLAB_KEEPPAGES): about what the program takes
** again before the next collection, so that a program whose heap holds its
** size maps nothing again, while one whose script once held much more
** than it does now no longer holds the difference. A collection the
** collector's pace brings also keeps room for the most pages in use in any
** of the last SLAB_PEAKS cycles between collections that ended less than
** SLAB_PEAKMS ago, and gives back only the chunks that were already wholly
** empty at the collection before, if that was as recent, and lent no page
** since: what the pool keeps in use is not the measure of
** what a program takes between two collections (its live data may be long
** strings, its garbage small tables; a round of its work may span several
** collections), and a chunk given back that a later cycle maps again costs
** the system's zeroing of every page. A collection the script asks for
** gives them back at once. Whole chunks go, not
** pages: each cut in a mapping costs the process one of the mappings the
** system allows it, and a large page is not broken up. A chunk given back
** is mapped again before any new one; the system may have handed its
** addresses to someone else meanwhile, and the pool then passes over it,
** as over any chunk of the window someone else holds.
**
** A chunk the system refuses whole is mapped in part, as many of its
** pages as the system gives (halving what is asked down to one page), and
** grown page by page later: its record counts the pages mapped from its
** start, and addresses past them are not the pool's. Once the system
** refused the pool even a page, a block the pool cannot serve
** from the pages it has comes from the C allocator as a block too large
** for its per-thread caches (lmem.cpp): those keep the blocks freed last,
** the newest, at the heap's end, so that the end would never go back and
** a script that filled memory in a pcall would hold the last megabytes of
** the process after it dropped them. The state notes such a refusal, and
** one of the C allocator too; the collection after it gives back every
** chunk left empty, keeping no room for earlier peaks, and forgets them:
** the process has run out, and what the state no longer uses is what
** others need (a thread's stack, another state); the empty pages at the
** end of a chunk still in use go back then too. A block the system
** refuses the state is asked again once the chunks left empty went back
** (luaM_slabrelieve), and the pool's first refused chunk since the last
** collection is asked again once the C heap's free end went back.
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
#define SLAB_SMALLLOG 8
#define SLAB_SMALLBLOCK (1 << SLAB_SMALLLOG) /* largest of the classes a grain apart */
#define SLAB_MAXLOG 14
#define SLAB_MAXBLOCK (1 << SLAB_MAXLOG) /* largest block: three to a page */
#define SLAB_MAXREQUEST (SLAB_MAXBLOCK - SLAB_REDZONE)
#define SLAB_ANYBLOCK 1024 /* largest block of any other kind than a table's part */
#define SLAB_ANYREQUEST (SLAB_ANYBLOCK - SLAB_REDZONE)
#define SLAB_NSMALL (SLAB_SMALLBLOCK / SLAB_GRAIN)
#define SLAB_STEPS 8 /* classes to each doubling above SLAB_SMALLBLOCK */
#define SLAB_NCLASS (SLAB_NSMALL + SLAB_STEPS * (SLAB_MAXLOG - SLAB_SMALLLOG))
#define SLAB_PAGE ((size_t)64 * 1024)
#define SLAB_HEADER 64 /* a page's own record; its blocks follow */
#define SLAB_LINE 64   /* the processor's cache line */
/* A page's first block sits SLAB_GRAIN times 0 to SLAB_COLOURS - 1 bytes
   after its record, a different amount from page to page: otherwise the
   first blocks of all pages (a thread's stack, a table's array, the hot
   blocks of a program) would share their address's low bits, and the
   processor takes loads and stores that agree in the low 12 bits for the
   same place until it has compared the whole addresses. Pages of blocks
   larger than that whole span move them only as far as costs none. */
#define SLAB_COLOURS 64
#define SLAB_CHUNKLOG 21
#define SLAB_CHUNK ((size_t)1 << SLAB_CHUNKLOG) /* mapped and given back by this */
#define SLAB_CHUNKPAGES (SLAB_CHUNK / SLAB_PAGE)
#define SLAB_FLATBYTES ((size_t)8 * 1024 * 1024) /* mapped without large pages */
#define SLAB_RANGE ((size_t)8 * 1024 * 1024 * 1024) /* the window's addresses */
#define SLAB_NCHUNK (SLAB_RANGE / SLAB_CHUNK)
#define SLAB_KEEPPAGES (2 * SLAB_CHUNKPAGES) /* empty pages kept in any case */
#define SLAB_PEAKS 16 /* cycles whose peak a trim of the collector's pace keeps room for */
#define SLAB_PEAKMS 2000 /* ...as long as they ended this many milliseconds ago at most */
/* a chunk's record: SLAB_MAPPED while the pool holds it, the count of its
   pages among the empty ones below; SLAB_HOLE once given back, while the
   pool may map it again; 0 for a chunk that is not the pool's */
#define SLAB_MAPPED 0x80
#define SLAB_EMPTYPAGES 0x3f
#define SLAB_HOLE 0x40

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

/* what the pool knows of its chunks, and of its pages beyond their lists:
   a record apart from the universe's, which keeps the size the count of
   memory in use (and so the collector's pace) starts from */
struct SlabMap {
  uint8_t chunks[SLAB_NCHUNK]; /* each chunk's record */
  /* by class, the page it keeps among those with room although it emptied,
     as it was the only one then (one at most) */
  SlabPage *lone[SLAB_NCLASS + 1];
  /* by chunk, 1 while it has stayed wholly empty since a collection found
     it so: no page of it was taken since */
  uint8_t idle[SLAB_NCHUNK];
  /* by chunk the pool holds, its pages mapped from its start: all but
     where the system refused the whole chunk and the pool took what it
     could have */
  uint8_t mapped[SLAB_NCHUNK];
  /* pages in use at the most of each of the last SLAB_PEAKS cycles between
     two trims, and of the cycle under way */
  uint32_t peaks[SLAB_PEAKS];
  uint64_t ended[SLAB_PEAKS]; /* when each of them ended (monotonic milliseconds) */
  /* where those times come from: the platform's monotonic clock; a test that
     counts maps over collections stops it, so that a slow machine's cycles
     are not taken for a quiet program's */
  uint64_t (*clock)();
  uint32_t peak;
  uint32_t cycles;
  size_t holes;    /* chunks given back below the pool's `committed' */
  size_t maps;     /* chunks mapped, and given back, in the pool's life */
  size_t unmaps;
  uint32_t pages;  /* pages handed out: serving a class, or empty */
  uint32_t nempty; /* of which empty */
  /* 1 once the system refused the state memory, until a collection gave
     back what it could */
  uint8_t refused;
};

#pragma pack(push, 4)

struct SlabPool {
  Platform::AddressRange range; /* size 0: no pool, every block from the C allocator */
  /* offset of the first chunk that is not the pool's (someone else's, given
     back, or never mapped): below it every address is the pool's */
  size_t clean;
  SlabMap *map;
  size_t top;       /* offset of the first page never handed out */
  size_t committed; /* offset of the end of the chunks the pool has met */
  SlabPage *avail[SLAB_NCLASS + 1]; /* pages with room, by class */
  SlabPage *empty;  /* pages without blocks */
  size_t bytes;     /* bytes asked for of the blocks handed out */
};

#pragma pack(pop)

/* the pointers that follow a pool in the universe's record, packed to 4
   bytes, stay on 8 */
static_assert(sizeof(SlabPool) % 8 == 0, "a pool's size is a multiple of 8 bytes");

/* finds the pool's window; a pool that found none serves nothing */
void luaM_slabinit(SlabPool *p);
/* gives every chunk back, blocks still handed out included */
void luaM_slabrelease(SlabPool *p);
/* gives back the chunks left empty that the pool need not keep: at once
   when `asked', else only those that stayed empty since the trim before;
   every one of them after a refusal (see luaM_slabnoterefusal), whose note
   stays for luaM_slabgiveback; allocates nothing and cannot fail */
void luaM_slabtrim(SlabPool *p, int asked);
/* after a trim that followed a refusal, and what the collection freed
   since: gives back every chunk left empty, and forgets the refusal */
void luaM_slabgiveback(SlabPool *p);
/* gives back every chunk left empty, for an allocation the system refused
   to be asked again: whether any went; allocates nothing and cannot fail */
bool luaM_slabrelieve(SlabPool *p);
/* notes that the system refused the state memory (a block of the C
   allocator's); the pool notes its own refusals */
inline void luaM_slabnoterefusal(SlabPool *p) {
  if (p->map != NULL) p->map->refused = 1;
}
/* whether the system refused the state memory since the last collection */
inline bool luaM_slabrefused(const SlabPool *p) { return p->map != NULL && p->map->refused; }

void *luaM_slaballocslow(SlabPool *p, unsigned cls);
void luaM_slabfreeslow(SlabPool *p, SlabPage *pg);

inline bool luaM_slabowns(const SlabPool *p, const void *block) {
  uintptr_t offset = cast(uintptr_t, block) - cast(uintptr_t, p->range.start);
  if (offset < p->clean) return true;
  return offset < p->range.size && (p->map->chunks[offset >> SLAB_CHUNKLOG] & SLAB_MAPPED) &&
         ((offset & (SLAB_CHUNK - 1)) / SLAB_PAGE) < p->map->mapped[offset >> SLAB_CHUNKLOG];
}

inline unsigned luaM_slabclass(size_t size) {
  size += SLAB_REDZONE;
  if (size <= SLAB_SMALLBLOCK) return cast(unsigned, (size + SLAB_GRAIN - 1) / SLAB_GRAIN);
  /* above: the doubling that holds size - 1, then its eighth */
  unsigned lg = 63u - cast(unsigned, __builtin_clzll(size - 1));
  return SLAB_NSMALL + 1 + (lg - SLAB_SMALLLOG) * SLAB_STEPS +
         cast(unsigned, ((size - 1) >> (lg - 3)) & (SLAB_STEPS - 1));
}

/* the block size of a class */
inline size_t luaM_slabclasssize(unsigned cls) {
  if (cls <= SLAB_NSMALL) return cls * SLAB_GRAIN;
  unsigned k = cls - SLAB_NSMALL - 1;
  size_t base = cast(size_t, SLAB_SMALLBLOCK) << (k / SLAB_STEPS);
  return base + base / SLAB_STEPS * (k % SLAB_STEPS + 1);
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
