// Worlds loaded into and out of the engines: the NULL video driver, a
// physics world and OpenAL Soft's null driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/EventKinds.h"
#include "graphics/GraphicalFixtures.h"
#include "graphics/GraphicsEngine.h"
#include "core/Singleton.h"
#include "support/TempDirectoryTest.h"
#include "physics/PhysicsEngine.h"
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
