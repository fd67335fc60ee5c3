/*
** Type definitions for script objects: tagged values, strings, userdata,
** tables, prototypes, closures and upvalues.
**
** Records are packed to 4-byte alignment so that a tagged value's 8-byte
** payload follows its 32-bit type word directly, in every build that shares
** a script state (the host and its plug-ins).
*/
#ifndef lobject_h
#define lobject_h

#include <math.h>
#include <stdarg.h>

#include "llimits.h"
#include "lua.h"

/* internal collectable types */
#define NUM_TAGS   LUA_TWSTRING
#define LUA_TPROTO 10
#define LUA_TUPVAL 11
/* a number held as a whole value (see `setnumvalue'); scripts, the API and
   stored chunks only ever see LUA_TNUMBER */
#define LUA_TINT (-2)

#pragma pack(push, 4)

typedef union GCObject GCObject;

/* a link field inside a packed record: may sit at any 4-byte boundary, so
   code that walks lists through the address of a link uses this type */
typedef GCObject *GCLink __attribute__((aligned(4)));

/* common header for all collectable objects */
#define CommonHeader GCObject *next; lu_byte tt; lu_byte marked

/* common header in struct form */
typedef struct GCheader {
  CommonHeader;
} GCheader;

/* union of all script values */
typedef union {
  GCObject *gc;
  void *p;
  lua_Number n;
  int64_t iv; /* a whole number of 32 bits, for the tag LUA_TINT; stored in
                 all eight bytes, as a copy reads them */
  int b;
} Value;

/* tagged value: 32-bit type number followed by the 8-byte payload */
typedef struct lua_TObject {
  int tt;
  Value value;
} TObject;

#pragma pack(pop)

/* macros to test type */
#define ttisnil(o)           (ttype(o) == LUA_TNIL)
/* a number is held either as a double (LUA_TNUMBER) or, when it is a whole
   value of 32 bits other than -0, possibly as that whole value (LUA_TINT);
   the two forms of one value are the same script value */
#define ttisfloat(o)         (ttype(o) == LUA_TNUMBER)
#define ttisint(o)           (ttype(o) == LUA_TINT)
#define ttisnumber(o)        (ttisfloat(o) || ttisint(o))
/* both whole numbers, in one test: LUA_TINT has every bit set but the
   lowest, which no other tag a value may hold shares (LUA_TNONE marks only
   dead keys) */
#define ttisbothint(a, b)    ((ttype(a) & ttype(b)) == LUA_TINT)
/* two numbers of the same value, whatever their forms */
#define numsequal(a, b)      (ttisnumber(a) && ttisnumber(b) && nvalue(a) == nvalue(b))
#define ttisstring(o)        (ttype(o) == LUA_TSTRING)
#define ttiswstring(o)       (ttype(o) == LUA_TWSTRING)
#define ttistable(o)         (ttype(o) == LUA_TTABLE)
#define ttisfunction(o)      (ttype(o) == LUA_TFUNCTION)
#define ttisboolean(o)       (ttype(o) == LUA_TBOOLEAN)
#define ttisuserdata(o)      (ttype(o) == LUA_TUSERDATA)
#define ttisthread(o)        (ttype(o) == LUA_TTHREAD)
#define ttislightuserdata(o) (ttype(o) == LUA_TLIGHTUSERDATA)
/* a narrow or a wide string */
#define ttisanystring(o)     (ttype(o) == LUA_TSTRING || ttype(o) == LUA_TWSTRING)

