/*
** Global state (one per universe) and thread records, with the allocator,
** lock and collector-hook callbacks that embedding code plugs into them.
*/
#ifndef lstate_h
#define lstate_h

#include "lua.h"

#include "lobject.h"
#include "lslab.h"
#include "ltm.h"
#include "lzio.h"

struct lua_longjmp; /* defined in ldo.cpp */

/* extra stack space to handle TM calls and some other extras */
#define EXTRA_STACK 5

#define BASIC_CI_SIZE 8

#define BASIC_STACK_SIZE (2 * LUA_MINSTACK)

#pragma pack(push, 4)

typedef struct stringtable {
  GCObject **hash;
  ls_nstr nuse; /* number of elements */
  int size;
} stringtable;

/*
** information about a call
*/
typedef struct CallInfo {
  StkId base; /* base for called function */
  StkId top;  /* top for this function */
  int state;  /* bit fields; see below */
  union {
    struct { /* for Lua functions */
      const Instruction *savedpc;
      const Instruction **pc; /* points to `pc' variable in `luaV_execute' */
      int tailcalls; /* number of tail calls lost under this entry */
    } l;
    struct { /* for C functions */
      int dummy; /* just to avoid an empty struct */
    } c;
  } u;
} CallInfo;

/*
** bit fields for `CallInfo.state'
*/
#define CI_C        (1 << 0) /* 1 if function is a C function */
/* 1 if (Lua) function has an active `luaV_execute' running it */
#define CI_HASFRAME (1 << 1)
/* 1 if Lua function is calling another Lua function (and therefore its
   `pc' is being used by the other, and therefore CI_SAVEDPC is 1 too) */
#define CI_CALLING  (1 << 2)
#define CI_SAVEDPC  (1 << 3) /* 1 if `savedpc' is updated */
#define CI_YIELD    (1 << 4) /* 1 if thread is suspended */

#define ci_func(ci) (clvalue((ci)->base - 1))

/*
** `global state', shared by all threads of this state
*/
typedef struct global_State {
  stringtable strt; /* hash table for narrow and wide strings */
  GCObject *rootgc; /* list of (almost) all collectable objects */
  GCObject *rootudata; /* (separated) list of all userdata */
  GCObject *tmudata; /* list of userdata to be GC */
  Mbuffer buff; /* temporary buffer for string concatenation */
  lu_mem GCthreshold;
  lu_mem nblocks; /* number of `bytes' currently allocated */
  lua_CFunction panic; /* to be called in unprotected errors */
  TObject _registry;
  TObject _defaultmeta; /* the dummy metatable: stands for "no metatable" */
  struct lua_State *mainthread;
  Node dummynode[1]; /* common node array for all empty tables */
  TString *tmname[TM_N]; /* array with tag-method names */
  TObject _defaultmetatypes[LUA_NUMTYPES]; /* per-type default metatables */
  void *lockdata;
  lua_LockFunction lockfunc;
  lua_LockFunction unlockfunc;
  void *allocdata;
  lua_ReallocFunction reallocfunc;
  lua_FreeFunction freefunc;
  SlabPool slab; /* small blocks */
  lua_MarkHook markhook;
  /* told, during the sweep and with the lock held, of every thread record
     that still carries a user pointer as it is freed */
  void (*threadfreehook)(lua_State *L, lua_State *thread);
  /* the string "n" (the field that holds a table's element count) while
     the universe holds one, else `nokey': no table has that field then. It
     is not made for this, so that the count of memory in use is what it
     was before the short paths of table.getn read it (lstring.cpp, lgc.cpp) */
  TString *nname;
  /* a string record that is no table's key and interned nowhere, so that
     a lookup of `nname' needs no test */
  TString nokey;
} global_State;

