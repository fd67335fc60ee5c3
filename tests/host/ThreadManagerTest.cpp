/*
 * Starts script threads through a thread registry and checks from the test thread what they leave
 * behind. Each test writes small Lua scripts into a fresh current directory and names them without
 * path or extension. A worker runs in a script state of its own, so it reports back through
 * application options in the "test" section. Results that arrive from a worker are polled with
 * WaitUntil before they are asserted. All tests but the last use the process-wide registry, which
 * is why teardown has to leave it without threads or locks for the next one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "host/app/Application.h"
#include "core/Q47Error.h"
#include "host/script/ScriptManager.h"
#include "host/script/ThreadManager.h"
#include "support/TempDirectoryTest.h"
#include "support/Wait.h"

namespace {

// Script threads started through the process-wide registry, the one that
// q47app's functions reach, with their scripts in a fresh directory.
class ThreadManagerTest : public TempDirectoryTest {
 protected:
  // The base goes first because m_root must be ready before it becomes the current directory. That
  // directory is what lets scripts be named without a path, and lets a relative file written by a
  // script land where Path() looks for it.
  void SetUp() override {
    TempDirectoryTest::SetUp();
    std::filesystem::current_path(m_root);
    m_main = GetScriptManagerInstance();
    m_registry = m_main->GetThreadManager();
  }
  // Threads are stopped before the locks are destroyed, since a running script may still grab or
  // create one. Both happen before the base's own teardown.
  void TearDown() override {
    m_registry->StopAllThreads();
    m_registry->DestroyAllLocks();
    TempDirectoryTest::TearDown();
  }

  // Runs text in the process-wide manager's state.
  void Run(const std::string& text) { m_main->RunScriptBuffer(text.data(), text.size(), "test"); }
  std::string Global(const char* name) {
    LuaHandle value = m_main->GetLuaState()->GetGlobal(name);
    return value.IsNil() ? "nil" : value.ToString();
  }
  // A handle on the main state with nothing assigned to it; a thread given this sees nil as its
  // parameter.
  LuaHandle Nil() { return LuaHandle(m_main->GetLuaState()); }
  // Reads the section the scripts write to. The tests take an empty result to mean that the worker
  // has not reported yet.
  std::string Option(const char* key) { return GetApplicationInstance()->GetOption("test", key); }

  CScriptManager* m_main = nullptr;
  CThreadManager* m_registry = nullptr;
};

TEST_F(ThreadManagerTest, AScriptThatDoesNotLoadLeavesTheNameRegisteredWithoutAWorker) {
  WriteFile("broken.q47script", "this is not a script");
  // The load failure reaches the caller as an exception, yet the entry made for the name stays.
  // StopThread therefore still finds "bad" and returns true, and only that brings the count back
  // to 0.
  EXPECT_THROW(m_registry->CreateThread(m_main, "bad", "broken", 0, Nil(), ""), CQ47Error);
  EXPECT_TRUE(m_registry->ThreadExists("bad"));
  EXPECT_FALSE(m_registry->IsThreadRunning("bad"));
  EXPECT_TRUE(m_registry->StopThread("bad"));
  EXPECT_EQ(m_registry->GetNumberOfThreads(), 0);
}

TEST_F(ThreadManagerTest, AThreadMayStopOrReplaceItselfWithoutWaitingForItself) {
  // The stop is called on the very worker it is meant to end, so waiting for that worker would
  // never finish. The name is gone as soon as the call returns, which gives "true" and "false"
  // joined as "truefalse".
  WriteFile("self.q47script",
            "function OnThreadRun(name)\n"
            "  local stopped = q47app:stopThread(name)\n"
            "  q47app:setOption('test', name, tostring(stopped) .. tostring(q47app:threadExists(name)))\n"
            "  return true\n"
            "end\n");
  // Runs 1 to 4 each create a successor under their own name while still running, and run 5 does
  // not. One thread from the test plus four renewals make the counter end at 5.
  WriteFile("renew.q47script",
            "function OnThreadRun(name)\n"
            "  local n = q47app:getOptionLong('test', 'renewals') + 1\n"
            "  q47app:setOptionLong('test', 'renewals', n)\n"
            "  if n < 5 then q47app:createThread(name, 'renew', 0, name, '') end\n"
            "  return false\n"
            "end\n");
  // OnThreadRun receives only the parameter, so each thread is handed its own name through it.
  LuaHandle name(m_main->GetLuaState());
  name.AssignString(m_main->GetLuaState(), "self");
  m_registry->CreatePeriodicThread(m_main, "self", "self", 1, 0, name, "");
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return !Option("self").empty(); }));
  EXPECT_EQ(Option("self"), "truefalse");
  name.AssignString(m_main->GetLuaState(), "renew");
  m_registry->CreateThread(m_main, "renew", "renew", 0, name, "");
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return GetApplicationInstance()->GetOptionInt("test", "renewals") == 5; }));
  // The last run leaves the registry only after its script has returned, which is later than the
  // option it sets; hence a wait here and not a plain check.
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return m_registry->GetNumberOfThreads() == 0; }));
}

TEST_F(ThreadManagerTest, StopsCompleteWhileWorkersUseTheRegistry) {
  // Each worker calls registry functions all the time, including in the
  // tick that sees the stop; two of them also stop each other.
  WriteFile("busy.q47script",
            "function OnThreadRun(other)\n"
            "  for i = 1, 20 do q47app:threadExists('x'); q47app:createLock('l' .. i) end\n"
            "  if other then q47app:stopThread(other) end\n"
            "  return true\n"
            "end\n");
  for (int round = 0; round < 10; ++round) {
    // "a" is told to stop "b" and "b" to stop "a", while "c" gets nil and skips that branch. The
    // two can thus be stopping each other at the moment the main thread stops both.
    LuaHandle other(m_main->GetLuaState());
    other.AssignString(m_main->GetLuaState(), "b");
    m_registry->CreatePeriodicThread(m_main, "a", "busy", 1, 0, other, "");
    other.AssignString(m_main->GetLuaState(), "a");
    m_registry->CreatePeriodicThread(m_main, "b", "busy", 1, 0, other, "");
    m_registry->CreatePeriodicThread(m_main, "c", "busy", 1, 0, Nil(), "");
    // The pause runs through 0, 1 and 2 milliseconds, so that the stops meet the workers at
    // different points of their start and their ticks.
    std::this_thread::sleep_for(std::chrono::milliseconds(round % 3));
    // A worker inside a registry call can finish only if the stopper does not hold what that call
    // needs while it waits. A mistake there shows up as a hang of this test, not as a failed
    // check.
    m_registry->StopThread("c");
    m_registry->StopAllThreads();
    // The next round uses the same three names again, so none may be left over.
    EXPECT_EQ(m_registry->GetNumberOfThreads(), 0);
  }
}

TEST_F(ThreadManagerTest, StopCompletesWhileTheStopperHoldsWhatTheWorkerWaitsFor) {
  // The worker wants a named lock and its parent's script manager lock; the
  // main thread holds both while it stops the worker.
  WriteFile("waiter.q47script",
            "function OnThreadRun(p)\n"
            "  q47app:setOptionBool('test', 'started', true)\n"
            "  q47app:lockGrab('held')\n"
            "  return false\n"
            "end\n");
  WriteFile("asker.q47script", "function OnThreadRun(p) return false end\n");
  Run("function AskParent(name) return true end");
  // Taken before the worker exists, so that its own lockGrab is certain to block.
  ASSERT_TRUE(m_registry->LockGrab("held"));
  m_registry->CreateThread(m_main, "waiter", "waiter", 0, Nil(), "");
  // The script sets this option right before lockGrab, so from here on the worker is at the grab
  // or about to reach it.
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return GetApplicationInstance()->GetOptionBool("test", "started"); }));
  {
    // AskParent lives in the main manager's state, so the asker needs this lock to put its
    // question once OnThreadRun has returned false. The short sleep below gives it time to get
    // that far.
    CScopedLock mainLock(m_main->GetLock());
    m_registry->CreatePeriodicThread(m_main, "asker", "asker", 1, 0, Nil(), "AskParent");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Both stops have to return while the two locks are still held here. If they waited for
    // workers that cannot get past those locks, neither side would ever move on.
    EXPECT_TRUE(m_registry->StopThread("waiter"));
    EXPECT_TRUE(m_registry->StopThread("asker"));
  }
  EXPECT_TRUE(m_registry->LockRelease("held"));
}

TEST_F(ThreadManagerTest, AChildOutlivingItsParentThreadStillAsksItsParentsScript) {
  // The parent returns false right after creating the child, so its own run is over while the
  // child goes on. ChildAgain exists only in the parent's script, which therefore has to stay
  // usable until the child has asked for the last time.
  WriteFile("parent.q47script",
            "function ChildAgain(name)\n"
            "  local n = q47app:getOptionLong('test', 'asked') + 1\n"
            "  q47app:setOptionLong('test', 'asked', n)\n"
            "  return n == 1\n"
            "end\n"
            "function OnThreadRun(p)\n"
            "  q47app:createPeriodicThread('child', 'child', 2, 0, nil, 'ChildAgain')\n"
            "  return false\n"
            "end\n");
  // Ticks 1 and 2 go on, and tick 3 returns false, which leads to the first question; ChildAgain
  // answers true for n == 1. Ticks 4 and 5 go on, tick 6 returns false, and the second answer is
  // false. That makes 2 questions and 6 ticks.
  WriteFile("child.q47script",
            "function OnThreadRun(p)\n"
            "  local n = q47app:getOptionLong('test', 'ticks') + 1\n"
            "  q47app:setOptionLong('test', 'ticks', n)\n"
            "  return n ~= 3 and n ~= 6\n"
            "end\n");
  m_registry->CreateThread(m_main, "parent", "parent", 0, Nil(), "");
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return GetApplicationInstance()->GetOptionInt("test", "asked") == 2; }));
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return m_registry->GetNumberOfThreads() == 0; }));
  EXPECT_EQ(GetApplicationInstance()->GetOptionInt("test", "ticks"), 6);
}

TEST_F(ThreadManagerTest, ParametersCrossIntoTheThreadsOwnState) {
  // A wstring is reported by its length, so L"wide" gives 4. The string with an embedded zero is
  // expected back only up to that zero, and a function or a coroutine is expected to arrive as
  // nil.
  WriteFile("echo.q47script",
            "function OnThreadRun(p)\n"
            "  local text = type(p) == 'wstring' and wstring.len(p) or p\n"
            "  q47app:setOption('test', 'echo', type(p) .. ':' .. tostring(text))\n"
            "  return false\n"
            "end\n");
  struct Case {
    const char* value;
    const char* expected;
  } cases[] = {
      {"nil", "nil:nil"},
      {"false", "boolean:false"},
      {"-2.5", "number:-2.5"},
      {"'text\\0with zero'", "string:text"},
      {"L\"wide\"", "wstring:4"},
      {"print", "nil:nil"},
      {"coroutine.create(function() end)", "nil:nil"},
  };
  for (const Case& c : cases) {
    // Without this, the wait below could be satisfied by the previous case's result.
    GetApplicationInstance()->RemoveOption("test", "echo");
    Run(std::string("Parameter = ") + c.value);
    m_registry->CreateThread(m_main, "echo", "echo", 0, m_main->GetLuaState()->GetGlobal("Parameter"), "");
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return !Option("echo").empty(); })) << c.value;
    EXPECT_EQ(Option("echo"), c.expected) << c.value;
    // The next case reuses the name "echo", so this thread must have left the registry first.
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return !m_registry->ThreadExists("echo"); }));
  }
}

TEST_F(ThreadManagerTest, StoppingAllWaitsForAThreadThatEndedByItselfToDestroyItsState) {
  // The thread's script state is destroyed on its own worker after it left
  // the registry; its last object takes a while to go and leaves a file
  // behind (the modules are gone by then).
  WriteFile("slowend.q47script",
            "local last = newproxy(true)\n"
            "getmetatable(last).__gc = function()\n"
            "  local until_ = os.clock() + 0.05\n"
            "  while os.clock() < until_ do end\n"
            "  local file = io.open('gone', 'w')\n"
            "  file:close()\n"
            "end\n"
            "function OnThreadRun(p) return false end\n");
  for (int round = 0; round < 3; ++round) {
    // The file of the round before must go, or its presence would prove nothing about this one.
    std::filesystem::remove(Path("gone"));
    m_registry->CreateThread(m_main, "slowend", "slowend", 0, Nil(), "");
    // Once the name is gone, StopAllThreads has no registered entry for this worker and must still
    // wait for it. If it did not, the check would most likely come before the file is written.
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return !m_registry->ThreadExists("slowend"); }));
    m_registry->StopAllThreads();
    EXPECT_TRUE(std::filesystem::exists(Path("gone")));
  }
}

TEST_F(ThreadManagerTest, DestroyingARegistryStopsItsThreads) {
  WriteFile("loop.q47script",
            "function OnThreadRun(p)\n"
            "  q47app:setOptionLong('test', 'ticks', q47app:getOptionLong('test', 'ticks') + 1)\n"
            "  return true\n"
            "end\n");
  auto registry = std::make_unique<CThreadManager>();
  registry->CreatePeriodicThread(m_main, "loop", "loop", 1, 0, Nil(), "");
  // The lock is still held when the registry is destroyed, so destruction has to cope with that as
  // well as with a running thread.
  EXPECT_TRUE(registry->LockGrab("mine"));
  EXPECT_TRUE(registry->IsThreadRunning("loop"));
  // The worker must have ended by the time the destructor returns. The counter is read only
  // afterwards, and a surviving worker would push it up during the sleep.
  registry.reset();
  int ticks = GetApplicationInstance()->GetOptionInt("test", "ticks");
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(GetApplicationInstance()->GetOptionInt("test", "ticks"), ticks);
}

}  // namespace
