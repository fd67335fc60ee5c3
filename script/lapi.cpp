/*
** Raw script API: a stack of tagged values per thread, addressed by index.
*/
#include "lapi.h"

#include <assert.h>
#include <limits.h>
#include <string.h>

#include "lua.h"

#include "lbuiltin.h"
#include "ldebug.h"
#include "ldo.h"
#include "lfunc.h"
#include "lgc.h"
#include "lmem.h"
#include "lobject.h"
#include "lsizes.h"
#include "lstate.h"
#include "lstring.h"
#include "ltable.h"
#include "ltm.h"
#include "lundump.h"
#include "lvm.h"
#include "lzio.h"

const char lua_ident[] =
  "$Lua: " LUA_VERSION " " LUA_COPYRIGHT " $\n"
  "$Authors: " LUA_AUTHORS " $\n";

#define api_checknelems(L, n) api_check(L, (n) <= (L->top - L->base))

/* pushes grow the stack instead of requiring lua_checkstack */
#define api_incr_top(L) { luaD_checkstack(L, 1); L->top++; }

/* makes room for one push before the value is stored */
#define api_checkpush(L) luaD_checkstack(L, 1)

/* a value below the top: -1 for the top value */
static inline TObject *belowtop(lua_State *L, int idx) {
  api_check(L, idx != 0 && -idx <= L->top - L->base);
  return L->top + idx;
}

/* the value at a pseudo-index (the registry, the globals, the running
   native function's upvalues and the registry's numbered slots) */
static TObject *pseudoindex(lua_State *L, int idx) {
  if (idx == LUA_REGISTRYINDEX)
    return registry(L);
  else if (idx == LUA_GLOBALSINDEX)
    return gt(L);
  else if (idx >= LUA_FASTREFNIL) { /* upvalues of the running C function */
    TObject *func = (L->base - 1);
    // Turns the pseudo-index into a number counted from 1: LUA_GLOBALSINDEX - 1 gives 1, which
    // selects upvalue[0]. A number past nupvalues gives NULL, as does a running function that is
    // not a native one.
    idx = LUA_GLOBALSINDEX - idx;
    if (!iscfunction(func)) return NULL;
    return (idx <= clvalue(func)->c.nupvalues)
             ? &clvalue(func)->c.upvalue[idx - 1]
             : NULL;
  }
  else { /* registry slots addressed by index */
    // Subtracting in lua_Number keeps an index near the bottom of the int range from overflowing;
    // LUA_FASTREFNIL - 5 gives key 5. An absent key yields the shared nil object, so the result is
    // for reading, and lua_replace stores to these slots by another path.
    lua_Number key = cast(lua_Number, LUA_FASTREFNIL) - cast(lua_Number, idx);
    TObject k;
    setnvalue(&k, key);
    return cast(TObject *, luaH_get(hvalue(registry(L)), &k));
  }
}

/* an index below the top is taken here, without a call */
static TObject *luaA_indexAcceptable(lua_State *L, int idx) {
  // A positive index above the top is acceptable and gives NULL: with two values in the frame,
  // index 3 does. The access functions test for that NULL, so a missing argument can be asked
  // about without checking the height first.
  if (idx > 0) {
    TObject *o = L->base + (idx - 1);
    api_check(L, idx <= L->stack_last - L->base);
    if (o >= L->top) return NULL;
    else return o;
  }
  else if (idx > LUA_REGISTRYINDEX)
    return belowtop(L, idx);
  else
    return pseudoindex(L, idx);
}

static TObject *luaA_index(lua_State *L, int idx) {
  if (idx > 0) {
    api_check(L, idx <= L->top - L->base);
    return L->base + idx - 1;
  }
  else if (idx > LUA_REGISTRYINDEX)
    return belowtop(L, idx);
  else {
    TObject *o = pseudoindex(L, idx);
    api_check(L, o != NULL);
    return o;
  }
}

void luaA_pushobject(lua_State *L, const TObject *o) {
  api_checkpush(L);
  setobj2s(L->top, o);
  L->top++;
}

// A slot whose value is nil counts as empty even if its key is still in the hash, so a metatable
// with all its fields cleared gives 1, just like having no metatable.
int luaA_emptymetatable(lua_State *L, int idx) {
  LuaLockGuard lock(L);
  Table *mt = luaT_getmetatable(L, luaA_index(L, idx));
  if (mt == NULL) return 1;
  for (int i = 0; i < mt->sizearray; i++)
    if (!ttisnil(&mt->array[i])) return 0;
  for (int i = 0; i < sizenode(mt); i++)
    if (!ttisnil(gval(gnode(mt, i)))) return 0;
  return 1;
}

int luaA_callorder(lua_State *L, int f, int a, int b) {
  LuaLockGuard lock(L);
  luaD_checkstack(L, 3);
  StkId func = L->top;
  // The three copies go above the top while L->top still stands where the caller left it, so
  // negative f, a and b keep naming the caller's values. Raising the top between the copies would
  // shift what they refer to.
  setobj2s(func, luaA_index(L, f));
  setobj2s(func + 1, luaA_index(L, a));
  setobj2s(func + 2, luaA_index(L, b));
  L->top = func + 3;
  luaD_call(L, func, 1);
  L->top--;
  return !l_isfalse(L->top);
}

