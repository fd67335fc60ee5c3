// Events of the step: collision monitoring, activation, leaving the world,
// where their listeners run and what they may do, the physics thread and an
// error inside a step.

#include <gtest/gtest.h>

#include <cstring>
#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "PhysicsTestSupport.h"
#include "physics/library/NewtonInternal.h"
#include "support/Wait.h"

namespace {

// Keeps a copy of each event in order of arrival and notes for each whether the physics lock was
// free at that moment. The tests count the copies after stepping and check the notes with AllTrue.
template <class TEvent>
class Recorder : public CEventListener<TEvent> {
 public:
  Recorder() : CEventListener<TEvent>(true, 0) {}
  // Detaching here, before the members are destroyed, keeps a late event from being pushed into
  // vectors that no longer exist.
  ~Recorder() override { CEventListener<TEvent>::Detach(); }
  bool OnEvent(const TEvent& event) override {
    events.push_back(event);
    // Whether another thread could take the physics lock while this listener runs.
    lockFree.push_back(std::async(std::launch::async, [] {
                         // The try is made on another thread, because a lock held by this thread
                         // might let the same thread in again and look free. It is a try and not a
                         // wait, so a held lock gives false instead of a deadlock.
                         CCriticalSection& lock = GetPhysicsLock();
                         if (!lock.TryEnter()) return false;
                         lock.Leave();
                         return true;
                       }).get());
    // Runs after the event is recorded, so a handler that deletes the entity cannot lose the
    // record. The pointer in the stored copy may then be dead and is fit for comparing at most.
    if (onEvent) onEvent(event);
    return true;
  }
  std::vector<TEvent> events;
  std::vector<bool> lockFree;
  std::function<void(const TEvent&)> onEvent;
};

// An empty list counts as true, so a test that needs events to have happened must check their
// number as well.
bool AllTrue(const std::vector<bool>& values) {
  for (bool v : values)
    if (!v) return false;
  return true;
}

}  // namespace

TEST_F(PhysicsEngineTest, TouchingMonitoredEntitiesGetOneEnterAndOneExitEach) {
  Recorder<CCollisionEnterEvent> enters;
  Recorder<CCollisionExitEvent> exits;
  CTestEntity floor("floor", CEntityType::Terrain, CVector3f(20, 1, 20));
  Add(floor, 1000.0f, CVector3f(0, -0.5f, 0));
  CTestEntity box("box");
  // The floor's top is at 0 and the box's underside at 0.1, so the contact begins during the steps
  // and not when the body is made.
  Add(box, 1.0f, CVector3f(0, 0.6f, 0));
  floor.MonitorCollisions(true);
  box.MonitorCollisions(true);
  box.SetThresholds(0, 0, 1);  // never asleep: a sleeping box ends the floor's contact
  Steps(30);                   // lands and rests
  // One contact gives two events, as each monitored entity gets its own with the other as partner.
  // Resting on the floor for the remaining steps adds none.
  ASSERT_EQ(enters.events.size(), 2u);
  EXPECT_EQ(exits.events.size(), 0u);
  // Lifted away, the contact ends after the first step without it.
  box.StopMotion();
  box.SetPosition(CVector3f(0, 5, 0));
  Steps(2);
  ASSERT_EQ(exits.events.size(), 2u);
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& e : exits.events) pairs.emplace_back(e.entityId, e.otherEntityId);
  // The order of the two exits is not part of the rule, so each pair is searched for and not
  // expected at an index.
  EXPECT_NE(std::find(pairs.begin(), pairs.end(), std::make_pair(std::string("box"), std::string("floor"))), pairs.end());
  EXPECT_NE(std::find(pairs.begin(), pairs.end(), std::make_pair(std::string("floor"), std::string("box"))), pairs.end());
  EXPECT_TRUE(AllTrue(enters.lockFree));
  EXPECT_TRUE(AllTrue(exits.lockFree));
}

