/*
** Stack and call structure: calls, protected calls, errors, coroutines.
*/
#ifndef ldo_h
#define ldo_h

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lobject.h"
#include "lstate.h"
#include "lzio.h"

/*
** macro to control inclusion of some hard tests on stack reallocation
*/
#define condhardstacktests(x) { /* empty */ }

#define luaD_checkstack(L, n) \
  if ((char *)L->stack_last - (char *)L->top <= (n) * (int)sizeof(TObject)) \
    luaD_growstack(L, n); \
  else condhardstacktests(luaD_reallocstack(L, L->stacksize));

#define incr_top(L) { luaD_checkstack(L, 1); L->top++; }

/*
** Sets the slots from `from' up to `to' to nil for a frame being entered.
** Whole slots are cleared 32 bytes at a time, so up to 31 bytes beyond `to'
** are cleared too: `to' lies below the stack's last usable slot, and the
** spare slots above that one (EXTRA_STACK) take the rest. Nothing above a
** new frame is in use.
*/
inline void luaD_clearframe(StkId from, StkId to) {
#if defined(__SSE2__)
  static_assert(LUA_TNIL == 0 && EXTRA_STACK * sizeof(TObject) >= 32, "a cleared slot reads as nil");
  char *p = reinterpret_cast<char *>(from);
  char *e = reinterpret_cast<char *>(to);
  const __m128i zero = _mm_setzero_si128();
  for (; p < e; p += 32) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p), zero);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p + 16), zero);
  }
#else
  for (; from < to; from++) setnilvalue(from);
#endif
}

#define savestack(L, p) ((char *)(p) - (char *)L->stack)
#define restorestack(L, n) ((TObject *)((char *)L->stack + (n)))

#define saveci(L, p) ((char *)(p) - (char *)L->base_ci)
#define restoreci(L, n) ((CallInfo *)((char *)L->base_ci + (n)))

/* type of protected functions, to be ran by `runprotected' */
typedef void (*Pfunc)(lua_State *L, void *ud);

void luaD_resetprotection(lua_State *L);
int luaD_protectedparser(lua_State *L, ZIO *z, int bin);
void luaD_callhook(lua_State *L, int event, int line);
StkId luaD_precall(lua_State *L, StkId func);
void luaD_call(lua_State *L, StkId func, int nResults);
int luaD_pcall(lua_State *L, Pfunc func, void *u, ptrdiff_t oldtop, ptrdiff_t ef);
void luaD_poscall(lua_State *L, int wanted, StkId firstResult);

/* the frame's results, from `firstResult' up to the top, moved down to its
   function's slot and cut or padded with nils to `wanted' (all of them
   when LUA_MULTRET); leaves the frame. No return hook is run. */
inline void luaD_movereturn(lua_State *L, int wanted, StkId firstResult) {
  StkId res = L->base - 1; /* final position of the first result */
  StkId top = L->top;
  L->ci--;
  L->base = L->ci->base;
  for (; wanted != 0 && firstResult < top; wanted--)
    setobjs2s(res++, firstResult++);
  for (; wanted > 0; wanted--)
    setnilvalue(res++);
  L->top = res;
}
void luaD_reallocCI(lua_State *L, int newsize);
void luaD_reallocstack(lua_State *L, int newsize);
/* smaller call records or stack, where the system has the memory for them:
   they raise nothing, as the collector and the recovery from an error
   shrink them where no error may start */
void luaD_shrinkCI(lua_State *L, int newsize);
void luaD_shrinkstack(lua_State *L, int newsize);
void luaD_growstack(lua_State *L, int n);

/* why the coroutine L cannot be resumed now, its top `nargs' values being
   the resume's arguments: "C stack overflow", "cannot resume dead
   coroutine" or "cannot resume non-suspended coroutine" (also when another
   native thread runs it); NULL when it can. With the lock held. */
const char *luaD_resumerefusal(lua_State *L, int nargs);
/* resumes L, which can be, with the lock held from the check to the end:
   only its native calls let the lock go. Its results (or, on an error, the
   error value at its base) are left on its stack. Its native calls count
   on from `nesting', the resumer's. */
int luaD_resume(lua_State *L, int nargs, unsigned short nesting);

[[noreturn]] void luaD_throw(lua_State *L, int errcode);
int luaD_rawrunprotected(lua_State *L, Pfunc f, void *ud);

#endif
