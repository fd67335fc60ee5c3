// The process's engines and services made for the first time while the
// host's memory runs out: the C library's allocations on the making thread
// fail from any one of them on (or that one only), in turn, on a new thread
// as a script thread's first use meets it. The making throws std::bad_alloc
// (which a script sees as "not enough memory", caught by its pcall) or
// succeeds; it never hangs or aborts, the singleton that failed is absent
// with no destroyer, and the walk at the end of the run destroys what was
// made without making anything. Each case runs in a process of its own, so
// that what a process makes once (a lock kept for good) is first made by
// the case's own making.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <ostream>
#include <string>
#include <thread>

#include "FailingAllocation.h"
#include "core/LogManager.h"
#include "core/Q47Error.h"
#include "core/Singleton.h"
#include "graphics/GraphicsEngine.h"
#include "gui/input/InputKeyMap.h"
#include "host/app/Application.h"
#include "host/script/ScriptManager.h"
#include "net/BannedAddressList.h"
#include "net/ConnectionManager.h"
#include "net/NetPacketManager.h"
#include "physics/PhysicsEngine.h"
#include "script/LuaState.h"
#include "sound/SoundEngine.h"
#include "world/ScenarioManager.h"
#include "world/WorldManager.h"

namespace {

// Every singleton of the process that exists now.
unsigned LiveSingletons() {
  const void* const instances[] = {
      FindSingleton<CApplication>(),       FindSingleton<CLogManager>(),      FindSingleton<CScriptManager>(),
      FindSingleton<CGraphicsEngine>(),    FindSingleton<CPhysicsEngine>(),   FindSingleton<CSoundEngine>(),
      FindSingleton<CWorldManager>(),      FindSingleton<CScenarioManager>(), FindSingleton<CConnectionManager>(),
      FindSingleton<CBannedAddressList>(), FindSingleton<NetPacketManager>(),
  };
  unsigned live = 0;
  for (const void* instance : instances) live += instance != nullptr;
  return live;
}

// The walk at the end of a run, with a destroyer of its own registered last:
// a singleton made by a destructor during the walk registers after it, so
// that it is still there when this one runs. Answers how many were.
unsigned WalkLeaves() {
  static unsigned s_live;
  struct CountAtTheEnd : SingletonDestroyerBase {
    bool Destroy() override {
      s_live = LiveSingletons();
      return true;
    }
  };
  RegisterSingletonDestroyer(new CountAtTheEnd());
  DestroySingletons();
  return s_live;
}

// Runs `work` on a new thread whose allocations after the first `succeeding`
// fail (only the next one, or every one); answers whether any failed.
bool FailingAfter(long succeeding, bool onlyTheNext, const std::function<void()>& work) {
  bool failed = false;
  std::thread([&] {
    if (onlyTheNext)
      FailingAllocation::FailOneAfter(succeeding);
    else
      FailingAllocation::FailAfter(succeeding);
    try {
      work();
    } catch (const std::bad_alloc&) {
    }
    failed = FailingAllocation::Stop();
  }).join();
  return failed;
}

// Runs `attempt` with the allocations failing from the first on, then from
// the second on, and so on until none fails; then again with only that one
// failing. `check` follows each attempt, and the walk at the end of a run
// each check. Answers how many positions the second round tried.
template <class Attempt, class Check>
long EveryPositionInTurn(Attempt attempt, Check check) {
  long succeeding = 0;
  for (bool onlyTheNext : {false, true}) {
    SCOPED_TRACE(onlyTheNext ? "one allocation failing" : "every one failing");
    for (succeeding = 0;; ++succeeding) {
      SCOPED_TRACE("after " + std::to_string(succeeding) + " allocations");
      EXPECT_EQ(WalkLeaves(), 0u);
      const bool failed = attempt(succeeding, onlyTheNext);
      check(failed);
      if (testing::Test::HasFatalFailure() || !failed) break;
    }
  }
  EXPECT_EQ(WalkLeaves(), 0u);
  return succeeding;
}

struct Making {
  const char* name;
  std::function<void()> make;
  // Whether the singleton asked for is there now.
  std::function<bool()> made;
};

template <class T>
std::function<bool()> Made() {
  return [] { return FindSingleton<T>() != nullptr; };
}

const Making kMakings[] = {
    {"Application", [] { GetApplicationInstance(); }, Made<CApplication>()},
    {"Log", [] { GetLogManagerInstance(); }, Made<CLogManager>()},
    {"GraphicsEngine", [] { GetGraphicsEngineInstance(); }, Made<CGraphicsEngine>()},
    {"PhysicsEngine", [] { GetPhysicsEngineInstance(); }, Made<CPhysicsEngine>()},
    {"SoundEngine", [] { GetSoundEngineInstance(); }, Made<CSoundEngine>()},
    {"WorldManager", [] { GetWorldManagerInstance(); }, Made<CWorldManager>()},
    {"ScenarioManager", [] { GetScenarioManagerInstance(); }, Made<CScenarioManager>()},
    {"ConnectionManager", [] { GetConnectionManagerInstance(); }, Made<CConnectionManager>()},
    {"BannedAddresses", [] { GetBannedAddressListInstance(); }, Made<CBannedAddressList>()},
    {"PacketManager", [] { NetPacketManager::GetInstance(); }, Made<NetPacketManager>()},
    // A key map outside the world manager: its first action takes the lock
    // that the graphics engine holds, and its end must not make the engine.
    {"KeyMap",
     [] {
       CInputKeyMap map;
       map.AddActionKeyCode("jump", "Jump", 32, false, false);
     },
     Made<CGraphicsEngine>()},
};

// Names the case in failure reports.
void PrintTo(const Making& making, std::ostream* out) { *out << making.name; }

class EngineFirstMakingOutOfMemory : public testing::TestWithParam<Making> {};

}  // namespace

