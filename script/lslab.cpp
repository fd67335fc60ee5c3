/*
** The small-block pool of a universe: pages, their classes and the chunks
** of its window.
*/
#include "lslab.h"

#include <stdlib.h>
#include <string.h>

#include "platform/Clock.h"
#include "platform/Memory.h"

#if defined(Q47_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
/* the leak checker does not look into mapped memory by itself: blocks of the
   C allocator that only pool blocks point to would look lost. The whole
   window is one root region, of which the checker reads only what is mapped
   and readable when it looks: chunks, and parts of chunks, come and go
   without regions of their own, which would have to go exactly as they came.
   A chunk given back leaves no poison behind for whatever the system maps
   there next. */
#define slabwindowtaken(p) __lsan_register_root_region((p)->range.start, (p)->range.size)
#define slabwindowgone(p) __lsan_unregister_root_region((p)->range.start, (p)->range.size)
#define slabunmapped(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define slabwindowtaken(p) ((void)0)
#define slabwindowgone(p) ((void)0)
#define slabunmapped(p, n) ((void)0)
#endif

static_assert(sizeof(SlabPage) <= SLAB_HEADER, "a page's record fits before its blocks");
static_assert(SLAB_CHUNKPAGES <= SLAB_EMPTYPAGES, "a chunk's count of empty pages fits its record");
static_assert(SLAB_MAPPED > SLAB_EMPTYPAGES && SLAB_HOLE > SLAB_EMPTYPAGES && SLAB_MAPPED != SLAB_HOLE,
              "a chunk's record keeps its flags apart from its count");

void luaM_slabinit(SlabPool *p) {
  memset(p, 0, sizeof(*p));
  p->map = static_cast<SlabMap *>(calloc(1, sizeof(SlabMap)));
  if (p->map != NULL) p->map->clock = Platform::MonotonicMilliseconds;
  if (p->map != NULL && !Platform::FindAddressRange(p->range, SLAB_RANGE, SLAB_CHUNK)) {
    free(p->map);
    p->map = NULL;
  }
  if (p->map != NULL) slabwindowtaken(p);
}

static inline size_t chunkof(const SlabPool *p, const SlabPage *pg) {
  return cast(size_t, reinterpret_cast<const char *>(pg) - p->range.start) >> SLAB_CHUNKLOG;
}

static inline SlabPage *pageat(const SlabPool *p, size_t offset) {
  return reinterpret_cast<SlabPage *>(p->range.start + offset);
}

/* page `i' of chunk `c' */
static inline SlabPage *pageof(const SlabPool *p, size_t c, unsigned i) {
  return pageat(p, c * SLAB_CHUNK + i * SLAB_PAGE);
}

/* the pages `first' to `first + n - 1' of a chunk */
static inline SlabPageMask pagerun(unsigned first, unsigned n) {
  return cast(SlabPageMask, ((uint64_t(1) << n) - 1) << first);
}

/* how many pages of `mask' follow one another from page `first' on */
static inline unsigned runfrom(SlabPageMask mask, unsigned first) {
  return cast(unsigned, __builtin_ctzll(~(uint64_t(mask) >> first)));
}

static inline unsigned lowestpage(SlabPageMask mask) { return cast(unsigned, __builtin_ctz(mask)); }
static inline unsigned countpages(SlabPageMask mask) { return cast(unsigned, __builtin_popcount(mask)); }

/* the pages of chunk `c' handed out: all below the top */
static SlabPageMask outmask(const SlabPool *p, size_t c) {
  size_t start = c * SLAB_CHUNK;
  if (p->top >= start + SLAB_CHUNK) return SLAB_ALLPAGES;
  if (p->top <= start) return 0;
  return pagerun(0, cast(unsigned, (p->top - start) / SLAB_PAGE));
}

/* whether chunk `c' is mapped whole, no page's end given back */
static bool wholechunk(const SlabPool *p, size_t c) {
  if (p->map->present[c] != SLAB_ALLPAGES) return false;
  for (SlabPageMask e = outmask(p, c); e != 0; e &= e - 1)
    if (pageof(p, c, lowestpage(e))->tail != 0) return false;
  return true;
}

