/*
** Debug library: stack and function introspection, locals and upvalues,
** hooks, the interactive `debug.debug' prompt and the traceback that the
** global `_TRACEBACK' names.
*/
#include <cstdio>
#include <cstring>

#include "lauxlib.h"
#include "lualib.h"
#include "lwideconv.h"

// Expects the table on top of the stack: once key and value are pushed it lies at -3, and the raw
// set pops both, so the table is on top again for the next field.
static void settabss(lua_State *L, const char *i, const char *v) {
  lua_pushstring(L, i);
  lua_pushstring(L, v);
  lua_rawset(L, -3);
}

static void settabsi(lua_State *L, const char *i, int v) {
  lua_pushstring(L, i);
  lua_pushnumber(L, (lua_Number)v);
  lua_rawset(L, -3);
}

static int getinfo(lua_State *L) {
  lua_Debug ar;
  const char *options = luaL_optstring(L, 2, "flnSu");
  if (lua_isnumber(L, 1)) {
    if (!lua_getstack(L, luaL_checkint(L, 1), &ar)) {
      lua_pushnil(L); /* level out of range */
      return 1;
    }
  } else if (lua_isfunction(L, 1)) {
    // The leading `>' makes `lua_getinfo' take the function from the stack top instead of reading
    // a call level from `ar'. The new string stays on the stack, which keeps `options' valid, and
    // the loop below passes over the `>' because no case matches it.
    lua_pushfstring(L, ">%s", options);
    options = lua_tostring(L, -1);
    lua_pushvalue(L, 1);
  } else
    return luaL_argerror(L, 1, "function or level expected");
  if (!lua_getinfo(L, options, &ar)) return luaL_argerror(L, 2, "invalid option");
  // Created only after `lua_getinfo', so that a function pushed for option `f' lies directly below
  // the table, where the `f' case looks for it.
  lua_newtable(L);
  for (; *options; options++) {
    switch (*options) {
      case 'S':
        settabss(L, "source", ar.source);
        settabss(L, "short_src", ar.short_src);
        settabsi(L, "linedefined", ar.linedefined);
        settabss(L, "what", ar.what);
        break;
      case 'l':
        settabsi(L, "currentline", ar.currentline);
        break;
      case 'u':
        settabsi(L, "nups", ar.nups);
        break;
      case 'n':
        settabss(L, "name", ar.name);
        settabss(L, "namewhat", ar.namewhat);
        break;
      case 'f':
        lua_pushliteral(L, "func");
        lua_pushvalue(L, -3); /* the function `lua_getinfo' pushed */
        lua_rawset(L, -3);
        break;
    }
  }
  return 1;
}

static int getlocal(lua_State *L) {
  lua_Debug ar;
  if (!lua_getstack(L, luaL_checkint(L, 1), &ar))
    return luaL_argerror(L, 1, "level out of range");
  const char *name = lua_getlocal(L, &ar, luaL_checkint(L, 2));
  if (name) {
    lua_pushstring(L, name);
    // `lua_getlocal' left the value on the stack; copying it above the name gives the results in
    // the order name, value.
    lua_pushvalue(L, -2);
    return 2;
  }
  lua_pushnil(L);
  return 1;
}

static int setlocal(lua_State *L) {
  lua_Debug ar;
  if (!lua_getstack(L, luaL_checkint(L, 1), &ar))
    return luaL_argerror(L, 1, "level out of range");
  luaL_checkany(L, 3);
  lua_pushstring(L, lua_setlocal(L, &ar, luaL_checkint(L, 2)));
  return 1;
}

// `get' is both the choice and a count. With 1, the fetched value is on the stack, the name is
// inserted below it at -2, and two results return. With 0, the value was consumed, the insert at
// -1 moves nothing, and the name alone returns.
static int auxupvalue(lua_State *L, int get) {
  int n = luaL_checkint(L, 2);
  luaL_checktype(L, 1, LUA_TFUNCTION);
  if (lua_iscfunction(L, 1)) return 0; /* native upvalues stay out of reach */
  const char *name = get ? lua_getupvalue(L, 1, n) : lua_setupvalue(L, 1, n);
  if (name == NULL) return 0;
  lua_pushstring(L, name);
  lua_insert(L, -(get + 1));
  return get + 1;
}

