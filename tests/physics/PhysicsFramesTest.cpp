// Frames beside the physics thread while it is behind real time: a step held
// inside the library's update, under the physics lock, as a step of a world
// too large for its period holds it, and steps that follow one another at
// once. Counted in steps, never in time.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "PhysicsTestSupport.h"
#include "support/Wait.h"

namespace {

// A falling body whose step can be held inside the library's update (its
// transform callback, with the physics lock held by the step) until the test
// lets it go, and which tells what held in the step after.
class CHeldEntity : public CTestEntity {
 public:
  using CTestEntity::CTestEntity;

  void OnBodyTransform(const NewtonBody* body, const CBodyTransform& transform) override {
    CTestEntity::OnBodyTransform(body, transform);
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_check) {
      m_checked.push_back(m_check());
      m_check = nullptr;
    }
    if (!m_holding) return;
    m_held = true;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return !m_holding; });
    m_held = false;
  }

  // The next step stops inside; true once one has.
  void Hold() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_holding = true;
  }
  bool IsHeld() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_held;
  }
  // Lets the held step go; the step after it answers `check`.
  void LetGo(std::function<bool()> check = nullptr) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_check = std::move(check);
    m_holding = false;
    m_changed.notify_all();
  }
  std::vector<bool> Checked() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_checked;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_holding = false, m_held = false;
  std::function<bool()> m_check;
  std::vector<bool> m_checked;
};

// The physics thread steps from construction to destruction.
struct Running {
  Running() {
    CRunEvent running;
    running.running = true;
    CEventPublisher<CRunEvent>::Publish(running, false);
  }
  ~Running() { CEventPublisher<CRunEvent>::Publish(CRunEvent(), false); }
};

}  // namespace

// A frame follows the bodies that steps moved without waiting for the step
// under way, however long it takes; what that step moves comes with a later
// frame.
TEST_F(PhysicsEngineTest, PhysicsThreadStepUnderWayHoldsNoFrameBack) {
  CHeldEntity box("box");
  Add(box, 1.0f, CVector3f(0, 0, 0));
  Running running;
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return box.m_transforms >= 2; })) << "the thread never stepped";
  box.Hold();
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return box.IsHeld(); }));
  std::atomic<int> frames{0};
  std::thread frameLoop([&] {
    for (int i = 0; i < 100; ++i) {
      engine->TakeMovedEntities();
      ++frames;
    }
  });
  const bool framesWentOn = TestSupport::WaitUntil([&] { return frames == 100; });
  const bool stillHeld = box.IsHeld();
  box.LetGo();
  frameLoop.join();
  EXPECT_TRUE(framesWentOn) << "frames waited for the step";
  EXPECT_TRUE(stillHeld);
  ASSERT_TRUE(TestSupport::WaitUntil([&] {
    for (CPhysicalEntity* moved : engine->TakeMovedEntities())
      if (moved == &box) return true;
    return false;
  })) << "the held step's move never came";
}

// Behind real time the thread steps again as soon as a step ends. A thread
// waiting for the physics lock meanwhile (a frame's script calling
// q47physics) has it before the next step begins, each time: it waits for
// the step under way only.
TEST_F(PhysicsEngineTest, PhysicsThreadBehindLetsAThreadWaitingForTheLockHaveItBeforeTheNextStep) {
  // 1 ms steps, each held far longer: the next is always due.
  ASSERT_TRUE(engine->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, 1000, 0, false));
  engine->SetBounds(CVector3f(-1e6f, -1e6f, -1e6f), CVector3f(1e6f, 1e6f, 1e6f));
  CHeldEntity box("box");
  Add(box, 1.0f, CVector3f(0, 0, 0));
  Running running;
  const int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    box.Hold();
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return box.IsHeld(); }));
    std::atomic<bool> had{false};
    std::thread waiter([&] {
      CScopedLock lock(GetPhysicsLock());
      had = true;
    });
    const bool waiting = TestSupport::WaitUntil([] { return GetPhysicsLock().CountWaiters() > 0; });
    box.LetGo([&] { return had.load(); });
    waiter.join();
    ASSERT_TRUE(waiting);
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return box.Checked().size() == static_cast<size_t>(round + 1); }));
  }
  const std::vector<bool> checked = box.Checked();
  EXPECT_EQ(std::count(checked.begin(), checked.end(), true), kRounds) << "the next step came first";
}
