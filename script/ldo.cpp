/*
** Stack and call structure: calls, protected calls, errors, coroutines.
**
** Error recovery uses C++ exceptions: luaD_throw throws a LuaThrow aimed at
** the innermost recovery point, which luaD_rawrunprotected catches. Host
** exceptions (any other type) thrown by native functions pass through; the
** protected runs that they cross restore the thread as after a failed
** protected call and throw them on unchanged.
*/
#include <new>

#include "ldo.h"

#include <stdlib.h>
#include <string.h>

#include "ldebug.h"
#include "lfunc.h"
#include "lgc.h"
#include "lmem.h"
#include "lobject.h"
#include "lopcodes.h"
#include "lparser.h"
#include "lstate.h"
#include "lstring.h"
#include "ltable.h"
#include "ltm.h"
#include "lundump.h"
#include "lvm.h"
#include "lzio.h"

/*
** {======================================================
** Error-recovery functions
** =======================================================
*/

/* a recovery point: one per protected run */
struct lua_longjmp {
  struct lua_longjmp *previous;
  volatile int status; /* error code */
  struct lua_longjmp *outer; /* innermost point of any thread before this one */
  global_State *g;           /* the universe of its thread */
};

/*
** The innermost recovery point of any thread on this native thread. A
** thread that is not running (a coroutine being filled or refused by a
** resume) has no recovery point of its own; a memory error raised on it
** belongs to the protected run in progress here, not to the panic function.
*/
static thread_local lua_longjmp *innermostrecovery = NULL;

/* the exception that carries a script error to its recovery point */
struct LuaThrow {
  struct lua_longjmp *target;
  int status;
};

static void seterrorobj(lua_State *L, int errcode, StkId oldtop) {
  switch (errcode) {
    case LUA_ERRMEM:
      setsvalue2s(oldtop, luaS_newliteral(L, MEMERRMSG));
      break;
    case LUA_ERRERR:
      setsvalue2s(oldtop, luaS_newliteral(L, "error in error handling"));
      break;
    case LUA_ERRSYNTAX:
    case LUA_ERRRUN:
      setobjs2s(oldtop, L->top - 1); /* error message on current top */
      break;
    default: /* a host exception crossed the call: no script error value */
      setnilvalue(oldtop);
      break;
  }
  L->top = oldtop + 1;
}

static void restore_stack_limit(lua_State *L);

/* an error leaves a thread that has no recovery point: every frame of it
   is left, as after a failed protected call */
static void leavethread(lua_State *L) {
  L->ci = L->base_ci;
  L->base = L->ci->base;
  if (L->top < L->base) L->top = L->base;
  L->nCcalls = 0;
  L->allowhook = 1;
  L->errfunc = 0;
  luaF_close(L, L->base);
  restore_stack_limit(L);
}

void luaD_throw(lua_State *L, int errcode) {
  if (L->errorJmp) {
    L->errorJmp->status = errcode;
    throw LuaThrow{L->errorJmp, errcode};
  }
  else {
    lua_longjmp *outer = innermostrecovery;
    /* only the fixed-text statuses: their error value needs nothing from
       this thread's stack */
    if ((errcode == LUA_ERRMEM || errcode == LUA_ERRERR) && outer != NULL && outer->g == G(L)) {
      leavethread(L);
      outer->status = errcode;
      throw LuaThrow{outer, errcode};
    }
    if (errcode == LUA_ERRMEM) { /* outside every protected run of its universe
      (host code building a state, say, inside another universe's run): the
      host's own failed allocations are reported the same way */
      leavethread(L);
      throw std::bad_alloc();
    }
    try {
      G(L)->panic(L);
    } catch (...) { /* a panic function that throws hands the error to the host */
      leavethread(L);
      throw;
    }
    exit(EXIT_FAILURE);
  }
}

int luaD_rawrunprotected(lua_State *L, Pfunc f, void *ud) {
  struct lua_longjmp lj;
  lj.status = 0;
  lj.previous = L->errorJmp; /* chain new error handler */
  lj.outer = innermostrecovery;
  lj.g = G(L);
  L->errorJmp = &lj;
  innermostrecovery = &lj;
  try {
    (*f)(L, ud);
  } catch (const LuaThrow &e) {
    L->errorJmp = lj.previous; /* restore old error handler */
    innermostrecovery = lj.outer;
    if (e.target != &lj) throw; /* aimed at an outer recovery point */
    return e.status;
  } catch (...) {
    L->errorJmp = lj.previous;
    innermostrecovery = lj.outer;
    throw;
  }
  L->errorJmp = lj.previous; /* restore old error handler */
  innermostrecovery = lj.outer;
  return lj.status;
}

