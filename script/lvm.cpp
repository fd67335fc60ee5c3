/*
** Script virtual machine: the interpreter loop and the value operations it
** shares with the raw API (indexing, arithmetic, comparison, concatenation
** and conversions).
**
** The loop dispatches through a table of label addresses (one indirect jump
** per instruction) and keeps fast paths for numbers and for table reads and
** writes by integer and narrow-string keys.
*/
#include "lvm.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <atomic>
#include <new>

#include "lapi.h"
#include "lbuiltin.h"
#include "ldebug.h"
#include "ldo.h"
#include "lfunc.h"
#include "lgc.h"
#include "lobject.h"
#include "lopcodes.h"
#include "lstate.h"
#include "lstring.h"
#include "ltable.h"
#include "ltm.h"
#include "platform/ThreadSlot.h"

/* limit for table tag-method chains (to avoid loops) */
#define MAXTAGLOOP 100

static_assert(OP_CLOSURE == 38, "instruction numbering is part of the chunk format");

const TObject *luaV_tonumber(lua_State *L, const TObject *obj, TObject *n) {
  lua_Number num;
  if (ttisnumber(obj)) return obj;
  if (ttisstring(obj) && luaO_str2d(svalue(obj), &num)) {
    setnvalue(n, num);
    return n;
  }
  if (ttiswstring(obj)) {
    const int converted = luaO_wstr2d(wsvalue(obj), &num);
    if (converted < 0) luaD_throw(L, LUA_ERRMEM);
    if (converted) {
      setnvalue(n, num);
      return n;
    }
  }
  return NULL;
}