/*
** `per thread' state
*/
struct lua_State {
  CommonHeader;
  StkId top;  /* first free slot in the stack */
  StkId base; /* base of current function */
  global_State *l_G;
  CallInfo *ci; /* call info for current function */
  StkId stack_last; /* last free slot in the stack */
  StkId stack; /* stack base */
  int stacksize;
  CallInfo *end_ci; /* points after end of ci array*/
  CallInfo *base_ci; /* array of CallInfo's */
  unsigned short size_ci; /* size of array `base_ci' */
  unsigned short nCcalls; /* number of nested C calls */
  lu_byte hookmask;
  lu_byte allowhook;
  lu_byte hookinit;
  /* a coroutine's nesting of native calls as its resume entered it (the
     resumer's), which a yield may not go beyond; 0 while it is not run */
  lu_byte baseCcalls;
  int basehookcount;
  int hookcount;
  lua_Hook hook;
  TObject _gt; /* table of globals */
  GCObject *openupval; /* list of open upvalues in this stack */
  GCObject *gclist;
  struct lua_longjmp *errorJmp; /* current error recover point */
  ptrdiff_t errfunc; /* current error handling function (stack index) */
  lu_int32 allocflags; /* passed to the realloc callback (1: text buffer) */
  void *userdata; /* the embedding wrapper of this thread */
};

#pragma pack(pop)

#define G(L) (L->l_G)

/*
** Union of all collectable objects
*/
union GCObject {
  GCheader gch;
  union TString ts;
  union Udata u;
  union Closure cl;
  struct Table h;
  struct Proto p;
  struct UpVal uv;
  struct lua_State th; /* thread */
};

/* macros to convert a GCObject into a specific value */
#define gcotots(o) check_exp((o)->gch.tt == LUA_TSTRING || (o)->gch.tt == LUA_TWSTRING, &((o)->ts))
#define gcotou(o)  check_exp((o)->gch.tt == LUA_TUSERDATA, &((o)->u))
#define gcotocl(o) check_exp((o)->gch.tt == LUA_TFUNCTION, &((o)->cl))
#define gcotoh(o)  check_exp((o)->gch.tt == LUA_TTABLE, &((o)->h))
#define gcotop(o)  check_exp((o)->gch.tt == LUA_TPROTO, &((o)->p))
#define gcotouv(o) check_exp((o)->gch.tt == LUA_TUPVAL, &((o)->uv))
#define ngcotouv(o) check_exp((o) == NULL || (o)->gch.tt == LUA_TUPVAL, reinterpret_cast<UpVal *>(o))
#define gcototh(o) check_exp((o)->gch.tt == LUA_TTHREAD, &((o)->th))

/* macro to convert any value into a GCObject */
#define valtogco(v) (cast(GCObject *, (v)))

#define registry(L)        (&G(L)->_registry)
#define defaultmeta(L)     (&G(L)->_defaultmeta)
#define defaultmetatype(L, t) (&G(L)->_defaultmetatypes[t])
#define gt(L)              (&L->_gt)

/*
** The universe lock. A call is made only when the thread has a global state
** and the callback is installed, so a single-threaded universe pays one test.
*/
inline void luaE_lock(lua_State *L) {
  global_State *g = L->l_G;
  if (g != NULL && g->lockfunc != NULL) g->lockfunc(g->lockdata);
}

inline void luaE_unlock(lua_State *L) {
  global_State *g = L->l_G;
  if (g != NULL && g->unlockfunc != NULL) g->unlockfunc(g->lockdata);
}

#define lua_lock(L)   luaE_lock(L)
#define lua_unlock(L) luaE_unlock(L)

/* holds the universe lock for a scope, also when an exception leaves it */
class LuaLockGuard {
public:
  explicit LuaLockGuard(lua_State *L) : m_L(L) { lua_lock(L); }
  ~LuaLockGuard() { lua_unlock(m_L); }
  LuaLockGuard(const LuaLockGuard &) = delete;
  LuaLockGuard &operator=(const LuaLockGuard &) = delete;
private:
  lua_State *m_L;
};

/* releases the universe lock for a scope (around C functions and hooks) */
class LuaUnlockGuard {
public:
  explicit LuaUnlockGuard(lua_State *L) : m_L(L) { lua_unlock(L); }
  ~LuaUnlockGuard() { lua_lock(m_L); }
  LuaUnlockGuard(const LuaUnlockGuard &) = delete;
  LuaUnlockGuard &operator=(const LuaUnlockGuard &) = delete;
private:
  lua_State *m_L;
};

lua_State *luaE_newthread(lua_State *L);
void luaE_freethread(lua_State *L, lua_State *L1);

#endif
