// The lock callbacks: taken on API entry, released around C functions.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "LuaState.h"
#include "RuntimeTestSupport.h"
#include "lstate.h"

namespace {

struct LockRecord {
  std::string events;
  int depth = 0;
};

void RecordLock(void *ud) {
  auto *r = static_cast<LockRecord *>(ud);
  r->events += 'L';
  r->depth++;
}

void RecordUnlock(void *ud) {
  auto *r = static_cast<LockRecord *>(ud);
  r->events += 'U';
  r->depth--;
}

int MarkCall(lua_State *L) {
  auto *r = static_cast<LockRecord *>(lua_touserdata(L, lua_upvalueindex(1)));
  r->events += 'C';
  return 0;
}

struct LockHostError {};

int Throw(lua_State *) { throw LockHostError(); }

} // namespace

TEST(ScriptLock, NoCallsWithoutLockFunctions) {
  RawState s;
  LockRecord r;
  EXPECT_EQ(s.Run("local x = 1"), "");
  EXPECT_EQ(r.events, "");
}

TEST(ScriptLock, CFunctionCallsReleaseTheLock) {
  LockRecord r; /* closing the universe still calls the lock functions */
  RawState s(false);
  lua_State *L = s.L;
  lua_pushlightuserdata(L, &r);
  lua_pushcclosure(L, MarkCall, 1);
  lua_setlockfunctions(L, RecordLock, RecordUnlock, &r);
  lua_call(L, 0, 0);
  EXPECT_EQ(r.events, "LUCLU");
  EXPECT_EQ(r.depth, 0);
}

TEST(ScriptLock, LockStaysBalancedWhenErrorsAndHostExceptionsPass) {
  RawState s;
  lua_State *L = s.L;
  LockRecord r;
  lua_register(L, "throwhost", Throw);
  lua_setlockfunctions(L, RecordLock, RecordUnlock, &r);
  EXPECT_EQ(s.Run("error('x')"), "test:1: x");
  EXPECT_EQ(r.depth, 0);
  luaL_loadbuffer(L, "pcall(error, 'y'); throwhost()", 30, "=t");
  EXPECT_THROW(lua_pcall(L, 0, 0, 0), LockHostError);
  EXPECT_EQ(r.depth, 0);
  lua_setlockfunctions(L, nullptr, nullptr, nullptr);
}

// The lock a multithreaded LuaState installs: threads running coroutines of
// one universe take turns at every library call, and a thread that holds the
// lock may take it again (as host code holding a LuaLockGuard does when it
// calls the API). Each increment of the shared global runs between two
// library calls, so none may be lost.
TEST(ScriptLock, ThreadsOfOneUniverseTakeTurns) {
  LuaState *state = LuaState::Create(true, true);
  ASSERT_NE(state, nullptr);
  lua_State *L = state->m_state;
  const int kThreads = 4;
  const int kRounds = 20000;
  const std::string code = "count = 0\n"
                           "function work(rounds)\n"
                           "  for i = 1, rounds do count = count + 1; tostring(i) end\n"
                           "end";
  ASSERT_EQ(luaL_loadbuffer(L, code.data(), code.size(), "=work"), 0);
  ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0);
  std::vector<lua_State *> coroutines;
  for (int i = 0; i < kThreads; i++) coroutines.push_back(lua_newthread(L));  // anchored on L's stack
  std::vector<std::string> errors(kThreads);
  std::vector<std::thread> workers;
  for (int i = 0; i < kThreads; i++) {
    workers.emplace_back([&, i] {
      lua_State *co = coroutines[i];
      {
        LuaLockGuard held(co);  // taken again by each call below
        lua_pushstring(co, "work");
        lua_gettable(co, LUA_GLOBALSINDEX);
        lua_pushnumber(co, kRounds);
      }
      if (lua_pcall(co, 1, 0, 0) != 0) errors[i] = lua_tostring(co, -1);
    });
  }
  for (std::thread &worker : workers) worker.join();
  for (const std::string &error : errors) EXPECT_EQ(error, "");
  lua_pushstring(L, "count");
  lua_gettable(L, LUA_GLOBALSINDEX);
  EXPECT_EQ(lua_tonumber(L, -1), double(kThreads) * kRounds);
  LuaState::Destroy(state);
}