/*
** Formats n as "%.14g" does. Whole numbers of at most 14 digits, the common
** case, are written directly: "%.14g" prints them as plain integers.
*/
static int fmtnumber14(char *s, size_t size, lua_Number n) {
  if (n > -1e14 && n < 1e14 && n == static_cast<lua_Number>(static_cast<long long>(n)) &&
      !(n == 0 && signbit(n))) {
    long long v = static_cast<long long>(n);
    char digits[24];
    int len = 0;
    unsigned long long u = (v < 0) ? static_cast<unsigned long long>(-v) : static_cast<unsigned long long>(v);
    do {
      digits[len++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    int pos = 0;
    if (v < 0) s[pos++] = '-';
    while (len > 0) s[pos++] = digits[--len];
    s[pos] = '\0';
    return pos;
  }
  return snprintf(s, size, "%.14g", n);
}

int luaV_tostring(lua_State *L, StkId obj) {
  if (!ttisnumber(obj))
    return 0;
  else {
    char s[64];
    int len = fmtnumber14(s, sizeof(s), nvalue(obj));
    setsvalue2s(obj, luaS_newlstr(L, s, cast(size_t, len)));
    return 1;
  }
}

int luaV_towstring(lua_State *L, StkId obj) {
  if (ttiswstring(obj)) return 1;
  if (!ttisnumber(obj))
    return 0;
  else {
    char s[64];
    LuaWChar w[64];
    int n = snprintf(s, sizeof(s), "%.16g", nvalue(obj));
    for (int j = 0; j < n; j++) w[j] = static_cast<unsigned char>(s[j]);
    setwsvalue(obj, luaS_newlwstr(L, w, cast(size_t, n)));
    return 1;
  }
}

/* a narrow string now, converting a number in place; or a wide one */
static inline int tostringmode(lua_State *L, StkId o, int wide) {
  return wide ? luaV_towstring(L, o) : tostring(L, o);
}

static void traceexec(lua_State *L) {
  lu_byte mask = L->hookmask;
  if (mask & LUA_MASKCOUNT) { /* instruction-hook set? */
    if (L->hookcount == 0) {
      resethookcount(L);
      luaD_callhook(L, LUA_HOOKCOUNT, -1);
      return;
    }
  }
  if (mask & LUA_MASKLINE) {
    CallInfo *ci = L->ci;
    Proto *p = ci_func(ci)->l.p;
    int newline = getfuncline(p, pcRel(*ci->u.l.pc, p));
    if (!L->hookinit) {
      luaG_inithooks(L);
      return;
    }
    lua_assert(ci->state & CI_HASFRAME);
    /* tracing may be starting now: at the function's first instruction, or
       at its second when the count hook took the first (`savedpc' then
       still stands before the code, where the line table has no entry) */
    if (pcRel(*ci->u.l.pc, p) == 0 || ci->u.l.savedpc == p->code)
      ci->u.l.savedpc = *ci->u.l.pc; /* initialize `savedpc' */
    /* calls linehook when enters a new line or jumps back (loop) */
    if (*ci->u.l.pc <= ci->u.l.savedpc ||
        newline != getfuncline(p, pcRel(ci->u.l.savedpc, p))) {
      luaD_callhook(L, LUA_HOOKLINE, newline);
      ci = L->ci; /* previous call may reallocate `ci' */
    }
    ci->u.l.savedpc = *ci->u.l.pc;
  }
}

static void callTMres(lua_State *L, const TObject *f, const TObject *p1, const TObject *p2) {
  setobj2s(L->top, f); /* push function */
  setobj2s(L->top + 1, p1); /* 1st argument */
  setobj2s(L->top + 2, p2); /* 2nd argument */
  luaD_checkstack(L, 3); /* cannot check before (could invalidate p1, p2) */
  L->top += 3;
  luaD_call(L, L->top - 3, 1);
  L->top--; /* result will be in L->top */
}

static void callTM(lua_State *L, const TObject *f, const TObject *p1,
                   const TObject *p2, const TObject *p3) {
  setobj2s(L->top, f); /* push function */
  setobj2s(L->top + 1, p1); /* 1st argument */
  setobj2s(L->top + 2, p2); /* 2nd argument */
  setobj2s(L->top + 3, p3); /* 3th argument */
  luaD_checkstack(L, 4); /* cannot check before (could invalidate p1...p3) */
  L->top += 4;
  luaD_call(L, L->top - 4, 0);
}

/* whether the number `n' is a whole key within the array part; `idx' gets
   its place there (the key less one) */
static inline bool inarray(const Table *h, lua_Number n, unsigned int *idx) {
#if defined(__SSE2__)
  /* the processor's truncation gives INT_MIN for anything out of range or
     not a number, which the unsigned range test then refuses: one range
     test and one exactness test, no conversion of the array size */
  int ik = _mm_cvttsd_si32(_mm_set_sd(n));
  *idx = cast(unsigned int, ik) - 1u;
  return fastcase(*idx < cast(unsigned int, h->sizearray)) &&
         fastcase(cast(lua_Number, ik) == n);
#else
  if (n >= 1 && n <= cast(lua_Number, h->sizearray)) {
    int ik = cast(int, n);
    *idx = cast(unsigned int, ik) - 1u;
    return cast(lua_Number, ik) == n;
  }
  return false;
#endif
}

/* whether the whole number `w' is a key within the array part; `idx' gets
   its place there (the key less one) */
static inline bool inarrayint(const Table *h, int64_t w, unsigned int *idx) {
  uint64_t k = cast(uint64_t, w) - 1u;
  *idx = cast(unsigned int, k);
  return k < cast(uint64_t, cast(unsigned int, h->sizearray));
}

/* raw read of t[key] with the number and narrow-string fast paths */
static inline const TObject *fastget(Table *h, const TObject *key) {
  if (ttisint(key)) {
    unsigned int idx;
    if (inarrayint(h, ivalue(key), &idx)) return &h->array[idx];
    return luaH_getnumhash(h, cast(lua_Number, ivalue(key)));
  }
  if (ttisfloat(key)) {
    unsigned int idx;
    if (inarray(h, fltvalue(key), &idx)) return &h->array[idx];
    return luaH_getnumhash(h, fltvalue(key));
  }
  else if (ttisstring(key))
    return luaH_getstr(h, tsvalue(key));
  return luaH_get(h, key);
}

/*
** The value of t[key] for a table `t' whose raw t[key] is nil, through its
** `__index' handler. A chain of handler tables (classes and their bases) is
** walked here, one level of `loop' per table, as luaV_gettable counts them.
*/
/* fasttm for `__index', in line: an inherited field is looked up once a
   level of metatables */
static inline const TObject *indextm(lua_State *L, Table *mt) {
  if (mt->flags & (1u << TM_INDEX)) return NULL;
  const TObject *tm = luaH_getstr(mt, G(L)->tmname[TM_INDEX]);
  if (ttisnil(tm)) {
    mt->flags |= cast(lu_byte, 1u << TM_INDEX); /* cache this fact */
    return NULL;
  }
  return tm;
}

static const TObject *luaV_index(lua_State *L, const TObject *t, TObject *key, int loop) {
  for (;;) {
    const TObject *tm = indextm(L, hvalue(t)->metatable);
    if (tm == NULL) return &luaO_nilobject; /* no TM */
    if (ttisfunction(tm)) {
      callTMres(L, tm, t, key);
      return L->top;
    }
    if (!ttistable(tm)) return luaV_gettable(L, tm, key, loop);
    if (loop > MAXTAGLOOP)
      luaG_runerror(L, "loop in gettable");
    const TObject *v = fastget(hvalue(tm), key);
    if (!ttisnil(v)) return v;
    t = tm;
    loop++;
  }
}

static const TObject *luaV_getnotable(lua_State *L, const TObject *t, TObject *key, int loop) {
  const TObject *tm = luaT_gettmbyobj(L, t, TM_INDEX);
  if (ttisnil(tm)) { /* a userdata without `__index': its metatable is indexed */
    TObject mt;
    sethvalue(&mt, luaT_getmetatable(L, t));
    return luaV_gettable(L, &mt, key, loop);
  }
  if (ttisfunction(tm)) {
    callTMres(L, tm, t, key);
    return L->top;
  }
  else return luaV_gettable(L, tm, key, loop);
}

const TObject *luaV_gettable(lua_State *L, const TObject *t, TObject *key, int loop) {
  if (loop > MAXTAGLOOP)
    luaG_runerror(L, "loop in gettable");
  if (ttistable(t)) { /* `t' is a table? */
    Table *h = hvalue(t);
    const TObject *v = fastget(h, key); /* do a primitive get */
    if (!ttisnil(v)) return v;
    else return luaV_index(L, t, key, loop + 1);
  }
  else return luaV_getnotable(L, t, key, loop + 1);
}

void luaV_settable(lua_State *L, const TObject *t, TObject *key, StkId val) {
  const TObject *tm;
  int loop = 0;
  do {
    if (ttistable(t)) { /* `t' is a table? */
      Table *h = hvalue(t);
      TObject *oldval;
      if (ttisint(key) && luaH_isappend(h, cast(int, ivalue(key))) &&
          fasttm(L, h->metatable, TM_NEWINDEX) == NULL) {
        /* the next element of a list: straight into its grown array */
        oldval = luaH_appendslot(L, h);
        setobj2t(oldval, val);
        luaH_stored(h, key, val);
        return;
      }
      oldval = luaH_set(L, h, key); /* do a primitive set */
      if (!ttisnil(oldval) || /* result is no nil? */
          (tm = fasttm(L, h->metatable, TM_NEWINDEX)) == NULL) { /* or no TM? */
        setobj2t(oldval, val);
        luaH_stored(h, key, val);
        return;
      }
      /* else will try the tag method */
    }
    else if (ttisnil(tm = luaT_gettmbyobj(L, t, TM_NEWINDEX)))
      luaG_typeerror(L, t, "index");
    if (ttisfunction(tm)) {
      callTM(L, tm, t, key, val);
      return;
    }
    t = tm; /* else repeat with `tm' */
  } while (++loop <= MAXTAGLOOP);
  luaG_runerror(L, "loop in settable");
}

static int call_binTM(lua_State *L, const TObject *p1, const TObject *p2,
                      StkId res, TMS event) {
  ptrdiff_t result = savestack(L, res);
  const TObject *tm = luaT_gettmbyobj(L, p1, event); /* try first operand */
  if (ttisnil(tm))
    tm = luaT_gettmbyobj(L, p2, event); /* try second operand */
  if (!ttisfunction(tm)) return 0;
  callTMres(L, tm, p1, p2);
  res = restorestack(L, result); /* previous call may change stack */
  setobjs2s(res, L->top);
  return 1;
}

static const TObject *get_compTM(lua_State *L, Table *mt1, Table *mt2, TMS event) {
  const TObject *tm1 = fasttm(L, mt1, event);
  const TObject *tm2;
  if (tm1 == NULL) return NULL; /* no metamethod */
  if (mt1 == mt2) return tm1; /* same metatables => same metamethods */
  tm2 = fasttm(L, mt2, event);
  if (tm2 == NULL) return NULL; /* no metamethod */
  if (luaO_rawequalObj(tm1, tm2)) /* same metamethods? */
    return tm1;
  return NULL;
}

static int call_orderTM(lua_State *L, const TObject *p1, const TObject *p2, TMS event) {
  const TObject *tm1 = luaT_gettmbyobj(L, p1, event);
  const TObject *tm2;
  if (ttisnil(tm1)) return -1; /* no metamethod? */
  tm2 = luaT_gettmbyobj(L, p2, event);
  if (!luaO_rawequalObj(tm1, tm2)) /* different metamethods? */
    return -1;
  callTMres(L, tm1, p1, p2);
  return !l_isfalse(L->top);
}

static int luaV_strcmp(const TString *ls, const TString *rs) {
  const char *l = getstr(ls);
  size_t ll = ls->tsv.len;
  const char *r = getstr(rs);
  size_t lr = rs->tsv.len;
  for (;;) {
    int temp = strcoll(l, r);
    if (temp != 0) return temp;
    else { /* strings are equal up to a `\0' */
      size_t len = strlen(l); /* index of first `\0' in both strings */
      if (len == lr) /* r is finished? */
        return (len == ll) ? 0 : 1;
      else if (len == ll) /* l is finished? */
        return -1; /* l is smaller than r (because r is not finished) */
      /* both strings longer than `len'; go on comparing (after the `\0') */
      len++;
      l += len; ll -= len; r += len; lr -= len;
    }
  }
}

int luaV_lessthan(lua_State *L, const TObject *l, const TObject *r) {
  int res;
  if (ttisnumber(l) && ttisnumber(r))
    return nvalue(l) < nvalue(r);
  else if (ttype(l) != ttype(r))
    return luaG_ordererror(L, l, r);
  else if (ttisstring(l))
    return luaV_strcmp(tsvalue(l), tsvalue(r)) < 0;
  else if ((res = call_orderTM(L, l, r, TM_LT)) != -1)
    return res;
  return luaG_ordererror(L, l, r);
}

static int luaV_lessequal(lua_State *L, const TObject *l, const TObject *r) {
  int res;
  if (ttisnumber(l) && ttisnumber(r))
    return nvalue(l) <= nvalue(r);
  else if (ttype(l) != ttype(r))
    return luaG_ordererror(L, l, r);
  else if (ttisstring(l))
    return luaV_strcmp(tsvalue(l), tsvalue(r)) <= 0;
  else if ((res = call_orderTM(L, l, r, TM_LE)) != -1) /* first try `le' */
    return res;
  else if ((res = call_orderTM(L, r, l, TM_LT)) != -1) /* else try `lt' */
    return !res;
  return luaG_ordererror(L, l, r);
}

int luaV_equalval(lua_State *L, const TObject *t1, const TObject *t2) {
  const TObject *tm;
  lua_assert(ttype(t1) == ttype(t2));
  switch (ttype(t1)) {
    case LUA_TNIL: return 1;
    case LUA_TINT: return ivalue(t1) == ivalue(t2);
    case LUA_TNUMBER: return fltvalue(t1) == fltvalue(t2);
    case LUA_TBOOLEAN: return bvalue(t1) == bvalue(t2); /* true must be 1 !! */
    case LUA_TLIGHTUSERDATA: return pvalue(t1) == pvalue(t2);
    case LUA_TUSERDATA: {
      if (uvalue(t1) == uvalue(t2)) return 1;
      tm = get_compTM(L, uvalue(t1)->uv.metatable, uvalue(t2)->uv.metatable, TM_EQ);
      break; /* will try TM */
    }
    case LUA_TTABLE: {
      if (hvalue(t1) == hvalue(t2)) return 1;
      tm = get_compTM(L, hvalue(t1)->metatable, hvalue(t2)->metatable, TM_EQ);
      break; /* will try TM */
    }
    default: return gcvalue(t1) == gcvalue(t2);
  }
  if (tm == NULL) return 0; /* no TM? */
  callTMres(L, tm, t1, t2); /* call TM */
  return !l_isfalse(L->top);
}

/* a whole number that "%.14g" writes as a plain integer */
static inline bool plainwhole(const TObject *o) {
  if (!ttisnumber(o)) return false;
  lua_Number n = nvalue(o);
  return n > -1e14 && n < 1e14 && n == static_cast<lua_Number>(static_cast<long long>(n)) &&
         !(n == 0 && signbit(n));
}

/*
** Whether `o' can join a concatenation. Narrow runs take whole numbers as
** they are, to be written straight into the result instead of interned as
** strings first; other numbers are converted in place.
*/
static inline int concatpiece(lua_State *L, StkId o, int wide) {
  if (!wide && plainwhole(o)) return 1;
  return tostringmode(L, o, wide);
}

/* length in units of a piece accepted by concatpiece */
static inline size_t piecelen(const TObject *o) {
  if (ttisnumber(o)) {
    char s[64];
    return cast(size_t, fmtnumber14(s, sizeof(s), nvalue(o)));
  }
  return tsvalue(o)->tsv.len;
}

/*
** Joins of two or three narrow strings already made, keyed by the pieces'
** records: a join of the same pieces again finds its result without
** building and hashing the text. The memo is the running thread's own,
** outside every universe's memory (no count a script reads sees it), and
** an entry holds only until the next sweep of any universe, so a key or a
** result never outlives the string it names.
*/
namespace {

struct ConcatMemo {
  global_State *g; /* the universe of the strings */
  TString *a, *b, *c; /* the pieces; c is NULL for two */
  TString *result;
  unsigned long long sweep; /* the count of sweeps when it was made */
};

const size_t CONCATMEMO_SIZE = 2048; /* a power of 2 */

/* sweeps of every universe so far: 64 bits never wrap */
std::atomic<unsigned long long> sweeps{1};

/* A plain pointer: a thread_local with a destructor registers it on the
   thread's first join, and that registration aborts the process when memory
   has run out, as it may for a script thread that starts late in a run. */
thread_local ConcatMemo *concatmemo = NULL;
/* joins left to make without a memo before the next attempt to make one */
const unsigned CONCATMEMO_DELAY = 4096;
thread_local unsigned concatmemodelay = 0;

void releaseconcatmemo(void *memo) {
  delete[] static_cast<ConcatMemo *>(memo);
  concatmemo = NULL;
}

/* the entry for these pieces in the running thread's memo; NULL when the
   memo cannot be made, or not freed as the thread ends */
inline ConcatMemo *concatmemoentry(global_State *g, TString *a, TString *b, TString *c) {
  ConcatMemo *memo = concatmemo;
  if (rarecase(memo == NULL)) {
    /* after a failure, joins go on without a memo for a while: short of
       memory, each attempt costs the allocator's calls to the system */
    if (concatmemodelay > 0) {
      concatmemodelay--;
      return NULL;
    }
    static Platform::ThreadSlot owners(releaseconcatmemo);
    memo = new (std::nothrow) ConcatMemo[CONCATMEMO_SIZE]();
    if (memo != NULL && !owners.Set(memo)) {
      delete[] memo;
      memo = NULL;
    }
    if (memo == NULL) {
      concatmemodelay = CONCATMEMO_DELAY;
      return NULL;
    }
    concatmemo = memo;
  }
  size_t k = reinterpret_cast<size_t>(a) ^ (reinterpret_cast<size_t>(b) << 1) ^
             (reinterpret_cast<size_t>(c) << 2) ^ (reinterpret_cast<size_t>(g) >> 4);
  k ^= k >> 13;
  return &memo[(k >> 4) & (CONCATMEMO_SIZE - 1)];
}

} // namespace

void luaV_concatmemostale() {
  sweeps.fetch_add(1, std::memory_order_relaxed);
}

static void concatrun(lua_State *L, int total, int last);

void luaV_concat(lua_State *L, int total, int last) {
  /* two or three narrow strings: the join may be made already */
  if (total <= 3) {
    StkId first = L->base + last - total + 1;
    if (ttisstring(first) && ttisstring(first + 1) && (total == 2 || ttisstring(first + 2))) {
      TString *a = tsvalue(first), *b = tsvalue(first + 1);
      TString *c = total == 3 ? tsvalue(first + 2) : NULL;
      ConcatMemo *e = concatmemoentry(G(L), a, b, c);
      /* the universe's lock orders a sweep on another thread before this */
      unsigned long long now = sweeps.load(std::memory_order_relaxed);
      if (e != NULL && e->a == a && e->b == b && e->c == c && e->g == G(L) && e->sweep == now) {
        /* the text buffer grows as the join would grow it: its size is
           memory in use that a script sees counted */
        size_t need = c != NULL && c->tsv.len > 0 ? a->tsv.len + b->tsv.len + c->tsv.len
                      : b->tsv.len > 0            ? a->tsv.len + b->tsv.len
                                                  : 0;
        if (need > G(L)->buff.buffsize) luaZ_openspace(L, &G(L)->buff, need);
        setsvalue2s(first, e->result);
        return;
      }
      concatrun(L, total, last);
      if (e != NULL) { /* the pieces and the join are on the stack: alive now */
        e->g = G(L);
        e->a = a;
        e->b = b;
        e->c = c;
        e->result = tsvalue(first);
        e->sweep = sweeps.load(std::memory_order_relaxed);
      }
      return;
    }
  }
  concatrun(L, total, last);
}

static void concatrun(lua_State *L, int total, int last) {
  /* the last narrow or wide string decides the mode for the whole run */
  int wide = 0;
  for (StkId o = L->base + last; o > L->base + last - total; o--) {
    if (ttisstring(o)) break;
    if (ttiswstring(o)) { wide = 1; break; }
  }
  const size_t unit = wide ? sizeof(LuaWChar) : 1;
  do {
    StkId top = L->base + last + 1;
    int n = 2; /* number of elements handled in this pass (at least 2) */
    if (!concatpiece(L, top - 2, wide) || !concatpiece(L, top - 1, wide)) {
      /* the handler sees the first operand as text when it could be */
      if (ttisnumber(top - 2)) luaV_tostring(L, top - 2);
      if (!call_binTM(L, top - 2, top - 1, top - 2, TM_CONCAT))
        luaG_concaterror(L, top - 2, top - 1);
    }
    else if (!ttisnumber(top - 1) && tsvalue(top - 1)->tsv.len == 0) { /* nothing to add */
      if (ttisnumber(top - 2)) luaV_tostring(L, top - 2);
    }
    else {
      /* at least two string values; get as many as possible */
      unsigned long long tl = cast(unsigned long long, piecelen(top - 1)) +
                              cast(unsigned long long, piecelen(top - 2));
      char *buffer;
      int i;
      while (n < total && concatpiece(L, top - n - 1, wide)) { /* collect total length */
        tl += piecelen(top - n - 1);
        n++;
      }
      if (tl > MAX_SIZET) luaG_runerror(L, "string size overflow");
      if (tl * unit >= MAX_SIZET) luaG_runerror(L, "memory allocation error: block too big");
      buffer = luaZ_openspace(L, &G(L)->buff, cast(size_t, tl * unit));
      size_t used = 0;
      for (i = n; i > 0; i--) { /* concat all strings */
        const TObject *o = top - i;
        if (ttisnumber(o)) {
          char s[64];
          size_t l = cast(size_t, fmtnumber14(s, sizeof(s), nvalue(o)));
          memcpy(buffer + used, s, l);
          used += l;
        }
        else {
          size_t l = tsvalue(o)->tsv.len * unit;
          memcpy(buffer + used, getstr(tsvalue(o)), l);
          used += l;
        }
      }
      if (wide) {
        setwsvalue(top - n, luaS_newlwstr(L, reinterpret_cast<const LuaWChar *>(buffer),
                                          cast(size_t, tl)));
      }
      else {
        setsvalue2s(top - n, luaS_newlstr(L, buffer, cast(size_t, tl)));
      }
    }
    total -= n - 1; /* got `n' strings to create 1 new */
    last -= n - 1;
  } while (total > 1); /* repeat until only 1 result left */
}

/* raw read of the thread's global `name' (nil when the globals are no table) */
static const TObject *rawglobal(lua_State *L, TString *name) {
  return ttistable(gt(L)) ? luaH_getstr(hvalue(gt(L)), name) : &luaO_nilobject;
}

/* the low 32 bits of a number truncated toward zero to 64 bits; 0 beyond */
static inline lu_int32 tobits(lua_Number n) {
  if (!(n >= -9223372036854775808.0 && n < 9223372036854775808.0)) return 0;
  return static_cast<lu_int32>(static_cast<uint64_t>(static_cast<int64_t>(n)));
}

static inline lua_Number bitop(OpCode op, lua_Number a, lua_Number b) {
  lu_int32 x = tobits(a), y = tobits(b);
  switch (op) {
    case OP_BAND: return cast(lua_Number, x & y);
    case OP_BOR: return cast(lua_Number, x | y);
    case OP_SHL: return cast(lua_Number, cast(lu_int32, x << (y & 31)));
    case OP_SHR: return cast(lua_Number, x >> (y & 31));
    default: return cast(lua_Number, x ^ y); /* OP_POW */
  }
}

static void Arith(lua_State *L, StkId ra, const TObject *rb, const TObject *rc, TMS op) {
  TObject tempb, tempc;
  const TObject *b, *c;
  if ((b = luaV_tonumber(L, rb, &tempb)) != NULL &&
      (c = luaV_tonumber(L, rc, &tempc)) != NULL) {
    switch (op) {
      case TM_ADD: setnvalue(ra, nvalue(b) + nvalue(c)); break;
      case TM_SUB: setnvalue(ra, nvalue(b) - nvalue(c)); break;
      case TM_MUL: setnvalue(ra, nvalue(b) * nvalue(c)); break;
      case TM_DIV: setnvalue(ra, nvalue(b) / nvalue(c)); break;
      case TM_POW: {
        const TObject *f = rawglobal(L, G(L)->tmname[TM_POW]);
        ptrdiff_t res = savestack(L, ra);
        if (!ttisfunction(f))
          luaG_runerror(L, "`__pow' (`^' operator) is not a function");
        callTMres(L, f, b, c);
        ra = restorestack(L, res); /* previous call may change stack */
        setobjs2s(ra, L->top);
        break;
      }
      default: lua_assert(0); break;
    }
  }
  else if (!call_binTM(L, rb, rc, ra, op))
    luaG_aritherror(L, rb, rc);
}

/*
** Arithmetic on two whole numbers of 32 bits. The result is whole where it
** fits in 32 bits; otherwise it is the double that the same operation on
** the two doubles gives (which is exact for a sum or a difference, and -0
** for a zero product of a negative number).
*/
static inline void addwhole(TObject *ra, int64_t a, int64_t b) {
  int32_t r;
  if (fastcase(!__builtin_add_overflow(cast(int32_t, a), cast(int32_t, b), &r))) setivalue(ra, r)
  else setnvalue(ra, cast(lua_Number, a) + cast(lua_Number, b));
}

static inline void subwhole(TObject *ra, int64_t a, int64_t b) {
  int32_t r;
  if (fastcase(!__builtin_sub_overflow(cast(int32_t, a), cast(int32_t, b), &r))) setivalue(ra, r)
  else setnvalue(ra, cast(lua_Number, a) - cast(lua_Number, b));
}

static inline void mulwhole(TObject *ra, int64_t a, int64_t b) {
  int32_t r;
  if (fastcase(!__builtin_mul_overflow(cast(int32_t, a), cast(int32_t, b), &r) &&
               (r != 0 || (a | b) >= 0)))
    setivalue(ra, r)
  else setnvalue(ra, cast(lua_Number, a) * cast(lua_Number, b));
}

/* a quotient is a double, as it is for any two numbers */
static inline void divwhole(TObject *ra, int64_t a, int64_t b) {
  setnvalue(ra, cast(lua_Number, a) / cast(lua_Number, b));
}

/* whether a numeric `for' loop goes on with its next index `idx' */
template <typename N>
static inline bool forgoeson(N idx, N limit, N step) {
  return step > 0 ? idx <= limit : idx >= limit;
}

void luaV_quicken(Proto *p) {
  for (int pc = 0; pc < p->sizecode; pc++) {
    Instruction *ip = &p->code[pc];
    int op = GET_RAWOP(*ip);
    int b = GETARG_B(*ip);
    int c = GETARG_C(*ip);
    const TObject *kc = (c >= MAXSTACK && c - MAXSTACK < p->sizek) ? &p->k[c - MAXSTACK] : NULL;
    switch (op) {
      case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV:
        if (b >= MAXSTACK) {
          if (c < MAXSTACK && b - MAXSTACK < p->sizek && ttisnumber(&p->k[b - MAXSTACK]))
            SET_OPCODE(*ip, OPQ_ADDKR + (op - OP_ADD));
        }
        else if (c < MAXSTACK) SET_OPCODE(*ip, OPQ_ADDRR + (op - OP_ADD));
        else if (kc != NULL && ttisnumber(kc)) SET_OPCODE(*ip, OPQ_ADDRK + (op - OP_ADD));
        break;
      case OP_GETTABLE:
        if (c < MAXSTACK) SET_OPCODE(*ip, OPQ_GETINDEX);
        else if (kc != NULL && ttisstring(kc)) SET_OPCODE(*ip, OPQ_GETFIELD);
        break;
      case OP_SETTABLE:
        if (b < MAXSTACK) SET_OPCODE(*ip, OPQ_SETINDEX);
        else if (b - MAXSTACK < p->sizek && ttisstring(&p->k[b - MAXSTACK]))
          SET_OPCODE(*ip, OPQ_SETFIELD);
        break;
      case OP_SELF:
        if (kc != NULL && ttisstring(kc)) SET_OPCODE(*ip, OPQ_SELFK);
        break;
      case OP_EQ: case OP_LT: case OP_LE:
        if (b >= MAXSTACK) { /* `k < r' and `k <= r', as `r > k' and `r >= k' compile */
          if (op != OP_EQ && c < MAXSTACK && b - MAXSTACK < p->sizek &&
              ttisnumber(&p->k[b - MAXSTACK]))
            SET_OPCODE(*ip, OPQ_LTKR + (op - OP_LT));
          break;
        }
        if (c < MAXSTACK) SET_OPCODE(*ip, OPQ_EQRR + (op - OP_EQ));
        else if (kc != NULL && ttisnumber(kc)) SET_OPCODE(*ip, OPQ_EQRK + (op - OP_EQ));
        break;
      default:
        break;
    }
  }
  for (int i = 0; i < p->sizep; i++) luaV_quicken(p->p[i]);
}

/*
** some macros for common tasks in `luaV_execute'
*/

#define runtime_check(L, c) { if (!(c)) luaG_runerror(L, "bad code"); }

#define RA(i) (base + GETARG_A(i))
/* to be used after possible stack reallocation */
#define XRA(i) (L->base + GETARG_A(i))
#define RB(i) (base + GETARG_B(i))
/* a register or a constant: the array is chosen first, then indexed once */
static inline TObject *rkslot(TObject *base, TObject *k, unsigned int x) {
  return ((x < MAXSTACK) ? base : k - MAXSTACK) + x;
}
#define RKB(i) rkslot(base, k, GETARG_B(i))
#define RC(i) (base + GETARG_C(i))
#define RKC(i) rkslot(base, k, GETARG_C(i))
#define KBx(i) (k + GETARG_Bx(i))
/* the constant of an operand known to be one */
#define KC(i) (k + (GETARG_C(i) - MAXSTACK))
#define KB(i) (k + (GETARG_B(i) - MAXSTACK))


/*
** Line and count hooks. While either is on, every instruction goes through
** `hookcheck' first: the dispatch runs through `hooktab', whose every entry
** leads there. Hooks being set are looked for wherever one may have been set
** since: on entering and leaving functions, after anything that calls out
** (the runtime's own calls, handlers, native functions, the collector's
** finalisers and the hooks themselves), and on every jump taken, so that a
** hook set from outside (another thread, a signal) is seen before a loop
** goes round again. Hooks being cleared are seen by `hookcheck' itself.
*/
#define hooksdue() (L->hookmask & (LUA_MASKLINE | LUA_MASKCOUNT))
#define setdispatch() (disp = hooksdue() ? hooktab : disptab)
#define checkhooks() { if (rarecase(hooksdue())) disp = hooktab; }
/* a jump, or a frame change, that ends the instruction: the next one is
   dispatched at once, through `hookson' when a hook is due */
#define dojump(pc, i) { (pc) += (i); if (rarecase(hooksdue())) goto hookson; }
#define nexthooked() { if (rarecase(hooksdue())) goto hookson; vmbreak; }

/* runs `x', which may reallocate the stack or set a hook, then reloads
   `base' and looks for hooks */
#define Protect(x) { savepc(); x; base = L->base; checkhooks(); }

#define savepc() (pcslot = pc)

/* the running closure, which the frame holds just below its base; read
   from there where needed instead of being kept in a register */
#define curcl() (&clvalue(base - 1)->l)

/* ra := b op c: two whole numbers through `whole', two doubles directly,
   a whole number and a double as two doubles; anything else through
   conversions and handlers. Past the one test for two whole numbers, the
   first operand's form is asked first, so that each mix has its own short
   path (a constant operand keeps its form, and most registers do) */
#define arith_numbers(ra, b, c, op, whole, tm) { \
    if (fastcase(ttisbothint(b, c))) whole(ra, ivalue(b), ivalue(c)); \
    else if (fastcase(ttisfloat(b))) { \
      if (fastcase(ttisfloat(c))) setnvalue(ra, fltvalue(b) op fltvalue(c)) \
      else if (fastcase(ttisint(c))) setnvalue(ra, fltvalue(b) op cast(lua_Number, ivalue(c))) \
      else Protect(Arith(L, ra, b, c, tm)); \
    } \
    else if (ttisint(b) && ttisfloat(c)) setnvalue(ra, cast(lua_Number, ivalue(b)) op fltvalue(c)) \
    else \
      Protect(Arith(L, ra, b, c, tm)); \
    vmbreak; \
  }

/* the variants for two registers, and for a register and a number constant
   on either side */
#define arith_rr(op, whole, tm) { \
    StkId ra = RA(i); \
    TObject *rb = RB(i); \
    TObject *rc = RC(i); \
    arith_numbers(ra, rb, rc, op, whole, tm) \
  }
