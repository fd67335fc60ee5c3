#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "core/EngineClock.h"
#include "core/EventKinds.h"
#include "events/ScriptEventSubscriber.h"
#include "events/q47events.h"
#include "graphics/GraphicsEngine.h"
#include "core/Q47Error.h"
#include "host/script/ScriptManager.h"
#include "core/threads/TimerThread.h"
#include "support/Wait.h"

namespace {

// onEvent records its arguments up to the last one that is not nil, as text,
// in the global "log".
const char kRecorder[] = R"lua(
log = ""
function onEvent(...)
  local last = 0
  for i = 1, arg.n do if arg[i] ~= nil then last = i end end
  local parts = {}
  for i = 1, last do
    local v = arg[i]
    parts[i] = type(v) == "table" and "table" or tostring(v)
  end
  log = log .. "on(" .. table.concat(parts, ",") .. ")"
end
function onTick(time) log = log .. time .. " " end
)lua";

class ScriptEventSubscriberTest : public ::testing::Test {
 protected:
  void SetUp() override { Run(kRecorder); }
  void TearDown() override {
    GetEngineClock().SetTime(0);
    GetGraphicsEngineInstance()->SetScreenSize(640, 480);
  }

  void Run(const std::string& code) { ASSERT_TRUE(manager.RunScriptBuffer(code.data(), code.size(), "=test")); }
  std::string Log() { return manager.GetLuaState()->GetGlobal("log").GetString(); }
  void ClearLog() { Run("log = ''"); }
  Q47::q47events& Events() { return *manager.FindModule<Q47::q47events>("q47events"); }
  const CScriptEventSubscriber& Subscription(const std::string& id) { return Events().GetSubscriptions().find(id)->second; }

  CScriptManager manager;
};

void PublishTicks(const std::vector<uint32_t>& times) {
  uint32_t previous = 0;
  for (uint32_t time : times) {
    CEventPublisher<CTickEvent>::Publish(CTickEvent{time, previous, true}, false);
    previous = time;
  }
}