static inline Table *tableat(lua_State *L, int idx) {
  TObject *o = luaA_index(L, idx);
  api_check(L, ttistable(o));
  return hvalue(o);
}

int luaA_getn(lua_State *L, int t, int sizes, bool collect) {
  LuaLockGuard lock(L);
  const TObject *o = luaA_indexAcceptable(L, t);
  if (o == NULL || !ttistable(o)) return -2;
  Table *h = hvalue(o); /* the collection may move the stack, not the table on it */
  if (collect) luaC_checkGC(L);
  return luaA_tablegetn(L, h, sizes);
}

void luaA_rawmove(lua_State *L, int t, int from, int to, int count) {
  LuaLockGuard lock(L);
  Table *h = tableat(L, t);
  // Moving up runs backwards: from 1 to 2 with count 3 copies 3 to 4, 2 to 3, then 1 to 2. With
  // count 0 either start value fails the loop test, so nothing moves.
  int step = to > from ? -1 : 1; /* never read an element already written over */
  for (int i = step < 0 ? count - 1 : 0; i >= 0 && i < count; i += step) {
    TObject v = *luaH_getnum(h, from + i); /* a copy: the store may rehash */
    setobj2t(luaH_setnum(L, h, to + i), &v);
    if (ttisnil(&v)) luaH_nilat(h, to + i);
  }
}

int luaA_setn(lua_State *L, int t, int sizes, int n, bool collect) {
  LuaLockGuard lock(L);
  Table *h = tableat(L, t);
  if (collect) luaC_checkGC(L);
  return luaA_tablesetn(L, h, sizes, n);
}

// Stores n in the table's own field "n" if that already holds a usable size, else in the sizes
// table with the table itself as key. Returns 0, with nothing stored, if there is no sizes table.
int luaA_tablesetn(lua_State *L, Table *h, int sizes, int n) {
  TObject *slot = cast(TObject *, luaA_nfield(L, h));
  if (luaA_sizevalue(L, slot) >= 0) /* a field "n" is kept up to date */
    h->flags = 0; /* as every raw store does */
  else {
    Table *st = luaA_sizestable(L, sizes);
    if (st == NULL) return 0;
    TObject key;
    sethvalue(&key, h);
    slot = cast(TObject *, luaH_getobj(st, &key));
    // An absent key gives the shared luaO_nilobject; writing there would change nil for everything
    // that uses it, so a real slot is made first.
    if (slot == &luaO_nilobject) slot = luaH_set(L, st, &key);
    st->flags = 0; /* as every raw store does */
  }
  setivalue(slot, n);
  return 1;
}

LUA_API int lua_checkstack(lua_State *L, int size) {
  int res;
  LuaLockGuard lock(L);
  if ((L->top - L->base + size) > LUA_MAXCSTACK)
    res = 0; /* stack overflow */
  else {
    luaD_checkstack(L, size);
    if (L->ci->top < L->top + size)
      L->ci->top = L->top + size;
    res = 1;
  }
  return res;
}

LUA_API void lua_xmove(lua_State *from, lua_State *to, int n) {
  int i;
  LuaLockGuard lock(to);
  api_checknelems(from, n);
  luaD_checkstack(to, n);
  from->top -= n;
  for (i = 0; i < n; i++) {
    setobj2s(to->top, from->top + i);
    to->top++;
  }
}

/* whether `to' has room for `n' more values in its frame (the room left is
   measured in bytes, which spares a division) */
static int roomfor(lua_State *to, int n) {
  return cast(ptrdiff_t, n) * cast(ptrdiff_t, sizeof(TObject)) <=
         LUA_MAXCSTACK * cast(ptrdiff_t, sizeof(TObject)) - ((char *)to->top - (char *)to->base);
}

/* pushes the boolean b when `withstatus' is set */
static void pushstatus(lua_State *L, int withstatus, int b) {
  if (withstatus) {
    setbvalue(L->top, b);
    api_incr_top(L);
  }
}

// Moves narg arguments from L to co, runs co until it yields, returns or fails, and moves its
// values back. The count returned leaves out the status boolean: two results with withstatus set
// push true and both values, and return 2. A refusal or an error pushes one value, after false if
// withstatus is set, and returns -1.
int luaA_resume(lua_State *L, lua_State *co, int narg, int withstatus) {
  LuaLockGuard lock(L); /* co's lock too: one universe */
  api_checknelems(L, narg);
  if (!roomfor(co, narg)) return LUAA_TOOMANYARGS;
  StkId args = L->top - narg;
  const char *refusal = luaD_resumerefusal(co, 0);
  if (refusal != NULL) { /* co stays untouched: another thread may run it */
    L->top = args;
    pushstatus(L, withstatus, 0);
    setsvalue2s(L->top, luaS_new(L, refusal));
    api_incr_top(L);
    return -1;
  }
  luaD_checkstack(co, narg);
  for (int i = 0; i < narg; i++) setobj2s(co->top + i, args + i);
  co->top += narg;
  if (co->ci->top < co->top) co->ci->top = co->top;
  L->top = args;
  if (luaD_resume(co, narg, L->nCcalls) != 0) { /* the error value, alone on co */
    pushstatus(L, withstatus, 0);
    setobj2s(L->top, co->top - 1);
    api_incr_top(L);
    co->top--;
    return -1;
  }
  int nres = cast(int, co->top - co->base);
  if (!roomfor(L, nres)) return LUAA_TOOMANYRESULTS; /* they stay on co */
  luaD_checkstack(L, nres + 1);
  pushstatus(L, withstatus, 1);
  StkId res = co->base;
  for (int i = 0; i < nres; i++) setobj2s(L->top + i, res + i);
  L->top += nres;
  // Empties co; luaA_costatus relies on this to tell a finished coroutine from a waiting one.
  co->top = res;
  return nres;
}