#define arith_k(op, whole, tm, lhs, rhs) { \
    StkId ra = RA(i); \
    TObject *l_ = (lhs); \
    TObject *r_ = (rhs); \
    arith_numbers(ra, l_, r_, op, whole, tm) \
  }

/* r := t[key] without leaving the loop where the raw value is not nil; an
   element of the array part finishes on its own path */
#define gettable_fast(r, t, key) { \
    if (ttistable(t)) { \
      Table *h = hvalue(t); \
      unsigned int idx; \
      const TObject *v; \
      if (fastcase(ttisint(key))) { \
        if (fastcase(inarrayint(h, ivalue(key), &idx) && !ttisnil(v = &h->array[idx]))) { \
          setobj2s(r, v); \
          vmbreak; \
        } \
      } \
      else if (ttisfloat(key) && inarray(h, fltvalue(key), &idx) && \
               !ttisnil(v = &h->array[idx])) { \
        setobj2s(r, v); \
        vmbreak; \
      } \
      if (!ttisnil(v = fastget(h, key))) { \
        setobj2s(r, v); \
        vmbreak; \
      } \
    } \
  }

/* r := the method `name' of the table t without leaving the loop: found in
   the table itself or one `__index' table away, where most methods live */
#define self_fast(r, t, name) { \
    if (fastcase(ttistable(t))) { \
      Table *h = hvalue(t); \
      const TObject *v = luaH_getstr(h, tsvalue(name)); \
      if (fastcase(ttisnil(v))) { \
        const TObject *tm = fasttm(L, h->metatable, TM_INDEX); \
        if (fastcase(tm != NULL && ttistable(tm))) v = luaH_getstr(hvalue(tm), tsvalue(name)); \
      } \
      if (fastcase(!ttisnil(v))) { \
        setobj2s(r, v); \
        vmbreak; \
      } \
    } \
  }

