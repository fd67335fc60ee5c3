/*
** Script tables (hash tables with an array part).
**
** Tables keep their elements in two parts: an array part for the keys 1 to
** n, and a hash part using a chained scatter table with Brent's variation:
** a colliding node that is not in its main position moves to a free place.
*/
#include "ltable.h"

#include <string.h>

#include "ldebug.h"
#include "ldo.h"
#include "lgc.h"
#include "lmem.h"
#include "lobject.h"
#include "lstate.h"

/* check whether `x' < 2^MAXBITS */
#define toobig(x) ((((x)-1) >> MAXBITS) != 0)

#define hashpow2(t, n) (gnode(t, lmod((n), sizenode(t))))

#define hashstr(t, str) hashpow2(t, (str)->tsv.hash)
#define hashboolean(t, p) hashpow2(t, p)

#define hashpointer(t, p) luaH_addrnode(t, p)

#define hashnum(t, n) luaH_numnode(t, n)

/*
** returns the `main' position of an element in a table (that is, the index
** of its hash value)
*/
Node *luaH_mainposition(const Table *t, const TObject *key) {
  switch (ttype(key)) {
    case LUA_TINT:
      return hashnum(t, cast(lua_Number, ivalue(key)));
    case LUA_TNUMBER:
      return hashnum(t, fltvalue(key));
    case LUA_TSTRING:
    case LUA_TWSTRING:
      return hashstr(t, tsvalue(key));
    case LUA_TBOOLEAN:
      return hashboolean(t, bvalue(key));
    case LUA_TLIGHTUSERDATA:
      return hashpointer(t, pvalue(key));
    default:
      return hashpointer(t, gcvalue(key));
  }
}

/* the whole number of `n' when it is one (from INT_MIN to INT_MAX) */
static inline bool numisint(lua_Number n, int *k) {
  if (!(n >= -2147483648.0 && n <= 2147483647.0)) return false;
  *k = cast(int, n);
  return cast(lua_Number, *k) == n;
}

/*
** returns the index for `key' if `key' is an appropriate key to live in
** the array part of the table, -1 otherwise.
*/
static int arrayindex(const TObject *key) {
  if (ttisnumber(key)) {
    int k;
    if (numisint(nvalue(key), &k) && k >= 1 && !toobig(k))
      return k;
  }
  return -1; /* `key' did not match some condition */
}

/*
** returns the index of a `key' for table traversals. First goes all
** elements in the array part, then elements in the hash part. The
** beginning and end of a traversal are signalled by -1; a key the table
** does not hold gives -2.
*/
static int findindex(Table *t, StkId key) {
  int i;
  if (ttisnil(key)) return -1; /* first iteration */
  i = arrayindex(key);
  if (0 <= i && i <= t->sizearray) { /* is `key' inside array part? */
    return i - 1; /* yes; that's the index (corrected to C) */
  }
  else {
    const TObject *v = luaH_get(t, key);
    if (v == &luaO_nilobject) return -2;
    i = cast(int, (cast(const lu_byte *, v) -
                   cast(const lu_byte *, gval(gnode(t, 0)))) / sizeof(Node));
    return i + t->sizearray; /* hash elements are numbered after array ones */
  }
}

/* the element after index `i' into `key' and the slot above it */
static int nextafter(Table *t, int i, StkId key) {
  for (i++; i < t->sizearray; i++) { /* try first array part */
    if (!ttisnil(&t->array[i])) { /* a non-nil value? */
      setivalue(key, i + 1);
      setobj2s(key + 1, &t->array[i]);
      return 1;
    }
  }
  for (i -= t->sizearray; i < sizenode(t); i++) { /* then hash part */
    if (!ttisnil(gval(gnode(t, i)))) { /* a non-nil value? */
      setobj2s(key, gkey(gnode(t, i)));
      setobj2s(key + 1, gval(gnode(t, i)));
      return 1;
    }
  }
  return 0; /* no more elements */
}

int luaH_next(lua_State *L, Table *t, StkId key) {
  int i = findindex(t, key); /* find original element */
  if (i == -2) luaG_runerror(L, "invalid key for `next'");
  return nextafter(t, i, key);
}

