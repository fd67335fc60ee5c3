/*
** String table: narrow and wide strings interned in one set of chains.
*/
#include "lstring.h"

#include <string.h>

#include "lmem.h"
#include "lobject.h"
#include "lstate.h"

void luaS_freeall(lua_State *L) {
  lua_assert(G(L)->strt.nuse == 0);
  luaM_freearray(L, G(L)->strt.hash, G(L)->strt.size, TString *);
}

void luaS_resize(lua_State *L, int newsize) {
  GCObject **newhash = luaM_newvector(L, newsize, GCObject *);
  stringtable *tb = &G(L)->strt;
  int i;
  for (i = 0; i < newsize; i++) newhash[i] = NULL;
  /* rehash */
  for (i = 0; i < tb->size; i++) {
    GCObject *p = tb->hash[i];
    while (p) { /* for each node in the list */
      GCObject *next = p->gch.next; /* save next */
      lu_hash h = gcotots(p)->tsv.hash;
      int h1 = lmod(h, newsize); /* new position */
      p->gch.next = newhash[h1]; /* chain it */
      newhash[h1] = p;
      p = next;
    }
  }
  luaM_freearray(L, tb->hash, tb->size, TString *);
  tb->size = newsize;
  tb->hash = newhash;
}

/* links a new string at the head of its chain, growing a crowded table */
static void chainstring(lua_State *L, TString *ts, lu_hash h) {
  stringtable *tb = &G(L)->strt;
  int b = lmod(h, tb->size);
  ts->tsv.next = tb->hash[b]; /* chain new entry */
  tb->hash[b] = valtogco(ts);
  tb->nuse++;
  if (tb->nuse > cast(ls_nstr, tb->size) && tb->size <= MAX_INT / 2)
    luaS_resize(L, tb->size * 2); /* too crowded */
}

/*
** Interns `l' units of type Unit (a byte for narrow strings, LuaWChar for
** wide ones) as a string of type `tt'. Both kinds share the hash rule, the
** chains and the terminator of one zero unit.
*/
template <typename Unit>
static TString *internstr(lua_State *L, const Unit *str, size_t l, int tt) {
  static const Unit empty[1] = {0};
  GCObject *o;
  if (l == 0) str = empty; /* callers may pass NULL for the empty string */
  lu_hash h = cast(lu_hash, l); /* seed */
  size_t step = (l >> 5) + 1; /* if string is too long, don't hash all its units */
  size_t l1;
  for (l1 = l; l1 >= step; l1 -= step) /* compute hash */
    h = h ^ ((h << 5) + (h >> 2) + cast(lu_hash, str[l1 - 1]));
  for (o = G(L)->strt.hash[lmod(h, G(L)->strt.size)]; o != NULL; o = o->gch.next) {
    TString *ts = &o->ts;
    if (ts->tsv.len == l && ts->tsv.tt == tt &&
        memcmp(str, ts + 1, l * sizeof(Unit)) == 0)
      return ts;
  }
  if (l >= MAX_SIZET / sizeof(Unit))
    luaM_realloc(L, NULL, 0, MAX_SIZET); /* raises "block too big" */
  TString *ts = cast(TString *, luaM_malloc(L, sizeof(union TString) + (l + 1) * sizeof(Unit)));
  ts->tsv.len = l;
  ts->tsv.hash = h;
  ts->tsv.marked = 0;
  ts->tsv.tt = cast(lu_byte, tt);
  ts->tsv.reserved = 0;
  memcpy(ts + 1, str, l * sizeof(Unit));
  reinterpret_cast<Unit *>(ts + 1)[l] = 0; /* ending zero unit */
  /* named before it is chained: the table's growth may run out of memory,
     and the string stays interned then, found by every later lookup */
  if (tt == LUA_TSTRING && l == 1 && str[0] == 'n') G(L)->nname = ts;
  chainstring(L, ts, h);
  return ts;
}

TString *luaS_newlstr(lua_State *L, const char *str, size_t l) {
  return internstr(L, reinterpret_cast<const unsigned char *>(str), l, LUA_TSTRING);
}

TString *luaS_newlwstr(lua_State *L, const LuaWChar *str, size_t l) {
  return internstr(L, str, l, LUA_TWSTRING);
}

size_t luaS_wstrlen(const LuaWChar *s) {
  const LuaWChar *p = s;
  while (*p) p++;
  return cast(size_t, p - s);
}

Udata *luaS_newudata(lua_State *L, size_t s) {
  Udata *u;
  if (s > MAX_SIZET) s = MAX_SIZET; /* luaM_realloc refuses it */
  else s = (s + 7) & ~cast(size_t, 7);
  u = cast(Udata *, luaM_malloc(L, sizeudata(s)));
  u->uv.marked = (1 << 1); /* is not finalized */
  u->uv.tt = LUA_TUSERDATA;
  u->uv.len = s;
  u->uv.pad = 0;
  u->uv.metatable = hvalue(defaultmetatype(L, LUA_TUSERDATA));
  /* chain it on udata list */
  u->uv.next = G(L)->rootudata;
  G(L)->rootudata = valtogco(u);
  return u;
}