/* macros to access values */
#define ttype(o)   ((o)->tt)
#define gcvalue(o) check_exp(iscollectable(o), (o)->value.gc)
#define pvalue(o)  check_exp(ttislightuserdata(o), (o)->value.p)
#define nvalue(o)  luaO_nvalue(o)
#define fltvalue(o) check_exp(ttisfloat(o), (o)->value.n)
#define ivalue(o)  check_exp(ttisint(o), (o)->value.iv)
/* the type a script sees: both forms of a number are LUA_TNUMBER */
#define basettype(o) (ttisint(o) ? LUA_TNUMBER : ttype(o))
#define tsvalue(o) check_exp(ttisanystring(o), &(o)->value.gc->ts)
#define uvalue(o)  check_exp(ttisuserdata(o), &(o)->value.gc->u)
#define clvalue(o) check_exp(ttisfunction(o), &(o)->value.gc->cl)
#define hvalue(o)  check_exp(ttistable(o), &(o)->value.gc->h)
#define bvalue(o)  check_exp(ttisboolean(o), (o)->value.b)
#define thvalue(o) check_exp(ttisthread(o), &(o)->value.gc->th)

#define l_isfalse(o) (ttisnil(o) || (ttisboolean(o) && bvalue(o) == 0))

/* macros to set values; the value is computed before the slot is touched,
   so a failing allocation never leaves a tagged slot with a stale payload */
#define setnvalue(obj, x) \
  { lua_Number i_x = (x); TObject *i_o = (obj); i_o->tt = LUA_TNUMBER; i_o->value.n = i_x; }

#define setivalue(obj, x) \
  { int64_t i_x = (x); TObject *i_o = (obj); i_o->tt = LUA_TINT; i_o->value.iv = i_x; }

#define setpvalue(obj, x) \
  { TObject *i_o = (obj); i_o->tt = LUA_TLIGHTUSERDATA; i_o->value.p = (x); }

/* the whole payload is written: a copy of the value soon after reads all
   eight bytes, which a narrower store cannot hand on directly */
#define setbvalue(obj, x) \
  { TObject *i_o = (obj); Value i_v; i_v.gc = NULL; i_v.b = (x); \
    i_o->tt = LUA_TBOOLEAN; i_o->value = i_v; }

#define setsvalue(obj, x) \
  { GCObject *i_x = cast(GCObject *, (x)); TObject *i_o = (obj); \
    i_o->tt = LUA_TSTRING; i_o->value.gc = i_x; }

#define setwsvalue(obj, x) \
  { GCObject *i_x = cast(GCObject *, (x)); TObject *i_o = (obj); \
    i_o->tt = LUA_TWSTRING; i_o->value.gc = i_x; }

/* a narrow or wide string, tagged by its own header */
#define setanysvalue(obj, x) \
  { TObject *i_o = (obj); GCObject *i_g = cast(GCObject *, (x)); \
    i_o->tt = i_g->gch.tt; i_o->value.gc = i_g; }

#define setuvalue(obj, x) \
  { GCObject *i_x = cast(GCObject *, (x)); TObject *i_o = (obj); \
    i_o->tt = LUA_TUSERDATA; i_o->value.gc = i_x; }

#define setthvalue(obj, x) \
  { GCObject *i_x = cast(GCObject *, (x)); TObject *i_o = (obj); \
    i_o->tt = LUA_TTHREAD; i_o->value.gc = i_x; }

#define setclvalue(obj, x) \
  { GCObject *i_x = cast(GCObject *, (x)); TObject *i_o = (obj); \
    i_o->tt = LUA_TFUNCTION; i_o->value.gc = i_x; }

#define sethvalue(obj, x) \
  { GCObject *i_x = cast(GCObject *, (x)); TObject *i_o = (obj); \
    i_o->tt = LUA_TTABLE; i_o->value.gc = i_x; }

#define setnilvalue(obj) ((obj)->tt = LUA_TNIL)

#define setobj(obj1, obj2) \
  { const TObject *o2 = (obj2); TObject *o1 = (obj1); \
    o1->tt = o2->tt; o1->value = o2->value; }

/*
** different types of sets, according to destination
*/
/* from stack to (same) stack */
#define setobjs2s setobj
/* to stack (not from same stack) */
#define setobj2s setobj
#define setsvalue2s setsvalue
/* from table to same table */
#define setobjt2t setobj
/* to table */
#define setobj2t setobj
/* to new object */
#define setobj2n setobj
#define setsvalue2n setsvalue

