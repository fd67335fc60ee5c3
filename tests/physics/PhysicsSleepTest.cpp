// Sleeping bodies and what wakes them: a sleeping body gets no callbacks and
// is never listed as moved; a script's force, velocity, impulse or new place,
// an awake body that lands on it or pulls it through a joint, a static body
// that comes, grows or is rebuilt where it lies, a change of what holds it
// up or of gravity, and the removal of what it rests on all wake it, and its
// callbacks resume. A body held at a velocity does not fall asleep.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"

namespace {

// Three unit boxes stacked on a floor, stepped until all three sleep.
class PhysicsSleepTest : public PhysicsEngineTest {
 protected:
  void SetUp() override {
    PhysicsEngineTest::SetUp();
    // A floor an earlier case made passable holds again.
    floor.SetCollidable(true);
    Add(floor, 1000.0f, CVector3f(0, -0.5f, 0));
    for (int i = 0; i < 3; ++i) {
      stack.emplace_back(new CTestEntity("box" + std::to_string(i)));
      Add(*stack.back(), 1.0f, CVector3f(0, 0.5f + i, 0));
    }
    for (int s = 0; s < 1000 && AnyAwake(); ++s) Steps(1);
    ASSERT_FALSE(AnyAwake());
    engine->TakeMovedEntities();
  }

  bool AnyAwake() {
    for (const auto& box : stack)
      if (box && box->IsActive()) return true;
    return false;
  }

  bool AllAwake() {
    for (const auto& box : stack)
      if (box && !box->IsActive()) return false;
    return true;
  }

  // A static box beside the top box, not touching it: added, it wakes
  // nothing.
  CTestEntity& Wall() {
    others.emplace_back(new CTestEntity("wall"));
    Add(*others.back(), 1000.0f, CVector3f(0, 2.5f, 1.6f));
    Steps(1);
    EXPECT_FALSE(AnyAwake());
    return *others.back();
  }

  CTestEntity floor{"floor", CEntityType::Terrain, CVector3f(20, 1, 20)};
  std::vector<std::unique_ptr<CTestEntity>> stack;
  std::vector<std::unique_ptr<CTestEntity>> others;
};

}  // namespace

TEST_F(PhysicsSleepTest, SleepingBodiesGetNoCallbacksAndAreNeverListedAsMoved) {
  std::vector<int> transforms;
  for (const auto& box : stack) transforms.push_back(box->m_transforms);
  Steps(200);
  for (size_t i = 0; i < stack.size(); ++i) {
    EXPECT_FALSE(stack[i]->IsActive()) << i;
    EXPECT_EQ(stack[i]->m_transforms, transforms[i]) << i;
  }
  EXPECT_TRUE(engine->TakeMovedEntities().empty());
}