const char *luaA_costatus(lua_State *L, lua_State *co) {
  if (L == co) return "running";
  LuaLockGuard lock(L);
  // In its base frame with nothing on its stack, a thread has no function left to run. One not yet
  // started still has its function there, and one that yielded is in a deeper frame, so both are
  // "suspended".
  return co->ci == co->base_ci && co->top == co->base ? "dead" : "suspended";
}

LUA_API lua_CFunction lua_atpanic(lua_State *L, lua_CFunction panicf) {
  lua_CFunction old;
  LuaLockGuard lock(L);
  old = G(L)->panic;
  G(L)->panic = panicf;
  return old;
}

LUA_API lua_State *lua_newthread(lua_State *L) {
  lua_State *L1;
  LuaLockGuard lock(L);
  // Any collection has to run before the thread is made: until it is on the stack nothing refers
  // to it, and the collector could free it. lua_newtable and lua_newuserdata keep the same order.
  luaC_checkGC(L);
  api_checkpush(L);
  L1 = luaE_newthread(L);
  setthvalue(L->top, L1);
  L->top++;
  return L1;
}

/*
** basic stack manipulation
*/

LUA_API int lua_gettop(lua_State *L) {
  return cast(int, L->top - L->base);
}

LUA_API void lua_settop(lua_State *L, int idx) {
  LuaLockGuard lock(L);
  if (idx >= 0) {
    api_check(L, idx <= L->stack_last - L->base);
    // Slots gained are filled with nil, so that no stale value shows: from two values, index 4
    // adds two nils.
    while (L->top < L->base + idx)
      setnilvalue(L->top++);
    L->top = L->base + idx;
  }
  else {
    api_check(L, -(idx + 1) <= (L->top - L->base));
    // -1 leaves the top alone and -3 drops two values.
    L->top += idx + 1; /* `subtract' index (index is negative) */
  }
}

LUA_API void lua_remove(lua_State *L, int idx) {
  StkId p;
  LuaLockGuard lock(L);
  p = luaA_index(L, idx);
  while (++p < L->top) setobjs2s(p - 1, p);
  L->top--;
}

LUA_API void lua_insert(lua_State *L, int idx) {
  StkId p;
  StkId q;
  LuaLockGuard lock(L);
  p = luaA_index(L, idx);
  // Shifts the values up, starting at the top, which leaves a copy of the top value in the free
  // slot at L->top; from there it fills the gap. With index 1, a, b, c becomes c, a, b.
  for (q = L->top; q > p; q--) setobjs2s(q, q - 1);
  setobjs2s(p, L->top);
}

LUA_API void lua_replace(lua_State *L, int idx) {
  LuaLockGuard lock(L);
  api_checknelems(L, 1);
  // luaH_setnum makes the slot if the key is new, while the lookup in pseudoindex could give the
  // shared nil object, which must not be written. The key is derived as there: LUA_FASTREFNIL - 5
  // writes key 5.
  if (idx < LUA_FASTREFNIL) { /* a registry slot: written as a raw set */
    Table *reg = hvalue(registry(L));
    setobj2t(luaH_setnum(L, reg, LUA_FASTREFNIL - idx), L->top - 1);
    if (ttisnil(L->top - 1)) luaH_nilat(reg, LUA_FASTREFNIL - idx);
  }
  else {
    TObject *o = luaA_index(L, idx);
    setobj(o, L->top - 1); /* write barrier */
  }
  L->top--;
}

LUA_API void lua_pushvalue(lua_State *L, int idx) {
  LuaLockGuard lock(L);
  api_checkpush(L);
  // The index is resolved only after room was made, since growing can move the stack and leave an
  // earlier pointer dangling.
  setobj2s(L->top, luaA_index(L, idx));
  L->top++;
}

/*
** access functions (stack -> C)
*/

LUA_API int lua_type(lua_State *L, int idx) {
  StkId o = luaA_indexAcceptable(L, idx);
  return (o == NULL) ? LUA_TNONE : basettype(o);
}

LUA_API const char *lua_typename(lua_State *L, int t) {
  UNUSED(L);
  if (t < 0 || t > LUA_TWSTRING) return "no value";
  return luaT_typenames[t];
}

