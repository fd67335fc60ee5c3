// What gives physics objects back, with no memory left: a joint destroyed,
// every joint, a body destroyed under its joints, an entity deleted with its
// body and joints, the world destroyed with all of them. The bodies the
// joints held sleep, and wake as the joints go, into the world's lists of
// simulated and of changed bodies, which are full. The C library's
// allocations fail one at a time at every position in turn (only that one,
// or every one from it on). A release never fails: it raises nothing, ends
// nothing, leaves nothing half given back and no block behind, and the
// world steps on.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../physics/PhysicsTestSupport.h"
#include "AllocationSweep.h"
#include "physics/library/NewtonInternal.h"

namespace {

struct PhysicsRelease {
  const char* name;
  std::function<void()> give;
  // What must be gone afterwards.
  std::function<void()> check;
};

class PhysicsReleaseOutOfMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = GetPhysicsEngineInstance();
    CPhysicsEngine::SetGravity(CVector3f(0, -9.8f, 0));
  }
  void TearDown() override { EndWorld(); }

  // A floor, and on it two boxes asleep, hinged to each other and one to the
  // floor, with a ball and socket between them; the lists the boxes wake
  // into are full.
  void Build() {
    ASSERT_TRUE(engine->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, 100, 0, false));
    engine->SetBounds(CVector3f(-100, -100, -100), CVector3f(100, 100, 100));
    Add(floor, 1000.0f, CVector3f(0, -0.5f, 0));
    a.reset(new CTestEntity("a"));
    Add(*a, 1.0f, CVector3f(-1, 0.5f, 0));
    Add(b, 1.0f, CVector3f(1, 0.5f, 0));
    Add(other, 1.0f, CVector3f(20, 0.5f, 0));
    ASSERT_TRUE(engine->CreateJointHinge("ab", CVector3f(0, 0.5f, 0), CVector3f(0, 0, 1), a.get(), &b));
    ASSERT_TRUE(engine->CreateJointHinge("a", CVector3f(-1, 0, 0), CVector3f(0, 0, 1), a.get(), &floor));
    ASSERT_TRUE(engine->CreateJointBallAndSocket("ba", CVector3f(0, 0.5f, 0), &b, a.get()));
    a->Deactivate();
    b.Deactivate();
    // Reported: the boxes are no longer listed as changed.
    engine->Step(10);
    NewtonWorld* world = engine->GetWorld();
    ASSERT_TRUE(world->activationChanges.empty());
    // Bodies made and gone leave their places in the list of changed
    // bodies, another body woken and put to sleep (listed as changed once)
    // in the list of simulated ones, until each is full.
    other.Deactivate();
    other.Activate();
    while (world->activationChanges.size() < world->activationChanges.capacity()) {
      CTestEntity passing("passing");
      Add(passing, 1.0f, CVector3f(-20, 0.5f, 0));
      engine->DestroyBody(&passing);
    }
    for (int turns = 0; world->awake.size() < world->awake.capacity(); ++turns) {
      ASSERT_LT(turns, 1000) << "the list of simulated bodies closes its holes before it is full";
      other.Deactivate();
      other.Activate();
    }
    ASSERT_EQ(world->activationChanges.size(), world->activationChanges.capacity());
  }
  void EndWorld() {
    engine->DestroyAllJoints();
    engine->Destroy();
    a.reset();
  }
  void Add(CTestEntity& entity, float mass, const CVector3f& position) {
    entity.Place(position);
    entity.SetMass(mass);
    engine->CreateBody(&entity);
  }

  // Each round builds the world, gives back with allocations failing,
  // checks, steps, and ends the world: what the round allocated is then all
  // given back.
  void Sweep(const PhysicsRelease& release) {
    for (bool onlyTheNext : {false, true}) {
      SCOPED_TRACE(std::string(release.name) + (onlyTheNext ? ", one allocation failing" : ", all from one on failing"));
      SweepFailingAllocations([&](long succeeding) {
        Build();
        const FailedAttempt attempt = RunFailingAfter(succeeding, onlyTheNext, release.give);
        EXPECT_FALSE(attempt.threw) << "after " << succeeding << " allocations";
        release.check();
        for (int i = 0; i < 5; ++i) engine->Step(10);
        EndWorld();
        return attempt.failed;
      });
    }
  }

  CPhysicsEngine* engine = nullptr;
  CTestEntity floor{"floor", CEntityType::Terrain, CVector3f(10, 1, 10)};
  std::unique_ptr<CTestEntity> a;
  CTestEntity b{"b"};
  CTestEntity other{"other"};
};

}  // namespace

TEST_F(PhysicsReleaseOutOfMemory, GivingBackNeverFails) {
  // What wakes the boxes, after each release: the joints left, or the world.
  auto awake = [&](CTestEntity& entity) {
    return entity.GetBody() == nullptr || NewtonBodyGetSleepingState(entity.GetBody()) == 1;
  };
  const PhysicsRelease releases[] = {
      {"a joint destroyed", [&] { EXPECT_TRUE(engine->DestroyJoint("ab")); },
       [&] {
         EXPECT_FALSE(engine->JointExists("ab"));
         EXPECT_TRUE(engine->JointExists("ba"));
         EXPECT_TRUE(awake(*a) && awake(b));
       }},
      {"every joint destroyed", [&] { engine->DestroyAllJoints(); },
       [&] {
         EXPECT_TRUE(engine->GetJointIds().empty());
         EXPECT_TRUE(awake(*a) && awake(b));
       }},
      {"a body destroyed under its joints", [&] { engine->DestroyBody(&b); },
       [&] {
         EXPECT_EQ(b.GetBody(), nullptr);
         EXPECT_EQ(engine->GetJointIds(), std::vector<std::string>{"a"});
         EXPECT_TRUE(awake(*a));
       }},
      {"an entity deleted with its joints", [&] { a.reset(); },
       [&] {
         EXPECT_TRUE(engine->GetJointIds().empty());
         EXPECT_TRUE(awake(b));
       }},
      {"the world destroyed", [&] { engine->Destroy(); },
       [&] {
         EXPECT_EQ(engine->GetWorld(), nullptr);
         EXPECT_EQ(b.GetBody(), nullptr);
         EXPECT_EQ(b.GetEngine(), nullptr);
       }},
  };
  for (const PhysicsRelease& release : releases) Sweep(release);
}
