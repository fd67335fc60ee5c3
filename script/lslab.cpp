/*
** The small-block pool of a universe: pages, their classes and the range.
*/
#include "lslab.h"

#include <string.h>

#if defined(Q47_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
/* the leak checker does not look into mapped memory by itself: blocks of the
   C allocator that only pool blocks point to would look lost */
#define slabcommitted(p, n) __lsan_register_root_region(p, n)
#define slabreleased(p, n) __lsan_unregister_root_region(p, n)
#else
#define slabcommitted(p, n) ((void)0)
#define slabreleased(p, n) ((void)0)
#endif

void luaM_slabinit(SlabPool *p) {
  memset(p, 0, sizeof(*p));
  Platform::ReserveAddressRange(p->range, SLAB_RANGE, SLAB_CHUNK);
}

void luaM_slabrelease(SlabPool *p) {
  for (size_t at = 0; at < p->committed; at += SLAB_CHUNK)
    slabreleased(p->range.start + at, SLAB_CHUNK);
  Platform::ReleaseAddressRange(p->range);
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
}

/* a page for class `cls', linked first in its list; NULL when the range is full */
static SlabPage *newpage(SlabPool *p, unsigned cls) {
  SlabPage *pg = p->empty;
  if (pg != NULL)
    p->empty = pg->next;
  else {
    if (p->top == p->committed) {
      if (p->range.size - p->committed < SLAB_CHUNK ||
          !Platform::CommitAddressRange(p->range, p->committed, SLAB_CHUNK,
                                        p->committed >= SLAB_FLATBYTES))
        return NULL;
      slabcommitted(p->range.start + p->committed, SLAB_CHUNK);
      p->committed += SLAB_CHUNK;
    }
    pg = reinterpret_cast<SlabPage *>(p->range.start + p->top);
    p->top += SLAB_PAGE;
  }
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
  if (pg->used == 0 && (pg->prev != NULL || pg->next != NULL)) {
    unlinkpage(p, pg);
    pg->next = p->empty;
    p->empty = pg;
  }
}
