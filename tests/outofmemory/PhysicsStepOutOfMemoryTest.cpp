// A physics step that runs out of memory, wherever an allocation fails in it
// (in Bullet, where a block it did not get was used at once, or in the sweep
// of fast bodies), ends the process with exit code 3 as any error escaping a
// step does, or goes on when nothing it needed failed; it never dies of a
// signal.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FailingAllocation.h"
#include "physics/PhysicsTestSupport.h"

namespace {

// The first step of balls flying at 800 units a second through a monitored
// trigger and at a wall, every body new to the world: Bullet's lists grow
// in it. Ends the process: 0 when the step went through.
[[noreturn]] void StepFailingAfter(long succeeding) {
  CPhysicsEngine* engine = GetPhysicsEngineInstance();
  engine->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, 100, 0, false);
  engine->SetBounds(CVector3f(-100, -100, -100), CVector3f(100, 100, 100));
  CPhysicsEngine::SetGravity(CVector3f());
  std::vector<std::unique_ptr<CTestEntity>> bodies;
  auto add = [&](const std::string& id, const CVector3f& size, float mass, const CVector3f& position) {
    bodies.emplace_back(new CTestEntity(id, CEntityType::Unit, size));
    bodies.back()->Place(position);
    bodies.back()->SetMass(mass);
    engine->CreateBody(bodies.back().get());
    return bodies.back().get();
  };
  add("wall", CVector3f(20, 20, 0.1f), 1000, CVector3f(0, 0, 6));
  CTestEntity* gate = add("gate", CVector3f(20, 20, 0.5f), 5, CVector3f(0, 0, 0));
  gate->SetCollidable(false);
  gate->MonitorCollisions(true);
  for (int i = 0; i < 40; ++i) {
    CTestEntity* ball = add("ball" + std::to_string(i), CVector3f(0.54f, 0.54f, 0.54f), 1,
                            CVector3f(float(i % 8) - 4, float(i / 8) - 2, -4));
    ball->SetCollisionType(1);
    engine->CreateBody(ball);
    ball->SetConstantVelocity(CVector3f(0, 0, 800));
  }
  FailingAllocation::FailOneAfter(succeeding);
  engine->Step(10);
  FailingAllocation::Stop();
  std::_Exit(0);
}

bool WentThroughOrEndedWithThree(int status) {
  return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3);
}

}  // namespace

TEST(PhysicsStepOutOfMemory, AFailedAllocationEndsTheProcessWithExitCodeThreeOrIsNotNeeded) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (long succeeding = 0; succeeding < 4000; succeeding = succeeding < 8 ? succeeding + 1 : succeeding * 3 / 2) {
    SCOPED_TRACE("after " + std::to_string(succeeding) + " allocations");
    EXPECT_EXIT(StepFailingAfter(succeeding), WentThroughOrEndedWithThree, "");
  }
}