LUA_API int lua_iscfunction(lua_State *L, int idx) {
  StkId o = luaA_indexAcceptable(L, idx);
  return (o == NULL) ? 0 : iscfunction(o);
}

LUA_API int lua_isnumber(lua_State *L, int idx) {
  TObject n;
  const TObject *o = luaA_indexAcceptable(L, idx);
  return (o != NULL && tonumber(L, o, &n));
}

LUA_API int lua_isstring(lua_State *L, int idx) {
  int t = lua_type(L, idx);
  return (t == LUA_TSTRING || t == LUA_TNUMBER || t == LUA_TWSTRING);
}

LUA_API int lua_iswstring(lua_State *L, int idx) {
  int t = lua_type(L, idx);
  return (t == LUA_TWSTRING || t == LUA_TNUMBER);
}

LUA_API int lua_isuserdata(lua_State *L, int idx) {
  const TObject *o = luaA_indexAcceptable(L, idx);
  return (o != NULL && (ttisuserdata(o) || ttislightuserdata(o)));
}

LUA_API int lua_rawequal(lua_State *L, int index1, int index2) {
  StkId o1 = luaA_indexAcceptable(L, index1);
  StkId o2 = luaA_indexAcceptable(L, index2);
  return (o1 == NULL || o2 == NULL) ? 0 /* index out of range */
                                    : luaO_rawequalObj(o1, o2);
}

LUA_API int lua_equal(lua_State *L, int index1, int index2) {
  StkId o1, o2;
  int i;
  LuaLockGuard lock(L); /* may call tag method */
  o1 = luaA_indexAcceptable(L, index1);
  o2 = luaA_indexAcceptable(L, index2);
  i = (o1 == NULL || o2 == NULL) ? 0 /* index out of range */
                                 : equalobj(L, o1, o2);
  return i;
}

LUA_API int lua_lessthan(lua_State *L, int index1, int index2) {
  StkId o1, o2;
  int i;
  LuaLockGuard lock(L); /* may call tag method */
  o1 = luaA_indexAcceptable(L, index1);
  o2 = luaA_indexAcceptable(L, index2);
  i = (o1 == NULL || o2 == NULL) ? 0 /* index out-of-range */
                                 : luaV_lessthan(L, o1, o2);
  return i;
}

LUA_API lua_Number lua_tonumber(lua_State *L, int idx) {
  TObject n;
  const TObject *o = luaA_indexAcceptable(L, idx);
  if (o != NULL && tonumber(L, o, &n))
    return nvalue(o);
  else
    return 0;
}

LUA_API int lua_toboolean(lua_State *L, int idx) {
  const TObject *o = luaA_indexAcceptable(L, idx);
  return (o != NULL) && !l_isfalse(o);
}

LUA_API const char *lua_tostring(lua_State *L, int idx) {
  StkId o = luaA_indexAcceptable(L, idx);
  if (o == NULL)
    return NULL;
  else if (ttisstring(o))
    return svalue(o);
  else if (!ttisnumber(o))
    return NULL;
  else {
    const char *s;
    LuaLockGuard lock(L); /* `luaV_tostring' may create a new string */
    // The conversion rewrites the stack slot itself, so a number at idx is a string afterwards.
    // During a lua_next walk this must not be done to a numeric key, as the next step would look
    // for the string. The slot also keeps the new string alive through the collection that
    // follows.
    s = (luaV_tostring(L, o) ? svalue(o) : NULL);
    luaC_checkGC(L);
    return s;
  }
}

LUA_API const LuaWChar *lua_towstring(lua_State *L, int idx) {
  StkId o = luaA_indexAcceptable(L, idx);
  if (o == NULL)
    return NULL;
  else if (ttiswstring(o))
    return wsvalue(o);
  else if (!ttisnumber(o))
    return NULL;
  else {
    LuaLockGuard lock(L); /* `luaV_towstring' creates a new string */
    return luaV_towstring(L, o) ? wsvalue(o) : NULL;
  }
}

// Like lua_tostring, but also gives the length, so text with embedded zeros can be read whole.
// *len is written only when a string is returned.
const char *luaA_tolstring(lua_State *L, int idx, size_t *len) {
  StkId o = luaA_indexAcceptable(L, idx);
  if (o == NULL) return NULL;
  if (!ttisstring(o)) {
    if (!ttisnumber(o)) return NULL;
    LuaLockGuard lock(L); /* `luaV_tostring' creates a new string */
    luaV_tostring(L, o);
    luaC_checkGC(L);
    o = luaA_indexAcceptable(L, idx); /* a collection may have moved the stack */
  }
  *len = tsvalue(o)->tsv.len;
  return svalue(o);
}

LUA_API size_t lua_strlen(lua_State *L, int idx) {
  StkId o = luaA_indexAcceptable(L, idx);
  if (o == NULL)
    return 0;
  else if (ttisanystring(o))
    return tsvalue(o)->tsv.len;
  else if (!ttisnumber(o))
    return 0;
  else {
    size_t l;
    LuaLockGuard lock(L); /* `luaV_tostring' may create a new string */
    l = (luaV_tostring(L, o) ? tsvalue(o)->tsv.len : 0);
    return l;
  }
}

