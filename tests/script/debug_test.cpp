// Debug interface: names in runtime error messages, chunk ids and hooks.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "RuntimeTestSupport.h"
#include "lobject.h"
#include "support/Wait.h"

// Exercises the debug interface: variable names in type errors, shortened chunk names, count and
// line hooks, and lua_getinfo. Tests that need a Lua state create a fresh RawState, the loop test
// one for each snippet. The hooks have no argument for test data, so the counting hook reports
// through file-level counters that are reset before each run. The stopping hook instead raises an
// error, which the lua_pcall on the script's thread returns as its status.
TEST(ScriptDebug, TypeErrorsNameTheVariable) {
  RawState s;
  struct { const char *code, *message; } cases[] = {
    {"g()", "test:1: attempt to call global `g' (a nil value)"},
    {"local t = {} t.f()", "test:1: attempt to call field `f' (a nil value)"},
    {"local o = {} o:m()", "test:1: attempt to call method `m' (a nil value)"},
    {"local l; l()", "test:1: attempt to call local `l' (a nil value)"},
    {"local t = {} return t.x + 1", "test:1: attempt to perform arithmetic on field `x' (a nil value)"},
    {"return {} .. 'a'", "test:1: attempt to concatenate a table value"},
  };
  for (const auto &c : cases) EXPECT_EQ(s.Run(c.code), c.message);
}

TEST(ScriptDebug, ErrorsRaisedInCFunctionsHaveNoPosition) {
  RawState s;
  lua_State *L = s.L;
  // Level 0 asks error to add no position; the default level would put the chunk name and line in
  // front of the message.
  luaL_loadbuffer(L, "error('plain', 0)", 17, "=t");
  EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRRUN);
  EXPECT_STREQ(lua_tostring(L, -1), "plain");
}

TEST(ScriptDebug, ChunkIds) {
  char out[LUA_IDSIZE];
  luaO_chunkid(out, "=stdin", LUA_IDSIZE);
  EXPECT_STREQ(out, "stdin");
  std::string path = "@" + std::string(100, 'p') + "end";
  luaO_chunkid(out, path.c_str(), LUA_IDSIZE);
  // The name has 104 characters and loses its front: the last 52, 49 times p and then end, follow
  // the dots.
  EXPECT_EQ(std::string(out), "..." + path.substr(path.size() - 52));
  // Source text is cut at its first newline and marked with dots, even when it would fit.
  luaO_chunkid(out, "x = 1\ny = 2", LUA_IDSIZE);
  EXPECT_STREQ(out, "[string \"x = 1...\"]");
  luaO_chunkid(out, "short", LUA_IDSIZE);
  EXPECT_STREQ(out, "[string \"short\"]");
}

namespace {

int g_countHooks = 0;
int g_lineHooks = 0;

void CountingHook(lua_State *, lua_Debug *ar) {
  if (ar->event == LUA_HOOKCOUNT) g_countHooks++;
  if (ar->event == LUA_HOOKLINE) g_lineHooks++;
}

} // namespace

TEST(ScriptDebug, CountHookEveryInstructionHidesTheLineHook) {
  RawState s;
  lua_State *L = s.L;
  ASSERT_EQ(luaL_loadbuffer(L, "local a = 1\nlocal b = 2\nreturn a + b", 36, "=h"), 0);
  g_countHooks = g_lineHooks = 0;
  lua_sethook(L, CountingHook, LUA_MASKLINE | LUA_MASKCOUNT, 1);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  lua_sethook(L, nullptr, 0, 0);
  EXPECT_EQ(lua_tonumber(L, -1), 3);
  // The chunk executes at least four instructions: two constant loads, the addition and the
  // return.
  EXPECT_GE(g_countHooks, 4);
  EXPECT_EQ(g_lineHooks, 0);

  // lua_pcall consumed the function, so the chunk has to be loaded again for the second run.
  lua_settop(L, 0);
  ASSERT_EQ(luaL_loadbuffer(L, "local a = 1\nlocal b = 2\nreturn a + b", 36, "=h"), 0);
  g_countHooks = g_lineHooks = 0;
  lua_sethook(L, CountingHook, LUA_MASKLINE, 0);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  lua_sethook(L, nullptr, 0, 0);
  // hooks set outside the function: the first instruction only initialises
  // line tracking, so lines 2 and 3 are reported
  EXPECT_EQ(g_lineHooks, 2);
}

namespace {

// Atomic because the script's thread sets it while the test's thread polls it.
std::atomic<bool> g_loopRunning{false};

int LoopStarted(lua_State *) {
  g_loopRunning = true;
  return 0;
}

void StoppingHook(lua_State *L, lua_Debug *) {
  // With a count of 1 the hook would fire again at the next instruction, so it removes itself
  // before raising the error.
  lua_sethook(L, nullptr, 0, 0);
  lua_pushstring(L, "stopped from outside");
  lua_error(L);
}

} // namespace

// A hook may be set from another native thread while a script runs (as an
// interrupt): each kind of loop notices it before it goes round again.
TEST(ScriptDebug, HookSetFromAnotherThreadStopsARunningLoop) {
  const char *loops[] = {
    "started() local i = 0 while true do i = i + 1 end",
    "started() local i = 0 repeat i = i + 1 until i < 0",
    "started() local s = 0 for i = 1, 1e300 do s = s + i end",
    "started() for k in function() return 1 end do end",
    "started() local function f() return 1 end while f() do end",
  };
  for (const char *code : loops) {
    RawState s;
    lua_State *L = s.L;
    lua_register(L, "started", LoopStarted);
    ASSERT_EQ(luaL_loadbuffer(L, code, std::strlen(code), "=loop"), 0) << code;
    // Must be reset before the thread starts, or the previous snippet's true would end the wait
    // before this loop is running.
    g_loopRunning = false;
    int status = -1;
    std::thread runner([&] { status = lua_pcall(L, 0, 0, 0); });
    EXPECT_TRUE(TestSupport::WaitUntil([] { return g_loopRunning.load(); })) << code;
    lua_sethook(L, StoppingHook, LUA_MASKCOUNT, 1);
    // The join comes before status and the stack are read, since the runner writes both until it
    // ends. A loop that missed the hook would keep the test waiting here.
    runner.join();
    EXPECT_EQ(status, LUA_ERRRUN) << code;
    EXPECT_STREQ(lua_tostring(L, -1), "stopped from outside") << code;
  }
}

TEST(ScriptDebug, GetinfoRejectsUnknownOptionsAndNonFunctions) {
  RawState s;
  lua_State *L = s.L;
  lua_Debug ar;
  luaL_loadbuffer(L, "return 1", 8, "=chunk");
  // The > takes the function from the stack. The unknown z makes the result 0, yet the fields that
  // S asks for are still filled in.
  EXPECT_EQ(lua_getinfo(L, ">Sz", &ar), 0);
  EXPECT_STREQ(ar.what, "main");
  EXPECT_STREQ(ar.short_src, "chunk");
}