TEST_F(ScriptEventSubscriberTest, TickSubscriptionsKeepTheirTimes) {
  // Subscribed at engine time 1000; due times 1100, then one period after the
  // tick that made each call.
  const std::vector<uint32_t> frames = {1040, 1090, 1110, 1150, 1215, 1230};
  struct Case {
    const char* kind;
    std::string expected;
  } cases[] = {
      {"plain", "1040 1090 1110 1150 1215 1230 "},
      {"periodic", "1110 1215 "},
      {"single", "1110 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    GetEngineClock().SetTime(1000);
    ClearLog();
    const std::string kind = c.kind;
    const std::string id = kind == "plain"      ? Events().Subscribe<CTickEvent>("onTick")
                           : kind == "periodic" ? Events().subscribeTickPeriodic("onTick", 100)
                                                : Events().subscribeTickSingle("onTick", 100);
    PublishTicks(frames);
    EXPECT_EQ(Log(), c.expected);
    // A spent single shot leaves the registry but stays in the table.
    EXPECT_EQ(CEventPublisher<CTickEvent>::IsRegistered(&Subscription(id)), kind != "single");
    EXPECT_EQ(Events().getNumberOfSubscribers(), 1);
    EXPECT_TRUE(Events().unsubscribe(id));
  }
}

TEST_F(ScriptEventSubscriberTest, TicksGoOnWhenTheClockGoesBack) {
  // A new device starts the engine clock at 0 again, and scripts may set it:
  // a due time left from the old clock would hold the ticks back until the
  // new clock reached it.
  const std::vector<uint32_t> frames = {1040, 1215, 1230, 5, 50, 110, 120, 230};
  struct Case {
    const char* kind;
    std::string expected;
  } cases[] = {
      {"plain", "1040 1215 1230 5 50 110 120 230 "},
      {"periodic", "1215 5 110 230 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    GetEngineClock().SetTime(1000);
    ClearLog();
    const std::string id = std::string(c.kind) == "plain" ? Events().Subscribe<CTickEvent>("onTick")
                                                          : Events().subscribeTickPeriodic("onTick", 100);
    PublishTicks(frames);
    EXPECT_EQ(Log(), c.expected);
    EXPECT_TRUE(Events().unsubscribe(id));
  }
}

TEST_F(ScriptEventSubscriberTest, TickPassesTimesAndActivityThenUserData) {
  const std::string id = Events().Subscribe<CTickEvent>("onEvent");
  Run("q47events:setUserData('" + id + "', 'data')");
  CEventPublisher<CTickEvent>::Publish(CTickEvent{4294967295u, 7, false}, false);
  EXPECT_EQ(Log(), "on(4294967295,7,false,data)");
}

TEST_F(ScriptEventSubscriberTest, SingleShotWhoseFunctionFailsStaysRegistered) {
  Run("function fails() error('tick failed') end");
  const std::string id = Events().subscribeTickSingle("fails", 0);
  EXPECT_THROW(PublishTicks({10}), CQ47Error);
  EXPECT_TRUE(CEventPublisher<CTickEvent>::IsRegistered(&Subscription(id)));
}

TEST_F(ScriptEventSubscriberTest, FunctionMayEndItsOwnSubscription) {
  const std::string single = Events().subscribeTickSingle("endSelf", 0);
  const std::string other = Events().Subscribe<CTickEvent>("onTick");
  Run("single = '" + single + "'\n"
      "function endSelf() log = log .. 'once ' q47events:unsubscribe(single) return true end");
  PublishTicks({5, 6});
  EXPECT_EQ(Log(), "once 5 6 ");
  EXPECT_EQ(Events().getNumberOfSubscribers(), 1);
  EXPECT_EQ(CEventPublisher<CTickEvent>::GetCount(), 1u);

  Run("function endAll(...) q47events:unsubscribeAll() log = log .. 'all ' end");
  Events().Subscribe<CTickEvent>("endAll");
  PublishTicks({7});
  EXPECT_EQ(Log(), "once 5 6 7 all ");
  EXPECT_EQ(Events().getNumberOfSubscribers(), 0);
  EXPECT_EQ(CEventPublisher<CTickEvent>::GetCount(), 0u);
}

TEST_F(ScriptEventSubscriberTest, InputKindsPassTheirValues) {
  Events().Subscribe<CKeyEvent>("onEvent");
  Events().Subscribe<CGuiEvent>("onEvent");
  Events().Subscribe<CMouseEvent>("onEvent");
  Events().Subscribe<CMouseButtonEvent>("onEvent");

  // Shift+A pressed: control comes before shift.
  CKeyEvent key;
  key.keyCode = 0x41;
  key.pressed = true;
  key.shift = true;
  CEventPublisher<CKeyEvent>::Publish(key, false);
  EXPECT_EQ(Log(), "on(65,true,false,true)");

  ClearLog();
  CEventPublisher<CGuiEvent>::Publish(CGuiEvent{12, 16, false}, false);
  EXPECT_EQ(Log(), "on(12,16)");

  ClearLog();
  CMouseEvent mouse;
  mouse.x = 320;
  mouse.y = 240;
  mouse.screenWidth = 640;
  mouse.screenHeight = 480;
  mouse.wheel = -1.5f;
  mouse.eventType = kMouseLeftDown;
  CEventPublisher<CMouseEvent>::Publish(mouse, false);
  EXPECT_EQ(Log(), "on(0,0.5,0.5,-1.5)");

  // Before any device the screen is 640 x 480: an injected position survives.
  ClearLog();
  Run("q47events:publishMouseEvent(0, 0.5, 0.5, 0, false)");
  EXPECT_EQ(Log(), "on(0,0.5,0.5,0)on(0,0.5,0.5,0)");

  ClearLog();
  GetGraphicsEngineInstance()->SetScreenSize(640, 480);
  Run("q47events:publishMouseEvent(6, 0.25, 0.75, 2, false)");
  EXPECT_EQ(Log(), "on(6,0.25,0.75,2)");
}

// Entities, cameras and sockets are absent or not yet built: their ids reach
// the script as nil and the call still happens.
TEST_F(ScriptEventSubscriberTest, KindsWithoutTextOrWithPointersStillCall) {
  for (const std::string& id :
       {Events().Subscribe<CCameraChangeEvent>("onEvent"), Events().Subscribe<CDrawPreSceneEvent>("onEvent"),
        Events().Subscribe<CActivatedEvent>("onEvent"), Events().Subscribe<CNetworkEvent>("onEvent")})
    Run("q47events:setUserData('" + id + "', 'u')");
  CEventPublisher<CCameraChangeEvent>::Publish(CCameraChangeEvent{}, false);
  CEventPublisher<CDrawPreSceneEvent>::Publish(CDrawPreSceneEvent{}, false);
  CActivatedEvent activated;
  activated.active = true;
  CEventPublisher<CActivatedEvent>::Publish(activated, false);
  CNetworkEvent network;
  network.code = CNetworkEvent::kDataAvailable;
  CEventPublisher<CNetworkEvent>::Publish(network, false);
  EXPECT_EQ(Log(), "on(nil,nil,u)on(u)on(nil,true,u)on(nil,8,u)");
}

template <class K>
void ExpectTextDelivered(CScriptManager& manager, Q47::q47events& events) {
  events.unsubscribeAll();
  events.Subscribe<K>("onEvent");
  EXPECT_FALSE(CEventPublisher<K>::Publish(K("name"), false));
  const std::string log = manager.GetLuaState()->GetGlobal("log").GetString();
  EXPECT_EQ(log, "on(name)") << typeid(K).name();
  manager.RunScriptBuffer("log = ''", 8, "=test");
}

TEST_F(ScriptEventSubscriberTest, TextKindsPassTheirText) {
  ExpectTextDelivered<CLogEvent>(manager, Events());
  ExpectTextDelivered<CWorldSaveEvent>(manager, Events());
  ExpectTextDelivered<CWorldDataLoadEvent>(manager, Events());
  ExpectTextDelivered<CWorldGraphicsLoadEvent>(manager, Events());
  ExpectTextDelivered<CWorldPhysicsLoadEvent>(manager, Events());
  ExpectTextDelivered<CWorldSoundLoadEvent>(manager, Events());
  ExpectTextDelivered<CWorldLoadEvent>(manager, Events());
  ExpectTextDelivered<CWorldUnloadEvent>(manager, Events());
  ExpectTextDelivered<CScenarioLoadEvent>(manager, Events());
  ExpectTextDelivered<CScenarioUnloadEvent>(manager, Events());
  ExpectTextDelivered<CScenarioSaveEvent>(manager, Events());

  Events().Subscribe<CCollisionEnterEvent>("onEvent");
  Events().Subscribe<CStateEvent>("onEvent");
  Events().Subscribe<CRunEvent>("onEvent");
  CEventPublisher<CCollisionEnterEvent>::Publish(CCollisionEnterEvent("a", "b"), false);
  CEventPublisher<CStateEvent>::Publish(CStateEvent("menu", true), false);
  // Outside a running state the state name is empty.
  CEventPublisher<CRunEvent>::Publish(CRunEvent{true}, false);
  EXPECT_EQ(Log(), "on(a,b)on(menu,true)on(,true)");
}

// The error reaches Error subscriptions with its text; a failing Error
// handler is called once and does not replace the error being built.
TEST_F(ScriptEventSubscriberTest, ErrorSubscriptionsReceiveTheMessage) {
  Run("function onError(text) log = log .. text .. ';' error('handler failed') end");
  Events().Subscribe<CQ47Error>("onError");
  CQ47Error error("[Test] %d failed", 42);
  EXPECT_STREQ(error.what(), "[Test] 42 failed");
  EXPECT_EQ(Log(), "[Test] 42 failed;");
}

// A subscription destroyed by the thread that holds its script manager's
// lock, while another thread's publication waits for that lock inside the
// subscription's handler: the waiting call gives up instead of deadlocking.
TEST_F(ScriptEventSubscriberTest, DestroyingUnderTheScriptLockDoesNotDeadlock) {
  const std::string id = Events().Subscribe<CLogEvent>("onEvent");
  std::atomic<bool> published{false};
  bool result = true;
  {
    CScopedLock lock(manager.GetLock());
    std::thread publisher([&] {
      result = CEventPublisher<CLogEvent>::Publish(CLogEvent("from another thread"), false);
      published = true;
    });
    EXPECT_TRUE(TestSupport::WaitUntil([] { return CEventPublisher<CLogEvent>::IsDispatching(); }));
    EXPECT_TRUE(Events().unsubscribe(id));
    publisher.join();
  }
  EXPECT_TRUE(published);
  EXPECT_FALSE(result);
  EXPECT_EQ(Log(), "");
}

// A worker that publishes once and then waits to be stopped.
class PublishingWorker : public CTimerThread {
 public:
  std::atomic<bool> publishing{false};
  std::atomic<bool> result{true};

 protected:
  bool OnTick() override {
    publishing = true;
    result = CEventPublisher<CLogEvent>::Publish(CLogEvent("from a worker"), false);
    return false;
  }
};

// Whoever stops a worker may hold the script lock its publication waits for
// (a script's top level loads under it): the worker gives the call up.
TEST_F(ScriptEventSubscriberTest, WorkerBeingStoppedGivesUpWaitingForTheScriptLock) {
  Events().Subscribe<CLogEvent>("onEvent");
  PublishingWorker worker;
  {
    CScopedLock lock(manager.GetLock());
    ASSERT_TRUE(worker.Start(0, 0, 0, nullptr));
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return worker.publishing.load(); }));
    worker.Stop(CTimerThread::kWaitForever);
  }
  EXPECT_FALSE(worker.result);
  EXPECT_EQ(Log(), "");
}