/* `clean' past the chunks mapped whole above it */
static void advanceclean(SlabPool *p) {
  while (p->clean < p->range.size && wholechunk(p, p->clean / SLAB_CHUNK)) p->clean += SLAB_CHUNK;
}

/* the bytes of page `i' of chunk `c' mapped from its start (a page never
   handed out, in `out' or not, is mapped whole if at all) */
static size_t mappedbytes(const SlabPool *p, size_t c, unsigned i, SlabPageMask out) {
  return SLAB_PAGE - (((out >> i) & 1) ? pageof(p, c, i)->tail : 0);
}

static void releaserun(SlabPool *p, size_t from, size_t end) {
  if (end == from) return;
  slabunmapped(p->range.start + from, end - from);
  Platform::UnmapAddressRange(p->range, from, end - from);
}

void luaM_slabrelease(SlabPool *p) {
  /* what is mapped, nothing else (someone else's may lie between): runs
     side by side, across chunks, go back in one call each */
  size_t from = 0, end = 0;
  for (size_t c = 0; c < p->committed / SLAB_CHUNK; c++) {
    SlabPageMask out = outmask(p, c);
    for (SlabPageMask rest = p->map->present[c]; rest != 0; rest &= rest - 1) {
      unsigned i = lowestpage(rest);
      size_t at = c * SLAB_CHUNK + i * SLAB_PAGE;
      if (at != end) {
        releaserun(p, from, end);
        from = at;
      }
      end = at + mappedbytes(p, c, i, out);
    }
  }
  releaserun(p, from, end);
  if (p->map != NULL) slabwindowgone(p);
  free(p->map);
  memset(p, 0, sizeof(*p));
}

static void linkpage(SlabPool *p, SlabPage *pg) {
  SlabPage *head = p->avail[pg->cls];
  pg->prev = NULL;
  pg->next = head;
  if (head != NULL) head->prev = pg;
  p->avail[pg->cls] = pg;
  pg->listed = 1;
}

static void unlinkpage(SlabPool *p, SlabPage *pg) {
  if (pg->prev != NULL) pg->prev->next = pg->next;
  else p->avail[pg->cls] = pg->next;
  if (pg->next != NULL) pg->next->prev = pg->prev;
  pg->listed = 0;
  if (p->map->lone[pg->cls] == pg) p->map->lone[pg->cls] = NULL;
}

/* the empty pages: a list of its own, counted in all and by chunk */
static void pushempty(SlabPool *p, SlabPage *pg) {
  pg->prev = NULL;
  pg->next = p->empty;
  if (p->empty != NULL) p->empty->prev = pg;
  p->empty = pg;
  p->map->nempty++;
  p->map->chunks[chunkof(p, pg)]++;
}

static void unlinkempty(SlabPool *p, SlabPage *pg) {
  if (pg->prev != NULL) pg->prev->next = pg->next;
  else p->empty = pg->next;
  if (pg->next != NULL) pg->next->prev = pg->prev;
  p->map->nempty--;
  p->map->chunks[chunkof(p, pg)]--;
}

/* `length' bytes of the window from `offset' mapped: the system's answer */
static Platform::MapResult mapbytes(SlabPool *p, size_t offset, size_t length) {
  bool large = offset >= SLAB_FLATBYTES && length == SLAB_CHUNK;
  Platform::MapResult r = Platform::MapAddressRange(p->range, offset, length, large);
  if (r == Platform::MapResult::Refused && !p->map->refused) {
    /* the free end of the C heap is kept for the C allocator's later
       blocks; the pool's need comes first. Once per refusal: the trim
       walks the heap, and another would find it given back already */
    Platform::ReturnFreeHeapEnd();
    r = Platform::MapAddressRange(p->range, offset, length, large);
  }
  return r;
}

/* as many of `most' pages from `offset' as the system gives, halving
   what is asked down to one page: how many (0 when refused or taken) */
