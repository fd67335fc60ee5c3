// The lock callbacks: taken on API entry, released around C functions.
#include <gtest/gtest.h>

#include <string>

#include "RuntimeTestSupport.h"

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