LUA_API lua_CFunction lua_tocfunction(lua_State *L, int idx) {
  StkId o = luaA_indexAcceptable(L, idx);
  return (o == NULL || !iscfunction(o)) ? NULL : clvalue(o)->c.f;
}

LUA_API void *lua_touserdata(lua_State *L, int idx) {
  StkId o = luaA_indexAcceptable(L, idx);
  if (o == NULL) return NULL;
  switch (ttype(o)) {
    case LUA_TUSERDATA: return (uvalue(o) + 1);
    case LUA_TLIGHTUSERDATA: return pvalue(o);
    default: return NULL;
  }
}

LUA_API lua_State *lua_tothread(lua_State *L, int idx) {
  StkId o = luaA_indexAcceptable(L, idx);
  return (o == NULL || !ttisthread(o)) ? NULL : thvalue(o);
}

LUA_API const void *lua_topointer(lua_State *L, int idx) {
  StkId o = luaA_indexAcceptable(L, idx);
  if (o == NULL) return NULL;
  switch (ttype(o)) {
    case LUA_TTABLE: return hvalue(o);
    case LUA_TFUNCTION: return clvalue(o);
    case LUA_TTHREAD: return thvalue(o);
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA:
      return lua_touserdata(L, idx);
    default: return NULL;
  }
}

/*
** push functions (C -> stack)
*/

LUA_API void lua_pushnil(lua_State *L) {
  LuaLockGuard lock(L);
  api_checkpush(L);
  setnilvalue(L->top);
  L->top++;
}

LUA_API void lua_pushnumber(lua_State *L, lua_Number n) {
  LuaLockGuard lock(L);
  api_checkpush(L);
  setnumvalue(L->top, n);
  L->top++;
}

LUA_API void lua_pushlstring(lua_State *L, const char *s, size_t len) {
  LuaLockGuard lock(L);
  luaC_checkGC(L);
  api_checkpush(L);
  setsvalue2s(L->top, luaS_newlstr(L, s, len));
  L->top++;
}

LUA_API void lua_pushstring(lua_State *L, const char *s) {
  if (s == NULL)
    lua_pushnil(L);
  else
    lua_pushlstring(L, s, strlen(s));
}

LUA_API void lua_pushlwstring(lua_State *L, const LuaWChar *s, size_t len) {
  LuaLockGuard lock(L);
  api_checkpush(L);
  setwsvalue(L->top, luaS_newlwstr(L, s, len));
  L->top++;
}

LUA_API void lua_pushwstring(lua_State *L, const LuaWChar *s) {
  if (s == NULL)
    lua_pushnil(L);
  else
    lua_pushlwstring(L, s, luaS_wstrlen(s));
}

LUA_API const char *lua_pushvfstring(lua_State *L, const char *fmt, va_list argp) {
  LuaLockGuard lock(L);
  luaC_checkGC(L);
  return luaO_pushvfstring(L, fmt, argp);
}

LUA_API const char *lua_pushfstring(lua_State *L, const char *fmt, ...) {
  const char *ret;
  va_list argp;
  LuaLockGuard lock(L);
  luaC_checkGC(L);
  va_start(argp, fmt);
  ret = luaO_pushvfstring(L, fmt, argp);
  va_end(argp);
  return ret;
}

LUA_API void lua_pushcclosure(lua_State *L, lua_CFunction fn, int n) {
  Closure *cl;
  LuaLockGuard lock(L);
  luaC_checkGC(L);
  api_checknelems(L, n);
  cl = luaF_newCclosure(L, n);
  cl->c.f = fn;
  cl->c.isC = luaV_inlinemark(fn);
  L->top -= n;
  // Runs from the last upvalue to the first, reading the values just popped, which are still in
  // place above the top. The one pushed first lands in upvalue[0] and is reached as
  // LUA_GLOBALSINDEX - 1.
  while (n--)
    setobj2n(&cl->c.upvalue[n], L->top + n);
  api_checkpush(L);
  setclvalue(L->top, cl);
  L->top++;
}

LUA_API void lua_pushboolean(lua_State *L, int b) {
  LuaLockGuard lock(L);
  api_checkpush(L);
  setbvalue(L->top, (b != 0)); /* ensure that true is 1 */
  L->top++;
}

LUA_API void lua_pushlightuserdata(lua_State *L, void *p) {
  LuaLockGuard lock(L);
  api_checkpush(L);
  setpvalue(L->top, p);
  L->top++;
}

/*
** get functions (Lua -> stack)
*/

LUA_API void lua_gettable(lua_State *L, int idx) {
  StkId t;
  const TObject *v;
  LuaLockGuard lock(L);
  t = luaA_index(L, idx);
  v = luaV_gettable(L, t, L->top - 1, 0);
  // The key's slot takes the value, so the height does not change. L->top is read again because a
  // tag method may have run and moved the stack.
  setobj2s(L->top - 1, v);
}