static size_t mapmost(SlabPool *p, size_t offset, size_t most, Platform::MapResult *r) {
  for (size_t pages = most;; pages /= 2) {
    *r = mapbytes(p, offset, pages * SLAB_PAGE);
    if (*r == Platform::MapResult::Mapped) return pages;
    if (*r == Platform::MapResult::Taken || pages == 1) return 0;
    p->map->refused = 1;
  }
}

/* chunk `c' of the window, mapped as the pool's (in part where the system
   refuses it whole) unless the system refuses even a page or someone else
   holds its addresses */
static Platform::MapResult mapchunk(SlabPool *p, size_t c) {
  Platform::MapResult r;
  size_t pages = mapmost(p, c * SLAB_CHUNK, SLAB_CHUNKPAGES, &r);
  if (pages > 0) {
    p->map->chunks[c] = SLAB_MAPPED;
    p->map->present[c] = pagerun(0, cast(unsigned, pages));
    p->map->idle[c] = 0;
    p->map->maps++;
    advanceclean(p);
  }
  return r;
}

/* the end of the pages the top may reach: those mapped from it on in the
   last chunk, which holds the top (the pages past them in that chunk are
   not mapped: the system refused the chunk whole, or they went back after
   a refusal) */
static size_t topend(const SlabPool *p) {
  if (p->top >= p->committed) return p->committed;
  unsigned first = cast(unsigned, (p->top % SLAB_CHUNK) / SLAB_PAGE);
  return p->top + runfrom(p->map->present[p->top / SLAB_CHUNK], first) * SLAB_PAGE;
}

/* more of the last chunk, mapped in part, for the top; false when the
   system refuses even a page, or someone else holds the rest (the top then
   passes over it) */
static bool growpart(SlabPool *p) {
  if (p->top >= p->committed || topend(p) != p->top) return false;
  size_t c = p->top / SLAB_CHUNK;
  unsigned first = cast(unsigned, (p->top % SLAB_CHUNK) / SLAB_PAGE);
  Platform::MapResult r;
  size_t pages = mapmost(p, p->top, SLAB_CHUNKPAGES - first, &r);
  if (pages == 0) {
    if (r == Platform::MapResult::Taken) p->top = p->committed;
    return false;
  }
  p->map->present[c] |= pagerun(first, cast(unsigned, pages));
  advanceclean(p);
  return true;
}

/* gone pages mapped again, the lowest run the system gives of the lowest
   chunk that has any, among the empty pages; false when there are none, or
   the system refuses memory. A gone page someone else holds now is no
   longer the pool's */
static bool remapgone(SlabPool *p) {
  SlabMap *m = p->map;
  for (size_t c = 0; m->ngone > 0 && c < p->committed / SLAB_CHUNK; c++) {
    while (m->gone[c] != 0) {
      unsigned first = lowestpage(m->gone[c]);
      Platform::MapResult r;
      size_t pages = mapmost(p, c * SLAB_CHUNK + first * SLAB_PAGE, runfrom(m->gone[c], first), &r);
      if (pages == 0 && r == Platform::MapResult::Taken) /* which of them? */
        pages = mapmost(p, c * SLAB_CHUNK + first * SLAB_PAGE, 1, &r);
      if (pages == 0 && r == Platform::MapResult::Refused) {
        m->refused = 1;
        return false;
      }
      SlabPageMask run = pagerun(first, cast(unsigned, pages > 0 ? pages : 1));
      m->gone[c] &= ~run;
      m->ngone -= countpages(run);
      if (pages == 0) continue; /* someone else's now */
      m->present[c] |= run;
      for (size_t i = first + pages; i-- > first;) pushempty(p, pageof(p, c, cast(unsigned, i)));
      m->pages += cast(uint32_t, pages);
      advanceclean(p);
      return true;
    }
  }
  return false;
}

/* a chunk given back, mapped again, its pages among the empty ones; false
   when there is none, or the system refuses memory */
