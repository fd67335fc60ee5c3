// The physics engine's creations finding no memory: a world, a body of every
// shape (one read from a collision cache file too), a joint, a body rebuilt
// under its joint, and joints read from a record, returned to their records
// and made again from them. The C library's allocations fail one at a time at
// every position in turn (only that one, or every one from it on). A
// creation is made whole, or fails with std::bad_alloc (a script's "not
// enough memory") and leaves nothing behind: no half world, body or joint,
// no block of memory, no open file; the world steps on, and the same
// creation works once memory is back.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "../physics/PhysicsTestSupport.h"
#include "AllocationSweep.h"
#include "core/archive/TextArchive.h"
#include "physics/PhysicsJoint.h"
#include "physics/WorldLookup.h"
#include "support/TempDirectoryTest.h"
#include "world/WorldManager.h"

namespace {

struct Creation {
  const char* name;
  std::function<void()> setUp;
  std::function<void()> make;
  // Told whether the creation failed; one that met a failed allocation may
  // still have been made another way (a cache file that cannot be opened:
  // from the mesh).
  std::function<void(bool)> check;
};

class PhysicsOutOfMemory : public TempDirectoryTest {
 protected:
  void SetUp() override {
    engine = GetPhysicsEngineInstance();
    CPhysicsEngine::SetGravity(CVector3f(0, -9.8f, 0));
    // Collision cache files are looked for in the working folder.
    std::filesystem::current_path(m_root);
  }
  void TearDown() override { EndWorld(); }

  void NewWorld() {
    ASSERT_TRUE(engine->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, 100, 0, false));
    engine->SetBounds(CVector3f(-100, -100, -100), CVector3f(100, 100, 100));
  }
  void EndWorld() {
    engine->DestroyAllJoints();
    engine->Destroy();
  }
  void Add(CTestEntity& entity, float mass, int collisionType, const CVector3f& position) {
    entity.Place(position);
    entity.SetMass(mass);
    entity.SetCollisionType(collisionType);
    engine->CreateBody(&entity);
  }
  void Steps(int count) {
    for (int i = 0; i < count; ++i) engine->Step(10);
  }

  // Each round makes the creation in a world of its own, which goes again
  // afterwards: what the round allocated is then all given back.
  void Sweep(const Creation& creation) {
    for (bool onlyTheNext : {false, true}) {
      SCOPED_TRACE(std::string(creation.name) + (onlyTheNext ? ", one allocation failing" : ", all from one on failing"));
      // The first round makes for good the lists the engine keeps.
      const long failures = SweepFailingAllocations([&](long succeeding) {
        creation.setUp();
        const FailedAttempt attempt = RunFailingAfter(succeeding, onlyTheNext, creation.make);
        creation.check(attempt.threw);
        Steps(2);
        EndWorld();
        return attempt.failed;
      });
      EXPECT_GT(failures, 0) << "nothing was allocated";
    }
  }

  CPhysicsEngine* engine = nullptr;
};

}  // namespace

TEST_F(PhysicsOutOfMemory, AWorldIsMadeWholeOrNotAtAllAndMadeAgainOnceMemoryIsBack) {
  Sweep({"a world", [] {}, [&] { NewWorld(); },
         [&](bool failed) {
           EXPECT_EQ(engine->GetWorld() == nullptr, failed);
           EXPECT_EQ(CPhysicsEngine::TypeExists("default"), !failed);
         }});
  NewWorld();
  CTestEntity box("box");
  Add(box, 1.0f, 0, CVector3f(0, 10, 0));
  Steps(10);
  EXPECT_LT(box.GetPosition().y, 10.0f);
}

TEST_F(PhysicsOutOfMemory, ABodyOfEveryShapeIsMadeWholeOrNotAtAll) {
  // A static entity whose tree was saved: its next bodies read the file.
  CTestEntity cached("cached", CEntityType::Terrain, CVector3f(4, 1, 4));
  NewWorld();
  Add(cached, 1000.0f, 0, CVector3f(0, -3, 0));
  ASSERT_TRUE(engine->SaveCollisionCache(&cached, m_root));
  EndWorld();
  const struct {
    const char* name;
    float mass;
    int collisionType;
    CTestEntity* entity;
  } shapes[] = {
      {"a box", 1.0f, 0, new CTestEntity("box")},
      {"an ellipsoid", 1.0f, 1, new CTestEntity("ellipsoid", CEntityType::Unit, CVector3f(1, 2, 1))},
      {"a convex hull", 1.0f, 2, new CTestEntity("hull")},
      {"a tree of the mesh", 1000.0f, 0, new CTestEntity("tree", CEntityType::Terrain, CVector3f(4, 1, 4))},
      {"a tree of a cache file", 1000.0f, 0, &cached},
  };
  for (const auto& shape : shapes) {
    CTestEntity& entity = *shape.entity;
    // Dynamic bodies fall, off the centre of their box.
    const CVector3f start(0, shape.mass < 1000.0f ? 5.0f : -3.0f, 0);
    Sweep({shape.name,
           [&] {
             NewWorld();
             entity.Place(start);
             entity.SetMass(shape.mass);
             entity.SetCollisionType(shape.collisionType);
           },
           [&] { engine->CreateBody(&entity); },
           [&](bool failed) {
             EXPECT_EQ(entity.GetBody() == nullptr, failed);
             EXPECT_EQ(entity.GetEngine() == nullptr, failed);
           }});
    NewWorld();
    Add(entity, shape.mass, shape.collisionType, start);
    ASSERT_NE(entity.GetBody(), nullptr) << shape.name;
    Steps(10);
    if (shape.mass < 1000.0f) {
      EXPECT_LT(entity.GetPosition().y, start.y) << shape.name;
    }
    EndWorld();
    if (shape.entity != &cached) delete shape.entity;
  }
}