LUA_API void lua_rawget(lua_State *L, int idx) {
  StkId t;
  LuaLockGuard lock(L);
  t = luaA_index(L, idx);
  api_check(L, ttistable(t));
  setobj2s(L->top - 1, luaH_get(hvalue(t), L->top - 1));
}

LUA_API void lua_rawgeti(lua_State *L, int idx, int n) {
  StkId o;
  LuaLockGuard lock(L);
  api_checkpush(L);
  o = luaA_index(L, idx);
  api_check(L, ttistable(o));
  setobj2s(L->top, luaH_getnum(hvalue(o), n));
  L->top++;
}

LUA_API void lua_newtable(lua_State *L) {
  LuaLockGuard lock(L);
  luaC_checkGC(L);
  api_checkpush(L);
  sethvalue(L->top, luaH_new(L, 0, 0));
  L->top++;
}

LUA_API int lua_getmetatable(lua_State *L, int objindex) {
  LuaLockGuard lock(L);
  api_checkpush(L);
  const TObject *obj = luaA_index(L, objindex);
  sethvalue(L->top, luaT_getmetatable(L, obj));
  L->top++;
  return 1;
}

LUA_API void lua_getdefaultmetatable(lua_State *L, int type) {
  LuaLockGuard lock(L);
  api_checkpush(L);
  if (type >= 0 && type < LUA_NUMTYPES)
    setobj2s(L->top, defaultmetatype(L, type))
  else
    setnilvalue(L->top);
  L->top++;
}

LUA_API void lua_getfenv(lua_State *L, int idx) {
  StkId o;
  LuaLockGuard lock(L);
  api_checkpush(L);
  o = luaA_index(L, idx);
  setobj2s(L->top, isLfunction(o) ? &clvalue(o)->l.g : gt(L));
  L->top++;
}

/*
** set functions (stack -> Lua)
*/

LUA_API void lua_settable(lua_State *L, int idx) {
  StkId t;
  LuaLockGuard lock(L);
  api_checknelems(L, 2);
  t = luaA_index(L, idx);
  luaV_settable(L, t, L->top - 2, L->top - 1);
  L->top -= 2; /* pop index and value */
}

LUA_API void lua_rawset(lua_State *L, int idx) {
  StkId t;
  LuaLockGuard lock(L);
  api_checknelems(L, 2);
  t = luaA_index(L, idx);
  api_check(L, ttistable(t));
  setobj2t(luaH_set(L, hvalue(t), L->top - 2), L->top - 1); /* write barrier */
  luaH_stored(hvalue(t), L->top - 2, L->top - 1);
  L->top -= 2;
}

LUA_API void lua_rawseti(lua_State *L, int idx, int n) {
  StkId o;
  LuaLockGuard lock(L);
  api_checknelems(L, 1);
  o = luaA_index(L, idx);
  api_check(L, ttistable(o));
  setobj2t(luaH_setnum(L, hvalue(o), n), L->top - 1); /* write barrier */
  if (ttisnil(L->top - 1)) luaH_nilat(hvalue(o), n);
  L->top--;
}

LUA_API int lua_setmetatable(lua_State *L, int objindex) {
  TObject *obj, *mt;
  int res = 1;
  LuaLockGuard lock(L);
  api_checknelems(L, 1);
  obj = luaA_index(L, objindex);
  // nil selects the default metatable; it does not leave the object without one.
  mt = (!ttisnil(L->top - 1)) ? L->top - 1 : defaultmeta(L);
  if (!ttistable(mt))
    res = 0; /* only a table (or nil) can be a metatable */
  else switch (ttype(obj)) {
    case LUA_TTABLE:
      hvalue(obj)->metatable = hvalue(mt);
      break;
    case LUA_TUSERDATA:
      uvalue(obj)->uv.metatable = hvalue(mt);
      break;
    default:
      res = 0; /* cannot set */
      break;
  }
  L->top--;
  return res;
}

LUA_API void lua_setdefaultmetatable(lua_State *L, int type) {
  LuaLockGuard lock(L);
  api_checknelems(L, 1);
  // Anything but a table, nil included, is ignored and the old metatable stays; the value is
  // popped either way.
  if (type >= 0 && type < LUA_NUMTYPES && ttistable(L->top - 1))
    setobj(defaultmetatype(L, type), L->top - 1);
  L->top--;
}

LUA_API int lua_setfenv(lua_State *L, int idx) {
  StkId o;
  int res = 0;
  LuaLockGuard lock(L);
  api_checknelems(L, 1);
  // Resolved before the pop, because a negative index counts the table on top: -2 is the function
  // right below it.
  o = luaA_index(L, idx);
  L->top--;
  if (isLfunction(o) && ttistable(L->top)) {
    res = 1;
    clvalue(o)->l.g = *(L->top);
  }
  return res;
}

/*
** `load' and `call' functions (run Lua code)
*/

LUA_API void lua_call(lua_State *L, int nargs, int nresults) {
  StkId func;
  LuaLockGuard lock(L);
  api_checknelems(L, nargs + 1);
  func = L->top - (nargs + 1);
  luaD_call(L, func, nresults);
}

/*
** Execute a protected call.
*/
struct CallS { /* data to `f_call' */
  StkId func;
  int nresults;
};