static bool remaphole(SlabPool *p) {
  for (size_t c = 0; p->map->holes > 0 && c < p->committed / SLAB_CHUNK; c++) {
    if (p->map->chunks[c] != SLAB_HOLE) continue;
    Platform::MapResult r = mapchunk(p, c);
    if (r == Platform::MapResult::Refused) {
      p->map->refused = 1;
      return false;
    }
    p->map->holes--;
    if (r == Platform::MapResult::Taken) { /* someone else's now */
      p->map->chunks[c] = 0;
      continue;
    }
    /* the pages the system did not give now are mapped as it needs them */
    unsigned pages = countpages(p->map->present[c]);
    p->map->gone[c] = SLAB_ALLPAGES & ~p->map->present[c];
    p->map->ngone += SLAB_CHUNKPAGES - pages;
    for (unsigned i = pages; i-- > 0;) pushempty(p, pageof(p, c, i));
    p->map->pages += pages;
    return true;
  }
  return false;
}

/* the next chunk of the window mapped, past those someone else holds;
   false at the window's end, or when the system refuses memory. The top
   leaves the last chunk's unmapped part behind: it goes on in the new one */
static bool growchunk(SlabPool *p) {
  while (p->range.size - p->committed >= SLAB_CHUNK) {
    Platform::MapResult r = mapchunk(p, p->committed / SLAB_CHUNK);
    if (r == Platform::MapResult::Refused) {
      p->map->refused = 1;
      return false;
    }
    p->top = p->committed;
    p->committed += SLAB_CHUNK;
    if (r == Platform::MapResult::Mapped) return true;
    p->top = p->committed; /* someone else's */
  }
  return false;
}

/* the end of page `pg', given back after a refusal, mapped again: the
   system's answer (the refusal noted) */
static Platform::MapResult maptail(SlabPool *p, SlabPage *pg) {
  char *end = reinterpret_cast<char *>(pg) + SLAB_PAGE - pg->tail;
  Platform::MapResult r = mapbytes(p, cast(size_t, end - p->range.start), pg->tail);
  if (r == Platform::MapResult::Refused) p->map->refused = 1;
  if (r != Platform::MapResult::Mapped) return r;
  slabputaway(end, pg->tail);
  pg->tail = 0;
  pg->end = reinterpret_cast<char *>(pg) + SLAB_PAGE - pg->blocksize + 1;
  advanceclean(p);
  return r;
}

/* an empty page whose end someone else mapped since it went back, no
   longer the pool's; one the system will not cut out stays out of use for
   good, as a page with a block no one frees */
static void droppage(SlabPool *p, SlabPage *pg) {
  size_t c = chunkof(p, pg);
  unsigned i = cast(unsigned, (reinterpret_cast<char *>(pg) - p->range.start) % SLAB_CHUNK / SLAB_PAGE);
  unlinkempty(p, pg);
  size_t bytes = SLAB_PAGE - pg->tail;
  slabunmapped(pg, bytes);
  if (!Platform::UnmapAddressRange(p->range, cast(size_t, reinterpret_cast<char *>(pg) - p->range.start),
                                   bytes)) {
    pg->used = 1;
    return;
  }
  p->map->present[c] &= ~pagerun(i, 1);
  p->map->pages--;
  p->map->unmaps++;
  if (p->clean > c * SLAB_CHUNK) p->clean = c * SLAB_CHUNK;
}

/* a page for class `cls', linked first in its list; NULL when the pool can
   have no other */