static int getupvalue(lua_State *L) { return auxupvalue(L, 1); }

static int setupvalue(lua_State *L) {
  luaL_checkany(L, 3);
  return auxupvalue(L, 0);
}

/* the registry key of the script hook function */
static const char KEY_HOOK = 'h';

static void hookf(lua_State *L, lua_Debug *ar) {
  static const char *const hooknames[] = {"call", "return", "line", "count",
                                          "tail return"};
  // The key is the address of KEY_HOOK, not its character, so it cannot clash with a string key in
  // the registry.
  lua_pushlightuserdata(L, (void *)&KEY_HOOK);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_isfunction(L, -1)) {
    // The event number indexes `hooknames', so the order of that array must follow the numbering
    // of the hook events.
    lua_pushstring(L, hooknames[ar->event]);
    if (ar->currentline >= 0)
      lua_pushnumber(L, (lua_Number)ar->currentline);
    else
      lua_pushnil(L);
    // Without `f' among the options nothing is pushed, so the event name and the line remain the
    // two arguments on top for the call.
    lua_getinfo(L, "lS", ar);
    lua_call(L, 2, 0);
  } else
    lua_pop(L, 1);
}

// A count hook has no letter: it is asked for by a positive count alone, so an empty mask with
// count 100 gives just LUA_MASKCOUNT.
static int makemask(const char *smask, int count) {
  int mask = 0;
  if (strchr(smask, 'c')) mask |= LUA_MASKCALL;
  if (strchr(smask, 'r')) mask |= LUA_MASKRET;
  if (strchr(smask, 'l')) mask |= LUA_MASKLINE;
  if (count > 0) mask |= LUA_MASKCOUNT;
  return mask;
}

// Writes at most three letters and the terminator, so `smask' needs room for four characters. The
// count bit is left out; `gethook' returns the count separately.
static char *unmakemask(int mask, char *smask) {
  int i = 0;
  if (mask & LUA_MASKCALL) smask[i++] = 'c';
  if (mask & LUA_MASKRET) smask[i++] = 'r';
  if (mask & LUA_MASKLINE) smask[i++] = 'l';
  smask[i] = '\0';
  return smask;
}

static int sethook(lua_State *L) {
  if (lua_isnoneornil(L, 1)) {
    // Turns a missing argument into a real nil at index 1, which the shared code below then stores
    // to clear the registry entry.
    lua_settop(L, 1);
    lua_sethook(L, NULL, 0, 0); /* hooks off */
  } else {
    const char *smask = luaL_checkstring(L, 2);
    int count = luaL_optint(L, 3, 0);
    luaL_checktype(L, 1, LUA_TFUNCTION);
    // Reached only after the argument checks, so a bad argument raises its error with the previous
    // hook still set.
    lua_sethook(L, hookf, makemask(smask, count), count);
  }
  lua_pushlightuserdata(L, (void *)&KEY_HOOK);
  lua_pushvalue(L, 1);
  lua_rawset(L, LUA_REGISTRYINDEX);
  return 0;
}

static int gethook(lua_State *L) {
  char buff[5];
  int mask = lua_gethookmask(L);
  lua_Hook hook = lua_gethook(L);
  if (hook != NULL && hook != hookf) /* a hook set by native code */
    lua_pushliteral(L, "external hook");
  else {
    lua_pushlightuserdata(L, (void *)&KEY_HOOK);
    lua_rawget(L, LUA_REGISTRYINDEX);
  }
  lua_pushstring(L, unmakemask(mask, buff));
  lua_pushnumber(L, (lua_Number)lua_gethookcount(L));
  return 3;
}

#define DEBUG_LINE_SIZE 1024

static int debug(lua_State *L) {
  for (;;) {
    char buffer[DEBUG_LINE_SIZE];
    fputs("lua_debug> ", stderr);
    // `fgets' keeps the newline, hence its place in the comparison. End of input leaves the prompt
    // as well.
    if (fgets(buffer, sizeof(buffer), stdin) == NULL || strcmp(buffer, "cont\n") == 0)
      return 0;
    // Each line is a chunk of its own, so a local declared on one line is not visible on the next;
    // globals are.
    lua_dostring(L, buffer);
    lua_settop(L, 0); /* drop what the line returned */
  }
}