// Each cause wakes the whole stack (what it touches first, the rest as one
// island with it), and every box's transform callback runs again.
TEST_F(PhysicsSleepTest, EveryCauseWakesTheStackAndItsCallbacksResume) {
  struct Case {
    const char* name;
    std::function<void()> cause;
  };
  const Case cases[] = {
      {"impulse force", [this] { stack[2]->SetImpulseForce(CVector3f(0, 200, 0)); }},
      {"constant force", [this] { stack[2]->SetConstantForce(CVector3f(30, 0, 0)); }},
      {"constant velocity", [this] { stack[2]->SetConstantVelocity(CVector3f(0.5f, 0, 0)); }},
      {"constant angular velocity", [this] { stack[2]->SetConstantOmega(CVector3f(0, 2, 0)); }},
      {"impulse at an offset",
       [this] { stack[2]->AddImpulseAtOffset(CVector3f(1, 0, 0), CVector3f(0, 0.5f, 0)); }},
      {"new place", [this] { stack[2]->SetPosition(CVector3f(0.1f, 2.5f, 0)); }},
      {"a static box added against it",
       [this] {
         others.emplace_back(new CTestEntity("wall"));
         Add(*others.back(), 1000.0f, CVector3f(0, 2.5f, 0.98f));
       }},
      {"a static box rescaled into it", [this] { Wall().SetScale(CVector3f(1, 1, 2.5f)); }},
      {"a static box given a larger mesh", [this] { Wall().SetSize(CVector3f(1, 1, 2.5f)); }},
      {"the floor rebuilt", [this] { engine->CreateBody(&floor); }},
      {"the floor made non-collidable", [this] { floor.SetCollidable(false); }},
      {"a change of gravity", [] { CPhysicsEngine::SetGravity(CVector3f(0, -5, 0)); }},
      {"a box landing on top",
       [this] {
         others.emplace_back(new CTestEntity("falling"));
         Add(*others.back(), 1.0f, CVector3f(0, 3.7f, 0));
       }},
      {"a joint to a falling box",
       [this] {
         others.emplace_back(new CTestEntity("hanging"));
         Add(*others.back(), 1.0f, CVector3f(1.5f, 2.5f, 0));
         EXPECT_TRUE(engine->CreateJointBallAndSocket("pull", CVector3f(0.75f, 2.5f, 0), others.back().get(),
                                                        stack[2].get()));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    stack.clear();
    others.clear();
    SetUp();
    std::vector<int> transforms;
    for (const auto& box : stack) transforms.push_back(box->m_transforms);
    c.cause();
    Steps(1);
    for (int step = 0; step < 50 && !AllAwake(); ++step) Steps(1);
    for (size_t i = 0; i < stack.size(); ++i) {
      EXPECT_TRUE(stack[i]->IsActive()) << i;
      EXPECT_GT(stack[i]->m_transforms, transforms[i]) << i;
    }
  }
}

// What rests on a removed body, or on one moved away, falls.
TEST_F(PhysicsSleepTest, RemovingOrMovingTheBottomBoxDropsTheBoxesAboveIt) {
  for (bool remove : {true, false}) {
    SCOPED_TRACE(remove ? "removed" : "moved away");
    TearDown();
    stack.clear();
    SetUp();
    if (remove)
      stack[0].reset();
    else
      stack[0]->SetPosition(CVector3f(5, 0.5f, 0));
    Steps(100);
    EXPECT_NEAR(stack[1]->GetPosition().y, 0.5f, 0.05f);
    EXPECT_NEAR(stack[2]->GetPosition().y, 1.5f, 0.05f);
  }
}

// A box hanging asleep from a joint to the world falls once the joint goes.
TEST_F(PhysicsSleepTest, DestroyingTheJointThatHoldsASleepingBoxDropsIt) {
  others.emplace_back(new CTestEntity("hanging"));
  CTestEntity& box = *others.back();
  Add(box, 1.0f, CVector3f(5, 3, 0));
  ASSERT_TRUE(engine->CreateJointBallAndSocket("hook", CVector3f(5, 3.5f, 0), &box, nullptr));
  for (int s = 0; s < 1000 && box.IsActive(); ++s) Steps(1);
  ASSERT_FALSE(box.IsActive());
  const float hanging = box.GetPosition().y;
  EXPECT_TRUE(engine->DestroyJoint("hook"));
  Steps(100);
  EXPECT_NEAR(box.GetPosition().y, 0.5f, 0.05f);
  EXPECT_NEAR(hanging, 3.0f, 0.05f);
}

// However slow, a body held at a velocity or an angular velocity is not at
// rest: it sleeps only once the script lets go of it, or freezes it. It
// floats, so that nothing but the override moves it.
TEST_F(PhysicsSleepTest, ABodyHeldAtAVelocityStaysAwakeUntilLetGoOrFrozen) {
  struct Case {
    const char* name;
    CVector3f velocity, omega;
  };
  CPhysicsEngine::SetGravity(CVector3f(0, 0, 0));
  for (const Case& c : {Case{"velocity", CVector3f(0.3f, 0, 0), CVector3f()},
                        Case{"angular velocity", CVector3f(), CVector3f(0, 0.4f, 0)}}) {
    SCOPED_TRACE(c.name);
    others.emplace_back(new CTestEntity("conveyed"));
    CTestEntity& crate = *others.back();
    Add(crate, 1.0f, CVector3f(5, 5, 0));
    crate.SetConstantVelocity(c.velocity);
    crate.SetConstantOmega(c.omega);
    Steps(300);
    EXPECT_TRUE(crate.IsActive());
    EXPECT_NEAR(crate.GetPosition().x, 5 + 3 * c.velocity.x, 0.01f);
    EXPECT_NEAR(crate.GetRotation().y, 3 * c.omega.y * 57.29578f, 0.5f);

    crate.Deactivate();
    const CVector3f frozen = crate.GetPosition();
    Steps(100);
    EXPECT_FALSE(crate.IsActive());
    EXPECT_EQ(crate.GetPosition().x, frozen.x);

    crate.SetConstantVelocity(CVector3f());
    crate.SetConstantOmega(CVector3f());
    EXPECT_TRUE(crate.IsActive());
    for (int s = 0; s < 300 && crate.IsActive(); ++s) Steps(1);
    EXPECT_FALSE(crate.IsActive());
    others.clear();
  }
  CPhysicsEngine::SetGravity(CVector3f(0, -9.8f, 0));
}