static SlabPage *newpage(SlabPool *p, unsigned cls) {
  SlabPage *pg;
  if (p->map == NULL) return NULL; /* no pool */
  for (;;) {
    if (p->empty == NULL && p->top >= topend(p) && !remapgone(p) && !growpart(p) && !remaphole(p) &&
        !growchunk(p))
      return NULL;
    if (p->empty == NULL) {
      pg = pageat(p, p->top);
      p->top += SLAB_PAGE;
      p->map->pages++;
      break;
    }
    pg = p->empty;
    Platform::MapResult r = pg->tail == 0 ? Platform::MapResult::Mapped : maptail(p, pg);
    if (r == Platform::MapResult::Refused) return NULL;
    if (r == Platform::MapResult::Mapped) {
      unlinkempty(p, pg);
      break;
    }
    droppage(p, pg); /* its end someone else's */
  }
  p->map->idle[chunkof(p, pg)] = 0;
  if (p->map->pages - p->map->nempty > p->map->peak) p->map->peak = p->map->pages - p->map->nempty;
  size_t size = luaM_slabclasssize(cls);
  size_t index = cast(size_t, reinterpret_cast<char *>(pg) - p->range.start) / SLAB_PAGE;
  /* blocks of a multiple of 32 or 64 bytes start at such a multiple, so
     that none of them (a table's record, the nodes of its hash part) spans
     one cache line more than it must */
  size_t align = size & (0 - size);
  if (align > SLAB_LINE) align = SLAB_LINE;
  size_t offset = (index * 23 % SLAB_COLOURS) * SLAB_GRAIN / align * align;
  if (size > SLAB_COLOURS * SLAB_GRAIN) { /* only into the room its last block leaves */
    size_t spare = (SLAB_PAGE - SLAB_HEADER) % size;
    if (offset > spare) offset = spare / align * align;
  }
  char *first = reinterpret_cast<char *>(pg) + SLAB_HEADER + offset;
  pg->free = NULL;
  pg->bump = first;
  pg->end = reinterpret_cast<char *>(pg) + SLAB_PAGE - size + 1;
  pg->used = 0;
  pg->blocksize = cast(uint16_t, size);
  pg->cls = cast(uint8_t, cls);
  pg->tail = 0;
  slabputaway(first, reinterpret_cast<char *>(pg) + SLAB_PAGE - first);
  linkpage(p, pg);
  return pg;
}

void *luaM_slaballocslow(SlabPool *p, unsigned cls) {
  for (;;) {
    SlabPage *pg = p->avail[cls];
    if (pg == NULL && (pg = newpage(p, cls)) == NULL) return NULL;
    void *b = luaM_slabtake(pg);
    if (b == NULL && pg->tail != 0 && maptail(p, pg) == Platform::MapResult::Mapped)
      b = luaM_slabtake(pg); /* its end went back after a refusal */
    if (b != NULL) return b;
    unlinkpage(p, pg); /* full: back in its list when a block is freed */
  }
}

/* a page that was full, or has no block left: the latter goes to the empty
   pages unless it is the only page with room in its class */
void luaM_slabfreeslow(SlabPool *p, SlabPage *pg) {
  if (!pg->listed) linkpage(p, pg);
  if (pg->used != 0) return;
  if (pg->prev != NULL || pg->next != NULL) {
    unlinkpage(p, pg);
    pushempty(p, pg);
  }
  else
    p->map->lone[pg->cls] = pg;
}

/* the empty page a class keeps, if it still is empty */
static SlabPage *loneempty(const SlabPool *p, unsigned cls) {
  SlabPage *pg = p->map->lone[cls];
  return pg != NULL && pg->used == 0 ? pg : NULL;
}

/* gives back [from, to) of the window: whether it went */
static bool unmaprun(SlabPool *p, size_t from, size_t to) {
  slabunmapped(p->range.start + from, to - from);
  if (!Platform::UnmapAddressRange(p->range, from, to - from)) return false;
  p->map->unmaps++;
  return true;
}

/* gives back the end of page `pg', serving a class, past its blocks ever
   handed out: the system counts its addresses, not what it holds */
static void cuttail(SlabPool *p, SlabPage *pg) {
  char *page = reinterpret_cast<char *>(pg);
  size_t cut = cast(size_t, pg->bump - page + SLAB_SYSPAGE - 1) / SLAB_SYSPAGE * SLAB_SYSPAGE;
  size_t mapped = SLAB_PAGE - pg->tail;
  if (cut >= mapped) return;
  size_t at = cast(size_t, page - p->range.start);
  if (!unmaprun(p, at + cut, at + mapped)) return;
  pg->tail = cast(uint32_t, SLAB_PAGE - cut);
  size_t c = chunkof(p, pg);
  if (p->clean > c * SLAB_CHUNK) p->clean = c * SLAB_CHUNK; /* someone else may map its end */
  char *limit = page + cut;
  pg->end = cast(size_t, limit - pg->bump) >= pg->blocksize ? limit - pg->blocksize + 1 : pg->bump;
}

