/*
** Script tables (hash tables with an array part).
*/
#ifndef ltable_h
#define ltable_h

#include <stddef.h>
#include <string.h>

#include "lobject.h"

#define gnode(t, i) (&(t)->node[i])
#define gkey(n) (&(n)->i_key)
#define gval(n) (&(n)->i_val)

/* keys from 1 to 2^24 may live in the array part */
#define MAXBITS 24

/* the main position of a number key: the two 32-bit halves of the double
   n + 1 (which makes -0 and 0 one key), added, modulo an odd number */
inline Node *luaH_numnode(const Table *t, lua_Number n) {
  unsigned int a[2];
  n += 1;
  memcpy(a, &n, sizeof(a));
  return &t->node[cast(lu_hash, a[0] + a[1]) % cast(lu_hash, ((1 << t->lsizenode) - 1) | 1)];
}

/* raw read by a number key in the hash part: one that is not whole or lies
   outside the array part */
inline const TObject *luaH_getnumhash(Table *t, lua_Number key) {
  Node *n = luaH_numnode(t, key);
  do { /* check whether `key' is somewhere in the chain */
    if (n->i_key.tt == LUA_TNUMBER && n->i_key.value.n == key)
      return &n->i_val; /* that's it */
    else n = n->next;
  } while (n);
  return &luaO_nilobject;
}

/* raw read by an integer key */
inline const TObject *luaH_getnum(Table *t, int key) {
  if (cast(unsigned int, key) - 1u < cast(unsigned int, t->sizearray))
    return &t->array[key - 1];
  return luaH_getnumhash(t, cast(lua_Number, key));
}
TObject *luaH_setnum(lua_State *L, Table *t, int key);
/* for a table and key luaH_isappend accepts: the empty slot of the key,
   the array part grown as luaH_set grows it for that key */
TObject *luaH_appendslot(lua_State *L, Table *t);
/* raw read by string key; a narrow and a wide key never match each other */
inline const TObject *luaH_getanystr(Table *t, TString *key, int tt) {
  Node *n = &t->node[key->tsv.hash & ((1u << t->lsizenode) - 1)];
  /* most keys sit at the head of their chain: that case falls through */
  while (rarecase(n->i_key.tt != tt || n->i_key.value.gc != cast(GCObject *, key))) {
    n = n->next;
    if (n == NULL) return &luaO_nilobject;
  }
  return &n->i_val;
}

inline const TObject *luaH_getstr(Table *t, TString *key) {
  return luaH_getanystr(t, key, LUA_TSTRING);
}

inline const TObject *luaH_getwstr(Table *t, TString *key) {
  return luaH_getanystr(t, key, LUA_TWSTRING);
}
/*
** The count from 1 to the first nil: the elements from 1 to `filled' hold
** values, so a count starts after them and leaves its answer there. They
** stay filled while no nil is stored at one of them: every raw store that
** may write a nil at a number key tells the table through one of the
** three functions below, and the collector starts over the count of a
** table whose weak values it clears (rehashes move values, but store no
** nil).
*/
inline int luaH_count(Table *t) {
  int n = t->filled;
  const TObject *a = t->array;
  while (n < t->sizearray && !ttisnil(&a[n])) n++;
  if (n >= t->sizearray && t->lsizenode != 0) /* on into the hash part */
    while (!ttisnil(luaH_getnumhash(t, cast(lua_Number, n + 1)))) n++;
  t->filled = n;
  return n;
}

/* whether `key' is the one right after a full array part of a table with
   no hash part: storing it only grows the array (see luaH_appendslot). The
   array is counted where `filled' does not yet cover it, which a rehash
   would do anyway */
inline bool luaH_isappend(Table *t, int key) {
  return t->lsizenode == 0 && key == t->sizearray + 1 &&
         (t->filled >= t->sizearray || luaH_count(t) >= t->sizearray);
}

/* a nil stored at the whole-number key k */
inline void luaH_nilat(Table *t, int k) {
  if (cast(unsigned int, k) - 1u < cast(unsigned int, t->filled)) t->filled = k - 1;
}

/* a nil stored at the number key k (one between two whole numbers cuts the
   filled elements one short, which only costs the next count a step) */
inline void luaH_nilatnum(Table *t, lua_Number k) {
  if (k >= 1 && k <= t->filled) t->filled = cast(int, k) - 1;
}

/* the value `v' stored raw at `key' */
inline void luaH_stored(Table *t, const TObject *key, const TObject *v) {
  if (ttisnil(v) && ttisnumber(key)) luaH_nilatnum(t, nvalue(key));
}

/* the main position of an address: modulo an odd number, since addresses
   have many factors of 2 */
inline Node *luaH_addrnode(const Table *t, const void *p) {
  return &t->node[IntPoint(p) % cast(lu_hash, ((1 << t->lsizenode) - 1) | 1)];
}

/* raw read by a key that is a table, a function, a full userdata or a
   thread: an object compared by identity */
inline const TObject *luaH_getobj(Table *t, const TObject *key) {
  Node *n = luaH_addrnode(t, gcvalue(key));
  do {
    if (n->i_key.tt == key->tt && n->i_key.value.gc == key->value.gc) return &n->i_val;
    n = n->next;
  } while (n);
  return &luaO_nilobject;
}

const TObject *luaH_get(Table *t, const TObject *key);
TObject *luaH_set(lua_State *L, Table *t, const TObject *key);
/* luaH_set for a narrow-string key */
TObject *luaH_setstr(lua_State *L, Table *t, TString *key);
/* The bytes of a table's record that the count of memory in use leaves
   out: its count of filled elements, which only makes table.getn cheaper.
   Counted without it, a record weighs what it weighed before it held the
   count, so gcinfo and the moments the collector runs at stay as they
   were; the allocator callbacks see the whole record. */
#define TABLE_UNCOUNTED (sizeof(Table) - offsetof(Table, filled))
static_assert(TABLE_UNCOUNTED == sizeof(int), "the count of filled elements ends the record");

Table *luaH_new(lua_State *L, int narray, int lnhash);
void luaH_free(lua_State *L, Table *t);
int luaH_next(lua_State *L, Table *t, StkId key);
/* luaH_next without the error: -1, with nothing written, for a key the
   table does not hold */
int luaH_nextknown(Table *t, StkId key);

/* exported only for debugging */
Node *luaH_mainposition(const Table *t, const TObject *key);

#endif