namespace {

CTestEntity* g_jointEntities[2] = {nullptr, nullptr};

CPhysicalEntity* FindJointEntity(const std::string& id) {
  for (CTestEntity* entity : g_jointEntities)
    if (entity && entity->GetId() == id) return entity;
  return nullptr;
}

CPhysicalEntity* FindWorldEntity(const std::string& id) {
  CEntity* entity = GetWorldManagerInstance()->GetCollection().GetUnit(id);
  return entity ? entity->GetPhysicalEntity() : nullptr;
}

// Joints made again from their records find these entities, and the world's
// afterwards.
struct JointEntities {
  JointEntities(CTestEntity& child, CTestEntity& parent) {
    g_jointEntities[0] = &child;
    g_jointEntities[1] = &parent;
    SetPhysicalEntityFinder(&FindJointEntity);
  }
  ~JointEntities() {
    SetPhysicalEntityFinder(&FindWorldEntity);
    g_jointEntities[0] = g_jointEntities[1] = nullptr;
  }
};

}  // namespace

TEST_F(PhysicsOutOfMemory, AJointIsMadeWholeOrNotAtAllAndABodyRebuiltUnderItKeepsIt) {
  CTestEntity child("child"), parent("parent");
  auto bodies = [&] {
    NewWorld();
    Add(parent, 0.0f, 0, CVector3f(0, 2, 0));
    Add(child, 1.0f, 0, CVector3f(0, 0.5f, 0));
  };
  auto hinge = [&] {
    engine->CreateJointHinge("hinge", CVector3f(0, 1.5f, 0), CVector3f(0, 0, 1), &child, &parent);
  };
  // A joint in the map always holds its library joint.
  auto whole = [&] {
    return !engine->JointExists("hinge") || engine->GetJoint("hinge")->GetLibraryJoint() != nullptr;
  };
  Sweep({"a joint", bodies, hinge, [&](bool failed) {
           EXPECT_EQ(engine->JointExists("hinge"), !failed);
           EXPECT_TRUE(whole());
         }});
  // A rebuild that fails leaves the old body, joint and all.
  NewtonBody* before = nullptr;
  Sweep({"a body rebuilt under its joint",
         [&] {
           bodies();
           hinge();
           before = child.GetBody();
         },
         [&] { engine->CreateBody(&child); },
         [&](bool failed) {
           EXPECT_TRUE(whole());
           EXPECT_TRUE(engine->JointExists("hinge"));
           EXPECT_NE(child.GetBody(), nullptr);
           if (failed) {
             EXPECT_EQ(child.GetBody(), before);
           }
         }});
  // The map holds a live joint or a record under the id, never a joint gone.
  auto kept = [&] { return engine->JointExists("hinge") && engine->GetJoint("hinge")->GetId() == "hinge"; };
  const JointEntities entities(child, parent);
  const std::string record = Path("physics.txt");
  bodies();
  hinge();
  {
    CTextArchive archive(record, true, "Q47PHYSICSENGINE", 1010, nullptr);
    ASSERT_TRUE(engine->Write(archive));
  }
  EndWorld();
  std::unique_ptr<CTextArchive> reading;
  Sweep({"joints read from a record",
         [&] {
           NewWorld();
           reading.reset(new CTextArchive(record, false, "Q47PHYSICSENGINE", 1, nullptr));
         },
         [&] { engine->Read(*reading); },
         [&](bool failed) {
           if (!failed) {
             EXPECT_TRUE(kept());
           }
         }});
  Sweep({"joints returned to their records",
         [&] {
           bodies();
           hinge();
         },
         [&] { engine->ReturnJointsToRecords(); }, [&](bool) { EXPECT_TRUE(kept()); }});
  Sweep({"joints made again from their records",
         [&] {
           bodies();
           hinge();
           engine->ReturnJointsToRecords();
         },
         [&] { engine->RecreateAllJoints(); },
         [&](bool failed) {
           EXPECT_TRUE(kept());
           if (!failed) {
             EXPECT_TRUE(whole());
           }
         }});

  // Once memory is back, the hinge holds the child under the parent.
  bodies();
  hinge();
  ASSERT_TRUE(whole() && engine->JointExists("hinge"));
  Steps(50);
  EXPECT_GT(child.GetPosition().y, 0.0f);
}