TEST_F(PhysicsEngineTest, TriggerReportsABodyThatPassesThroughIt) {
  Recorder<CCollisionEnterEvent> enters;
  Recorder<CCollisionExitEvent> exits;
  CTestEntity trigger("trigger", CEntityType::Trigger, CVector3f(4, 1, 4));
  // Not collidable means that contacts are noticed but do not push, so the box falls through and
  // still causes an enter and an exit.
  trigger.SetCollidable(false);
  Add(trigger, 1000.0f, CVector3f(0, 0, 0));
  trigger.MonitorCollisions(true);
  CTestEntity box("box");
  Add(box, 1.0f, CVector3f(0, 2, 0));
  Steps(100);
  // One second of falling covers about 4.95, from 2 down to -2.95. A box that had been stopped
  // would rest at 1.
  EXPECT_LT(box.GetPosition().y, -2.5f);  // not stopped
  // Only the trigger is monitored, so there is one event for the contact and not one for each
  // side.
  ASSERT_EQ(enters.events.size(), 1u);
  EXPECT_EQ(enters.events[0].entityId, "trigger");
  EXPECT_EQ(enters.events[0].otherEntityId, "box");
  ASSERT_EQ(exits.events.size(), 1u);
}

TEST_F(PhysicsEngineTest, LeavingTheWorldIsPublishedOnceAfterTheUpdateAndTheBodyStops) {
  Recorder<CLeaveWorldEvent> left;
  engine->SetBounds(CVector3f(-5, -5, -5), CVector3f(5, 5, 5));
  CTestEntity box("box");
  Add(box, 1.0f, CVector3f());
  // Falling 5 takes about one second. The other second of steps gives a repeated event or further
  // motion time to show.
  Steps(200);
  ASSERT_EQ(left.events.size(), 1u);
  EXPECT_EQ(left.events[0].entity, &box);
  EXPECT_TRUE(AllTrue(left.lockFree));
  const float y = box.GetPosition().y;
  Steps(20);
  // Compared for exact equality: once outside, the body is no longer moved at all, not merely
  // slowed.
  EXPECT_EQ(box.GetPosition().y, y);
  EXPECT_FALSE(box.IsActive());
}

TEST_F(PhysicsEngineTest, ListenersMayDeleteTheEntityWhoseEventIsPublished) {
  Recorder<CLeaveWorldEvent> left;
  engine->SetBounds(CVector3f(-5, -5, -5), CVector3f(5, 5, 5));
  Recorder<CActivatedEvent> activated;
  // Plain pointers, because the listener itself deletes the first entity in the middle of
  // publishing.
  CTestEntity* a = new CTestEntity("a");
  CTestEntity* b = new CTestEntity("b");
  // Both start at the same height and fall alike, so they leave in the same step and both events
  // are already queued when the first is published.
  Add(*a, 1.0f, CVector3f(0, 0, 0));
  Add(*b, 1.0f, CVector3f(2, 0, 0));
  // Deleting the first leaves its partner's queued events alone, and drops
  // its own queued ones (its Activated event must not follow).
  left.onEvent = [&](const CLeaveWorldEvent& event) {
    if (event.entity == a) {
      delete a;
      a = nullptr;
    }
  };
  Steps(200);
  EXPECT_EQ(a, nullptr);
  ASSERT_EQ(left.events.size(), 2u);
  EXPECT_EQ(left.events[1].entity, b);
  for (const auto& event : activated.events) EXPECT_EQ(event.entity, b);
  delete b;
}