static void f_call(lua_State *L, void *ud) {
  struct CallS *c = cast(struct CallS *, ud);
  luaD_call(L, c->func, c->nresults);
}

LUA_API int lua_pcall(lua_State *L, int nargs, int nresults, int errfunc) {
  struct CallS c;
  int status;
  ptrdiff_t func;
  LuaLockGuard lock(L);
  // Kept as an offset from the stack's start, since the stack may move during the call; 0 stands
  // for no handler.
  func = (errfunc == 0) ? 0 : savestack(L, luaA_index(L, errfunc));
  c.func = L->top - (nargs + 1); /* function to be called */
  c.nresults = nresults;
  // On an error luaD_pcall cuts the stack back to the function's slot and leaves the error value
  // there, so function and arguments are gone whether the call succeeds or not.
  status = luaD_pcall(L, f_call, &c, savestack(L, c.func), func);
  return status;
}

/*
** Execute a protected C call.
*/
struct CCallS { /* data to `f_Ccall' */
  lua_CFunction func;
  void *ud;
};

static void f_Ccall(lua_State *L, void *ud) {
  struct CCallS *c = cast(struct CCallS *, ud);
  Closure *cl;
  // The closure is made inside the protected call, so that running out of memory here also reaches
  // lua_cpcall's caller as a status.
  cl = luaF_newCclosure(L, 0);
  cl->c.f = c->func;
  setclvalue(L->top, cl); /* push function */
  incr_top(L);
  setpvalue(L->top, c->ud); /* push only argument */
  incr_top(L);
  luaD_call(L, L->top - 2, 0);
}

LUA_API int lua_cpcall(lua_State *L, lua_CFunction func, void *ud) {
  struct CCallS c;
  int status;
  LuaLockGuard lock(L);
  c.func = func;
  c.ud = ud;
  // The call keeps no results, so on success the stack is as high as before; on an error one
  // value, the error, is added.
  status = luaD_pcall(L, f_Ccall, &c, savestack(L, L->top), 0);
  return status;
}

LUA_API int lua_load(lua_State *L, lua_Chunkreader reader, void *data,
                     const char *chunkname) {
  ZIO z;
  int status;
  int c;
  LuaLockGuard lock(L);
  if (!chunkname) chunkname = "?";
  luaZ_init(&z, reader, data, chunkname);
  z.L = L;
  // Only peeks: the first unit stays in the stream for the parser. An empty chunk gives EOZ and is
  // taken as source text.
  c = luaZ_lookaheadlowbyte(&z);
  /* a compiled chunk when the low byte of the first unit is the signature's */
  int bin = (c != EOZ && c == static_cast<unsigned char>(LUA_SIGNATURE[0]));
  status = luaD_protectedparser(L, &z, bin);
  return status;
}

LUA_API int lua_dump(lua_State *L, lua_Chunkwriter writer, void *data) {
  int status;
  TObject *o;
  LuaLockGuard lock(L);
  api_checknelems(L, 1);
  o = L->top - 1;
  // A dumped prototype cannot carry the values of upvalues, so a closure that has some is refused,
  // as is a native function. The function stays on the stack.
  if (isLfunction(o) && clvalue(o)->l.nupvalues == 0) {
    luaU_dump(L, clvalue(o)->l.p, writer, data);
    status = 1;
  }
  else
    status = 0;
  return status;
}

/*
** Garbage-collection functions
*/

/* GC values are expressed in Kbytes: #bytes/2^10 */
#define GCscalel(x) ((x) >> 10)
#define GCscale(x) (cast(int, GCscalel(x)))
// The cast comes before the shift, so that the scaling by 1024 happens in lu_mem and not in int.
#define GCunscale(x) (cast(lu_mem, x) << 10)

LUA_API int lua_getgcthreshold(lua_State *L) {
  LuaLockGuard lock(L);
  return GCscale(G(L)->GCthreshold);
}

LUA_API int lua_getgccount(lua_State *L) {
  LuaLockGuard lock(L);
  return GCscale(G(L)->nblocks);
}

LUA_API void lua_setgcthreshold(lua_State *L, int newthreshold) {
  LuaLockGuard lock(L);
  // A negative threshold turns into a huge unsigned value and so, like one too large to scale,
  // means MAX_LUMEM. Comparing in Kbytes keeps GCunscale from overflowing.
  if (cast(lu_mem, newthreshold) > GCscalel(MAX_LUMEM))
    G(L)->GCthreshold = MAX_LUMEM;
  else
    G(L)->GCthreshold = GCunscale(newthreshold);
  // A threshold at or below the memory in use collects at once; 0 therefore forces a collection.
  if (G(L)->nblocks >= G(L)->GCthreshold) luaC_collectgarbage(L, 1);
}

/*
** miscellaneous functions
*/

LUA_API const char *lua_version(void) {
  return LUA_VERSION;
}

LUA_API int lua_error(lua_State *L) {
  LuaLockGuard lock(L);
  api_checknelems(L, 1);
  // Does not return: control leaves for the nearest protected call, so no return statement is
  // needed.
  luaG_errormsg(L);
}

