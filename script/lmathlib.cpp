/*
** Mathematics library, plus the global `__pow' that the `^' operator falls
** back on when an operand is not a number.
*/
#include <cmath>
#include <cstdlib>

#include "lauxlib.h"
#include "lbuiltin.h"
#include "lualib.h"

#undef PI
#define PI (3.14159265358979323846)
#define RADIANS_PER_DEGREE (PI / 180.0)

/* the target's C runtime: rand() draws from 0 to 32767 */
#define RANDOM_MAX 32767

/* a function of one number, and one of two, from the C runtime */
template <double (*F)(double)>
static int math_unary(lua_State *L) {
  lua_pushnumber(L, F(luaL_checknumber(L, 1)));
  return 1;
}

/* Functions of two numbers check the second one first: with neither a
   number the error names argument #2, as it always has (math.mod and
   math.ldexp too). */
template <double (*F)(double, double)>
static int math_binary(lua_State *L) {
  lua_Number b = luaL_checknumber(L, 2);
  lua_Number a = luaL_checknumber(L, 1);
  lua_pushnumber(L, F(a, b));
  return 1;
}

/*
** The remainder of a division truncated toward zero, as fmod gives it. Whole
** operands below 2^53 (counters, hashes, wrapping indices) are divided as
** integers, which gives the same exact result without fmod's bit-by-bit
** loop; a zero remainder keeps the dividend's sign, as fmod's does.
*/
static lua_Number modnumbers(lua_Number a, lua_Number b) {
  const lua_Number whole = 9007199254740992.0; /* 2^53 */
  if (a > -whole && a < whole && b > -whole && b < whole && b != 0) {
    long long ia = static_cast<long long>(a);
    long long ib = static_cast<long long>(b);
    if (static_cast<lua_Number>(ia) == a && static_cast<lua_Number>(ib) == b) {
      lua_Number r = static_cast<lua_Number>(ia % ib);
      return r == 0 ? std::copysign(0.0, a) : r;
    }
  }
  return std::fmod(a, b);
}

static int math_mod(lua_State *L) {
  lua_Number b = luaL_checknumber(L, 2);
  lua_Number a = luaL_checknumber(L, 1);
  lua_pushnumber(L, modnumbers(a, b));
  return 1;
}

typedef double (*Unary)(double);
typedef double (*Binary)(double, double);

static int math_deg(lua_State *L) {
  lua_pushnumber(L, luaL_checknumber(L, 1) / RADIANS_PER_DEGREE);
  return 1;
}

static int math_rad(lua_State *L) {
  lua_pushnumber(L, luaL_checknumber(L, 1) * RADIANS_PER_DEGREE);
  return 1;
}

static int math_frexp(lua_State *L) {
  int e;
  lua_pushnumber(L, frexp(luaL_checknumber(L, 1), &e));
  lua_pushnumber(L, e);
  return 2;
}

static int math_ldexp(lua_State *L) {
  int e = luaL_checkint(L, 2);
  lua_pushnumber(L, ldexp(luaL_checknumber(L, 1), e));
  return 1;
}

static int math_min(lua_State *L) {
  int n = lua_gettop(L);
  lua_Number dmin = luaL_checknumber(L, 1);
  for (int i = 2; i <= n; i++) {
    lua_Number d = luaL_checknumber(L, i);
    if (d < dmin) dmin = d;
  }
  lua_pushnumber(L, dmin);
  return 1;
}

static int math_max(lua_State *L) {
  int n = lua_gettop(L);
  lua_Number dmax = luaL_checknumber(L, 1);
  for (int i = 2; i <= n; i++) {
    lua_Number d = luaL_checknumber(L, i);
    if (d > dmax) dmax = d;
  }
  lua_pushnumber(L, dmax);
  return 1;
}

static int math_random(lua_State *L) {
  /* the modulo keeps r below 1 */
  lua_Number r = (lua_Number)((rand() & 0x7FFF) % RANDOM_MAX) / (lua_Number)RANDOM_MAX;
  switch (lua_gettop(L)) {
    case 0: /* a number in [0, 1) */
      lua_pushnumber(L, r);
      break;
    case 1: { /* an integer in [1, u] */
      int u = luaL_checkint(L, 1);
      luaL_argcheck(L, 1 <= u, 1, "interval is empty");
      lua_pushnumber(L, (int)floor(r * u) + 1);
      break;
    }
    case 2: { /* an integer in [l, u] */
      int l = luaL_checkint(L, 1);
      int u = luaL_checkint(L, 2);
      luaL_argcheck(L, l <= u, 2, "interval is empty");
      /* the width in floating point: u - l + 1 overflows an int for wide intervals */
      lua_pushnumber(L, floor(r * ((lua_Number)u - l + 1)) + l);
      break;
    }
    default:
      return luaL_error(L, "wrong number of arguments");
  }
  return 1;
}