/* t[key] := v without leaving the loop: into the array part, or at an
   existing number or string key, or at a new string key where no handler
   is due */
#define settable_fast(t, key, v) { \
    if (fastcase(ttistable(t))) { \
      Table *h = hvalue(t); \
      if (fastcase(ttisnumber(key))) { \
        unsigned int idx; \
        TObject *slot; \
        if (fastcase(ttisint(key)) ? inarrayint(h, ivalue(key), &idx) \
                                   : inarray(h, fltvalue(key), &idx)) { \
          slot = &h->array[idx]; \
          /* the handler is asked first: without one the old value is never \
             read, and the store need not wait for it to come from memory */ \
          if (fastcase(fasttm(L, h->metatable, TM_NEWINDEX) == NULL || !ttisnil(slot))) { \
            if (rarecase(ttisnil(v))) luaH_nilat(h, cast(int, idx) + 1); \
            setobj2t(slot, v); \
            vmbreak; \
          } \
        } \
        else { /* an existing key of the hash part: a raw store */ \
          slot = cast(TObject *, luaH_getnumhash(h, nvalue(key))); \
          if (!ttisnil(slot)) { \
            if (rarecase(ttisnil(v))) luaH_nilatnum(h, nvalue(key)); \
            setobj2t(slot, v); \
            vmbreak; \
          } \
        } \
      } \
      else if (ttisstring(key)) { \
        TObject *slot = cast(TObject *, luaH_getstr(h, tsvalue(key))); \
        if (!ttisnil(slot)) { /* existing key: a raw store */ \
          h->flags = 0; \
          setobj2t(slot, v); \
          vmbreak; \
        } \
        if (fasttm(L, h->metatable, TM_NEWINDEX) == NULL) { /* a new key, no handler */ \
          savepc(); \
          slot = luaH_setstr(L, h, tsvalue(key)); \
          setobj2t(slot, v); \
          vmbreak; \
        } \
      } \
    } \
  }