#define setttype(obj, t) (ttype(obj) = (t))

#define iscollectable(o) (ttype(o) >= LUA_TSTRING)

/* the value of a number in either form, as a double */
inline lua_Number luaO_nvalue(const TObject *o) {
  return ttisint(o) ? static_cast<lua_Number>(o->value.iv) : check_exp(ttisfloat(o), o->value.n);
}

/* sets a number, as a whole value where it is one that may be held so */
inline void setnumvalue(TObject *o, lua_Number d) {
  if (d >= -2147483648.0 && d <= 2147483647.0) {
    int32_t w = static_cast<int32_t>(d);
    if (static_cast<lua_Number>(w) == d && (w != 0 || !signbit(d))) {
      setivalue(o, w);
      return;
    }
  }
  setnvalue(o, d);
}

typedef TObject *StkId; /* index to stack elements */

#pragma pack(push, 4)

/*
** String header: narrow (type 4) and wide (type 9) strings share it; the
** characters follow it, then one zero byte or one zero 16-bit unit.
*/
typedef union TString {
  L_Umaxalign dummy; /* ensures maximum alignment for strings */
  struct {
    CommonHeader;
    lu_byte reserved;
    lu_hash hash;
    size_t len; /* bytes for narrow strings, 16-bit units for wide ones */
  } tsv;
} TString;

#define getstr(ts)   cast(const char *, (ts) + 1)
#define svalue(o)    getstr(tsvalue(o))
#define getwstr(ts)  cast(const LuaWChar *, (ts) + 1)
#define wsvalue(o)   getwstr(tsvalue(o))

/*
** Full userdata header; the payload follows it. The header's size is kept
** a multiple of 8 so that the payload is aligned for any host record.
*/
typedef union Udata {
  L_Umaxalign dummy;
  struct {
    CommonHeader;
    struct Table *metatable;
    size_t len; /* payload size, rounded up to a multiple of 8 */
    lu_int32 pad;
  } uv;
} Udata;

/*
** Function prototypes
*/
typedef struct Proto {
  CommonHeader;
  TObject *k; /* constants used by the function */
  Instruction *code;
  struct Proto **p; /* functions defined inside the function */
  int *lineinfo;    /* map from opcodes to source lines */
  struct LocVar *locvars; /* information about local variables */
  TString **upvalues;     /* upvalue names */
  TString *source;
  int sizeupvalues;
  int sizek; /* size of `k' */
  int sizecode;
  int sizelineinfo;
  int sizep; /* size of `p' */
  int sizelocvars;
  int lineDefined;
  GCObject *gclist;
  lu_byte nups; /* number of upvalues */
  lu_byte numparams;
  lu_byte is_vararg;
  lu_byte maxstacksize;
} Proto;

typedef struct LocVar {
  TString *varname;
  int startpc; /* first point where variable is active */
  int endpc;   /* first point where variable is dead */
} LocVar;

/*
** Upvalues: open while `v' points into a thread's stack, closed once the
** value lives in `value'.
*/
typedef struct UpVal {
  CommonHeader;
  TObject *v; /* points to stack or to its own value */
  TObject value; /* the value (when closed) */
} UpVal;

/*
** Closures
*/
#define ClosureHeader CommonHeader; lu_byte isC; lu_byte nupvalues; GCObject *gclist

typedef struct CClosure {
  ClosureHeader;
  lua_CFunction f;
  TObject upvalue[1];
} CClosure;

typedef struct LClosure {
  ClosureHeader;
  struct Proto *p;
  TObject g; /* global table for this closure */
  UpVal *upvals[1];
} LClosure;

typedef union Closure {
  CClosure c;
  LClosure l;
} Closure;