std::atomic<bool> g_called{false};
int SignalCalled(lua_State*) {
  g_called = true;
  return 0;
}

// This thread runs a subscription of this state that publishes into another
// state, whose thread is inside it and, meanwhile, ends that very
// subscription: its destruction waits for the call, which waits for the
// other state, and gets it, since the destroying thread lets go of its
// states while it waits.
TEST_F(ScriptEventSubscriberTest, EndingASubscriptionWhoseCallWaitsForAnotherState) {
  CScriptManager other;
  const std::string code = "log = '' function intoOther() log = log .. 'other ' end";
  ASSERT_TRUE(other.RunScriptBuffer(code.data(), code.size(), "=other"));
  other.FindModule<Q47::q47events>("q47events")->subscribeUserEvent("into other", "intoOther");
  g_called = false;
  {
    CScopedLock lock(manager.GetLock());
    lua_register(manager.GetLuaState()->GetCState(), "called", SignalCalled);
  }
  Run("function go() called() q47events:publishUserEvent('into other', nil) log = log .. 'go ' end");
  const std::string id = Events().subscribeUserEvent("go", "go");

  std::atomic<bool> inOther{false}, ended{false};
  std::thread otherThread([&] {
    CScopedLock inside(other.GetLock());
    inOther = true;
    EXPECT_TRUE(TestSupport::WaitUntil([] { return g_called.load(); }));
    ended = Events().unsubscribe(id);
  });
  EXPECT_TRUE(TestSupport::WaitUntil([&] { return inOther.load(); }));
  EXPECT_FALSE(CEventPublisher<CUserEvent>::Publish(CUserEvent("go", nullptr), false));
  otherThread.join();
  EXPECT_TRUE(ended);
  EXPECT_EQ(Log(), "go ");
  EXPECT_EQ(other.GetLuaState()->GetGlobal("log").GetString(), std::string("other "));
  EXPECT_EQ(Events().getNumberOfSubscribers(), 0);
}

