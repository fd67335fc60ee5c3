// What a thread keeps for itself, made at its first use of a script function
// or of the deferral of work past engine locks: a thread_local object with a
// destructor registers that destructor with the C library then, which ends
// the process ("failed to register TLS destructor") when no memory is left
// for the registration. Each case runs on a new thread whose allocations
// fail one at a time, at every position in turn; the process lives on.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <thread>

#include "FailingAllocation.h"
#include "core/threads/AfterEngineLocks.h"
#include "core/threads/CriticalSection.h"
#include "host/script/ScriptManager.h"
#include "script/LuaState.h"
#include "script/lua.h"
#include "support/TempDirectoryTest.h"

namespace {

// Runs `work` on a new thread with its allocations after the first
// `succeeding` failing, the one after them only; answers whether any failed.
bool FailingOnANewThread(long succeeding, const std::function<void()>& work) {
  bool failed = false;
  std::thread([&] {
    FailingAllocation::FailOneAfter(succeeding);
    work();
    failed = FailingAllocation::Stop();
  }).join();
  return failed;
}

void RunScript(const std::string& code) {
  try {
    GetScriptManagerInstance()->RunScriptBuffer(code.data(), code.size(), "=test");
  } catch (...) {
    // The host's own errors on the way in (no memory for the call) and the
    // engines' errors, which a pcall lets pass: not what is tested here.
  }
}

class ThreadFirstUseOutOfMemory : public TempDirectoryTest {};

}  // namespace

TEST_F(ThreadFirstUseOutOfMemory, ScriptFunctionsKeepNothingThatAbortsTheProcess) {
  const std::string folder = "folder = '" + m_root + "'\n";
  RunScript(folder +
            "q47world:unload()\n"
            "q47world:addUnit(q47world:createUnit())\n"
            "assert(q47world:save(folder, 'w', 'world.dat', 'TEXT'))\n"
            "q47world:unload()\n"
            "assert(q47scenario:save(folder, 'plan', 'plan.dat', 'TEXT'))\n"
            "q47scenario:unload()\n");
  WriteFile("w/world.q47script", "world_runs = (world_runs or 0) + 1\n");
  WriteFile("plan/scenario.q47script", "scenario_runs = (scenario_runs or 0) + 1\n");
  const struct {
    const char* name;
    const char* code;
  } cases[] = {
      {"LuaDumpObject", "LuaDumpObject(nil, 'k', {1, {2}})"},
      {"import", "import('no_such_library')"},
      {"loadlib", "loadlib('no_such_library', 'open')"},
      {"getCurrentDriverName", "q47graphics:getCurrentDriverName()"},
      // Each load puts its folder on the search paths again until an unload.
      {"a world's load", "q47world:load(folder, 'w', 'world.dat') end) pcall(function() q47world:unload()"},
      {"a scenario's load",
       "q47scenario:load(folder, 'plan', 'plan.dat') end) pcall(function() q47scenario:unload()"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const std::string code = folder + "pcall(function() " + each.code + " end)";
    long succeeding = 0;
    while (FailingOnANewThread(succeeding, [&] { RunScript(code); })) ++succeeding;
  }
  // The loads ran their scripts once their allocations no longer failed.
  LuaState* state = GetScriptManagerInstance()->GetLuaState();
  EXPECT_EQ(state->GetGlobal("world_runs").Type(), LUA_TNUMBER);
  EXPECT_EQ(state->GetGlobal("scenario_runs").Type(), LUA_TNUMBER);
  RunScript("q47world:unload() q47scenario:unload()");
}

// Work deferred while the thread holds an engine lock either runs as the
// lock goes or was refused with std::bad_alloc as it was handed over.
TEST(ThreadFirstUseOutOfMemoryDeferral, WorkIsRunOrRefusedAsItIsHandedOver) {
  CCriticalSection engine(ELockRank::kWorld);
  long succeeding = 0;
  bool failed = true;
  while (failed) {
    bool refused = false, ran = false;
    failed = FailingOnANewThread(succeeding, [&] {
      CScopedLock lock(engine);
      try {
        AfterEngineLocks::Run([&ran] { ran = true; });
      } catch (const std::bad_alloc&) {
        refused = true;
      }
    });
    EXPECT_NE(ran, refused) << "after " << succeeding << " allocations";
    ++succeeding;
  }
}