LUA_API int lua_next(lua_State *L, int idx) {
  StkId t;
  int more;
  LuaLockGuard lock(L);
  api_checkpush(L);
  t = luaA_index(L, idx);
  api_check(L, ttistable(t));
  // luaH_next overwrites the key on top with the next key and puts the value in the slot above it,
  // hence the room made first. From table, key the stack becomes table, next key, value; a nil key
  // starts the walk.
  more = luaH_next(L, hvalue(t), L->top - 1);
  if (more) {
    L->top++;
  }
  else /* no more elements */
    L->top -= 1; /* remove key */
  return more;
}

LUA_API void lua_concat(lua_State *L, int n) {
  LuaLockGuard lock(L);
  luaC_checkGC(L);
  api_checknelems(L, n);
  if (n >= 2) {
    // The last argument is the top value's position, counted from 0 at the base. The result lands
    // in the lowest of the n slots, so with three operands two are popped and the result is on
    // top.
    luaV_concat(L, n, cast(int, L->top - L->base) - 1);
    L->top -= (n - 1);
  }
  else if (n == 0) { /* push empty string */
    api_checkpush(L);
    setsvalue2s(L->top, luaS_newlstr(L, NULL, 0));
    L->top++;
  }
  /* else n == 1; nothing to do */
}

LUA_API void *lua_newuserdata(lua_State *L, size_t size) {
  Udata *u;
  LuaLockGuard lock(L);
  luaC_checkGC(L);
  api_checkpush(L);
  u = luaS_newudata(L, size);
  setuvalue(L->top, u);
  L->top++;
  return u + 1;
}

LUA_API int lua_getn(lua_State *L, int idx) {
  LuaLockGuard lock(L);
  StkId o = luaA_index(L, idx);
  api_check(L, ttistable(o));
  Table *h = hvalue(o);
  const TObject *n = luaH_getstr(h, luaS_newliteral(L, "n"));
  if (ttisnumber(n)) {
    lua_Number v = nvalue(n);
    // Written as a negated range test so that NaN fails it too; casting such values to int would
    // be undefined. A field of 7.9 gives 7, one of 3e9 gives 0.
    if (!(v > -2147483648.0 && v < 2147483648.0)) return 0;
    return cast(int, v);
  }
  lua_Number c = 0;
  // Searches from the end, so holes do not stop it: with slots 1 and 3 filled and 2 nil, c is 3.
  for (int i = h->sizearray; i > 0; i--) {
    if (!ttisnil(&h->array[i - 1])) {
      c = i;
      break;
    }
  }
  if (h->lsizenode != 0) {
    for (int i = sizenode(h) - 1; i >= 0; i--) {
      Node *nd = gnode(h, i);
      // The greatest key wins, fractional ones included: with c at 3, a key 10.5 holding a value
      // gives 10 after the cast. Negative keys cannot pass, as c starts at 0.
      if (ttisnumber(gkey(nd)) && !ttisnil(gval(nd)) && nvalue(gkey(nd)) > c)
        c = nvalue(gkey(nd));
    }
  }
  if (!(c < 2147483648.0)) return INT_MAX;
  return cast(int, c);
}

// Finds upvalue n, counted from 1, of the function at funcindex and points *val at it. The
// returned name doubles as the success flag; when it is NULL, *val is not set.
static const char *aux_upvalue(lua_State *L, int funcindex, int n, TObject **val) {
  Closure *f;
  StkId fi = luaA_index(L, funcindex);
  if (!ttisfunction(fi) || n < 1) return NULL;
  f = clvalue(fi);
  if (f->c.isC) {
    if (n > f->c.nupvalues) return NULL;
    *val = &f->c.upvalue[n - 1];
    // Must not be NULL, since both callers take NULL to mean that no such upvalue exists.
    return "";
  }
  else {
    Proto *p = f->l.p;
    // Both limits matter: the name is read from p->upvalues, and a prototype can hold fewer names
    // than the closure has upvalues, as when its debug data was stripped.
    if (n > p->sizeupvalues || n > f->l.nupvalues) return NULL;
    *val = f->l.upvals[n - 1]->v;
    return getstr(p->upvalues[n - 1]);
  }
}

LUA_API const char *lua_getupvalue(lua_State *L, int funcindex, int n) {
  const char *name;
  TObject *val;
  LuaLockGuard lock(L);
  api_checkpush(L);
  name = aux_upvalue(L, funcindex, n, &val);
  if (name) {
    setobj2s(L->top, val);
    L->top++;
  }
  return name;
}

LUA_API const char *lua_setupvalue(lua_State *L, int funcindex, int n) {
  const char *name;
  TObject *val;
  LuaLockGuard lock(L);
  api_checknelems(L, 1);
  // Looked up before the pop, so a negative funcindex counts the new value too; if nothing is
  // found, that value stays on the stack.
  name = aux_upvalue(L, funcindex, n, &val);
  if (name) {
    L->top--;
    // For a Lua function val points at the variable itself, so other closures that share the
    // upvalue see the new value.
    setobj(val, L->top); /* write barrier */
  }
  return name;
}