/* gives back the pages of chunk `c' in `mask', each empty or past the top,
   run by run: those handed out are gone pages then, but where the top
   comes down over them. Pages the system keeps (it may refuse a cut)
   stay as they were: whether all went */
static bool givepages(SlabPool *p, size_t c, SlabPageMask mask) {
  SlabMap *m = p->map;
  SlabPageMask out = outmask(p, c);
  for (SlabPageMask e = mask & out; e != 0; e &= e - 1) unlinkempty(p, pageof(p, c, lowestpage(e)));
  /* runs of pages side by side, each as far as it is mapped */
  SlabPageMask went = 0, run = 0;
  size_t from = 0, to = 0;
  for (SlabPageMask rest = mask; rest != 0; rest &= rest - 1) {
    unsigned i = lowestpage(rest);
    size_t at = c * SLAB_CHUNK + i * SLAB_PAGE;
    if (run != 0 && at != to) {
      if (unmaprun(p, from, to)) went |= run;
      run = 0;
    }
    if (run == 0) from = at;
    run |= pagerun(i, 1);
    to = at + mappedbytes(p, c, i, out);
  }
  if (run != 0 && unmaprun(p, from, to)) went |= run;
  for (SlabPageMask e = mask & out & ~went; e != 0; e &= e - 1) pushempty(p, pageof(p, c, lowestpage(e)));
  if (went == 0) return mask == 0;
  m->present[c] &= ~went;
  m->pages -= countpages(went & out);
  if (p->clean > c * SLAB_CHUNK) p->clean = c * SLAB_CHUNK;
  SlabPageMask gone = went & out;
  if (c == p->committed / SLAB_CHUNK - 1 && p->top > c * SLAB_CHUNK) {
    /* the last chunk's: the top comes down over the pages gone below it */
    unsigned top = cast(unsigned, (p->top - c * SLAB_CHUNK) / SLAB_PAGE);
    while (top > 0 && (((gone | m->gone[c]) >> (top - 1)) & 1)) top--;
    SlabPageMask above = SLAB_ALLPAGES & ~pagerun(0, top);
    m->ngone -= countpages(m->gone[c] & above);
    m->gone[c] &= ~above;
    gone &= ~above;
    p->top = c * SLAB_CHUNK + top * SLAB_PAGE;
  }
  m->gone[c] |= gone;
  m->ngone += countpages(gone);
  return went == mask;
}

/* the pages of chunk `c' that serve no class: empty ones (in use or listed
   otherwise) handed out, and those mapped past the top */
static SlabPageMask unusedpages(const SlabPool *p, size_t c) {
  SlabPageMask out = outmask(p, c) & p->map->present[c], unused = p->map->present[c] & ~out;
  if ((p->map->chunks[c] & SLAB_EMPTYPAGES) == 0) return unused;
  for (SlabPageMask e = out; e != 0; e &= e - 1) {
    const SlabPage *pg = pageof(p, c, lowestpage(e));
    if (pg->used == 0 && !pg->listed) unused |= e & (0 - e);
  }
  return unused;
}

/* gives back, from the top down, the chunks wholly empty while more than
   `keep' empty pages stay; with `wait', only those already found so at the
   trim before */