static void restore_stack_limit(lua_State *L) {
  L->stack_last = L->stack + L->stacksize - 1 - EXTRA_STACK;
  if (L->size_ci > LUA_MAXCALLS) { /* there was an overflow? */
    int inuse = cast(int, L->ci - L->base_ci);
    if (inuse + 1 < LUA_MAXCALLS) /* can `undo' overflow? */
      luaD_shrinkCI(L, LUA_MAXCALLS);
  }
}

/* }====================================================== */

static void correctstack(lua_State *L, TObject *oldstack) {
  CallInfo *ci;
  GCObject *up;
  L->top = (L->top - oldstack) + L->stack;
  for (up = L->openupval; up != NULL; up = up->gch.next)
    gcotouv(up)->v = (gcotouv(up)->v - oldstack) + L->stack;
  for (ci = L->base_ci; ci <= L->ci; ci++) {
    ci->top = (ci->top - oldstack) + L->stack;
    ci->base = (ci->base - oldstack) + L->stack;
  }
  L->base = L->ci->base;
}

static void movedstack(lua_State *L, TObject *newstack, int newsize) {
  TObject *oldstack = L->stack;
  L->stack = newstack;
  L->stacksize = newsize;
  L->stack_last = L->stack + newsize - 1 - EXTRA_STACK;
  correctstack(L, oldstack);
}

static void movedCI(lua_State *L, CallInfo *newci, int newsize) {
  CallInfo *oldci = L->base_ci;
  L->base_ci = newci;
  L->size_ci = cast(unsigned short, newsize);
  L->ci = (L->ci - oldci) + L->base_ci;
  L->end_ci = L->base_ci + L->size_ci;
}

void luaD_reallocstack(lua_State *L, int newsize) {
  movedstack(L, cast(TObject *, luaM_reallocstack(L, L->stack, cast(size_t, L->stacksize) * sizeof(TObject),
                                                  cast(size_t, newsize) * sizeof(TObject))),
             newsize);
}

void luaD_reallocCI(lua_State *L, int newsize) {
  movedCI(L, cast(CallInfo *, luaM_reallocstack(L, L->base_ci, cast(size_t, L->size_ci) * sizeof(CallInfo),
                                                cast(size_t, newsize) * sizeof(CallInfo))),
          newsize);
}

void luaD_shrinkstack(lua_State *L, int newsize) {
  void *b = luaM_shrinkstack(L, L->stack, cast(size_t, L->stacksize) * sizeof(TObject),
                             cast(size_t, newsize) * sizeof(TObject));
  if (b != NULL) movedstack(L, cast(TObject *, b), newsize);
}

void luaD_shrinkCI(lua_State *L, int newsize) {
  void *b = luaM_shrinkstack(L, L->base_ci, cast(size_t, L->size_ci) * sizeof(CallInfo),
                             cast(size_t, newsize) * sizeof(CallInfo));
  if (b != NULL) movedCI(L, cast(CallInfo *, b), newsize);
}

void luaD_growstack(lua_State *L, int n) {
  if (n <= L->stacksize) /* double size is enough? */
    luaD_reallocstack(L, 2 * L->stacksize);
  else
    luaD_reallocstack(L, L->stacksize + n + EXTRA_STACK);
}

static void luaD_growCI(lua_State *L) {
  if (L->size_ci > LUA_MAXCALLS) /* overflow while handling overflow? */
    luaD_throw(L, LUA_ERRERR);
  else {
    luaD_reallocCI(L, 2 * L->size_ci);
    if (L->size_ci > LUA_MAXCALLS)
      luaG_runerror(L, "stack overflow");
  }
}

void luaD_callhook(lua_State *L, int event, int line) {
  lua_Hook hook = L->hook;
  if (hook && L->allowhook) {
    ptrdiff_t top = savestack(L, L->top);
    ptrdiff_t ci_top = savestack(L, L->ci->top);
    lua_Debug ar;
    ar.event = event;
    ar.currentline = line;
    if (event == LUA_HOOKTAILRET)
      ar.i_ci = 0; /* tail call; no debug information about it */
    else
      ar.i_ci = cast(int, L->ci - L->base_ci);
    luaD_checkstack(L, LUA_MINSTACK); /* ensure minimum stack size */
    L->ci->top = L->top + LUA_MINSTACK;
    L->allowhook = 0; /* cannot call hooks inside a hook */
    {
      LuaUnlockGuard unlocked(L);
      (*hook)(L, &ar);
    }
    lua_assert(!L->allowhook);
    L->allowhook = 1;
    L->ci->top = restorestack(L, ci_top);
    L->top = restorestack(L, top);
  }
}

