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

void luaM_slabrelease(SlabPool *p) {
  /* runs of chunks side by side go back in one call each */
  size_t run = 0;
  for (size_t c = 0; c <= p->committed / SLAB_CHUNK; c++) {
    bool mapped = c < p->committed / SLAB_CHUNK && (p->map->chunks[c] & SLAB_MAPPED);
    if (mapped && p->map->mapped[c] == SLAB_CHUNKPAGES) {
      slabunmapped(p->range.start + c * SLAB_CHUNK, SLAB_CHUNK);
      run++;
      continue;
    }
    if (run > 0) {
      Platform::UnmapAddressRange(p->range, (c - run) * SLAB_CHUNK, run * SLAB_CHUNK);
      run = 0;
    }
    if (mapped) { /* only its part: the rest may be someone else's */
      slabunmapped(p->range.start + c * SLAB_CHUNK, p->map->mapped[c] * SLAB_PAGE);
      Platform::UnmapAddressRange(p->range, c * SLAB_CHUNK, p->map->mapped[c] * SLAB_PAGE);
    }
  }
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

/* `pages' pages of the window from `offset' mapped: the system's answer */
static Platform::MapResult mappages(SlabPool *p, size_t offset, size_t pages) {
  bool large = offset >= SLAB_FLATBYTES && pages == SLAB_CHUNKPAGES;
  Platform::MapResult r = Platform::MapAddressRange(p->range, offset, pages * SLAB_PAGE, large);
  if (r == Platform::MapResult::Refused && !p->map->refused) {
    /* the free end of the C heap is kept for the C allocator's later
       blocks; the pool's need comes first. Once per refusal: the trim
       walks the heap, and another would find it given back already */
    Platform::ReturnFreeHeapEnd();
    r = Platform::MapAddressRange(p->range, offset, pages * SLAB_PAGE, large);
  }
  return r;
}

/* as many of `most' pages from `offset' as the system gives, halving
   what is asked down to one page: how many (0 when refused or taken) */
static size_t mapmost(SlabPool *p, size_t offset, size_t most, Platform::MapResult *r) {
  for (size_t pages = most;; pages /= 2) {
    *r = mappages(p, offset, pages);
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
    p->map->mapped[c] = cast(uint8_t, pages);
    p->map->idle[c] = 0;
    p->map->maps++;
    while (p->clean < p->range.size && (p->map->chunks[p->clean / SLAB_CHUNK] & SLAB_MAPPED) &&
           p->map->mapped[p->clean / SLAB_CHUNK] == SLAB_CHUNKPAGES)
      p->clean += SLAB_CHUNK;
  }
  return r;
}

/* the end of the pages the top may reach: the last chunk's mapped part
   (the top is past it where that chunk went back, or the pool mapped a
   chunk after it, and the chunk is the last again) */
static size_t topend(const SlabPool *p) {
  if (p->committed == 0) return 0;
  size_t c = p->committed / SLAB_CHUNK - 1;
  if ((p->map->chunks[c] & SLAB_MAPPED) == 0) return p->committed;
  return c * SLAB_CHUNK + p->map->mapped[c] * SLAB_PAGE;
}

/* more of the last chunk, mapped in part, for the top; false when the
   system refuses even a page, or someone else holds the rest (the top then
   passes over it) */
static bool growpart(SlabPool *p) {
  size_t end = topend(p);
  if (p->top != end || end == p->committed) return false;
  size_t c = p->committed / SLAB_CHUNK - 1;
  Platform::MapResult r;
  size_t pages = mapmost(p, end, SLAB_CHUNKPAGES - p->map->mapped[c], &r);
  if (pages == 0) {
    if (r == Platform::MapResult::Taken) p->top = p->committed;
    return false;
  }
  p->map->mapped[c] = cast(uint8_t, p->map->mapped[c] + pages);
  return true;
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
    for (size_t i = p->map->mapped[c]; i-- > 0;) pushempty(p, pageat(p, c * SLAB_CHUNK + i * SLAB_PAGE));
    p->map->pages += p->map->mapped[c];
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

/* a page for class `cls', linked first in its list; NULL when the pool can
   have no other */
static SlabPage *newpage(SlabPool *p, unsigned cls) {
  SlabPage *pg;
  if (p->map == NULL) return NULL; /* no pool */
  if (p->empty == NULL && p->top >= topend(p) && !growpart(p) && !remaphole(p) && !growchunk(p))
    return NULL;
  if (p->empty != NULL) {
    pg = p->empty;
    unlinkempty(p, pg);
  }
  else {
    pg = pageat(p, p->top);
    p->top += SLAB_PAGE;
    p->map->pages++;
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
  slabputaway(first, reinterpret_cast<char *>(pg) + SLAB_PAGE - first);
  linkpage(p, pg);
  return pg;
}

void *luaM_slaballocslow(SlabPool *p, unsigned cls) {
  for (;;) {
    SlabPage *pg = p->avail[cls];
    if (pg == NULL && (pg = newpage(p, cls)) == NULL) return NULL;
    void *b = luaM_slabtake(pg);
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

/* the pages of chunk `c' handed out: all but in the chunk that holds the top */
static size_t pagesout(const SlabPool *p, size_t c) {
  size_t start = c * SLAB_CHUNK;
  size_t out = p->top >= start + SLAB_CHUNK ? SLAB_CHUNKPAGES : p->top > start ? (p->top - start) / SLAB_PAGE : 0;
  return out < p->map->mapped[c] ? out : p->map->mapped[c];
}

/* the empty page a class keeps, if it still is empty */
static SlabPage *loneempty(const SlabPool *p, unsigned cls) {
  SlabPage *pg = p->map->lone[cls];
  return pg != NULL && pg->used == 0 ? pg : NULL;
}

/* gives back, from the top down, the chunks wholly empty while more than
   `keep' empty pages stay; with `wait', only those already found so at the
   trim before */
static void giveback(SlabPool *p, uint32_t keep, bool wait) {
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
  for (size_t c = p->committed / SLAB_CHUNK; c-- > 0 && p->map->nempty >= keep + SLAB_CHUNKPAGES;) {
    size_t out = pagesout(p, c);
    if ((p->map->chunks[c] & SLAB_MAPPED) == 0 || (p->map->chunks[c] & SLAB_EMPTYPAGES) != out) {
      p->map->idle[c] = 0;
      continue;
    }
    if (wait && !p->map->idle[c]) { /* emptied in this cycle: it may be the next one's */
      p->map->idle[c] = 1;
      continue;
    }
    for (size_t i = 0; i < out; i++) unlinkempty(p, pageat(p, c * SLAB_CHUNK + i * SLAB_PAGE));
    size_t bytes = p->map->mapped[c] * SLAB_PAGE;
    slabunmapped(p->range.start + c * SLAB_CHUNK, bytes);
    if (!Platform::UnmapAddressRange(p->range, c * SLAB_CHUNK, bytes)) {
      /* still mapped as it was: its pages stay empty ones */
      for (size_t i = 0; i < out; i++) pushempty(p, pageat(p, c * SLAB_CHUNK + i * SLAB_PAGE));
      break;
    }
    p->map->chunks[c] = SLAB_HOLE;
    p->map->holes++;
    p->map->unmaps++;
    if (p->clean > c * SLAB_CHUNK) p->clean = c * SLAB_CHUNK;
    p->map->pages -= cast(uint32_t, out);
  }
  /* under a refusal, the empty pages at the end of each chunk still in
     use go back too, the chunk mapped from its start as far as its last
     page in use: the system counts a chunk's addresses, not what it holds */
  if (keep == 0 && !wait) {
    for (size_t c = 0; c < p->committed / SLAB_CHUNK; c++) {
      if ((p->map->chunks[c] & SLAB_MAPPED) == 0) continue;
      size_t out = pagesout(p, c), last = out;
      while (last > 0) {
        SlabPage *pg = pageat(p, c * SLAB_CHUNK + (last - 1) * SLAB_PAGE);
        if (pg->used != 0 || pg->listed) break;
        last--;
      }
      if (last == 0 || last == p->map->mapped[c]) continue;
      size_t from = c * SLAB_CHUNK + last * SLAB_PAGE, bytes = (p->map->mapped[c] - last) * SLAB_PAGE;
      for (size_t i = last; i < out; i++) unlinkempty(p, pageat(p, c * SLAB_CHUNK + i * SLAB_PAGE));
      slabunmapped(p->range.start + from, bytes);
      if (!Platform::UnmapAddressRange(p->range, from, bytes)) {
        for (size_t i = last; i < out; i++) pushempty(p, pageat(p, c * SLAB_CHUNK + i * SLAB_PAGE));
        continue;
      }
      p->map->pages -= cast(uint32_t, out - last);
      p->map->mapped[c] = cast(uint8_t, last);
      if (p->clean > c * SLAB_CHUNK) p->clean = c * SLAB_CHUNK;
      if (p->top > from && p->top <= (c + 1) * SLAB_CHUNK) p->top = from;
    }
  }
  /* holes at the top are the window's unmet part again */
  while (p->committed > 0 && p->map->chunks[p->committed / SLAB_CHUNK - 1] == SLAB_HOLE) {
    p->committed -= SLAB_CHUNK;
    p->map->chunks[p->committed / SLAB_CHUNK] = 0;
    p->map->holes--;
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
