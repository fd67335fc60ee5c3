/*
** Tag methods: event names and handler lookup, with the per-type default
** metatables standing in for the metatable of values that have none.
*/
#include "ltm.h"

#include <string.h>

#include "lobject.h"
#include "lstate.h"
#include "lstring.h"
#include "ltable.h"

const char *const luaT_typenames[] = {
  "nil", "boolean", "userdata", "number",
  "string", "table", "function", "userdata", "thread", "wstring",
  "proto", "upval"
};

void luaT_init(lua_State *L) {
  static const char *const luaT_eventname[] = { /* ORDER TM */
    "__index", "__newindex",
    "__gc", "__mode", "__eq",
    "__add", "__sub", "__mul", "__div",
    "__pow", "__unm", "__lt", "__le",
    "__concat", "__call"
  };
  int i;
  for (i = 0; i < TM_N; i++) {
    G(L)->tmname[i] = luaS_new(L, luaT_eventname[i]);
    luaS_fix(G(L)->tmname[i]); /* never collect these names */
  }
}

/*
** function to be used with macro "fasttm": optimized for absence of
** tag methods
*/
const TObject *luaT_gettm(Table *events, TMS event, TString *ename) {
  const TObject *tm = luaH_getstr(events, ename);
  lua_assert(event <= TM_EQ);
  if (ttisnil(tm)) { /* no tag method? */
    events->flags |= cast(lu_byte, 1u << event); /* cache this fact */
    return NULL;
  }
  else return tm;
}

const TObject *luaT_gettmbyobj(lua_State *L, const TObject *o, TMS event) {
  TString *ename = G(L)->tmname[event];
  switch (ttype(o)) {
    case LUA_TTABLE:
      return luaH_getstr(hvalue(o)->metatable, ename);
    case LUA_TUSERDATA:
      return luaH_getstr(uvalue(o)->uv.metatable, ename);
    default: /* the type's default metatable is the handler itself */
      return defaultmetatype(L, basettype(o));
  }
}

Table *luaT_getmetatable(lua_State *L, const TObject *o) {
  switch (ttype(o)) {
    case LUA_TTABLE:
      return hvalue(o)->metatable;
    case LUA_TUSERDATA:
      return uvalue(o)->uv.metatable;
    default:
      return hvalue(defaultmetatype(L, basettype(o)));
  }
}

void luaT_setmetatable(lua_State *L, const TObject *o, Table *mt) {
  switch (ttype(o)) {
    case LUA_TTABLE:
      hvalue(o)->metatable = mt;
      break;
    case LUA_TUSERDATA:
      uvalue(o)->uv.metatable = mt;
      break;
    default:
      sethvalue(defaultmetatype(L, basettype(o)), mt);
      break;
  }
}