__attribute__((noinline)) static void adjust_varargs(lua_State *L, int nfixargs, StkId base) {
  int i;
  Table *htab;
  TObject nname;
  int actual = cast(int, L->top - base); /* actual number of arguments */
  if (actual < nfixargs) {
    luaD_checkstack(L, nfixargs - actual);
    for (; actual < nfixargs; ++actual)
      setnilvalue(L->top++);
  }
  actual -= nfixargs; /* number of extra arguments */
  htab = luaH_new(L, actual, 1); /* create `arg' table */
  for (i = 0; i < actual; i++) /* put extra arguments into `arg' table */
    setobj2n(luaH_setnum(L, htab, i + 1), L->top - actual + i);
  /* store counter in field `n' */
  setsvalue(&nname, luaS_newliteral(L, "n"));
  setnvalue(luaH_set(L, htab, &nname), cast(lua_Number, actual));
  L->top -= actual; /* remove extra elements from the stack */
  sethvalue(L->top, htab);
  incr_top(L);
}

static StkId tryfuncTM(lua_State *L, StkId func) {
  const TObject *tm = luaT_gettmbyobj(L, func, TM_CALL);
  StkId p;
  ptrdiff_t funcr = savestack(L, func);
  if (!ttisfunction(tm))
    luaG_typeerror(L, func, "call");
  /* open a hole inside the stack at `func' */
  incr_top(L);
  func = restorestack(L, funcr); /* previous call may change stack */
  for (p = L->top - 1; p > func; p--) setobjs2s(p, p - 1);
  setobj2s(func, tm); /* tag method is the new function to be called */
  return func;
}

/* luaD_precall for a native function: runs it; kept apart so that entering
   a script function saves no more registers than it needs */
__attribute__((noinline)) static StkId precallnative(lua_State *L, ptrdiff_t funcr) {
  CallInfo *ci;
  int n;
  luaD_checkstack(L, LUA_MINSTACK); /* ensure minimum stack size */
  ci = ++L->ci; /* now `enter' new function */
  L->base = L->ci->base = restorestack(L, funcr) + 1;
  ci->top = L->top + LUA_MINSTACK;
  ci->state = CI_C; /* a C function */
  if (L->hookmask & LUA_MASKCALL)
    luaD_callhook(L, LUA_HOOKCALL, -1);
  {
    LuaUnlockGuard unlocked(L);
    n = (*clvalue(L->base - 1)->c.f)(L); /* do the actual call */
  }
  return L->top - n;
}

/* the callee at `func' when it is not a function, or when the call records
   are full: its handler in its place, and room for one more record */
__attribute__((noinline)) static StkId precallprepare(lua_State *L, StkId func) {
  ptrdiff_t funcr = savestack(L, func);
  if (!ttisfunction(func)) /* `func' is not a function? */
    func = tryfuncTM(L, func); /* check the `function' tag method */
  if (L->ci + 1 == L->end_ci) {
    luaD_growCI(L);
    func = restorestack(L, funcr);
  }
  return func;
}

StkId luaD_precall(lua_State *L, StkId func) {
  LClosure *cl;
  if (!ttisfunction(func) || L->ci + 1 == L->end_ci)
    func = precallprepare(L, func);
  ptrdiff_t funcr = savestack(L, func);
  cl = &clvalue(func)->l;
  if (!cl->isC) { /* Lua function? prepare its call */
    CallInfo *ci;
    Proto *p = cl->p;
    if (p->is_vararg) /* varargs? */
      adjust_varargs(L, p->numparams, func + 1);
    luaD_checkstack(L, p->maxstacksize);
    ci = ++L->ci; /* now `enter' new function */
    L->base = L->ci->base = restorestack(L, funcr) + 1;
    ci->top = L->base + p->maxstacksize;
    ci->u.l.savedpc = p->code; /* starting point */
    ci->u.l.tailcalls = 0;
    ci->state = CI_SAVEDPC;
    luaD_clearframe(L->top, ci->top);
    L->top = ci->top;
    return NULL;
  }
  return precallnative(L, funcr); /* a C function: call it */
}

static StkId callrethooks(lua_State *L, StkId firstResult) {
  ptrdiff_t fr = savestack(L, firstResult); /* next call may change stack */
  luaD_callhook(L, LUA_HOOKRET, -1);
  if (!(L->ci->state & CI_C)) { /* Lua function? */
    while (L->ci->u.l.tailcalls--) /* call hook for eventual tail calls */
      luaD_callhook(L, LUA_HOOKTAILRET, -1);
  }
  return restorestack(L, fr);
}