#define iscfunction(o) (ttype(o) == LUA_TFUNCTION && clvalue(o)->c.isC)
#define isLfunction(o) (ttype(o) == LUA_TFUNCTION && !clvalue(o)->c.isC)

/*
** Tables
*/
typedef struct Node {
  TObject i_key;
  TObject i_val;
  struct Node *next; /* for chaining */
} Node;

typedef struct Table {
  CommonHeader;
  lu_byte flags;     /* 1<<p means tagmethod(p) is not present; see also
                        TABLE_NEVERKEY */
  lu_byte lsizenode; /* log2 of size of `node' array */
  struct Table *metatable;
  TObject *array; /* array part */
  Node *node;
  Node *firstfree; /* this position is free; all positions after it are full */
  GCObject *gclist;
  int sizearray; /* size of `array' array */
  int filled; /* t[1] to t[filled] are known to hold values: the count from
                 1 to the first nil (luaH_count) starts after them */
} Table;

#pragma pack(pop)

/* a bit of a table's `flags' above those of the tag methods: set while the
   table has never been a key of any table (a new key of a table clears it
   in the key; a raw store that clears all the flags clears it too, which
   only costs a lookup) */
#define TABLE_NEVERKEY 0x80u

/*
** `module' operation for hashing (size is always a power of 2)
*/
#define lmod(s, size) check_exp((size & (size - 1)) == 0, (cast(int, (s) & ((size)-1))))

#define twoto(x)     (1 << (x))
#define sizenode(t)  (twoto((t)->lsizenode))

extern const TObject luaO_nilobject;

int luaO_log2(unsigned int x);
int luaO_int2fb(unsigned int x);
#define fb2int(x) (((x) & 7) << ((x) >> 3))

int luaO_rawequalObj(const TObject *t1, const TObject *t2);
int luaO_str2d(const char *s, lua_Number *result);
/*
** The one rule by which a number a script passes becomes a C integer (the
** auxiliary library's integer arguments, string.format's integer items,
** the host's module parameters and handles): truncated toward zero and
** held at the ends of the integer beyond them, so 3e9 is 2147483647. Not a
** number gives 0; the argument readers refuse it first.
*/
inline int luaO_numbertoint(lua_Number n) {
  const lua_Number beyond = 2147483648.0; /* 2^31: exact, unlike INT_MAX */
  if (n != n) return 0;
  if (n <= -beyond) return -2147483647 - 1;
  if (n >= beyond) return 2147483647;
  return cast(int, n);
}
/* The same rule for the 32 bits of an unsigned integer, which also takes
** the numbers from 2^31 to 2^32 - 1 as they are (what the bitwise operators
** give): below 2^31 the bits of luaO_numbertoint's int (-1 is 0xFFFFFFFF),
** above that range 2^32 - 1. */
inline unsigned int luaO_numbertounsigned(lua_Number n) {
  if (!(n >= 2147483648.0)) return cast(unsigned int, luaO_numbertoint(n));
  if (n >= 4294967296.0) return 4294967295u;
  return cast(unsigned int, n);
}
/* The same rule for a long: the string functions' positions and counts and
** file offsets, whose ends lie far beyond the longest string, so that
** counting a position back from a string's end cannot overflow. */
inline long luaO_numbertolong(lua_Number n) {
  const lua_Number beyond = 9223372036854775808.0; /* 2^63: exact, unlike LONG_MAX */
  if (n != n) return 0;
  if (n <= -beyond) return LONG_MIN;
  if (n >= beyond) return LONG_MAX;
  return cast(long, n);
}
/* 1 with the number, 0 for a text that is none; -1 when no memory is left
   for the copy that a long text is widened into */
int luaO_wstr2d(const LuaWChar *s, lua_Number *result);

const char *luaO_pushvfstring(lua_State *L, const char *fmt, va_list argp);
const char *luaO_pushfstring(lua_State *L, const char *fmt, ...);
void luaO_chunkid(char *out, const char *source, int len);

#endif