TEST_F(PhysicsEngineTest, SleepAndWakeArePublishedAsActivatedEvents) {
  Recorder<CActivatedEvent> activated;
  CTestEntity floor("floor", CEntityType::Terrain, CVector3f(20, 1, 20));
  Add(floor, 1000.0f, CVector3f(0, -0.5f, 0));
  CTestEntity box("box");
  Add(box, 1.0f, CVector3f(0, 0.5f, 0));
  Steps(300);
  // The box begins at rest on the floor and falls asleep within the three seconds. The floor is
  // static and publishes nothing.
  ASSERT_EQ(activated.events.size(), 1u);
  EXPECT_EQ(activated.events[0].entity, &box);
  EXPECT_FALSE(activated.events[0].active);
  EXPECT_FALSE(box.IsActive());
  // The body wakes inside this call, so IsActive is true at once. The event waits for the next
  // step, which publishes it outside the lock.
  box.SetImpulseForce(CVector3f(0, 500, 0));  // wakes it
  EXPECT_TRUE(box.IsActive());
  Steps(1);
  ASSERT_EQ(activated.events.size(), 2u);
  EXPECT_TRUE(activated.events[1].active);
  EXPECT_TRUE(AllTrue(activated.lockFree));
}

TEST_F(PhysicsEngineTest, MonitoredBodyFallingAsleepEndsItsUntouchedContactsAfterTheUpdate) {
  Recorder<CCollisionExitEvent> exits;
  CTestEntity floor("floor", CEntityType::Terrain, CVector3f(20, 1, 20));
  Add(floor, 1000.0f, CVector3f(0, -0.5f, 0));
  CTestEntity box("box");
  Add(box, 1.0f, CVector3f(0, 0.5f, 0));
  box.MonitorCollisions(true);
  Steps(300);
  EXPECT_FALSE(box.IsActive());
  // This checks where the exits are published, not how many there are: with no exit at all it
  // holds too.
  EXPECT_TRUE(AllTrue(exits.lockFree));
  // Asleep, it no longer listens to the step events.
  EXPECT_FALSE(CEventPublisher<CPrePhysicsUpdateEvent>::IsRegistered(&box));
}

TEST_F(PhysicsEngineTest, SameSceneTwiceGivesBitIdenticalPoses) {
  auto run = [&]() {
    engine->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, 100, 0, false);
    // Init over a world leaves an empty box, so each run sets the bounds again. Otherwise a body
    // could leave the world during the run.
    engine->SetBounds(CVector3f(-100, -100, -100), CVector3f(100, 100, 100));
    std::vector<std::unique_ptr<CTestEntity>> entities;
    entities.emplace_back(new CTestEntity("floor", CEntityType::Terrain, CVector3f(20, 1, 20)));
    Add(*entities.back(), 1000.0f, CVector3f(0, -0.5f, 0));
    for (int i = 0; i < 8; ++i) {
      entities.emplace_back(new CTestEntity("e" + std::to_string(i), CEntityType::Unit, CVector3f(1, 0.5f, 0.8f)));
      // Shifted and tilted bodies with masses from 1 to 8 and two collision types tumble over each
      // other, so a change in the order of contacts would show in the poses.
      entities.back()->Place(CVector3f(0.2f * i, 1 + i, 0.1f * (i % 3)), CVector3f(10.0f * i, 0, 5.0f * i));
      entities.back()->SetMass(1.0f + i);
      entities.back()->SetCollisionType(i % 2);
      engine->CreateBody(entities.back().get());
    }
    Steps(150);
    std::vector<float> poses;
    for (auto& e : entities) {
      const CVector3f p = e->GetPosition(), r = e->GetRotation();
      poses.insert(poses.end(), {p.x, p.y, p.z, r.x, r.y, r.z});
    }
    return poses;
  };
  const std::vector<float> first = run();
  const std::vector<float> second = run();
  // The bits are compared, not the values: 0 and -0 would count as different, and so would a last
  // digit that a tolerance would hide.
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

