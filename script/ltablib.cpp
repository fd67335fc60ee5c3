/*
** Table library: element counts through `luaL_getn'/`luaL_setn', so tables
** that carry a field "n" keep it up to date (luaL_getn also checks that its
** argument is a table).
*/
#include "lapi.h"
#include "lauxlib.h"
#include "lbuiltin.h"
#include "lsizes.h"
#include "lstate.h"
#include "ltable.h"
#include "lualib.h"

static int luaB_foreachi(lua_State *L) {
  int n = luaL_getn(L, 1);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  for (int i = 1; i <= n; i++) {
    lua_pushvalue(L, 2);
    lua_pushnumber(L, (lua_Number)i);
    lua_rawgeti(L, 1, i);
    lua_call(L, 2, 1);
    if (!lua_isnil(L, -1)) return 1; /* a non-nil result ends the loop */
    lua_pop(L, 1);
  }
  return 0;
}

static int luaB_foreach(lua_State *L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_pushnil(L); /* first key */
  while (lua_next(L, 1)) {
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -3); /* key */
    lua_pushvalue(L, -3); /* value */
    lua_call(L, 2, 1);
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 2); /* the result and the value; the key stays for `next' */
  }
  return 0;
}

static int luaB_getn(lua_State *L) {
  lua_pushnumber(L, (lua_Number)luaL_getn(L, 1));
  return 1;
}

/* the full calls of getn and insert start with a collection when one is
   due (luaL_getn): their short paths leave that case to them */
static inline bool collectiondue(lua_State *L) { return G(L)->nblocks >= G(L)->GCthreshold; }

/* getn of a table, answered in the interpreter loop; a table whose size
   would be looked up in a table of sizes not made yet takes the call,
   which makes it */
static int inline_getn(lua_State *L, StkId func, int nargs) {
  if (nargs < 1 || !ttistable(func + 1) || collectiondue(L)) return -1;
  int n = luaA_tablegetn(L, hvalue(func + 1), ARRAYSIZE_REF);
  if (n < 0) return -1;
  setnumvalue(func, (lua_Number)n);
  return 1;
}


static int luaB_setn(lua_State *L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_setn(L, 1, luaL_checkint(L, 2));
  return 0;
}

static int luaB_tinsert(lua_State *L) {
  int v = lua_gettop(L); /* the value is the last argument... */
  /* a size of INT_MAX wraps round to INT_MIN, as ever, but without an
     overflow in the arithmetic */
  int n = (int)((unsigned int)luaL_getn(L, 1) + 1u);
  int pos; /* where the new element goes */
  if (v == 2)
    pos = n; /* at the end */
  else {
    pos = luaL_checkint(L, 2);
    /* below 1 the elements would move through every slot down to pos */
    luaL_argcheck(L, pos >= 1, 2, "position out of bounds");
    if (pos > n) n = pos; /* the table grows up to pos */
    v = 3;                /* ...or the third when a position is given */
  }
  luaL_setn(L, 1, n);
  if (n > pos) luaA_rawmove(L, 1, pos, pos + 1, n - pos); /* the elements move up */
  lua_pushvalue(L, v);
  lua_rawseti(L, 1, pos);
  return 0;
}

/* insert at the end, answered in the interpreter loop as getn is; the
   value is copied above the arguments, where the function pushes it */
static int inline_insert(lua_State *L, StkId func, int nargs) {
  if (nargs != 2 || !ttistable(func + 1) || collectiondue(L)) return -1;
  Table *h = hvalue(func + 1);
  int n = luaA_tablegetn(L, h, ARRAYSIZE_REF);
  if (n < 0) return -1;
  n = (int)((unsigned int)n + 1u);
  if (!luaA_tablesetn(L, h, ARRAYSIZE_REF, n)) return -1;
  StkId v = func + 2;
  setobj2s(v + 1, v);
  setobj2t(luaH_setnum(L, h, n), v);
  if (ttisnil(v))
    luaH_nilat(h, n);
  else if (h->filled == n - 1) /* the elements from 1 run on unbroken */
    h->filled = n;
  return 0;
}

const luaB_Inline luaB_tabinline[] = {
  {luaB_getn, inline_getn}, {luaB_tinsert, inline_insert}, {NULL, NULL}};

static int luaB_tremove(lua_State *L) {
  int n = luaL_getn(L, 1);
  int pos = luaL_optint(L, 2, n);
  if (n <= 0) return 0; /* empty table */
  luaL_argcheck(L, pos >= 1, 2, "position out of bounds");
  luaL_setn(L, 1, n - 1);
  lua_rawgeti(L, 1, pos); /* the result */
  if (pos < n) luaA_rawmove(L, 1, pos + 1, pos, n - pos); /* the elements move down */
  lua_pushnil(L);
  lua_rawseti(L, 1, n);
  return 1;
}