static int math_randomseed(lua_State *L) {
  srand((unsigned)luaL_checkint(L, 1));
  return 0;
}

static const luaL_reg mathlib[] = {
    {"abs", math_unary<static_cast<Unary>(fabs)>},
    {"sin", math_unary<static_cast<Unary>(sin)>},
    {"cos", math_unary<static_cast<Unary>(cos)>},
    {"tan", math_unary<static_cast<Unary>(tan)>},
    {"asin", math_unary<static_cast<Unary>(asin)>},
    {"acos", math_unary<static_cast<Unary>(acos)>},
    {"atan", math_unary<static_cast<Unary>(atan)>},
    {"atan2", math_binary<static_cast<Binary>(atan2)>},
    {"ceil", math_unary<static_cast<Unary>(ceil)>},
    {"floor", math_unary<static_cast<Unary>(floor)>},
    {"mod", math_mod},
    {"frexp", math_frexp},
    {"ldexp", math_ldexp},
    {"sqrt", math_unary<static_cast<Unary>(sqrt)>},
    {"min", math_min},
    {"max", math_max},
    {"log", math_unary<static_cast<Unary>(log)>},
    {"log10", math_unary<static_cast<Unary>(log10)>},
    {"exp", math_unary<static_cast<Unary>(exp)>},
    {"deg", math_deg},
    {"pow", math_binary<static_cast<Binary>(pow)>},
    {"rad", math_rad},
    {"random", math_random},
    {"randomseed", math_randomseed},
    {NULL, NULL}};

/* the short paths: numbers in, one number out */
template <double (*F)(double)>
static int inline_unary(lua_State *, StkId func, int nargs) {
  if (nargs < 1 || !ttisnumber(func + 1)) return -1;
  setnumvalue(func, F(nvalue(func + 1)));
  return 1;
}

/* floor and ceil of a number whose answer is a whole number of 32 bits:
   worked out without the library's call, held as setnumvalue holds it (a
   zero with the sign bit set, as ceil of -0.5 gives, stays a double) */
template <bool Up>
static int inline_round(lua_State *, StkId func, int nargs) {
  if (nargs < 1) return -1;
  const TObject *o = func + 1;
  if (ttisint(o) && ivalue(o) >= INT32_MIN && ivalue(o) <= INT32_MAX) {
    setivalue(func, ivalue(o));
    return 1;
  }
  if (!ttisfloat(o)) return -1;
  lua_Number d = fltvalue(o);
  if (d > -2147483648.0 && d < 2147483647.0) {
    int32_t w = static_cast<int32_t>(d); /* toward zero */
    if (Up ? static_cast<lua_Number>(w) < d : static_cast<lua_Number>(w) > d) w += Up ? 1 : -1;
    if (w != 0 || !signbit(d)) {
      setivalue(func, w);
      return 1;
    }
  }
  setnumvalue(func, Up ? ceil(d) : floor(d));
  return 1;
}

static int inline_mod(lua_State *, StkId func, int nargs) {
  if (nargs < 2) return -1;
  if (ttisbothint(func + 1, func + 2) && ivalue(func + 2) != 0) {
    /* what modnumbers gives two whole numbers, without the doubles */
    int64_t a = ivalue(func + 1), b = ivalue(func + 2);
    if (a > INT32_MIN && a <= INT32_MAX && b > INT32_MIN && b <= INT32_MAX) {
      int64_t r = a % b;
      if (r != 0)
        setivalue(func, r)
      else if (a < 0)
        setnvalue(func, -0.0)
      else
        setivalue(func, 0)
      return 1;
    }
  }
  if (!ttisnumber(func + 1) || !ttisnumber(func + 2)) return -1;
  setnumvalue(func, modnumbers(nvalue(func + 1), nvalue(func + 2)));
  return 1;
}

#define INLINE_UNARY(F) \
  {math_unary<static_cast<Unary>(F)>, inline_unary<static_cast<Unary>(F)>}
const luaB_Inline luaB_mathinline[] = {
    {math_unary<static_cast<Unary>(floor)>, inline_round<false>},
    {math_unary<static_cast<Unary>(ceil)>, inline_round<true>}, INLINE_UNARY(fabs), INLINE_UNARY(sqrt),
    INLINE_UNARY(sin), INLINE_UNARY(cos), {math_mod, inline_mod}, {NULL, NULL}};
#undef INLINE_UNARY

LUALIB_API int luaopen_math(lua_State *L) {
  luaL_openlib(L, LUA_MATHLIBNAME, mathlib, 0);
  lua_pushliteral(L, "pi");
  lua_pushnumber(L, PI);
  lua_settable(L, -3);
  lua_pushliteral(L, "__pow"); /* the very function `math.pow' */
  lua_pushliteral(L, "pow");
  lua_rawget(L, -3);
  lua_settable(L, LUA_GLOBALSINDEX);
  return 1;
}