int luaH_nextknown(Table *t, StkId key) {
  int i = findindex(t, key);
  return (i == -2) ? -1 : nextafter(t, i, key);
}

/*
** {=============================================================
** Rehash
** ==============================================================
*/

static void computesizes(int nums[], int ntotal, int *narray, int *nhash) {
  int i;
  int a = nums[0]; /* number of elements smaller than 2^i */
  int na = a; /* number of elements to go to array part */
  int n = (na == 0) ? -1 : 0; /* (log of) optimal size for array part */
  for (i = 1; a < *narray && *narray >= twoto(i - 1); i++) {
    if (nums[i] > 0) {
      a += nums[i];
      if (a > twoto(i - 1)) { /* more than half elements in use? */
        n = i;
        na = a;
      }
    }
  }
  lua_assert(na <= *narray && *narray <= ntotal);
  *nhash = ntotal - na;
  *narray = (n == -1) ? 0 : twoto(n);
}

static void countkey(const TObject *key, int nums[], int *narray) {
  int k = arrayindex(key);
  if (k >= 0) { /* is `key' an appropriate array index? */
    nums[luaO_log2(k - 1) + 1]++; /* count as such */
    (*narray)++;
  }
}

/* counts the keys in use, `ek' (the key being inserted) included */
static void numuse(const Table *t, const TObject *ek, int *narray, int *nhash) {
  int nums[MAXBITS + 1] = {}; /* slices past the array part stay empty */
  int i, lg;
  int totaluse = 0;
  /* count elements in array part */
  for (i = 0, lg = 0; lg <= MAXBITS; lg++) { /* for each slice [2^(lg-1) to 2^lg) */
    int ttlg = twoto(lg); /* 2^lg */
    if (ttlg > t->sizearray) {
      ttlg = t->sizearray;
      if (i >= ttlg) break;
    }
    int used = 0; /* counted without a branch per slot */
    const TObject *a = t->array;
    for (; i + 4 <= ttlg; i += 4)
      used += !ttisnil(&a[i]) + !ttisnil(&a[i + 1]) + !ttisnil(&a[i + 2]) + !ttisnil(&a[i + 3]);
    for (; i < ttlg; i++) used += !ttisnil(&a[i]);
    nums[lg] = used;
    totaluse += used;
  }
  *narray = totaluse; /* all previous uses were in array part */
  /* count elements in hash part */
  i = (t->lsizenode == 0) ? 0 : sizenode(t); /* the shared empty node holds nothing */
  while (i--) {
    Node *n = &t->node[i];
    if (!ttisnil(gval(n))) {
      countkey(gkey(n), nums, narray);
      totaluse++;
    }
  }
  countkey(ek, nums, narray);
  totaluse++;
  computesizes(nums, totaluse, narray, nhash);
}

static void setarrayvector(lua_State *L, Table *t, int size) {
  if (size > twoto(MAXBITS))
    luaG_runerror(L, "table overflow");
  luaM_reallocpartvector(L, t->array, t->sizearray, size, TObject);
  for (int i = t->sizearray; i < size; i++)
    setnilvalue(&t->array[i]);
  t->sizearray = size;
}

static void setnodevector(lua_State *L, Table *t, int lsize) {
  int i;
  if (lsize > MAXBITS)
    luaG_runerror(L, "table overflow");
  int size = twoto(lsize);
  if (lsize == 0) { /* no elements to hash part? */
    t->node = G(L)->dummynode; /* use common `dummynode' */
    t->lsizenode = 0;
    t->firstfree = t->node; /* no free place: the first insertion rehashes */
    return;
  }
  t->node = luaM_newpartvector(L, size, Node);
  for (i = 0; i < size; i++) {
    t->node[i].next = NULL;
    setnilvalue(gkey(gnode(t, i)));
    setnilvalue(gval(gnode(t, i)));
  }
  t->lsizenode = cast(lu_byte, lsize);
  t->firstfree = gnode(t, size); /* free places are searched downwards */
}

