/*
** The table of native functions the interpreter runs in line.
*/
#include "lbuiltin.h"

luaV_InlineTable::luaV_InlineTable() : slot() {
  const luaB_Inline *lists[] = {luaB_mathinline, luaB_strinline, luaB_tabinline, luaB_baseinline};
  for (const luaB_Inline *list : lists) {
    for (const luaB_Inline *e = list; e->f != NULL; e++) {
      unsigned i = place(e->f);
      while (slot[i].f != NULL) i = (i + 1) & (SIZE - 1);
      slot[i] = *e;
    }
  }
}

/* its lists are constants of other files, filled before any code runs */
const luaV_InlineTable luaV_inlinetable;
