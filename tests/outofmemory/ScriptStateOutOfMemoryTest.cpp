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

int FailOneFromHere(lua_State* L) {
  FailingAllocation::FailOneAfter(static_cast<long>(lua_tonumber(L, 1)));
  return 0;
}

int StopFailing(lua_State* L) {
  lua_pushboolean(L, FailingAllocation::Stop());
  return 1;
}

// A state whose scripts make the C library's allocations fail: all of them
// from here on (failFromHere()), or the one after the next N (failOneAfter(N));
// stopFailing() ends it and answers whether any failed.
class LuaStateOutOfMemory : public testing::Test {
 protected:
  void SetUp() override {
    m_state = LuaState::Create(true, false);
    ASSERT_NE(m_state, nullptr);
    lua_State* L = m_state->GetCState();
    lua_register(L, "failFromHere", FailFromHere);
    lua_register(L, "failOneAfter", FailOneFromHere);
    lua_register(L, "stopFailing", StopFailing);
  }
  void TearDown() override { LuaState::Destroy(m_state); }

  // Runs the code in a pcall, which must succeed with no std::bad_alloc past it.
  void Run(const char* code) {
    lua_State* L = m_state->GetCState();
    ASSERT_EQ(luaL_loadbuffer(L, code, std::strlen(code), "=test"), 0);
    int status = -1;
    try {
      status = lua_pcall(L, 0, 0, 0);
    } catch (const std::bad_alloc&) {
      FailingAllocation::Stop();
      ADD_FAILURE() << "std::bad_alloc passed the script's pcall";
    }
    EXPECT_EQ(status, 0) << (status > 0 ? lua_tostring(L, -1) : "");
  }

  LuaState* m_state = nullptr;
};

}  // namespace

// The host's script functions that work on a LuaState (LuaDumpObject,
// import...) wrap a coroutine the first time it calls one.
TEST_F(LuaStateOutOfMemory, ACoroutineThatCannotBeWrappedGetsTheMemoryError) {
  Run("local dump = coroutine.wrap(function() failFromHere() return LuaDumpObject(nil, 'k', 1) end)\n"
      "local ok, message = pcall(dump)\n"
      "assert(stopFailing(), 'nothing failed')\n"
      "assert(not ok and message == 'not enough memory', tostring(message))\n"
      "dump = coroutine.wrap(function() LuaDumpObject(nil, 'k', 1) return true end)\n"
      "assert(dump(), 'the next coroutine is wrapped')");
}

// The state's own script functions build C++ objects (texts, lists, the
// dump's output) beside the script's values, and the runtime widens a wide
// string that it reads as a number: any one of their allocations failing is
// the script's memory error, which its pcall catches, or a failure the
// function reports itself; never an exception past the pcall.
TEST_F(LuaStateOutOfMemory, TheHostsOwnAllocationsFailingGiveThePcallTheMemoryError) {
  const std::string dir = testing::TempDir();
  m_state->GetGlobals().SetString("dumpFile", (dir + "q47_oom_dump.txt").c_str());
  m_state->GetGlobals().SetString("chunkFile", (dir + "q47_oom_chunk.q47script").c_str());
  Run("local f = assert(io.open(chunkFile, 'w')) f:write('local t = {1, 2} return t') f:close()\n"
      "local value = {1, {2, 'two'}, 'three', four = 4.5, five = L\"wide\"}\n"
      "local output = io.tmpfile()\n"
      "wideNumber = towstring(string.rep(' ', 100) .. '12.5')\n"
      "local calls = {\n"
      "  LuaDumpObject = function() LuaDumpObject(nil, 'k', value) end,\n"
      "  ['LuaDumpObject to a file'] = function() LuaDumpObject(output, 'k', value) end,\n"
      "  ['LuaDumpObject in a coroutine'] = function()\n"
      "    coroutine.wrap(function() LuaDumpObject(nil, 'k', value) end)() end,\n"
      "  LuaDumpFile = function() LuaDumpFile(dumpFile, 'k', value) end,\n"
      "  LuaDumpGlobals = function() LuaDumpGlobals(nil) end,\n"
      "  LuaDumpBinary = function() LuaDumpBinary(chunkFile, chunkFile .. '.bin') end,\n"
      "  import = function() import('no_such_library') end,\n"
      "  ['a long wide string as a number'] = function() return wideNumber + 1, tonumber(wideNumber) end,\n"
      "  ['LOG of a wide string'] = function() LOG(wideNumber) end,\n"
      "}\n"
      "for name, call in pairs(calls) do\n"
      "  local after, failed = 0\n"
      "  repeat\n"
      "    failOneAfter(after)\n"
      "    local ok, message = pcall(call)\n"
      "    failed = stopFailing()\n"
      "    -- coroutine.wrap puts its position before the message\n"
      "    assert(ok or string.find(message, '^[%w:]*%s*not enough memory$'), name .. ' after ' .. after .. ': ' .. tostring(message))\n"
      "    after = after + 1\n"
      "  until not failed\n"
      "  assert(after > 1, name .. ' allocated nothing')\n"
      "end\n"
      "output:close()");
}