static void resize(lua_State *L, Table *t, int nasize, int nhsize) {
  int i;
  int oldasize = t->sizearray;
  int oldhsize = t->lsizenode;
  Node *nold = t->node; /* save old hash ... */
  if (nasize > oldasize) /* array part must grow? */
    setarrayvector(L, t, nasize);
  /* create new hash part with appropriate size */
  try {
    setnodevector(L, t, nhsize);
  } catch (...) {
    t->node = nold; /* leave the table as it was */
    t->lsizenode = cast(lu_byte, oldhsize);
    t->firstfree = nold;
    throw;
  }
  /* re-insert elements */
  if (nasize < oldasize) { /* array part must shrink? */
    t->sizearray = nasize;
    /* re-insert elements from vanishing slice */
    for (i = nasize; i < oldasize; i++) {
      if (!ttisnil(&t->array[i]))
        setobjt2t(luaH_setnum(L, t, i + 1), &t->array[i]);
    }
    /* shrink array */
    luaM_reallocpartvector(L, t->array, oldasize, nasize, TObject);
  }
  /* re-insert elements in hash part */
  if (oldhsize) {
    for (i = twoto(oldhsize) - 1; i >= 0; i--) {
      Node *old = nold + i;
      if (!ttisnil(gval(old)))
        setobjt2t(luaH_set(L, t, gkey(old)), gval(old));
    }
    luaM_freearray(L, nold, twoto(oldhsize), Node); /* free old array */
  }
}

static void rehash(lua_State *L, Table *t, const TObject *ek) {
  int nasize, nhsize;
  int ak = arrayindex(ek);
  if (ak > 0 && luaH_isappend(t, ak)) {
    /* the element after a full array part, with nothing hashed: the count
       would find every slot in use, and the array part takes the next
       power of two */
    resize(L, t, twoto(luaO_log2(cast(unsigned int, t->sizearray)) + 1), 0);
    return;
  }
  /* compute new sizes for array and hash parts */
  numuse(t, ek, &nasize, &nhsize);
  /* resize the table to new computed sizes */
  resize(L, t, nasize, luaO_log2(nhsize) + 1);
}

/*
** }=============================================================
*/

Table *luaH_new(lua_State *L, int narray, int lnhash) {
  Table *t = luaM_new(L, Table);
  G(L)->nblocks -= TABLE_UNCOUNTED;
  luaC_link(L, valtogco(t), LUA_TTABLE);
  const TObject *mt = defaultmetatype(L, LUA_TTABLE);
  t->metatable = ttistable(mt) ? hvalue(mt) : NULL; /* set by the state while it is built */
  t->flags = cast(lu_byte, ~0);
  /* temporary values (kept only if some malloc fails) */
  t->array = NULL;
  t->sizearray = 0;
  t->filled = 0;
  t->lsizenode = 0;
  t->node = G(L)->dummynode;
  t->firstfree = t->node;
  t->gclist = NULL;
  if (narray != 0) setarrayvector(L, t, narray); /* most tables start without one */
  setnodevector(L, t, lnhash);
  return t;
}

void luaH_free(lua_State *L, Table *t) {
  if (t->lsizenode)
    luaM_freearray(L, t->node, sizenode(t), Node);
  if (t->array != NULL)
    luaM_freearray(L, t->array, t->sizearray, TObject);
  G(L)->nblocks += TABLE_UNCOUNTED;
  luaM_freelem(L, t);
}

/* a free node of the hash part, searching downwards; NULL when full */
static Node *getfreepos(Table *t) {
  while (t->firstfree > t->node) {
    t->firstfree--;
    if (ttisnil(gkey(t->firstfree)))
      return t->firstfree;
  }
  return NULL; /* could not find a free place */
}