/* res := whether b equals c; values of different types are never equal,
   save the two forms of a number */
#define equal_values(res, b, c) { \
    if (ttype(b) != ttype(c)) res = numsequal(b, c); \
    else if (fastcase(ttisint(b))) res = (ivalue(b) == ivalue(c)); \
    else if (fastcase(ttisfloat(b))) res = (fltvalue(b) == fltvalue(c)); \
    else Protect(res = luaV_equalval(L, b, c)); \
  }

/* the end of a test: the jump that follows it is taken when the outcome
   `res' is the one the test asks for (its argument A), skipped otherwise */
#define condjump(res) { \
    if ((res) != GETARG_A(i)) pc++; \
    else dojump(pc, GETARG_sBx(*pc) + 1); \
    vmbreak; \
  }

/* res := b op c for an order comparison, as arith_numbers computes */
#define compare_numbers(res, b, c, op, slow) { \
    if (fastcase(ttisbothint(b, c))) res = (ivalue(b) op ivalue(c)); \
    else if (fastcase(ttisfloat(b))) { \
      if (fastcase(ttisfloat(c))) res = (fltvalue(b) op fltvalue(c)); \
      else if (fastcase(ttisint(c))) res = (fltvalue(b) op cast(lua_Number, ivalue(c))); \
      else Protect(res = slow(L, b, c)); \
    } \
    else if (ttisint(b) && ttisfloat(c)) res = (cast(lua_Number, ivalue(b)) op fltvalue(c)); \
    else Protect(res = slow(L, b, c)); \
  }

/* order comparisons of two registers, and of a register and a number
   constant on either side */
#define compare_rr(op, slow) { \
    TObject *rb = RB(i); \
    TObject *rc = RC(i); \
    int res; \
    compare_numbers(res, rb, rc, op, slow) \
    condjump(res) \
  }
#define compare_k(op, slow, lhs, rhs) { \
    TObject *l_ = (lhs); \
    TObject *r_ = (rhs); \
    int res; \
    compare_numbers(res, l_, r_, op, slow) \
    condjump(res) \
  }

/* two numbers computed here; anything else through conversions and handlers */
#define arith_op(op, whole, tm) { \
    StkId ra = RA(i); \
    TObject *rb = RKB(i); \
    TObject *rc = RKC(i); \
    arith_numbers(ra, rb, rc, op, whole, tm) \
  }

/*
** Enters and runs the native function at `func' (its arguments up to the
** top) as luaD_precall does when no call hook is set; gives the position of
** its first result, above the top when it yielded.
*/
static inline StkId callnative(lua_State *L, StkId func) {
  ptrdiff_t funcr = savestack(L, func);
  luaD_checkstack(L, LUA_MINSTACK); /* ensure minimum stack size */
  CallInfo *ci = ++L->ci;
  L->base = ci->base = restorestack(L, funcr) + 1;
  ci->top = L->top + LUA_MINSTACK;
  ci->state = CI_C;
  lua_CFunction f = clvalue(L->base - 1)->c.f;
  int n;
  {
    LuaUnlockGuard unlocked(L);
    n = (*f)(L);
  }
  return L->top - n;
}

/* luaD_poscall, without its call when no return hook is set */
static inline void poscall(lua_State *L, int wanted, StkId firstResult) {
  if (rarecase(L->hookmask & LUA_MASKRET)) luaD_poscall(L, wanted, firstResult);
  else luaD_movereturn(L, wanted, firstResult);
}

/* after a C function ran: a yield suspends this frame, otherwise the
   results move into place */
#define finish_ccall(firstResult, nresults) { \
    if ((firstResult) > L->top) { /* yield? */ \
      lua_assert(L->ci->state == (CI_C | CI_YIELD)); \
      (L->ci - 1)->u.l.savedpc = pc; \
      (L->ci - 1)->state = CI_SAVEDPC; \
      return NULL; \
    } \
    poscall(L, nresults, firstResult); \
    if ((nresults) >= 0) L->top = L->ci->top; \
    base = L->base; \
    nexthooked(); \
  }

/* R(A) := t[key] where the raw value is nil or t is not a table */
#define index_slow(t, key, isTable) { \
    const TObject *v_; \
    if (isTable && (hvalue(t)->metatable->flags & (1u << TM_INDEX))) /* known: no __index */ \
      v_ = &luaO_nilobject; \
    else if (isTable) Protect(v_ = luaV_index(L, t, key, 0)) \
    else Protect(v_ = luaV_getnotable(L, t, key, 0)) \
    setobj2s(RA(i), v_); \
  }

