// q47lua: runs one script with the runtime and the standard libraries only.
//   q47lua FILE [args...]
// The script sees its arguments in the global table `arg': arg[0] is FILE,
// arg[1].. the arguments and arg[-1] this program, so scripts can run it.
// Exit codes: 0 the script ran to its end, 1 it failed (could not be read,
// did not compile or raised an error; the message goes to standard error),
// 2 no script was given.
#include <cstdio>

#include "lauxlib.h"
#include "lualib.h"
#include "lwideconv.h"

namespace {

void setArguments(lua_State *L, int argc, char **argv) {
  lua_newtable(L);
  for (int i = 0; i < argc; i++) {
    lua_pushstring(L, argv[i]);
    lua_rawseti(L, -2, i - 1);
  }
  lua_pushliteral(L, "n");
  lua_pushnumber(L, argc - 2);
  lua_rawset(L, -3);
  lua_pushliteral(L, "arg");
  lua_insert(L, -2);
  lua_settable(L, LUA_GLOBALSINDEX);
}

int report(lua_State *L) {
  fflush(stdout);
  fprintf(stderr, "q47lua: %s\n", luaI_pushmessage(L, -1));
  return 1;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s script_file [args...]\n", argv[0]);
    return 2;
  }
  lua_State *L = lua_open();
  if (L == NULL) {
    fprintf(stderr, "q47lua: cannot create the script state\n");
    return 1;
  }
  luaopen_stdlibs(L);
  setArguments(L, argc, argv);
  int status = luaL_loadfile(L, argv[1]);
  if (status == 0) status = lua_pcall(L, 0, 0, 0);
  int code = status == 0 ? 0 : report(L);
  fflush(stdout);
  lua_close(L);
  return code;
}