/*
** inserts a new key into a hash table; first, check whether key's main
** position is free. If not, check whether colliding node is in its main
** position or not: if it is not, move colliding node to an empty place and
** put new key in its main position; otherwise (colliding node is in its main
** position), new key goes to an empty position.
*/
static TObject *newkey(lua_State *L, Table *t, const TObject *key) {
  Node *mp = luaH_mainposition(t, key);
  if (!ttisnil(gval(mp)) || t->lsizenode == 0) { /* main position is not free? */
    Node *n = getfreepos(t); /* get a free place */
    if (n == NULL) { /* cannot find a free place? */
      rehash(L, t, key); /* grow table */
      return luaH_set(L, t, key); /* re-insert key into grown table */
    }
    Node *othern = luaH_mainposition(t, gkey(mp)); /* `mp' of colliding node */
    if (othern != mp) { /* is colliding node out of its main position? */
      /* yes; move colliding node into free position */
      while (othern->next != mp) othern = othern->next; /* find previous */
      othern->next = n; /* redo the chain with `n' in place of `mp' */
      *n = *mp; /* copy colliding node into free pos. (mp->next also goes) */
      mp->next = NULL; /* now `mp' is free */
      setnilvalue(gval(mp));
    }
    else { /* colliding node is in its own main position */
      /* new node will go into free position */
      n->next = mp->next; /* chain new position */
      mp->next = n;
      mp = n;
    }
  }
  if (ttistable(key)) hvalue(key)->flags &= cast(lu_byte, ~TABLE_NEVERKEY);
  if (ttisint(key)) /* keys of the hash part hold numbers as doubles */
    setnvalue(gkey(mp), cast(lua_Number, ivalue(key)))
  else
    setobj2t(gkey(mp), key);
  lua_assert(ttisnil(gval(mp)));
  return gval(mp);
}

/*
** generic search function
*/
static const TObject *luaH_getany(Table *t, const TObject *key) {
  if (ttisnil(key)) return &luaO_nilobject;
  else {
    Node *n = luaH_mainposition(t, key);
    do { /* check whether `key' is somewhere in the chain */
      if (luaO_rawequalObj(gkey(n), key)) return gval(n); /* that's it */
      else n = n->next;
    } while (n);
    return &luaO_nilobject;
  }
}

/*
** main search function
*/
const TObject *luaH_get(Table *t, const TObject *key) {
  switch (ttype(key)) {
    case LUA_TSTRING:
      return luaH_getstr(t, tsvalue(key));
    case LUA_TWSTRING:
      return luaH_getwstr(t, tsvalue(key));
    case LUA_TINT:
      return luaH_getnum(t, cast(int, ivalue(key)));
    case LUA_TNUMBER: {
      int k;
      if (numisint(fltvalue(key), &k)) /* is an integer index? */
        return luaH_getnum(t, k); /* use specialized version */
      /* else go through */
    }
    /* fallthrough */
    default:
      return luaH_getany(t, key);
  }
}

TObject *luaH_set(lua_State *L, Table *t, const TObject *key) {
  const TObject *p = luaH_get(t, key);
  t->flags = 0;
  if (p != &luaO_nilobject)
    return cast(TObject *, p);
  else {
    if (ttisnil(key)) luaG_runerror(L, "table index is nil");
    else if (ttisnumber(key) && nvalue(key) != nvalue(key))
      luaG_runerror(L, "table index is NaN");
    return newkey(L, t, key);
  }
}

TObject *luaH_setstr(lua_State *L, Table *t, TString *key) {
  const TObject *p = luaH_getstr(t, key);
  t->flags = 0;
  if (p != &luaO_nilobject)
    return cast(TObject *, p);
  else {
    TObject k;
    setsvalue(&k, key);
    return newkey(L, t, &k);
  }
}

TObject *luaH_appendslot(lua_State *L, Table *t) {
  /* what luaH_set does for this key: the insertion finds no free node,
     the rehash doubles the array part and leaves the hash part empty, and
     the key is then found in the array (a number key leaves the cache of
     absent tag methods as it is: their names are strings) */
  int key = t->sizearray + 1;
  setarrayvector(L, t, twoto(luaO_log2(cast(unsigned int, t->sizearray)) + 1));
  return &t->array[key - 1];
}

TObject *luaH_setnum(lua_State *L, Table *t, int key) {
  const TObject *p = luaH_getnum(t, key);
  if (p != &luaO_nilobject)
    return cast(TObject *, p);
  else if (luaH_isappend(t, key))
    return luaH_appendslot(L, t);
  else {
    TObject k;
    setnvalue(&k, cast(lua_Number, key));
    return newkey(L, t, &k);
  }
}
