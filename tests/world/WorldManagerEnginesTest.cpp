// Worlds loaded into and out of the engines: the NULL video driver, a
// physics world and OpenAL Soft's null driver.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/EventKinds.h"
#include "graphics/GraphicalFixtures.h"
#include "graphics/GraphicsEngine.h"
#include "core/Singleton.h"
#include "support/TempDirectoryTest.h"
#include "physics/PhysicalEntity.h"
#include "physics/PhysicsEngine.h"
#include "physics/PhysicsJoint.h"
#include "physics/library/Newton.h"
#include "sound/SoundEngine.h"
#include "world/WorldLock.h"
#include "world/WorldManager.h"

namespace {

// Set before the first OpenAL call of the process.
struct ManagerNullSoundDriver {
  ManagerNullSoundDriver() {
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
  }
} const g_managerNullSoundDriver;

// Which load events arrive, in order, and whether the world lock was held.
struct LoadEventLog : CEventListener<CWorldDataLoadEvent>,
                      CEventListener<CWorldGraphicsLoadEvent>,
                      CEventListener<CWorldPhysicsLoadEvent>,
                      CEventListener<CWorldSoundLoadEvent>,
                      CEventListener<CWorldLoadEvent> {
  LoadEventLog()
      : CEventListener<CWorldDataLoadEvent>(true),
        CEventListener<CWorldGraphicsLoadEvent>(true),
        CEventListener<CWorldPhysicsLoadEvent>(true),
        CEventListener<CWorldSoundLoadEvent>(true),
        CEventListener<CWorldLoadEvent>(true) {}
  ~LoadEventLog() override {
    CEventListener<CWorldDataLoadEvent>::Detach();
    CEventListener<CWorldGraphicsLoadEvent>::Detach();
    CEventListener<CWorldPhysicsLoadEvent>::Detach();
    CEventListener<CWorldSoundLoadEvent>::Detach();
    CEventListener<CWorldLoadEvent>::Detach();
  }
  bool OnEvent(const CWorldDataLoadEvent&) override { return Note("data"); }
  bool OnEvent(const CWorldGraphicsLoadEvent&) override { return Note("graphics"); }
  bool OnEvent(const CWorldPhysicsLoadEvent&) override { return Note("physics"); }
  bool OnEvent(const CWorldSoundLoadEvent&) override { return Note("sound"); }
  bool OnEvent(const CWorldLoadEvent&) override { return Note("load"); }
  bool Note(const std::string& kind) {
    bool free = false;
    std::thread other([&] { free = GetWorldLock().TryEnter() && (GetWorldLock().Leave(), true); });
    other.join();
    events.push_back(kind + (free ? "" : " (locked)"));
    return false;
  }
  std::vector<std::string> events;
};

class WorldManagerEnginesTest : public TempDirectoryTest {
 protected:
  void SetUp() override {
    TempDirectoryTest::SetUp();
    Manager().Unload();
  }
  void TearDown() override {
    StopEngines();
    TempDirectoryTest::TearDown();
  }
  void StopEngines() {
    Manager().Unload();
    if (sound) sound->Destroy();
    if (physics) physics->Destroy();
    sound = nullptr;
    physics = nullptr;
    SingletonDestroyer<CGraphicsEngine>().Destroy();
  }
  void StartEngines(bool withGraphics, bool withPhysics, bool withSound) {
    if (withGraphics) {
      SingletonDestroyer<CGraphicsEngine>().Destroy();
      ASSERT_TRUE(GetGraphicsEngineInstance()->Init("NULL", 640, 480, false, 16, false, false, false, 1000, true));
    }
    if (withPhysics) {
      physics = GetPhysicsEngineInstance();
      CPhysicsEngine::SetGravity(CVector3f(0, -9.8f, 0));
      ASSERT_TRUE(physics->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, 100, 0, false));
      physics->SetBounds(CVector3f(-1000, -1000, -1000), CVector3f(1000, 1000, 1000));
    }
    if (withSound) {
      sound = GetSoundEngineInstance();
      ASSERT_TRUE(sound->Init("", false));
    }
  }
  // Saves a world of one falling cube at height 10 and two waypoints, and
  // empties the manager again.
  std::string SaveFallingCubeWorld(const std::string& name) {
    CEntity* cube = nullptr;
    Manager().GetUnits().Create(cube);
    cube->GetGraphicalEntity()->SetModelName(GraphicsTest::WriteObjCube());
    cube->GetPhysicalEntity()->SetMass(1.0f);
    cube->SetPosition(CVector3f(0, 10, 0));
    CEntity* waypoint = nullptr;
    Manager().GetWaypoints().Create(waypoint);
    Manager().GetCameras().Create(waypoint);
    const std::string id = cube->GetId();
    EXPECT_TRUE(Manager().Save(Path("in"), name, "w.dat", false));
    Manager().Unload();
    return id;
  }
  static CWorldManager& Manager() { return *GetWorldManagerInstance(); }

  CPhysicsEngine* physics = nullptr;
  CSoundEngine* sound = nullptr;
};

}  // namespace

