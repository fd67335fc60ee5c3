/*
 * Exercises the script runtime from the host's side: debug printing, errors, memory failure,
 * coroutine wrappers, handles, and the import and LuaDumpBinary functions. Tests build a
 * StateFixture, run script text through RunScript, where an empty result means success, and then
 * inspect globals, the registry or the stack. Some let C++ exceptions pass out through lua_pcall
 * and then run another script to show that the universe still works. The memory test hands its
 * callbacks their state through two globals, because they are plain functions without captures.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <thread>
#include <vector>

#include "ScriptTestSupport.h"
#include "lstate.h"

using Q47Lua::LuaException;

TEST(LuaState, WithoutLibrariesOnlyTheDebugPrinterAndPanic) {
  StateFixture f(false);
  LuaState *s = f.state();
  EXPECT_TRUE(s->GetGlobal("LOG").IsCFunction());
  EXPECT_TRUE(s->GetGlobal("_ALERT").IsCFunction());
  for (const char *name : {"print", "import", "LuaDumpGlobals", "LuaDumpBinary", "tostring"})
    EXPECT_TRUE(s->GetGlobal(name).IsNil()) << name;
  // LOG needs the global tostring, which does not exist here.
  EXPECT_NE(RunScript(f.L(), "LOG('x')"), "");
}

TEST(LuaState, DebugPrinterWritesTabSeparatedArguments) {
  StateFixture f;
  DebugCapture capture;
  // The wide string L"b" comes out narrow. LOG puts tabs between its arguments, and each call ends
  // its own line, giving "a\t1\tb\n" and then "c\n".
  ASSERT_EQ(RunScript(f.L(), "LOG('a', 1, L\"b\") _ALERT('c')"), "");
  EXPECT_EQ(capture.Text(), "a\t1\tb\nc\n");
  // LOG looks up the global tostring when it runs, so the replacement takes effect, and a result
  // that is a table instead of a string fails the call.
  EXPECT_NE(RunScript(f.L(), "tostring = function() return {} end LOG(1)"), "");
}

TEST(LuaState, UnprotectedErrorThrowsMinusOneAfterTheMessage) {
  StateFixture f;
  DebugCapture capture;
  lua_State *L = f.L();
  lua_settop(L, 0);
  lua_pushstring(L, "boom");
  int thrown = 0;
  try {
    // No lua_pcall surrounds this call, so the error has no script-side catcher: the message on
    // the stack top goes to the debug output without a newline, and a C++ int is thrown.
    lua_error(L);
  } catch (int value) {
    thrown = value;
  }
  EXPECT_EQ(thrown, -1);
  EXPECT_EQ(capture.Text(), "boom");
}

namespace {

bool g_refuseMemory = false;
LuaState *g_otherUniverse = nullptr;

// Behaves as a plain realloc until g_refuseMemory is set; from then on growing, shrinking and new
// requests alike get null, and the old block stays as it was.
void *RefusingRealloc(void *block, size_t, size_t newsize, void *, const char *, unsigned int) {
  return g_refuseMemory ? nullptr : std::realloc(block, newsize);
}

int MakeThreadInTheOtherUniverse(lua_State *) {
  // Refusal starts only here, so pushing the function and entering the protected call have already
  // had their memory.
  g_refuseMemory = true;
  LuaState::Destroy(LuaState::CreateThread(g_otherUniverse));
  return 0;
}

}  // namespace

// Host code inside one universe's protected call (entering another state's
// universe, say) builds a thread there and finds no memory: not an
// unprotected script error of the other universe, but the host's own
// failure, which the caller reports as "not enough memory".
TEST(LuaState, MemoryRunningOutInAnotherUniverseReachesTheHostAsBadAlloc) {
  StateFixture caller, other;
  g_otherUniverse = other.state();
  // The hook belongs to the universe, not to one state, so it is saved here and put back before
  // the universe is used again.
  lua_ReallocFunction saved = G(other.L())->reallocfunc;
  G(other.L())->reallocfunc = RefusingRealloc;
  lua_pushcfunction(caller.L(), MakeThreadInTheOtherUniverse);
  // The exception must pass through the caller's lua_pcall instead of becoming its error status.
  EXPECT_THROW(lua_pcall(caller.L(), 0, 0, 0), std::bad_alloc);
  // Memory has to be available again before the scripts below, which allocate in both universes.
  g_refuseMemory = false;
  G(other.L())->reallocfunc = saved;
  // The failed creation must leave no half-built thread on the other universe's stack.
  EXPECT_EQ(lua_gettop(other.L()), 0);
  EXPECT_EQ(RunScript(other.L(), "x = 1"), "");
  // The exception left lua_pcall without its normal return, so whatever it left on the caller's
  // stack is dropped first.
  lua_settop(caller.L(), 0);
  EXPECT_EQ(RunScript(caller.L(), "y = 1"), "");
}

TEST(LuaState, CastStateAndWrappers) {
  StateFixture f;
  lua_State *L = f.L();
  EXPECT_EQ(LuaState::CastState(L), f.state());
  ASSERT_EQ(RunScript(L, "co = coroutine.create(function() end)"), "");
  lua_pushstring(L, "co");
  lua_gettable(L, LUA_GLOBALSINDEX);
  // A coroutine made by a script has no LuaState wrapper, so the cast answers null instead of the
  // main state's wrapper.
  EXPECT_EQ(LuaState::CastState(lua_tothread(L, -1)), nullptr);
  lua_pop(L, 1);

  EXPECT_TRUE(f.state()->GetRegistry().IsTable());
  EXPECT_TRUE(f.state()->GetGlobals().GetByName("_G").IsTable());

  // Destroying a coroutine wrapper leaves the universe running.
  LuaState *co = LuaState::CreateThread(f.state());
  ASSERT_NE(co, nullptr);
  // The wrapper does not own the universe, which is why destroying it below must not close it.
  EXPECT_FALSE(co->m_ownState);
  EXPECT_EQ(lua_gettop(L), 0);
  LuaState::Destroy(co);
  // A threshold of zero makes a collection due at once, so a bad reference left by the destroyed
  // wrapper would be met here.
  lua_setgcthreshold(L, 0);
  EXPECT_EQ(RunScript(L, "x = 1 + 1"), "");
}

TEST(LuaState, StackTopGuardAndPushStringOrNil) {
  StateFixture f;
  lua_State *L = f.L();
  {
    // Both pushed values are still on the stack when the block ends; the guard's destructor
    // restores the top to 0.
    LuaStackTopGuard guard(L);
    PushStringOrNil(L, "a");
    PushStringOrNil(L, nullptr);
    EXPECT_EQ(lua_type(L, -1), LUA_TNIL);
    EXPECT_EQ(lua_type(L, -2), LUA_TSTRING);
  }
  EXPECT_EQ(lua_gettop(L), 0);
}

// Several native threads call into one multithreaded universe, each on its
// own coroutine wrapper; the universe lock keeps the runtime and the handle
// lists consistent.
TEST(LuaState, MultithreadedUniverseServesSeveralThreads) {
  StateFixture f(true, true);
  // The table of n entries produces garbage on each call, and the unguarded count = count + 1
  // would lose updates if two calls could interleave.
  ASSERT_EQ(RunScript(f.L(), "count = 0 function bump(n) local t = {} for i = 1, n do t[i] = i end "
                             "count = count + 1 end"),
            "");
  const int kThreads = 4, kCalls = 200;
  std::vector<LuaState *> wrappers;
  // Wrappers are made before the first thread starts and destroyed after the last one is joined,
  // so the list of them is never changed while threads run.
  for (int i = 0; i < kThreads; i++) wrappers.push_back(LuaState::CreateThread(f.state()));
  std::vector<std::thread> threads;
  for (LuaState *w : wrappers) {
    threads.emplace_back([w] {
      lua_State *L = w->m_state;
      for (int i = 0; i < kCalls; i++) {
        lua_pushstring(L, "bump");
        lua_gettable(L, LUA_GLOBALSINDEX);
        lua_pushnumber(L, 50);
        // A failed call leaves its message on the stack, so it is popped; the failure itself shows
        // up as a count below 800 at the end.
        if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
        // Handles come and go while other threads' calls collect garbage.
        LuaHandle table(w);
        table.AssignNewTable(w);
        table.SetInteger("i", i);
        LuaHandle copy(table);
        if (copy.GetByName("i").GetInteger() != i) ADD_FAILURE() << "lost value";
      }
    });
  }
  for (auto &t : threads) t.join();
  for (LuaState *w : wrappers) LuaState::Destroy(w);
  EXPECT_EQ(f.state()->GetGlobal("count").GetInteger(), kThreads * kCalls);
}

// ---------------------------------------------------------------------------
// import and LuaDumpBinary

TEST(LuaImport, LoadsAnExtensionOnce) {
  StateFixture f;
  lua_State *L = f.L();
  // The second import must answer true without running the registration again, so
  // PluginRegisterCount stays at 1.
  std::string script = std::string("assert(import('") + Q47_TEST_PLUGIN +
                       "') == true)"
                       "assert(PluginAdd(2, 3) == 5)"
                       "assert(import('" + Q47_TEST_PLUGIN + "') == true)"
                       "assert(PluginRegisterCount == 1)";
  ASSERT_EQ(RunScript(L, script.c_str()), "");
  LuaHandle modules = f.state()->GetRegistry().GetByName("ImportModules");
  ASSERT_TRUE(modules.IsTable());
  EXPECT_TRUE(modules.GetByName(Q47_TEST_PLUGIN).IsNumber());

  // A name that the host's extension loader recorded counts as loaded.
  modules.SetInteger("recorded-elsewhere.so", 1);
  // The recorded name succeeds without such a file being present. The math library is no extension
  // and the last path does not exist, so both answer false instead of raising an error.
  ASSERT_EQ(RunScript(L,
                      "assert(import('recorded-elsewhere.so') == true)"
                      "assert(import('libm.so.6') == false)"
                      "assert(import('/nonexistent/q47_missing.so') == false)"),
            "");
  // A failed import leaves no record, otherwise the next attempt would count as loaded.
  EXPECT_TRUE(modules.GetByName("libm.so.6").IsNil());
}

TEST(LuaImport, NonStringNameThrowsOutOfTheScriptCall) {
  StateFixture f;
  lua_State *L = f.L();
  // The 10 is the exact length of the chunk text; loading compiles it, and import runs only in the
  // call below.
  ASSERT_EQ(luaL_loadbuffer(L, "import({})", 10, "=test"), 0);
  EXPECT_THROW(lua_pcall(L, 0, 0, 0), LuaException);
  lua_settop(L, 0);
  EXPECT_EQ(RunScript(L, "x = 1"), "");
}

TEST(LuaImport, DumpBinaryWritesALoadableChunk) {
  StateFixture f;
  lua_State *L = f.L();
  std::string source = TempPath("source.q47script");
  std::string chunk = TempPath("source.q47script.q47bin");
  std::string broken = TempPath("broken.q47script");
  {
    // Each temporary stream closes at the end of its statement, so the text is on disk before the
    // script reads it. The result is 4 * 4 + 0x10 = 32.
    std::ofstream(source) << "local t = {} for i = 1, 4 do t[i] = i * i end result = t[4] + 0x10";
    std::ofstream(broken) << "x = = 1";
  }
  // The three calls cover success, a source that does not compile and a target that cannot be
  // created; the failures answer false.
  std::string script = "assert(LuaDumpBinary('" + source + "', '" + chunk + "') == true)"
                       "assert(LuaDumpBinary('" + broken + "', '" + chunk + ".2') == false)"
                       "assert(LuaDumpBinary('" + source + "', '/nonexistent/dir/x') == false)";
  ASSERT_EQ(RunScript(L, script.c_str()), "");
  std::string bytes = ReadWholeFile(chunk);
  ASSERT_GE(bytes.size(), 10u);
  // The signature is the escape byte and nine letters, ten bytes together.
  EXPECT_EQ(bytes.substr(0, 10), "\x1bQ47Script");
  // The same loader that takes source text accepts the dumped chunk, and running it must give the
  // value the source would.
  ASSERT_EQ(luaL_loadfile(L, chunk.c_str()), 0);
  ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0);
  EXPECT_EQ(f.state()->GetGlobal("result").GetInteger(), 32);
  for (const std::string &p : {source, chunk, broken}) std::remove(p.c_str());
}
