/*
** Global state and thread records: creation, coroutine records, closing,
** and the callbacks (allocator, lock pair, mark hook) stored in them.
*/
#include "lstate.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "ldebug.h"
#include "ldo.h"
#include "lfunc.h"
#include "lgc.h"
#include "llex.h"
#include "lmem.h"
#include "lstring.h"
#include "ltable.h"
#include "ltm.h"

/* the bytes of a universe's own records that its count of memory in use
   starts from: every block the universe holds is counted, its own records
   too, so the count falls back to this when the universe closes. The
   global record is counted without the name "n" it holds for table.getn's
   short paths and the record that stands for the name while there is
   none, as a table's record is counted without its count of filled
   elements (ltable.h): an allocator installed later sees what it holds
   exceed the count by those bytes */
#define COUNTEDSIZE (sizeof(lua_State) + offsetof(global_State, nname))
static_assert(offsetof(global_State, nname) + sizeof(TString *) + sizeof(TString) == sizeof(global_State),
              "the name \"n\" and the key record `nokey' end the global record");

static const size_t INITIAL_TEXT_BUFFER = 0;

#if defined(Q47_ADDRESS_SANITIZER)
/*
** The records are packed to 4 bytes, so pointers to script objects sit on
** 4-byte boundaries; the leak checker must look for them there too, or a
** universe still open at exit would look like lost memory.
*/
extern "C" const char *__lsan_default_options() {
  return "use_unaligned=1";
}
#endif

static int default_panic(lua_State *L) {
  UNUSED(L);
  return 0;
}

static void stack_init(lua_State *L1, lua_State *L) {
  L1->stack = luaM_newvector(L, BASIC_STACK_SIZE + EXTRA_STACK, TObject);
  L1->stacksize = BASIC_STACK_SIZE + EXTRA_STACK;
  L1->top = L1->stack;
  L1->stack_last = L1->stack + (L1->stacksize - EXTRA_STACK) - 1;
  try {
    L1->base_ci = luaM_newvector(L, BASIC_CI_SIZE, CallInfo);
  } catch (...) {
    luaM_freearray(L, L1->stack, L1->stacksize, TObject);
    L1->stack = NULL;
    L1->stacksize = 0;
    throw;
  }
  L1->ci = L1->base_ci;
  L1->ci->state = CI_C; /* not a Lua function */
  setnilvalue(L1->top++); /* `function' entry for this `ci' */
  L1->base = L1->ci->base = L1->top;
  L1->ci->top = L1->top + LUA_MINSTACK;
  L1->size_ci = BASIC_CI_SIZE;
  L1->end_ci = L1->base_ci + L1->size_ci;
}

static void freestack(lua_State *L, lua_State *L1) {
  luaM_freearray(L, L1->base_ci, L1->size_ci, CallInfo);
  luaM_freearray(L, L1->stack, L1->stacksize, TObject);
}

static void preinit_state(lua_State *L) {
  L->stack = NULL;
  L->stacksize = 0;
  L->errorJmp = NULL;
  L->hook = NULL;
  L->hookmask = L->hookinit = 0;
  L->basehookcount = 0;
  L->allowhook = 1;
  resethookcount(L);
  L->openupval = NULL;
  L->size_ci = 0;
  L->nCcalls = 0;
  L->baseCcalls = 0;
  L->base_ci = L->ci = L->end_ci = NULL;
  L->top = L->base = L->stack_last = NULL;
  L->errfunc = 0;
  L->allocflags = 0;
  L->userdata = NULL;
  setnilvalue(gt(L));
}

/* a new empty table whose own metatable is `mt' */
static Table *newmetatable(lua_State *L, Table *mt) {
  Table *t = luaH_new(L, 0, 0);
  t->metatable = mt;
  return t;
}

/*
** open parts that may cause memory-allocation errors
*/
static void f_luaopen(lua_State *L, void *ud) {
  UNUSED(ud);
  /* before any global state exists the callbacks come from the defaults */
  global_State *g = static_cast<global_State *>(
    luaM_defaultrealloc(NULL, 0, sizeof(global_State), NULL, NULL, 0));
  if (g == NULL) luaD_throw(L, LUA_ERRMEM);
  L->l_G = g;
  luaM_slabinit(&g->slab); /* before anything that may fail: closing releases it */
  g->mainthread = L;
  g->GCthreshold = 0; /* mark it as unfinished state */
  g->strt.size = 0;
  g->strt.nuse = 0;
  g->strt.hash = NULL;
  setnilvalue(registry(L));
  setnilvalue(defaultmeta(L));
  for (int i = 0; i < LUA_NUMTYPES; i++) setnilvalue(defaultmetatype(L, i));
  for (int i = 0; i < TM_N; i++) g->tmname[i] = NULL;
  memset(&g->nokey, 0, sizeof(g->nokey));
  g->nname = &g->nokey;
  luaZ_initbuffer(L, &g->buff);
  g->panic = default_panic;
  g->rootgc = NULL;
  g->rootudata = NULL;
  g->tmudata = NULL;
  g->nblocks = COUNTEDSIZE;
  g->reallocfunc = luaM_defaultrealloc;
  g->freefunc = luaM_defaultfree;
  g->allocdata = NULL;
  g->lockfunc = NULL;
  g->unlockfunc = NULL;
  g->lockdata = NULL;
  g->markhook = NULL;
  g->threadfreehook = NULL;
  setnilvalue(gkey(g->dummynode));
  setnilvalue(gval(g->dummynode));
  g->dummynode->next = NULL;
  stack_init(L, L); /* init stack */
  /* the dummy metatable is its own metatable */
  Table *dummy = newmetatable(L, NULL);
  dummy->metatable = dummy;
  sethvalue(defaultmeta(L), dummy);
  for (int i = 0; i < LUA_NUMTYPES; i++) {
    Table *mt = newmetatable(L, dummy);
    sethvalue(defaultmetatype(L, i), mt);
  }
  Table *globals = luaH_new(L, 0, 4); /* table of globals */
  sethvalue(gt(L), globals);
  Table *reg = luaH_new(L, 4, 4); /* registry */
  sethvalue(registry(L), reg);
  luaS_resize(L, MINSTRTABSIZE); /* initial size of string table */
  luaT_init(L);
  luaX_init(L);
  luaS_fix(luaS_newliteral(L, MEMERRMSG));
  g->GCthreshold = 4 * G(L)->nblocks;
  luaZ_openspace(L, &g->buff, INITIAL_TEXT_BUFFER);
}

