/*
** Native functions of the standard libraries that the interpreter runs in
** line. A call of one from a script function, with arguments of the kinds
** its short path takes, is answered inside the interpreter loop without a
** frame of its own or a trip through the script API: the short path leaves
** its one result in the call's function slot and answers 1, or answers 0
** for a function that returns nothing. Where the arguments ask for more (a
** conversion, an error, another result count) it answers -1, with nothing
** changed, and the function is called as any other.
**
** A short path does what its function would, allocation for allocation:
** it is taken only where the stack has room for the function's frame, and
** a short path that allocates only where no collection is due, so that the
** collector runs at the same moments either way. The interpreter also
** leaves the result where the function would have pushed it, above its
** arguments (a short path without a result leaves there what its function
** pushes last): a value left in a slot of the frame stays reachable until
** something else is put there, and the collector must find the same ones.
*/
#ifndef lbuiltin_h
#define lbuiltin_h

#include <stdint.h>

#include "lobject.h"

/* `func' is the call's function slot, its arguments the `nargs' above it */
typedef int (*lua_InlineFunction)(lua_State *L, StkId func, int nargs);

struct luaB_Inline {
  lua_CFunction f;
  lua_InlineFunction run;
};

/* each library's functions with a short path, ended by an entry of nulls */
extern const luaB_Inline luaB_mathinline[];
extern const luaB_Inline luaB_strinline[];
extern const luaB_Inline luaB_tabinline[];
extern const luaB_Inline luaB_baseinline[];

/* every short path, by the address of its function */
struct luaV_InlineTable {
  enum { SIZE = 64 }; /* a power of two, several times the entries; a
                         closure's mark (2 + slot) fits in its byte */
  luaB_Inline slot[SIZE];
  luaV_InlineTable();
  static unsigned place(lua_CFunction f) {
    uintptr_t a = reinterpret_cast<uintptr_t>(f);
    return cast(unsigned, (a >> 4) ^ (a >> 10)) & (SIZE - 1);
  }
};
extern const luaV_InlineTable luaV_inlinetable;

/* what a native closure of `f' keeps in its `isC' (any value but 0 says
   native): 2 plus the slot of f's short path, or 1 for none */
inline lu_byte luaV_inlinemark(lua_CFunction f) {
  for (unsigned i = luaV_InlineTable::place(f);; i = (i + 1) & (luaV_InlineTable::SIZE - 1)) {
    const luaB_Inline &e = luaV_inlinetable.slot[i];
    if (e.f == f) return cast(lu_byte, 2 + i);
    if (e.f == NULL) return 1;
  }
}

/* the short path of the native closure `c', found through its mark; the
   slot's function is compared, as a closure made by another build of the
   runtime (a plug-in's) may carry a mark of its own table */
inline lua_InlineFunction luaV_inlineof(const CClosure *c) {
  if (c->isC < 2) return NULL;
  const luaB_Inline &e = luaV_inlinetable.slot[c->isC - 2];
  return e.f == c->f ? e.run : NULL;
}

#endif