TEST_P(EngineFirstMakingOutOfMemory, FailsWithBadAllocLeavingNothingOrMakesIt) {
  const Making& making = GetParam();
  const long positions = EveryPositionInTurn(
      [&](long succeeding, bool onlyTheNext) { return FailingAfter(succeeding, onlyTheNext, making.make); },
      [&](bool failed) {
        // Each singleton there has its destroyer, and nothing else has one.
        ASSERT_EQ(GetSingletonDestroyerCount(), LiveSingletons());
        EXPECT_TRUE(failed || making.made());
      });
  EXPECT_GT(positions, 0);
}

INSTANTIATE_TEST_SUITE_P(Each, EngineFirstMakingOutOfMemory, testing::ValuesIn(kMakings),
                         [](const testing::TestParamInfo<Making>& info) { return std::string(info.param.name); });

namespace {

struct ScriptMaking {
  const char* name;
  const char* call;
};

const ScriptMaking kScriptMakings[] = {
    {"World", "q47world:createUnit()"},
    {"Keys", "q47key:actionExists('jump')"},
    {"Graphics", "q47graphics:getCurrentDriverName()"},
    {"Physics", "q47physics:isInitialised()"},
    {"Sound", "q47sound:isInitialised()"},
    {"Network", "q47net:init(10, 1000, 3, false)"},
    {"BannedAddresses", "q47net:isIPBanned('10.0.0.1')"},
    {"Scenario", "q47scenario:getName()"},
};

void PrintTo(const ScriptMaking& making, std::ostream* out) { *out << making.call; }

class EngineFirstMakingByScriptOutOfMemory : public testing::TestWithParam<ScriptMaking> {};

}  // namespace

// The same through the script function that first makes the engine, in a
// script state of its own as a script thread's: a making that fails is the
// pcall's "not enough memory", and the call works once memory is back.
TEST_P(EngineFirstMakingByScriptOutOfMemory, APcallGetsTheMemoryErrorOrTheEngine) {
  // Assigning the global that exists already needs no memory.
  const std::string code = std::string("answer = 'running'\nlocal ok, message = pcall(function() return ") +
                           GetParam().call + " end)\nanswer = ok and 'made' or message";
  CScriptManager* manager = nullptr;
  bool leaked = false;
  const auto run = [&manager](const std::string& chunk) {
    manager->RunScriptBuffer(chunk.data(), chunk.size(), "=test");
  };
  const long positions = EveryPositionInTurn(
      [&](long succeeding, bool onlyTheNext) {
        manager = new CScriptManager();
        run("answer = 'not run'");
        leaked = false;
        return FailingAfter(succeeding, onlyTheNext, [&] {
          try {
            run(code);
          } catch (const CQ47Error&) {
            // The chunk found no memory to load, or to run outside its pcall.
          } catch (const std::bad_alloc&) {
            leaked = true;
          }
        });
      },
      [&](bool failed) {
        std::string text;
        {
          const LuaHandle answer = manager->GetLuaState()->GetGlobal("answer");
          text = answer.GetString();
        }
        // Only entering the state, before the chunk runs, may throw it.
        EXPECT_TRUE(!leaked || text == "not run") << "std::bad_alloc passed the script";
        EXPECT_TRUE(text == "made" || (failed && (text == "not enough memory" || text == "not run" ||
                                                  text == "running")))
            << text;
        // A script state's end (a script thread's) makes no engine either.
        const unsigned live = LiveSingletons();
        delete manager;
        EXPECT_EQ(LiveSingletons(), live);
      });
  EXPECT_GT(positions, 0);
}

INSTANTIATE_TEST_SUITE_P(Each, EngineFirstMakingByScriptOutOfMemory, testing::ValuesIn(kScriptMakings),
                         [](const testing::TestParamInfo<ScriptMaking>& info) { return std::string(info.param.name); });