TEST_F(PhysicsEngineTest, PhysicsThreadStepsBetweenRunEventsAndDestroyNeverWaitsForIt) {
  CTestEntity box("box");
  Add(box, 1.0f, CVector3f(0, 0, 0));
  engine->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, 1000, 0, false);  // 1 ms steps
  engine->SetBounds(CVector3f(-1000, -1000, -1000), CVector3f(1000, 1000, 1000));
  // The second Init replaced the world and the body went with the old one, so the box needs a new
  // body here.
  Add(box, 1.0f, CVector3f(0, 0, 0));
  CRunEvent running;
  running.running = true;
  CEventPublisher<CRunEvent>::Publish(running, false);
  // This thread never calls Step, so a rising count of transforms can only come from the physics
  // thread.
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return box.m_transforms >= 20; })) << "the thread never stepped";
  EXPECT_LT(box.GetPosition().y, 0.0f);
  CRunEvent stopped;
  CEventPublisher<CRunEvent>::Publish(stopped, false);
  // Read after the stop is published. Twenty milliseconds would be time for about twenty more
  // steps, so an unchanged count means that the thread had ended its work.
  const int transforms = box.m_transforms;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(box.m_transforms, transforms);

  // Destroy while the thread runs, holding the lock the way a script
  // handler would hold its own: the thread's next step finds no world.
  CEventPublisher<CRunEvent>::Publish(running, false);
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return box.m_transforms >= transforms + 5; }));
  {
    // With this lock held the physics thread cannot finish a step that needs it. If Destroy waited
    // for the thread here, each would wait for the other.
    CScopedLock held(GetPhysicsLock());
    engine->Destroy();
  }
  EXPECT_EQ(box.GetBody(), nullptr);
  // A new world and run start a new thread.
  ASSERT_TRUE(engine->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, 1000, 0, false));
  engine->SetBounds(CVector3f(-1000, -1000, -1000), CVector3f(1000, 1000, 1000));
  Add(box, 1.0f, CVector3f(0, 0, 0));
  const int before = box.m_transforms;
  CEventPublisher<CRunEvent>::Publish(running, false);
  EXPECT_TRUE(TestSupport::WaitUntil([&] { return box.m_transforms >= before + 5; })) << "no new thread";
  CEventPublisher<CRunEvent>::Publish(stopped, false);
}

// A listener of the step that runs frames publishes Run on the physics
// thread itself: the thread goes on as it is, alone, and stops with the run.
TEST_F(PhysicsEngineTest, PhysicsThreadGoesOnAloneAfterARunItsOwnStepPublishes) {
  ASSERT_TRUE(engine->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, 1000, 0, false));  // 1 ms steps
  struct Stepper : CEventListener<CPostPhysicsUpdateEvent> {
    Stepper() : CEventListener<CPostPhysicsUpdateEvent>(true, 0) {}
    ~Stepper() override { Detach(); }
    bool OnEvent(const CPostPhysicsUpdateEvent&) override {
      // The exchange lets exactly one step publish, although the listener is called after each of
      // them.
      if (publish.exchange(false)) {
        CRunEvent running;
        running.running = true;
        CEventPublisher<CRunEvent>::Publish(running, false);
        // Set only once Publish has returned. A start that waited for the running thread to end
        // would wait for itself, and this line would not be reached.
        published = true;
      }
      std::lock_guard<std::mutex> lock(mutex);
      threads.insert(std::this_thread::get_id());
      ++steps;
      return true;
    }
    int Steps() {
      std::lock_guard<std::mutex> lock(mutex);
      return steps;
    }
    std::atomic<bool> publish{false}, published{false};
    std::mutex mutex;
    std::set<std::thread::id> threads;
    int steps = 0;
  } stepper;
  CRunEvent running;
  running.running = true;
  CEventPublisher<CRunEvent>::Publish(running, false);
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return stepper.Steps() >= 5; })) << "the thread never stepped";
  stepper.publish = true;
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return stepper.published.load(); }));
  int before;
  {
    std::lock_guard<std::mutex> lock(stepper.mutex);
    // The ids are dropped once the nested run has been published, so the set holds only threads
    // that stepped afterwards. A second thread would add its id within the 50 steps awaited below.
    stepper.threads.clear();
    before = stepper.steps;
  }
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return stepper.Steps() >= before + 50; }));
  CEventPublisher<CRunEvent>::Publish(CRunEvent(), false);
  std::lock_guard<std::mutex> lock(stepper.mutex);
  EXPECT_EQ(stepper.threads.size(), 1u);
}

