// The host's own memory running out while it makes what scripts run on: a
// script manager with its state and modules (each script thread has one),
// and the wrapper of a coroutine that a script made. Any one allocation of
// the C library fails in turn, and the failure is the script's "not enough
// memory" or the host's std::bad_alloc (which a script that started the
// work sees as that message), with nothing left behind.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "FailingAllocation.h"
#include "host/script/ScriptManager.h"
#include "script/LuaState.h"
#include "script/lauxlib.h"

namespace {

// Builds a manager with the allocations after the first `succeeding` failing
// (all of them, or only the next), then destroys it if it was made; answers
// whether any allocation failed.
bool BuildFailingAfter(long succeeding, bool onlyTheNext) {
  CScriptManager* manager = nullptr;
  if (onlyTheNext)
    FailingAllocation::FailOneAfter(succeeding);
  else
    FailingAllocation::FailAfter(succeeding);
  try {
    manager = new CScriptManager();
  } catch (const std::bad_alloc&) {
  }
  const bool failed = FailingAllocation::Stop();
  delete manager;
  return failed;
}

}  // namespace

// A script thread's manager is built as its script calls createThread. The
// states' own small blocks come from their pools; the rest (the records of
// a state, its larger blocks, every wrapper and the host's own objects) from
// the C library.
TEST(ScriptManagerOutOfMemory, AnyAllocationFailingWhileItIsBuiltThrowsBadAllocAndLeavesNothing) {
  for (bool onlyTheNext : {false, true}) {
    SCOPED_TRACE(onlyTheNext ? "one allocation failing" : "every allocation from one on failing");
    delete new CScriptManager();  // what the first one makes for the process
    const long live = FailingAllocation::LiveBlocks();
    long succeeding = 0;
    while (BuildFailingAfter(succeeding, onlyTheNext)) {
      ASSERT_EQ(FailingAllocation::LiveBlocks(), live) << "after " << succeeding << " allocations";
      ++succeeding;
    }
    EXPECT_EQ(FailingAllocation::LiveBlocks(), live);
    EXPECT_GT(succeeding, 10);
  }
}

namespace {

int FailFromHere(lua_State*) {
  FailingAllocation::FailAfter(0);
  return 0;
}

int StopFailing(lua_State* L) {
  lua_pushboolean(L, FailingAllocation::Stop());
  return 1;
}

}  // namespace

// The host's script functions that work on a LuaState (LuaDumpObject,
// import...) wrap a coroutine the first time it calls one.
TEST(LuaStateOutOfMemory, ACoroutineThatCannotBeWrappedGetsTheMemoryError) {
  LuaState* state = LuaState::Create(true, false);
  ASSERT_NE(state, nullptr);
  lua_State* L = state->GetCState();
  lua_register(L, "failFromHere", FailFromHere);
  lua_register(L, "stopFailing", StopFailing);
  const char* code =
      "local dump = coroutine.wrap(function() failFromHere() return LuaDumpObject(nil, 'k', 1) end)\n"
      "local ok, message = pcall(dump)\n"
      "assert(stopFailing(), 'nothing failed')\n"
      "assert(not ok and message == 'not enough memory', tostring(message))\n"
      "dump = coroutine.wrap(function() LuaDumpObject(nil, 'k', 1) return true end)\n"
      "assert(dump(), 'the next coroutine is wrapped')";
  ASSERT_EQ(luaL_loadbuffer(L, code, std::strlen(code), "=test"), 0);
  EXPECT_EQ(lua_pcall(L, 0, 0, 0), 0) << lua_tostring(L, -1);
  LuaState::Destroy(state);
}