// Handlers run on the publishing thread under the subscription's lock.
TEST_F(ScriptEventSubscriberTest, PublicationsFromOtherThreadsReachTheScript) {
  Events().Subscribe<CLogEvent>("onEvent");
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([] {
      for (int j = 0; j < 25; ++j) CEventPublisher<CLogEvent>::Publish(CLogEvent("x"), false);
    });
  for (std::thread& thread : threads) thread.join();
  std::string expected;
  for (int i = 0; i < 100; ++i) expected += "on(x)";
  EXPECT_EQ(Log(), expected);
}

// Frame loops on four threads, which end each frame at once, a period
// apart: each tick is taken by one of them.
TEST_F(ScriptEventSubscriberTest, PublicationsFromOtherThreadsTakeADueTickOnce) {
  Events().subscribeTickPeriodic("onTick", 100);
  ClearLog();
  const int kThreads = 4, kFrames = 200;
  std::atomic<int> ended{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&] {
      for (int frame = 0; frame < kFrames; ++frame) {
        const uint32_t time = 1000000 + 100 * frame;
        CEventPublisher<CTickEvent>::Publish(CTickEvent{time, time - 100, true}, false);
        for (++ended; ended < kThreads * (frame + 1);) std::this_thread::yield();
      }
    });
  for (std::thread& thread : threads) thread.join();
  std::istringstream log(Log());
  std::set<std::string> times;
  for (std::string time; log >> time;) EXPECT_TRUE(times.insert(time).second) << time << " taken twice";
  EXPECT_EQ(times.size(), static_cast<size_t>(kFrames));
}