#define LEVELS1 12 /* levels shown at the top of a deep stack */
#define LEVELS2 10 /* levels shown at its bottom */

static int errorfb(lua_State *L) {
  int level = 1; /* level 0 is this function */
  int firstpart = 1;
  lua_Debug ar;
  int first = 1; /* the first stack value the traceback joins */
  bool widemsg = false;
  if (lua_gettop(L) == 0)
    lua_pushliteral(L, "");
  else if (!lua_isstring(L, 1))
    return 1; /* a non-string message goes on unchanged */
  else {
    /* a wide message is joined to the widened traceback at the end */
    widemsg = lua_type(L, 1) == LUA_TWSTRING;
    if (widemsg) {
      lua_settop(L, 1);
      first = 2;
    }
    lua_pushliteral(L, "\n");
  }
  lua_pushliteral(L, "stack traceback:");
  while (lua_getstack(L, level++, &ar)) {
    // `level' is already one past the level held in `ar', so this first holds for level 12, after
    // 1 to 11 were added. If level 23 does not exist, stepping back makes the loop fetch level 12
    // again and show the rest. With 30 as the last level, the skip stops at 21 and levels 21 to 30
    // follow the dots.
    if (level > LEVELS1 && firstpart) {
      if (!lua_getstack(L, level + LEVELS2, &ar))
        level--; /* few levels remain: show them all */
      else {
        lua_pushliteral(L, "\n\t...");
        while (lua_getstack(L, level + LEVELS2, &ar)) level++; /* skip to the last ones */
      }
      firstpart = 0;
      continue;
    }
    lua_pushliteral(L, "\n\t");
    lua_getinfo(L, "Snl", &ar);
    lua_pushfstring(L, "%s:", ar.short_src);
    if (ar.currentline > 0) lua_pushfstring(L, "%d:", ar.currentline);
    // The first letter of `namewhat' is enough to tell the kinds apart; a null or empty one falls
    // to the default, where `what' decides the text.
    switch (ar.namewhat ? *ar.namewhat : '\0') {
      case 'g': /* global */
      case 'l': /* local */
      case 'f': /* field */
      case 'm': /* method */
        lua_pushfstring(L, " in function `%s'", ar.name);
        break;
      default:
        if (*ar.what == 'm') /* main chunk */
          lua_pushliteral(L, " in main chunk");
        else if (*ar.what == 'C' || *ar.what == 't')
          lua_pushliteral(L, " ?"); /* native function or tail call */
        else
          lua_pushfstring(L, " in function <%s:%d>", ar.short_src, ar.linedefined);
    }
    // Folds everything from `first' upwards into one string after each level, so the stack does
    // not grow with the depth of the traceback.
    lua_concat(L, lua_gettop(L) - first + 1);
  }
  lua_concat(L, lua_gettop(L) - first + 1);
  if (widemsg) {
    // The widened copy replaces the narrow traceback, leaving the message at 1 and the copy at 2,
    // both wide, for the final join.
    luaI_pushwidened(L, lua_tostring(L, -1), lua_strlen(L, -1));
    lua_remove(L, -2);
    lua_concat(L, 2);
  }
  return 1;
}

static const luaL_reg dblib[] = {
    {"getlocal", getlocal},
    {"getinfo", getinfo},
    {"gethook", gethook},
    {"getupvalue", getupvalue},
    {"sethook", sethook},
    {"setlocal", setlocal},
    {"setupvalue", setupvalue},
    {"debug", debug},
    {"traceback", errorfb},
    {NULL, NULL}};

LUALIB_API int luaopen_debug(lua_State *L) {
  luaL_openlib(L, LUA_DBLIBNAME, dblib, 0);
  // The key goes in first: the raw get then swaps "traceback" for its function, leaving key and
  // value in the order `lua_settable' needs. That call pops both, and the library table is left as
  // the result.
  lua_pushliteral(L, "_TRACEBACK"); /* the very function `debug.traceback' */
  lua_pushliteral(L, "traceback");
  lua_rawget(L, -3);
  lua_settable(L, LUA_GLOBALSINDEX);
  return 1;
}