void luaD_poscall(lua_State *L, int wanted, StkId firstResult) {
  if (L->hookmask & LUA_MASKRET)
    firstResult = callrethooks(L, firstResult);
  luaD_movereturn(L, wanted, firstResult);
}

/*
** Call a function (C or Lua). The function to be called is at *func.
** The arguments are on the stack, right after the function.
** When returns, all the results are on the stack, starting at the original
** function position.
*/
void luaD_call(lua_State *L, StkId func, int nResults) {
  StkId firstResult;
  if (++L->nCcalls >= LUA_MAXCCALLS) {
    if (L->nCcalls == LUA_MAXCCALLS)
      luaG_runerror(L, "C stack overflow");
    else if (L->nCcalls >= (LUA_MAXCCALLS + (LUA_MAXCCALLS >> 3)))
      luaD_throw(L, LUA_ERRERR); /* error while handing stack error */
  }
  firstResult = luaD_precall(L, func);
  if (firstResult == NULL) /* is a Lua function? */
    firstResult = luaV_execute(L); /* call it */
  luaD_poscall(L, nResults, firstResult);
  L->nCcalls--;
  luaC_checkGC(L);
}

static void resume(lua_State *L, void *ud) {
  StkId firstResult;
  int nargs = *cast(int *, ud);
  CallInfo *ci = L->ci;
  if (ci == L->base_ci) { /* no activation record? */
    lua_assert(nargs < L->top - L->base);
    firstResult = luaD_precall(L, L->top - (nargs + 1)); /* start coroutine */
    if (firstResult != NULL) { /* a C function was the whole body: it has run */
      luaD_poscall(L, LUA_MULTRET, firstResult);
      return;
    }
  }
  else { /* inside a yield */
    lua_assert(ci->state & CI_YIELD);
    if (ci->state & CI_C) { /* `common' yield? */
      /* finish interrupted execution of `OP_CALL' */
      int nresults;
      lua_assert((ci - 1)->state & CI_SAVEDPC);
      nresults = GETARG_C(*((ci - 1)->u.l.savedpc - 1)) - 1;
      luaD_poscall(L, nresults, L->top - nargs); /* complete it */
      if (nresults >= 0) L->top = L->ci->top;
    }
    else { /* yielded inside a hook: just continue its execution */
      ci->state &= ~CI_YIELD;
    }
  }
  firstResult = luaV_execute(L);
  if (firstResult != NULL) /* return? */
    luaD_poscall(L, LUA_MULTRET, firstResult); /* finalize this coroutine */
}

/* puts a coroutine that failed back at its base frame */
static void resetcoroutine(lua_State *L, int status, lu_byte old_allowhooks) {
  L->ci = L->base_ci; /* go back to initial level */
  L->base = L->ci->base;
  L->nCcalls = L->baseCcalls = 0;
  luaF_close(L, L->base); /* close eventual pending closures */
  seterrorobj(L, status, L->base);
  L->allowhook = old_allowhooks;
  restore_stack_limit(L);
}

/*
** Each resume nests a run of the interpreter on the native stack, which
** the per-thread C-call count does not see: resumes that resume again are
** counted here, per native thread, and refused at the C-call limit.
*/
static thread_local int nestedresumes = 0;

class ResumeNesting {
public:
  ResumeNesting() { nestedresumes++; }
  ~ResumeNesting() { nestedresumes--; }
};

/*
** A coroutine runs under a recovery point of its own from the moment a
** resume enters it until that resume has taken it out again, and at no
** other time: while one is set, some native thread is inside a resume of
** it, or inside a protected call on it. Between the lock's let-goes of
** such a run (a native function called, a yield on its way out of the
** interpreter) the coroutine may look suspended or finished to another
** native thread; its recovery point says that it is not.
*/
const char *luaD_resumerefusal(lua_State *L, int nargs) {
  if (nestedresumes >= LUA_MAXCCALLS) return "C stack overflow";
  if (L->errorJmp != NULL) return "cannot resume non-suspended coroutine";
  if (L->ci == L->base_ci) {
    if (nargs >= L->top - L->base) return "cannot resume dead coroutine";
  }
  else if (!(L->ci->state & CI_YIELD)) /* not inside a yield? */
    return "cannot resume non-suspended coroutine";
  return NULL;
}

static_assert(LUA_MAXCCALLS + (LUA_MAXCCALLS >> 3) <= 255, "a nesting of native calls fits baseCcalls");