StkId luaV_execute(lua_State *L) {
  TObject *k;
  const Instruction *pc;
  /* the debug interface reads the running position through this slot, which
     is refreshed before anything that may raise, call out or allocate, so
     that `pc' itself can live in a register */
  const Instruction *pcslot = NULL;
  StkId base;
  Instruction i;

  /* indexed by the instruction's low byte, which holds the opcode and two
     bits of its first argument: the table repeats the opcodes' labels once
     for each value of those two bits, so that taking the index is one byte
     extension instead of a copy and a mask */
#define OPLABELS \
    &&L_OP_MOVE, &&L_OP_LOADK, &&L_OP_LOADBOOL, &&L_OP_LOADNIL, \
    &&L_OP_GETUPVAL, &&L_OP_GETGLOBAL, &&L_OP_GETTABLE, &&L_OP_SETGLOBAL, \
    &&L_OP_SETUPVAL, &&L_OP_SETTABLE, &&L_OP_NEWTABLE, &&L_OP_SELF, \
    &&L_OP_ADD, &&L_OP_SUB, &&L_OP_MUL, &&L_OP_DIV, \
    &&L_OP_BAND, &&L_OP_BOR, &&L_OP_SHL, &&L_OP_SHR, \
    &&L_OP_POW, &&L_OP_UNM, &&L_OP_NOT, &&L_OP_CONCAT, \
    &&L_OP_JMP, &&L_OP_EQ, &&L_OP_LT, &&L_OP_LE, \
    &&L_OP_TEST, &&L_OP_CALL, &&L_OP_TAILCALL, &&L_OP_RETURN, \
    &&L_OP_FORLOOP, &&L_OP_TFORLOOP, &&L_OP_TFORPREP, &&L_OP_SETLIST, \
    &&L_OP_SETLISTO, &&L_OP_CLOSE, &&L_OP_CLOSURE, \
    &&L_OPQ_ADDRR, &&L_OPQ_SUBRR, &&L_OPQ_MULRR, &&L_OPQ_DIVRR, \
    &&L_OPQ_ADDRK, &&L_OPQ_SUBRK, &&L_OPQ_MULRK, &&L_OPQ_DIVRK, \
    &&L_OPQ_GETFIELD, &&L_OPQ_GETINDEX, &&L_OPQ_SETFIELD, &&L_OPQ_SELFK, \
    &&L_OPQ_EQRR, &&L_OPQ_LTRR, &&L_OPQ_LERR, &&L_OPQ_EQRK, &&L_OPQ_LTRK, &&L_OPQ_LERK, \
    &&L_OPQ_ADDKR, &&L_OPQ_SUBKR, &&L_OPQ_MULKR, &&L_OPQ_DIVKR, &&L_OPQ_SETINDEX, \
    &&L_OPQ_LTKR, &&L_OPQ_LEKR
  static const void *const oplabels[] = {OPLABELS};
  static_assert(SIZE_OP == 6 && sizeof(oplabels) / sizeof(oplabels[0]) == OPQ_LAST &&
                OPQ_LAST == 64, "the dispatch table lists every variant");
  static const void *const disptab[4 << SIZE_OP] = {OPLABELS, OPLABELS, OPLABELS, OPLABELS};
#undef OPLABELS
#define HOOK8 &&hookcheck, &&hookcheck, &&hookcheck, &&hookcheck, \
              &&hookcheck, &&hookcheck, &&hookcheck, &&hookcheck
#define HOOK64 HOOK8, HOOK8, HOOK8, HOOK8, HOOK8, HOOK8, HOOK8, HOOK8
  static const void *const hooktab[4 << SIZE_OP] = {HOOK64, HOOK64, HOOK64, HOOK64};
#undef HOOK64
#undef HOOK8
  const void *const *disp;

#define vmdispatch() \
  { i = *pc++; \
    goto *disp[static_cast<lu_byte>(i)]; }
#define vmcase(l) L_##l:
#define vmbreak vmdispatch()

callentry: /* entry point when calling new functions */
  L->ci->u.l.pc = &pcslot;
  if ((L->hookmask & LUA_MASKCALL) &&
      L->ci->u.l.savedpc == clvalue(L->base - 1)->l.p->code) /* not a resumption */
    luaD_callhook(L, LUA_HOOKCALL, -1);
retentry: /* entry point when returning to old functions */
  L->ci->u.l.pc = &pcslot;
  L->ci->state = CI_HASFRAME; /* activate frame */
  pc = L->ci->u.l.savedpc;
  k = clvalue(L->base - 1)->l.p->k;
  base = L->base;
  setdispatch();
  vmdispatch();

hookson: /* a hook came due at a jump or a frame change */
  disp = hooktab;
  vmdispatch();

hookcheck:
  /* the count runs down only while the count hook is set */
  if (((L->hookmask & LUA_MASKCOUNT) && --L->hookcount == 0) ||
      (L->hookmask & LUA_MASKLINE)) {
    savepc();
    traceexec(L);
    if (L->ci->state & CI_YIELD) { /* did hook yield? */
      L->ci->u.l.savedpc = pc - 1;
      L->ci->state = CI_YIELD | CI_SAVEDPC;
      return NULL;
    }
    base = L->base;
  }
  setdispatch();
  goto *disptab[GET_RAWOP(i)];

  vmcase(OP_MOVE) {
    StkId ra = RA(i);
    setobjs2s(ra, RB(i));
    vmbreak;
  }
  vmcase(OP_LOADK) {
    StkId ra = RA(i);
    setobj2s(ra, KBx(i));
    vmbreak;
  }
  vmcase(OP_LOADBOOL) {
    StkId ra = RA(i);
    setbvalue(ra, GETARG_B(i));
    if (GETARG_C(i)) pc++; /* skip next instruction (if C) */
    vmbreak;
  }
  vmcase(OP_LOADNIL) {
    StkId ra = RA(i);
    TObject *rb = RB(i);
    do {
      setnilvalue(rb--);
    } while (rb >= ra);
    vmbreak;
  }
  vmcase(OP_GETUPVAL) {
    StkId ra = RA(i);
    int b = GETARG_B(i);
    setobj2s(ra, curcl()->upvals[b]->v);
    vmbreak;
  }
  vmcase(OP_GETGLOBAL) {
    StkId ra = RA(i);
    TObject *rb = KBx(i);
    const TObject *v;
    LClosure *cl = curcl();
    lua_assert(ttisstring(rb) && ttistable(&cl->g));
    if (fastcase(ttistable(&cl->g)) &&
        fastcase(!ttisnil(v = luaH_getstr(hvalue(&cl->g), tsvalue(rb))))) {
      setobj2s(ra, v);
    }
    else
      index_slow(&cl->g, rb, ttistable(&cl->g));
    vmbreak;
  }
  vmcase(OP_GETTABLE) {
    StkId ra = RA(i);
    StkId rb = RB(i);
    TObject *rc = RKC(i);
    gettable_fast(ra, rb, rc);
    index_slow(rb, rc, ttistable(rb));
    vmbreak;
  }
  vmcase(OPQ_GETFIELD) {
    StkId ra = RA(i);
    StkId rb = RB(i);
    TObject *kc = KC(i);
    const TObject *v;
    if (fastcase(ttistable(rb)) && fastcase(!ttisnil(v = luaH_getstr(hvalue(rb), tsvalue(kc))))) {
      setobj2s(ra, v);
    }
    else
      index_slow(rb, kc, ttistable(rb));
    vmbreak;
  }
  vmcase(OPQ_GETINDEX) {
    StkId ra = RA(i);
    StkId rb = RB(i);
    TObject *rc = RC(i);
    gettable_fast(ra, rb, rc);
    index_slow(rb, rc, ttistable(rb));
    vmbreak;
  }
  vmcase(OP_SETGLOBAL) {
    StkId ra = RA(i);
    LClosure *cl = curcl();
    lua_assert(ttisstring(KBx(i)) && ttistable(&cl->g));
    if (ttistable(&cl->g)) {
      Table *h = hvalue(&cl->g);
      TObject *slot = cast(TObject *, luaH_getstr(h, tsvalue(KBx(i))));
      if (!ttisnil(slot)) { /* existing global: a raw store */
        h->flags = 0;
        setobj2t(slot, ra);
        vmbreak;
      }
    }
    Protect(luaV_settable(L, &cl->g, KBx(i), ra));
    vmbreak;
  }
  vmcase(OP_SETUPVAL) {
    StkId ra = RA(i);
    UpVal *uv = curcl()->upvals[GETARG_B(i)];
    setobj(uv->v, ra);
    vmbreak;
  }
  vmcase(OP_SETTABLE) {
    StkId ra = RA(i);
    TObject *rb = RKB(i);
    TObject *rc = RKC(i);
    settable_fast(ra, rb, rc);
    Protect(luaV_settable(L, ra, rb, rc));
    vmbreak;
  }
  vmcase(OPQ_SETINDEX) {
    StkId ra = RA(i);
    TObject *rb = RB(i);
    TObject *rc = RKC(i);
    settable_fast(ra, rb, rc);
    Protect(luaV_settable(L, ra, rb, rc));
    vmbreak;
  }
  vmcase(OPQ_SETFIELD) {
    StkId ra = RA(i);
    TObject *kb = KB(i);
    TObject *rc = RKC(i);
    if (fastcase(ttistable(ra))) {
      Table *h = hvalue(ra);
      TObject *slot = cast(TObject *, luaH_getstr(h, tsvalue(kb)));
      if (fastcase(!ttisnil(slot))) { /* existing key: a raw store */
        h->flags = 0;
        setobj2t(slot, rc);
        vmbreak;
      }
      if (fasttm(L, h->metatable, TM_NEWINDEX) == NULL) { /* a new key, no handler */
        savepc();
        slot = luaH_setstr(L, h, tsvalue(kb));
        setobj2t(slot, rc);
        vmbreak;
      }
    }
    Protect(luaV_settable(L, ra, kb, rc));
    vmbreak;
  }
  vmcase(OP_NEWTABLE) {
    StkId ra = RA(i);
    int b = GETARG_B(i);
    /* an exponent beyond the array limit (only in a forged chunk) must not
       overflow the shift: it asks for a size that the table refuses */
    b = ((b >> 3) > MAXBITS) ? twoto(MAXBITS) + 1 : fb2int(b);
    savepc();
    sethvalue(ra, luaH_new(L, b, GETARG_C(i)));
    Protect(luaC_checkGC(L));
    vmbreak;
  }
  vmcase(OP_SELF) {
    StkId ra = RA(i);
    StkId rb = RB(i);
    TObject *rc = RKC(i);
    savepc();
    runtime_check(L, ttisstring(rc));
    setobjs2s(ra + 1, rb);
    self_fast(ra, rb, rc);
    index_slow(rb, rc, ttistable(rb));
    vmbreak;
  }
  vmcase(OPQ_SELFK) {
    StkId ra = RA(i);
    StkId rb = RB(i);
    TObject *kc = KC(i);
    setobjs2s(ra + 1, rb);
    self_fast(ra, rb, kc);
    index_slow(rb, kc, ttistable(rb));
    vmbreak;
  }
  vmcase(OP_ADD) arith_op(+, addwhole, TM_ADD)
  vmcase(OP_SUB) arith_op(-, subwhole, TM_SUB)
  vmcase(OP_MUL) arith_op(*, mulwhole, TM_MUL)
  vmcase(OP_DIV) arith_op(/, divwhole, TM_DIV)
  vmcase(OPQ_ADDRR) arith_rr(+, addwhole, TM_ADD)
  vmcase(OPQ_SUBRR) arith_rr(-, subwhole, TM_SUB)
  vmcase(OPQ_MULRR) arith_rr(*, mulwhole, TM_MUL)
  vmcase(OPQ_DIVRR) arith_rr(/, divwhole, TM_DIV)
  vmcase(OPQ_ADDRK) arith_k(+, addwhole, TM_ADD, RB(i), KC(i))
  vmcase(OPQ_SUBRK) arith_k(-, subwhole, TM_SUB, RB(i), KC(i))
  vmcase(OPQ_MULRK) arith_k(*, mulwhole, TM_MUL, RB(i), KC(i))
  vmcase(OPQ_DIVRK) arith_k(/, divwhole, TM_DIV, RB(i), KC(i))
  vmcase(OPQ_ADDKR) arith_k(+, addwhole, TM_ADD, KB(i), RC(i))
  vmcase(OPQ_SUBKR) arith_k(-, subwhole, TM_SUB, KB(i), RC(i))
  vmcase(OPQ_MULKR) arith_k(*, mulwhole, TM_MUL, KB(i), RC(i))
  vmcase(OPQ_DIVKR) arith_k(/, divwhole, TM_DIV, KB(i), RC(i))
  vmcase(OP_BAND)
  vmcase(OP_BOR)
  vmcase(OP_SHL)
  vmcase(OP_SHR) {
    StkId ra = RA(i);
    TObject *rb = RKB(i);
    TObject *rc = RKC(i);
    if (ttisnumber(rb) && ttisnumber(rc)) {
      setnvalue(ra, bitop(static_cast<OpCode>(GET_RAWOP(i)), nvalue(rb), nvalue(rc)));
    }
    else /* no handler is consulted for the bitwise operators */
      Protect(luaG_aritherror(L, rb, rc));
    vmbreak;
  }
  vmcase(OP_POW) {
    StkId ra = RA(i);
    TObject *rb = RKB(i);
    TObject *rc = RKC(i);
    if (ttisnumber(rb) && ttisnumber(rc)) {
      setnvalue(ra, bitop(OP_POW, nvalue(rb), nvalue(rc)));
    }
    else
      Protect(Arith(L, ra, rb, rc, TM_POW));
    vmbreak;
  }
  vmcase(OP_UNM) {
    StkId ra = RA(i);
    const TObject *rb = RB(i);
    TObject temp;
    if (fastcase(ttisint(rb)) && ivalue(rb) != 0 && ivalue(rb) != INT32_MIN) {
      /* -0 and 2^31 are doubles */
      setivalue(ra, -ivalue(rb));
    }
    else if (tonumber(L, rb, &temp)) {
      setnvalue(ra, -nvalue(rb));
    }
    else {
      setnilvalue(&temp);
      Protect(
        if (!call_binTM(L, RB(i), &temp, ra, TM_UNM))
          luaG_aritherror(L, RB(i), &temp);
      );
    }
    vmbreak;
  }
  vmcase(OP_NOT) {
    StkId ra = RA(i);
    int res = l_isfalse(RB(i)); /* next assignment may change this value */
    setbvalue(ra, res);
    vmbreak;
  }
  vmcase(OP_CONCAT) {
    int b = GETARG_B(i);
    int c = GETARG_C(i);
    Protect(luaV_concat(L, c - b + 1, c)); /* may change `base' (and `ra') */
    setobjs2s(RA(i), base + b);
    Protect(luaC_checkGC(L));
    vmbreak;
  }
  vmcase(OP_JMP) {
    dojump(pc, GETARG_sBx(i));
    vmbreak;
  }
  vmcase(OP_EQ) { /* skip next instruction if test fails */
    TObject *rb = RKB(i);
    TObject *rc = RKC(i);
    int res;
    equal_values(res, rb, rc)
    condjump(res)
  }
  vmcase(OP_LT) {
    TObject *rb = RKB(i);
    TObject *rc = RKC(i);
    int res;
    compare_numbers(res, rb, rc, <, luaV_lessthan)
    condjump(res)
  }
  vmcase(OP_LE) {
    TObject *rb = RKB(i);
    TObject *rc = RKC(i);
    int res;
    compare_numbers(res, rb, rc, <=, luaV_lessequal)
    condjump(res)
  }
  vmcase(OPQ_EQRR) {
    TObject *rb = RB(i);
    TObject *rc = RC(i);
    int res;
    equal_values(res, rb, rc)
    condjump(res)
  }
  vmcase(OPQ_LTRR) compare_rr(<, luaV_lessthan)
  vmcase(OPQ_LERR) compare_rr(<=, luaV_lessequal)
  vmcase(OPQ_EQRK) { /* a value of another type never equals the number */
    TObject *rb = RB(i);
    TObject *kc = KC(i);
    int res;
    if (fastcase(ttisbothint(rb, kc))) res = (ivalue(rb) == ivalue(kc));
    else res = ttisnumber(rb) && nvalue(rb) == nvalue(kc);
    condjump(res)
  }
  vmcase(OPQ_LTRK) compare_k(<, luaV_lessthan, RB(i), KC(i))
  vmcase(OPQ_LERK) compare_k(<=, luaV_lessequal, RB(i), KC(i))
  vmcase(OPQ_LTKR) compare_k(<, luaV_lessthan, KB(i), RC(i))
  vmcase(OPQ_LEKR) compare_k(<=, luaV_lessequal, KB(i), RC(i))
  vmcase(OP_TEST) {
    StkId ra = RA(i);
    TObject *rb = RB(i);
    if (l_isfalse(rb) == GETARG_C(i)) pc++;
    else {
      setobjs2s(ra, rb);
      dojump(pc, GETARG_sBx(*pc) + 1);
    }
    vmbreak;
  }
  vmcase(OP_CALL) {
    StkId ra = RA(i);
    StkId firstResult;
    int b = GETARG_B(i);
    int nresults;
    if (b != 0) L->top = ra + b; /* else previous instruction set top */
    if (fastcase(ttisfunction(ra) && !clvalue(ra)->l.isC && !clvalue(ra)->l.p->is_vararg &&
                 L->ci + 1 != L->end_ci)) { /* a script function: enter it here */
      Proto *p = clvalue(ra)->l.p;
      StkId top = L->top;
      if ((char *)L->stack_last - (char *)top <= p->maxstacksize * (int)sizeof(TObject)) {
        ptrdiff_t rar = savestack(L, ra);
        savepc();
        luaD_growstack(L, p->maxstacksize);
        ra = restorestack(L, rar);
        top = L->top;
      }
      CallInfo *ci = L->ci;
      ci->u.l.savedpc = pc;
      ci->state = (CI_SAVEDPC | CI_CALLING);
      base = ra + 1;
      StkId ftop = base + p->maxstacksize;
      luaD_clearframe(top, ftop);
      ci++;
      L->ci = ci;
      L->base = ci->base = base;
      L->top = ci->top = ftop;
      ci->u.l.tailcalls = 0;
      pc = p->code;
      if (L->hookmask & (LUA_MASKCALL | LUA_MASKLINE | LUA_MASKCOUNT)) {
        ci->u.l.savedpc = pc; /* starting point */
        ci->state = CI_SAVEDPC;
        goto callentry; /* which runs the call hook and sets the dispatch */
      }
      /* no hook: start the new frame right here; its position is read
         through `pcslot' while it runs */
      ci->u.l.pc = &pcslot;
      ci->state = CI_HASFRAME;
      k = p->k;
      vmbreak;
    }
    nresults = GETARG_C(i) - 1;
    savepc();
    if (ttisfunction(ra) && clvalue(ra)->c.isC && L->ci + 1 != L->end_ci &&
        !(L->hookmask & LUA_MASKCALL)) { /* a native function: run it here */
      if (!(L->hookmask & LUA_MASKRET) && L->stack_last - L->top > LUA_MINSTACK) {
        /* one the library lets the loop answer itself, where no hook would
           see it and its frame would not grow the stack (lbuiltin.h) */
        lua_InlineFunction run = luaV_inlineof(&clvalue(ra)->c);
        int nr;
        if (run != NULL && (nr = run(L, ra, cast(int, L->top - ra) - 1)) >= 0) {
          if (nr > 0) setobj2s(L->top, ra); /* where the function pushes it */
          if (nresults < 0)
            L->top = ra + nr;
          else {
            for (int j = nr; j < nresults; j++) setnilvalue(ra + j);
            L->top = L->ci->top;
          }
          vmbreak;
        }
      }
      firstResult = callnative(L, ra);
      finish_ccall(firstResult, nresults)
    }
    firstResult = luaD_precall(L, ra);
    if (firstResult)
      finish_ccall(firstResult, nresults)
    /* it is a Lua function: `call' it */
    (L->ci - 1)->u.l.savedpc = pc;
    (L->ci - 1)->state = (CI_SAVEDPC | CI_CALLING);
    goto callentry;
  }
  vmcase(OP_TAILCALL) {
    StkId ra = RA(i);
    StkId func;
    StkId pfunc;
    CallInfo *ci;
    StkId firstResult;
    int b = GETARG_B(i);
    if (b != 0) L->top = ra + b; /* else previous instruction set top */
    lua_assert(GETARG_C(i) - 1 == LUA_MULTRET);
    savepc();
    if (fastcase(ttisfunction(ra) && !clvalue(ra)->l.isC && !clvalue(ra)->l.p->is_vararg &&
                 L->ci + 1 != L->end_ci)) {
      /* a script function takes this frame's place directly; the stack
         grows exactly when entering it through a new frame would */
      Proto *p = clvalue(ra)->l.p;
      if ((char *)L->stack_last - (char *)L->top <= p->maxstacksize * (int)sizeof(TObject)) {
        ptrdiff_t rar = savestack(L, ra);
        luaD_growstack(L, p->maxstacksize);
        ra = restorestack(L, rar);
        base = L->base;
      }
      if (L->openupval != NULL && gcotouv(L->openupval)->v >= base) luaF_close(L, base);
      StkId top = L->top;
      func = base - 1;
      for (pfunc = ra; pfunc < top; pfunc++, func++) /* move function and arguments down */
        setobjs2s(func, pfunc);
      StkId ftop = base + p->maxstacksize;
      luaD_clearframe(func, ftop);
      ci = L->ci;
      L->top = ci->top = ftop;
      ci->u.l.tailcalls++; /* one more call lost */
      pc = p->code;
      if (L->hookmask & (LUA_MASKCALL | LUA_MASKLINE | LUA_MASKCOUNT)) {
        ci->u.l.savedpc = pc;
        ci->state = CI_SAVEDPC;
        goto callentry;
      }
      k = p->k;
      vmbreak;
    }
    if (ttisfunction(ra) && clvalue(ra)->c.isC && L->ci + 1 != L->end_ci &&
        !(L->hookmask & LUA_MASKCALL)) { /* a native function: run it here */
      firstResult = callnative(L, ra);
      finish_ccall(firstResult, LUA_MULTRET)
    }
    firstResult = luaD_precall(L, ra);
    if (firstResult) /* the RETURN that follows hands the results on */
      finish_ccall(firstResult, LUA_MULTRET)
    /* tail call: put new frame in place of previous one */
    ci = L->ci - 1; /* previous frame */
    func = ci->base - 1; /* function of the frame being replaced */
    pfunc = L->ci->base - 1; /* function of the new frame */
    if (L->openupval != NULL && gcotouv(L->openupval)->v >= ci->base) luaF_close(L, ci->base);
    {
      int aux;
      for (aux = 0; pfunc + aux < L->top; aux++) /* move frame down */
        setobjs2s(func + aux, pfunc + aux);
      ci->top = L->top = func + aux; /* correct top */
    }
    ci->base = L->base = func + 1;
    ci->u.l.savedpc = L->ci->u.l.savedpc;
    ci->u.l.tailcalls++; /* one more call lost */
    ci->state = CI_SAVEDPC;
    L->ci--; /* remove new frame */
    goto callentry;
  }
  vmcase(OP_RETURN) {
    StkId ra = RA(i);
    CallInfo *ci = L->ci - 1; /* previous function frame */
    int b = GETARG_B(i);
    StkId top = (b != 0) ? ra + b - 1 : L->top;
    lua_assert(L->ci->state & CI_HASFRAME);
    if (L->openupval != NULL && gcotouv(L->openupval)->v >= base) luaF_close(L, base);
    /* previous function was running `here'? */
    /* any hook takes the long way, which also sets the dispatch */
    if (!(ci->state & CI_CALLING) ||
        (L->hookmask & (LUA_MASKRET | LUA_MASKLINE | LUA_MASKCOUNT))) {
      L->top = top;
      L->ci->state = CI_SAVEDPC; /* deactivate current function */
      L->ci->u.l.savedpc = pc;
      if (!(ci->state & CI_CALLING))
        return ra; /* no: return */
      int nresults;
      lua_assert(ttisfunction(ci->base - 1) && (ci->state & CI_SAVEDPC));
      nresults = GETARG_C(*(ci->u.l.savedpc - 1)) - 1;
      savepc();
      luaD_poscall(L, nresults, ra);
      if (nresults >= 0) L->top = L->ci->top;
      goto retentry;
    }
    else { /* the results move down to the function's slot */
      lua_assert(ttisfunction(ci->base - 1) && (ci->state & CI_SAVEDPC));
      pc = ci->u.l.savedpc;
      int wanted = GETARG_C(*(pc - 1)) - 1;
      StkId res = base - 1;
      L->ci = ci;
      base = ci->base;
      L->base = base;
      if (wanted >= 0) {
        for (; wanted != 0 && ra < top; wanted--) {
          setobjs2s(res, ra);
          res++; ra++;
        }
        for (; wanted > 0; wanted--) {
          setnilvalue(res);
          res++;
        }
        L->top = ci->top;
      }
      else {
        while (ra < top) {
          setobjs2s(res, ra);
          res++; ra++;
        }
        L->top = res;
      }
      ci->u.l.pc = &pcslot;
      ci->state = CI_HASFRAME; /* activate frame */
      k = clvalue(base - 1)->l.p->k;
      vmbreak;
    }
  }
  vmcase(OP_FORLOOP) {
    StkId ra = RA(i);
    if (fastcase(ttisbothint(ra, ra + 1) && ttisint(ra + 2))) {
      /* no overflow in 64 bits; an index kept is within the limit, so
         within 32 bits */
      int64_t step = ivalue(ra + 2);
      int64_t idx = ivalue(ra) + step; /* increment index */
      if (forgoeson(idx, ivalue(ra + 1), step)) {
        ra->value.iv = idx; /* update index */
        dojump(pc, GETARG_sBx(i)); /* jump back */
      }
      vmbreak;
    }
    if (fastcase(ttisnumber(ra) && ttisnumber(ra + 1) && ttisnumber(ra + 2))) {
      lua_Number step = nvalue(ra + 2);
      lua_Number idx = nvalue(ra) + step; /* increment index */
      if (forgoeson(idx, nvalue(ra + 1), step)) {
        setnumvalue(ra, idx); /* update index */
        dojump(pc, GETARG_sBx(i)); /* jump back */
      }
      vmbreak;
    }
    else {
      lua_Number step, idx, limit;
      const TObject *plimit = ra + 1;
      savepc();
      const TObject *pstep = ra + 2;
      if (!ttisnumber(ra))
        luaG_runerror(L, "`for' initial value must be a number");
      if (!tonumber(L, plimit, ra + 1))
        luaG_runerror(L, "`for' limit must be a number");
      if (!tonumber(L, pstep, ra + 2))
        luaG_runerror(L, "`for' step must be a number");
      step = nvalue(pstep);
      idx = nvalue(ra) + step; /* increment index */
      limit = nvalue(plimit);
      if (forgoeson(idx, limit, step)) {
        setnumvalue(ra, idx); /* update index */
        dojump(pc, GETARG_sBx(i)); /* jump back */
      }
      vmbreak;
    }
  }
  vmcase(OP_TFORLOOP) {
    StkId ra = RA(i);
    int nvar = GETARG_C(i) + 1;
    if (ttisfunction(ra) && clvalue(ra)->c.isC && ttistable(ra + 1) &&
        !(L->hookmask & (LUA_MASKCALL | LUA_MASKRET))) {
      /* `next' or `ipairs' over a table, with no hook to see its call: the
         key and its value go straight into the loop's variables (the slot
         above a lone key is the call's scratch room); a key the table does
         not hold is left to `next' itself to refuse, and an index that is
         not a whole number from 0 on to `ipairs' */
      StkId key = ra + 2;
      lua_CFunction f = clvalue(ra)->c.f;
      int more = -1;
      if (f == luaB_next)
        more = luaH_nextknown(hvalue(ra + 1), key);
      else if (f == luaB_ipairs && ttisnumber(key) && nvalue(key) >= 0 &&
               nvalue(key) < 2147483647.0 && nvalue(key) == floor(nvalue(key))) {
        int n = cast(int, nvalue(key)) + 1;
        const TObject *v = luaH_getnum(hvalue(ra + 1), n);
        more = !ttisnil(v);
        if (more) {
          setivalue(key, n);
          setobj2s(key + 1, v);
        }
      }
      if (more > 0) {
        for (int j = 2; j < nvar; j++) setnilvalue(key + j);
        dojump(pc, GETARG_sBx(*pc) + 1); /* jump back */
        vmbreak;
      }
      if (more == 0) {
        for (int j = 0; j < nvar; j++) setnilvalue(key + j);
        pc++; /* skip jump (break loop) */
        vmbreak;
      }
    }
    StkId cb = ra + nvar + 2; /* call base */
    setobjs2s(cb, ra);
    setobjs2s(cb + 1, ra + 1);
    setobjs2s(cb + 2, ra + 2);
    L->top = cb + 3; /* func. + 2 args (state and index) */
    if (ttisfunction(cb) && clvalue(cb)->c.isC && L->ci + 1 != L->end_ci &&
        L->nCcalls + 1 < LUA_MAXCCALLS && !(L->hookmask & (LUA_MASKCALL | LUA_MASKRET))) {
      /* a native iterator runs here, counted as a native call as luaD_call
         counts it (so it cannot yield) */
      savepc();
      L->nCcalls++;
      StkId firstResult = callnative(L, cb);
      L->nCcalls--;
      luaD_movereturn(L, nvar, firstResult);
      Protect(luaC_checkGC(L));
    }
    else
      Protect(luaD_call(L, cb, nvar));
    L->top = L->ci->top;
    ra = RA(i) + 2; /* final position of first result */
    cb = ra + nvar;
    do { /* move results to proper positions */
      nvar--;
      setobjs2s(ra + nvar, cb + nvar);
    } while (nvar > 0);
    if (ttisnil(ra)) /* break loop? */
      pc++; /* skip jump (break loop) */
    else
      dojump(pc, GETARG_sBx(*pc) + 1); /* jump back */
    vmbreak;
  }
  vmcase(OP_TFORPREP) { /* for compatibility only */
    StkId ra = RA(i);
    savepc();
    if (ttistable(ra)) {
      setobjs2s(ra + 1, ra);
      setobj2s(ra, rawglobal(L, luaS_newliteral(L, "next")));
    }
    dojump(pc, GETARG_sBx(i));
    vmbreak;
  }
  vmcase(OP_SETLIST)
  vmcase(OP_SETLISTO) {
    StkId ra = RA(i);
    int bc;
    int n;
    Table *h;
    savepc();
    runtime_check(L, ttistable(ra));
    h = hvalue(ra);
    bc = GETARG_Bx(i);
    if (GET_OPCODE(i) == OP_SETLIST)
      n = (bc & (LFIELDS_PER_FLUSH - 1)) + 1;
    else {
      n = cast(int, L->top - ra) - 1;
      L->top = L->ci->top;
    }
    bc &= ~(LFIELDS_PER_FLUSH - 1); /* bc = bc - bc%FPF */
    for (; n > 0; n--)
      setobj2t(luaH_setnum(L, h, bc + n), ra + n);
    luaH_nilat(h, bc + 1); /* any of the elements stored may be nil */
    vmbreak;
  }
  vmcase(OP_CLOSE) {
    StkId ra = RA(i);
    luaF_close(L, ra);
    vmbreak;
  }
  vmcase(OP_CLOSURE) {
    StkId ra = RA(i);
    Proto *p;
    Closure *ncl;
    int nup, j;
    savepc();
    LClosure *cl = curcl();
    p = cl->p->p[GETARG_Bx(i)];
    nup = p->nups;
    ncl = luaF_newLclosure(L, nup, &cl->g);
    ncl->l.p = p;
    for (j = 0; j < nup; j++, pc++) {
      if (GET_OPCODE(*pc) == OP_GETUPVAL)
        ncl->l.upvals[j] = cl->upvals[GETARG_B(*pc)];
      else {
        lua_assert(GET_OPCODE(*pc) == OP_MOVE);
        ncl->l.upvals[j] = luaF_findupval(L, base + GETARG_B(*pc));
      }
    }
    setclvalue(ra, ncl);
    Protect(luaC_checkGC(L));
    vmbreak;
  }
  /* every instruction ends in the jump to the next one */
  __builtin_unreachable();
}