// Each engine's pass runs only when that engine is up, and publishes its
// event at its end, with the world lock released: listeners may take it.
TEST_F(WorldManagerEnginesTest, LoadEventsFollowTheEnginesThatAreUp) {
  const struct {
    bool graphics, physics, sound;
    std::vector<std::string> events;
  } cases[] = {
      {false, false, false, {"data", "load"}},
      {true, false, false, {"data", "graphics", "load"}},
      {false, true, false, {"data", "physics", "load"}},
      {false, false, true, {"data", "sound", "load"}},
      {true, true, true, {"data", "graphics", "physics", "sound", "load"}},
  };
  SaveFallingCubeWorld("w1");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.graphics << c.physics << c.sound);
    StartEngines(c.graphics, c.physics, c.sound);
    LoadEventLog log;
    ASSERT_TRUE(Manager().Load(Path("in"), "w1", "w.dat"));
    EXPECT_EQ(log.events, c.events);
    StopEngines();
  }
}

// Loading over a loaded world takes the old entities out of the engines
// first: the physics steps after it touch only the new world's bodies.
TEST_F(WorldManagerEnginesTest, WorldLoadedOverAnotherFallsSafely) {
  const std::string first = SaveFallingCubeWorld("w1");
  const std::string second = SaveFallingCubeWorld("w2");
  StartEngines(true, true, true);
  ASSERT_TRUE(Manager().Load(Path("in"), "w1", "w.dat"));
  ASSERT_NE(Manager().FindEntity(first)->GetPhysicalEntity()->GetBody(), nullptr);
  ASSERT_TRUE(Manager().Load(Path("in"), "w2", "w.dat"));
  EXPECT_EQ(Manager().FindEntity(first), nullptr);
  CEntity* cube = Manager().FindEntity(second);
  ASSERT_NE(cube, nullptr);
  ASSERT_NE(cube->GetPhysicalEntity()->GetBody(), nullptr);
  for (int i = 0; i < 50; ++i) physics->Step(10);
  EXPECT_LT(cube->GetPosition().y, 10.0f);
  Manager().Unload();
  EXPECT_EQ(Manager().GetUnits().Count(), 0u);
}

// A load made the bodies one at a time, each under its own hold of the
// physics lock, and the joints after them all: the physics thread (or a
// frame stepping in its place) stepped in between, moving bodies without
// the joints that hold them (a parked truck's knuckles fell from its
// chassis while the crates beside it were made), and the joints were then
// made where the bodies had moved to. Here a thread steps the world as the
// physics thread does while a world of 200 crates falling freely and ten
// bobs hanging on hinges loads. A step between two bodies would leave the
// crates made before it falling faster than those made after it; every
// step after the load speeds them all alike. Load after load, all fall
// alike.
TEST_F(WorldManagerEnginesTest, NoStepComesBetweenALoadsBodiesAndItsJoints) {
  StartEngines(true, true, false);
  std::vector<std::string> crates;
  {
    CScopedLock lock(Manager().GetLock());
    const std::string cube = GraphicsTest::WriteObjCube();
    auto add = [&](const CVector3f& at, float mass) {
      CEntity* unit = nullptr;
      Manager().GetUnits().Create(unit);
      unit->GetGraphicalEntity()->SetModelName(cube);
      unit->GetPhysicalEntity()->SetMass(mass);
      unit->SetPosition(at);
      physics->CreateBody(unit->GetPhysicalEntity());
      return unit;
    };
    for (int i = 0; i < 200; ++i)
      crates.push_back(add(CVector3f(3.0f + 2.0f * (i % 20), 10.0f + 2.0f * (i / 20), 0), 1.0f)->GetId());
    for (int i = 0; i < 10; ++i) {
      CEntity* bob = add(CVector3f(-3.0f * i, 5, 0), 1.0f);
      ASSERT_TRUE(physics->CreateJointHinge("bob " + std::to_string(i), CVector3f(-3.0f * i, 6, 0),
                                            CVector3f(0, 0, 1), bob->GetPhysicalEntity(), nullptr));
    }
  }
  ASSERT_TRUE(Manager().Save(Path("in"), "bobs", "w.dat", true));
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    std::atomic<bool> loaded{false};
    std::thread stepper([&] {
      while (!loaded) physics->Step(1);
    });
    const bool ok = Manager().Load(Path("in"), "bobs", "w.dat");
    loaded = true;
    stepper.join();
    ASSERT_TRUE(ok);
    EXPECT_EQ(physics->GetJointIds().size(), 10u);
    float slowest = 0, fastest = 0;
    for (size_t i = 0; i < crates.size(); ++i) {
      CEntity* crate = Manager().FindEntity(crates[i]);
      ASSERT_NE(crate, nullptr);
      float v[3];
      NewtonBodyGetVelocity(crate->GetPhysicalEntity()->GetBody(), v);
      slowest = i == 0 ? v[1] : std::max(slowest, v[1]);
      fastest = i == 0 ? v[1] : std::min(fastest, v[1]);
    }
    EXPECT_LT(slowest - fastest, 1e-4f) << "fastest " << fastest << ", slowest " << slowest;
  }
}