TEST_F(ScriptEventSubscriberTest, InertEntriesNeverCall) {
  Run("q47events:setUserData('made-up', 1) q47events:setPriority('other', 5)");
  EXPECT_EQ(Events().getNumberOfSubscribers(), 2);
  EXPECT_EQ(Subscription("made-up").GetFunctionName(), "null");
  EXPECT_EQ(Subscription("other").GetScriptManager(), nullptr);
  EXPECT_EQ(CEventPublisher<CLogEvent>::GetCount(), 0u);
  EXPECT_TRUE(Events().unsubscribe("made-up"));
  EXPECT_EQ(Events().getNumberOfSubscribers(), 1);
}

}  // namespace

TEST_F(ScriptEventSubscriberTest, EventsPublishedUnderAnEngineLockReachScriptsOnceItIsLetGo) {
  // Calling the script under the locks would break the lock order, which
  // checked builds stop at.
  CCriticalSection world(ELockRank::kWorld), physics(ELockRank::kPhysics);
  const std::string id = Events().Subscribe<CLeaveWorldEvent>("onEvent");
  ClearLog();
  {
    CScopedLock outer(world);
    for (const char* name : {"crate", "ball"}) {
      CScopedLock inner(physics);
      CLeaveWorldEvent leave;
      leave.entityId = name;
      CEventPublisher<CLeaveWorldEvent>::Publish(leave, false);
    }
  }
  // In the order published; the texts the events pointed into were copied.
  EXPECT_EQ(Log(), "on(crate)on(ball)");
  // With no engine lock held, delivery is at once.
  CLeaveWorldEvent again;
  again.entityId = "barrel";
  CEventPublisher<CLeaveWorldEvent>::Publish(again, false);
  EXPECT_EQ(Log(), "on(crate)on(ball)on(barrel)");
  EXPECT_TRUE(Events().unsubscribe(id));
}