static void freestate(lua_FreeFunction freef, void *allocdata, lua_State *L) {
  freef(L, sizeof(lua_State), allocdata);
}

static void close_state(lua_State *L) {
  global_State *g = G(L);
  lua_FreeFunction freef = g ? g->freefunc : luaM_defaultfree;
  void *allocdata = g ? g->allocdata : NULL;
  if (g) { /* close global state */
    luaF_close(L, L->stack); /* close all upvalues for this thread */
    /* freeing a coroutine closes its upvalues, which links them anew */
    while (g->rootgc != NULL || g->rootudata != NULL)
      luaC_sweep(L, 1); /* collect all elements */
    lua_assert(g->rootgc == NULL);
    lua_assert(g->rootudata == NULL);
    luaS_freeall(L);
    luaZ_freebuffer(L, &g->buff);
    freestack(L, L);
    luaM_slabrelease(&g->slab);
    lua_assert(g->nblocks == COUNTEDSIZE);
    freef(g, sizeof(global_State), allocdata);
  }
  freestate(freef, allocdata, L);
}

lua_State *luaE_newthread(lua_State *L) {
  lua_State *L1 = cast(lua_State *, luaM_malloc(L, sizeof(lua_State)));
  L1->tt = LUA_TTHREAD;
  L1->marked = 0;
  L1->next = L1->gclist = NULL;
  preinit_state(L1);
  L1->l_G = L->l_G;
  try {
    stack_init(L1, L); /* init stack */
  } catch (...) {
    luaM_free(L, L1, sizeof(lua_State));
    throw;
  }
  luaC_link(L, valtogco(L1), LUA_TTHREAD);
  setobj2n(gt(L1), gt(L)); /* share table of globals */
  return L1;
}

void luaE_freethread(lua_State *L, lua_State *L1) {
  if (L1->userdata != NULL && G(L)->threadfreehook != NULL) G(L)->threadfreehook(L, L1);
  luaF_close(L1, L1->stack); /* close all upvalues for this thread */
  lua_assert(L1->openupval == NULL);
  freestack(L, L1);
  luaM_free(L, L1, sizeof(lua_State));
}

LUA_API lua_State *lua_open(void) {
  lua_State *L = static_cast<lua_State *>(
    luaM_defaultrealloc(NULL, 0, sizeof(lua_State), NULL, NULL, 0));
  if (L) { /* allocation OK? */
    L->tt = LUA_TTHREAD;
    L->marked = 0;
    L->next = L->gclist = NULL;
    preinit_state(L);
    L->l_G = NULL;
    if (luaD_rawrunprotected(L, f_luaopen, NULL) != 0) {
      /* memory allocation error: free partial state */
      close_state(L);
      L = NULL;
    }
  }
  return L;
}

static void callallgcTM(lua_State *L, void *ud) {
  UNUSED(ud);
  luaC_callGCTM(L); /* call GC metamethods for all udata */
}

/* runs every waiting finaliser; an exception of any kind counts as an error */
static int runallgcTM(lua_State *L) {
  try {
    return luaD_rawrunprotected(L, callallgcTM, NULL);
  } catch (...) {
    return LUA_ERRRUN;
  }
}

LUA_API void lua_close(lua_State *L) {
  lua_lock(L); /* never released: the universe goes away */
  L = G(L)->mainthread; /* only the main thread can be closed */
  luaF_close(L, L->stack); /* close all upvalues for this thread */
  luaC_separateudata(L); /* separate udata that have GC metamethods */
  L->errfunc = 0; /* no error function during GC metamethods */
  do { /* repeat until no more errors */
    L->ci = L->base_ci;
    L->base = L->top = L->ci->base;
    L->nCcalls = 0;
    L->allowhook = 1;
  } while (runallgcTM(L) != 0);
  lua_assert(G(L)->tmudata == NULL);
  close_state(L);
}

LUA_API void lua_getdefaultallocfunctions(lua_ReallocFunction *reallocFunc,
                                          lua_FreeFunction *freeFunc,
                                          void **allocData) {
  if (reallocFunc) *reallocFunc = luaM_defaultrealloc;
  if (freeFunc) *freeFunc = luaM_defaultfree;
  if (allocData) *allocData = NULL;
}

LUA_API void lua_setlockfunctions(lua_State *L, lua_LockFunction lockFunc,
                                  lua_LockFunction unlockFunc, void *lockData) {
  global_State *g = G(L);
  g->lockdata = lockData;
  g->lockfunc = lockFunc;
  g->unlockfunc = unlockFunc;
}

LUA_API void lua_setmarkhook(lua_State *L, lua_MarkHook hook) {
  G(L)->markhook = hook;
}

LUA_API void lua_setstateuserdata(lua_State *L, void *ud) {
  L->userdata = ud;
}

LUA_API void *lua_getstateuserdata(lua_State *L) {
  return L->userdata;
}