TEST_F(PhysicsEngineTest, ThreadedScriptsAndThePhysicsThreadShareTheWorld) {
  engine->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, 1000, 0, false);
  engine->SetBounds(CVector3f(-1000, -1000, -1000), CVector3f(1000, 1000, 1000));
  CTestEntity floor("floor", CEntityType::Terrain, CVector3f(20, 1, 20));
  Add(floor, 1000.0f, CVector3f(0, -0.5f, 0));
  floor.MonitorCollisions(true);
  Recorder<CCollisionEnterEvent> enters;
  CRunEvent running;
  running.running = true;
  CEventPublisher<CRunEvent>::Publish(running, false);
  // Another thread makes, moves and drops bodies while the world steps.
  std::thread worker([&] {
    for (int i = 0; i < 20; ++i) {
      // Each box lives for one round: it is made, pushed and destroyed while the other thread
      // steps, so its destructor must take the body out of a world in use.
      CTestEntity box("box" + std::to_string(i));
      box.Place(CVector3f(0, 0.6f, 0));
      box.SetMass(1.0f);
      engine->CreateBody(&box);
      box.SetImpulseForce(CVector3f(0, 1, 0));
      CVector3f hit, normal;
      CPhysicalEntity* found;
      engine->RayCast(CVector3f(0, 5, 0), CVector3f(0, -5, 0), hit, normal, found, 0xFFFFFFFF);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  // The worker is joined before the run stops, so all twenty rounds meet a stepping world.
  worker.join();
  CEventPublisher<CRunEvent>::Publish(CRunEvent(), false);
  // Only the floor is left, so each box took its body along.
  EXPECT_EQ(engine->GetWorld()->bodyCount, 1u);
}

namespace {

// A step listener that fails as it is told.
template <class Event>
struct StepFailure : CEventListener<Event> {
  explicit StepFailure(std::function<void()> fail) : CEventListener<Event>(true, 0), m_fail(std::move(fail)) {}
  bool OnEvent(const Event&) override {
    m_fail();
    return true;
  }
  std::function<void()> m_fail;
};

}  // namespace

// A step that runs out of memory says so.
TEST(PhysicsStepDeathTest, AnErrorEscapingAStepEndsTheProcessWithExitCodeThree) {
  // This style runs the test program anew for each child and does not go on from a fork, which
  // matters in a process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The cases cover the engine's own error, a thrown value that is no exception and an exhausted
  // memory, each with its own message. The flag chooses the listener that throws; the other does
  // nothing.
  const struct {
    bool afterTheUpdate;
    std::function<void()> fail;
    const char* said;
  } cases[] = {
      {true, [] { throw CQ47Error("listener failed", true); }, "ERROR: listener failed"},
      {false, [] { throw 7; }, "Unknown error generated from the physics processing thread"},
      {true, [] { throw std::bad_alloc(); }, "Not enough memory for the physics step"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    // The statement runs in a child process, so each case makes its own world and its exit leaves
    // the other tests alone. Both the exit code 3 and the message on the error stream must match.
    EXPECT_EXIT(
        {
          CPhysicsEngine* engine = GetPhysicsEngineInstance();
          engine->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, 100, 0, false);
          StepFailure<CPrePhysicsUpdateEvent> before(c.afterTheUpdate ? [] {} : c.fail);
          StepFailure<CPostPhysicsUpdateEvent> after(c.afterTheUpdate ? c.fail : [] {});
          engine->Step(10);
        },
        ::testing::ExitedWithCode(3), c.said);
  }
}