/* a wide element joins as its narrowed text (see `luaL_addvalue') */
static int str_concat(lua_State *L) {
  luaL_Buffer b;
  size_t lsep;
  const char *sep = luaL_optlstring(L, 2, "", &lsep);
  int i = luaL_optint(L, 3, 1);
  int n = luaL_optint(L, 4, 0);
  luaL_checktype(L, 1, LUA_TTABLE);
  if (n == 0) n = luaL_getn(L, 1);
  luaL_buffinit(L, &b);
  for (; i <= n; i++) {
    lua_rawgeti(L, 1, i);
    size_t l;
    const char *s = luaA_tolstring(L, -1, &l); /* a narrow string or a number */
    if (s != NULL && l <= (size_t)(b.buffer + LUAL_BUFFERSIZE - b.p)) {
      luaL_addlstring(&b, s, l); /* fits into the area: copied there at once */
      lua_pop(L, 1);
    } else {
      luaL_argcheck(L, s != NULL || lua_isstring(L, -1), 1, "table contains non-strings");
      luaL_addvalue(&b);
    }
    if (i != n && lsep > 0) luaL_addlstring(&b, sep, lsep);
  }
  luaL_pushresult(&b);
  return 1;
}

/*
** {======================================================
** Quicksort on the array part 1..n, with the order function at index 2
** or `<'. Pivot is the median of the first, middle and last elements.
** =======================================================
*/

/* pops two values into t[i] (the top) and t[j] (below it) */
static void set2(lua_State *L, int i, int j) {
  lua_rawseti(L, 1, i);
  lua_rawseti(L, 1, j);
}

static int sort_comp(lua_State *L, int a, int b) {
  if (lua_isnil(L, 2)) return lua_lessthan(L, a, b);
  return luaA_callorder(L, 2, a, b);
}

static void auxsort(lua_State *L, int lo, int up) {
  while (lo < up) { /* loops on the larger part, recurses on the smaller */
    int i, j;
    lua_rawgeti(L, 1, lo);
    lua_rawgeti(L, 1, up);
    if (sort_comp(L, -1, -2)) /* a[up] < a[lo]? */
      set2(L, lo, up);
    else
      lua_pop(L, 2);
    if (up - lo == 1) break; /* two elements */
    i = (lo + up) / 2;
    lua_rawgeti(L, 1, i);
    lua_rawgeti(L, 1, lo);
    if (sort_comp(L, -2, -1)) /* a[i] < a[lo]? */
      set2(L, i, lo);
    else {
      lua_pop(L, 1);
      lua_rawgeti(L, 1, up);
      if (sort_comp(L, -1, -2)) /* a[up] < a[i]? */
        set2(L, i, up);
      else
        lua_pop(L, 2);
    }
    if (up - lo == 2) break; /* three elements */
    lua_rawgeti(L, 1, i); /* the pivot P goes to up-1 and stays on the stack */
    lua_pushvalue(L, -1);
    lua_rawgeti(L, 1, up - 1);
    set2(L, i, up - 1);
    /* a[lo] <= P == a[up-1] <= a[up]: partition lo+1 .. up-2 */
    i = lo;
    j = up - 1;
    for (;;) {
      while (lua_rawgeti(L, 1, ++i), sort_comp(L, -1, -2)) { /* a[i] < P */
        if (i > up) luaL_error(L, "invalid order function for sorting");
        lua_pop(L, 1);
      }
      while (lua_rawgeti(L, 1, --j), sort_comp(L, -3, -1)) { /* P < a[j] */
        if (j < lo) luaL_error(L, "invalid order function for sorting");
        lua_pop(L, 1);
      }
      if (j < i) {
        lua_pop(L, 3); /* the pivot, a[i] and a[j] */
        break;
      }
      set2(L, i, j);
    }
    lua_rawgeti(L, 1, up - 1);
    lua_rawgeti(L, 1, i);
    set2(L, up - 1, i); /* the pivot into its place */
    if (i - lo < up - i) {
      j = lo;
      i = i - 1;
      lo = i + 2;
    } else {
      j = i + 1;
      i = up;
      up = j - 2;
    }
    auxsort(L, j, i);
  }
}

static int luaB_sort(lua_State *L) {
  int n = luaL_getn(L, 1);
  luaL_checkstack(L, 40, ""); /* recursion depth is logarithmic */
  if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_settop(L, 2);
  auxsort(L, 1, n);
  return 0;
}

/* }====================================================== */

static const luaL_reg tab_funcs[] = {
    {"concat", str_concat},
    {"foreach", luaB_foreach},
    {"foreachi", luaB_foreachi},
    {"getn", luaB_getn},
    {"setn", luaB_setn},
    {"sort", luaB_sort},
    {"insert", luaB_tinsert},
    {"remove", luaB_tremove},
    {NULL, NULL}};

LUALIB_API int luaopen_table(lua_State *L) {
  luaL_openlib(L, LUA_TABLIBNAME, tab_funcs, 0);
  return 1;
}