int luaD_resume(lua_State *L, int nargs, unsigned short nesting) {
  int status;
  lu_byte old_allowhooks = L->allowhook;
  ResumeNesting resumes;
  lua_assert(L->errfunc == 0 && L->nCcalls == 0);
  /* the coroutine's native calls nest in its resumer's: pcalls inside
     resumes inside pcalls end at the one limit, not at its square */
  L->nCcalls = L->baseCcalls = cast(lu_byte, nesting);
  try {
    status = luaD_rawrunprotected(L, resume, &nargs);
  } catch (...) { /* a host exception: leave the coroutine dead, throw it on */
    resetcoroutine(L, -1, old_allowhooks);
    L->top = L->base;
    throw;
  }
  if (status != 0) /* error? */
    resetcoroutine(L, status, old_allowhooks);
  L->nCcalls = L->baseCcalls = 0; /* the next resume gives its own */
  return status;
}

LUA_API int lua_resume(lua_State *L, int nargs) {
  LuaLockGuard lock(L);
  const char *refusal = luaD_resumerefusal(L, nargs);
  if (refusal == NULL) return luaD_resume(L, nargs, 0); /* from the host */
  /* only the arguments give way to the message: the frames of a coroutine
     that runs (on this native thread or another) stay as they are */
  L->top -= nargs;
  setsvalue2s(L->top, luaS_new(L, refusal));
  incr_top(L);
  return LUA_ERRRUN;
}

LUA_API int lua_yield(lua_State *L, int nresults) {
  CallInfo *ci;
  LuaLockGuard lock(L);
  ci = L->ci;
  if (L->nCcalls > L->baseCcalls)
    luaG_runerror(L, "attempt to yield across metamethod/C-call boundary");
  if (ci->state & CI_C) { /* usual yield */
    if ((ci - 1)->state & CI_C)
      luaG_runerror(L, "cannot yield a C function");
    if (L->top - nresults > L->base) { /* is there garbage in the stack? */
      int i;
      for (i = 0; i < nresults; i++) /* move down results */
        setobjs2s(L->base + i, L->top - nresults + i);
      L->top = L->base + nresults;
    }
  } /* else it's an yield inside a hook: nothing to do */
  ci->state |= CI_YIELD;
  return -1;
}

int luaD_pcall(lua_State *L, Pfunc func, void *u, ptrdiff_t old_top, ptrdiff_t ef) {
  int status;
  unsigned short oldnCcalls = L->nCcalls;
  ptrdiff_t old_ci = saveci(L, L->ci);
  lu_byte old_allowhooks = L->allowhook;
  ptrdiff_t old_errfunc = L->errfunc;
  L->errfunc = ef;
  auto restore = [&](int st) {
    StkId oldtop = restorestack(L, old_top);
    luaF_close(L, oldtop); /* close eventual pending closures */
    seterrorobj(L, st, oldtop);
    L->nCcalls = oldnCcalls;
    L->ci = restoreci(L, old_ci);
    L->base = L->ci->base;
    L->allowhook = old_allowhooks;
    restore_stack_limit(L);
  };
  try {
    status = luaD_rawrunprotected(L, func, u);
  } catch (...) { /* a host exception: restore as for an error, throw it on */
    restore(-1);
    L->errfunc = old_errfunc;
    throw;
  }
  if (status != 0) /* an error occurred? */
    restore(status);
  L->errfunc = old_errfunc;
  return status;
}

/*
** Execute a protected parser.
*/
struct SParser { /* data to `f_parser' */
  ZIO *z;
  Mbuffer buff; /* buffer to be used by the scanner */
  int bin;
};

static void f_parser(lua_State *L, void *ud) {
  struct SParser *p;
  Proto *tf;
  Closure *cl;
  luaC_checkGC(L);
  p = cast(struct SParser *, ud);
  tf = p->bin ? luaU_undump(L, p->z, &p->buff) : luaY_parser(L, p->z, &p->buff);
  luaV_quicken(tf);
  cl = luaF_newLclosure(L, 0, gt(L));
  cl->l.p = tf;
  setclvalue(L->top, cl);
  incr_top(L);
}

int luaD_protectedparser(lua_State *L, ZIO *z, int bin) {
  struct SParser p;
  int status;
  p.z = z;
  p.bin = bin;
  luaZ_initbuffer(L, &p.buff);
  try {
    status = luaD_pcall(L, f_parser, &p, savestack(L, L->top), L->errfunc);
  } catch (...) {
    luaZ_freebuffer(L, &p.buff);
    throw;
  }
  luaZ_freebuffer(L, &p.buff);
  return status;
}