static void giveback(SlabPool *p, uint32_t keep, bool wait) {
  SlabMap *m = p->map;
  /* the empty pages classes keep would hold their chunks: they join the
     others while chunks go back */
  for (unsigned cls = 1; cls <= SLAB_NCLASS; cls++) {
    SlabPage *pg = loneempty(p, cls);
    if (pg != NULL) {
      unlinkpage(p, pg);
      pushempty(p, pg);
    }
  }
  /* from the top down, so that the top comes down with the chunks there */
  for (size_t c = p->committed / SLAB_CHUNK; c-- > 0 && m->nempty >= keep + SLAB_CHUNKPAGES;) {
    if ((m->chunks[c] & SLAB_MAPPED) == 0 ||
        (m->chunks[c] & SLAB_EMPTYPAGES) != countpages(outmask(p, c) & m->present[c])) {
      m->idle[c] = 0;
      continue;
    }
    if (wait && !m->idle[c]) { /* emptied in this cycle: it may be the next one's */
      m->idle[c] = 1;
      continue;
    }
    if (!givepages(p, c, m->present[c])) break; /* the system refuses cuts */
    m->ngone -= countpages(m->gone[c]);
    m->gone[c] = 0;
    m->chunks[c] = SLAB_HOLE;
    m->holes++;
  }
  /* under a refusal, every run of empty pages of the chunks still in use
     goes back too, wherever it lies: the system counts a chunk's
     addresses, not what it holds */
  if (keep == 0 && !wait) {
    for (size_t c = 0; c < p->committed / SLAB_CHUNK; c++) {
      if ((m->chunks[c] & SLAB_MAPPED) == 0) continue;
      SlabPageMask unused = unusedpages(p, c);
      if (unused != 0 && !givepages(p, c, unused)) break;
      for (SlabPageMask e = outmask(p, c) & m->present[c]; e != 0; e &= e - 1) {
        SlabPage *pg = pageof(p, c, lowestpage(e));
        if (pg->used != 0 || pg->listed) cuttail(p, pg);
      }
    }
  }
  /* holes at the top are the window's unmet part again */
  while (p->committed > 0 && m->chunks[p->committed / SLAB_CHUNK - 1] == SLAB_HOLE) {
    p->committed -= SLAB_CHUNK;
    m->chunks[p->committed / SLAB_CHUNK] = 0;
    m->holes--;
  }
  if (p->top > p->committed) p->top = p->committed;
}

void luaM_slabtrim(SlabPool *p, int asked) {
  if (p->map == NULL) return; /* no pool */
  SlabMap *m = p->map;
  if (m->refused) {
    /* the peak that ran out is no measure of what to keep room for */
    memset(m->peaks, 0, sizeof(m->peaks));
    m->peak = m->pages - m->nempty;
    m->ended[m->cycles++ % SLAB_PEAKS] = m->clock();
    giveback(p, 0, false);
    return;
  }
  /* a quiet program's peak is no measure either once it is seconds old,
     however few collections came since; nor is a chunk emptied at the trim
     before if that was as long ago */
  uint64_t now = m->clock();
  uint64_t last = m->ended[(m->cycles + SLAB_PEAKS - 1) % SLAB_PEAKS];
  bool wait = !asked && (m->cycles == 0 || now - last < SLAB_PEAKMS);
  m->ended[m->cycles % SLAB_PEAKS] = now;
  m->peaks[m->cycles++ % SLAB_PEAKS] = m->peak;
  uint32_t recent = 0;
  for (unsigned i = 0; i < SLAB_PEAKS; i++)
    if (now - m->ended[i] < SLAB_PEAKMS && m->peaks[i] > recent) recent = m->peaks[i];
  m->peak = m->pages - m->nempty;
  /* the common case, with no more empty pages than might be kept in any case */
  if (m->nempty + SLAB_NCLASS < SLAB_KEEPPAGES + SLAB_CHUNKPAGES) return;
  uint32_t kept = 0;
  for (unsigned cls = 1; cls <= SLAB_NCLASS; cls++) kept += loneempty(p, cls) != NULL;
  uint32_t used = m->pages - m->nempty - kept;
  uint32_t keep = used > SLAB_KEEPPAGES ? used : SLAB_KEEPPAGES;
  if (!asked && recent > used && recent - used > keep) keep = recent - used;
  if (m->nempty + kept < keep + SLAB_CHUNKPAGES) return;
  giveback(p, keep, wait);
}

void luaM_slabgiveback(SlabPool *p) {
  if (p->map == NULL) return;
  giveback(p, 0, false);
  p->map->refused = 0;
}

bool luaM_slabrelieve(SlabPool *p) {
  if (p->map == NULL) return false;
  size_t unmaps = p->map->unmaps;
  giveback(p, 0, false);
  return p->map->unmaps != unmaps;
}
