// The world's active camera: cycling by id, auto-processing with one
// controller, the controllers' moves and the audio listener's follow.

#include <gtest/gtest.h>

#include <AL/al.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/EventPublisher.h"
#include "graphics/GraphicsEngine.h"
#include "gui/input/InputKeyMap.h"
#include "sound/SoundEngine.h"
#include "world/UnitNotFoundError.h"
#include "world/WorldManager.h"

namespace {

// The ids differ in their first character, so in id order kA comes before kB and kB before kC; the
// cycling cases rest on that.
const char kA[] = "aaaaaaaa-0000-0000-0000-000000000000";
const char kB[] = "bbbbbbbb-0000-0000-0000-000000000000";
const char kC[] = "cccccccc-0000-0000-0000-000000000000";

class ActiveCameraTest : public ::testing::Test {
 protected:
  // Undoes what a test did to the process-wide manager and engines, and is also called by hand
  // between the cycling cases, so it has to stand being run more than once. The active camera is
  // let go before the maps are cleared, so that the graphics engine does not keep a pointer to a
  // camera being removed.
  void TearDown() override {
    GetGraphicsEngineInstance()->SetActiveCamera(nullptr);
    world->ResetActiveCamera();
    for (CWorldMapBase* map : std::vector<CWorldMapBase*>{&world->GetCameras(), &world->GetUnits(), &world->GetAgents()})
      map->Clear();
    GetSoundEngineInstance()->Destroy();
  }

  // Returns the map's object as Insert reports it, not the local one, which ends with this call.
  // The reference holds only until the camera is removed or the map cleared.
  CCamera& AddCamera(const std::string& id, const std::string& type = "unknown") {
    CCamera camera;
    camera.SetId(id);
    camera.SetCameraType(type);
    CEntity* stored = nullptr;
    world->GetCameras().Insert(camera, stored);
    return *dynamic_cast<CCamera*>(stored);
  }

  // Which controllers of the manager are subscribed to Tick.
  std::string Subscribed() {
    // Names come in table order, each with a space after it, so one subscriber reads "fps " and
    // none reads "". "listener" stands for the world manager itself, which takes Tick to move the
    // audio listener.
    std::string names;
    const std::pair<const char*, CEventListener<CTickEvent>*> controllers[] = {
        {"pivot", &world->GetPivotCamera()}, {"fps", &world->GetFpsCamera()},
        {"satellite", &world->GetSatelliteCamera()}, {"pos", &world->GetPosCamera()},
        {"eyes", &world->GetEyesCamera()}, {"listener", world}};
    for (const auto& controller : controllers)
      if (CEventPublisher<CTickEvent>::IsRegistered(controller.second)) names += std::string(controller.first) + " ";
    return names;
  }

  CWorldManager* world = GetWorldManagerInstance();
};

}  // namespace

TEST_F(ActiveCameraTest, CyclingFollowsIdOrderAndWrapsAround) {
  struct Case {
    std::vector<const char*> cameras;
    const char* active;  // "" for none
    bool next;
    const char* expected;
  };
  const Case cases[] = {
      {{kA, kB, kC}, kA, true, kB},  {{kA, kB, kC}, kB, true, kC}, {{kA, kB, kC}, kC, true, kA},
      {{kA, kB, kC}, kA, false, kC}, {{kA, kB, kC}, kC, false, kB},
      // With no active camera next starts from the first, previous from behind the last.
      {{kA, kB, kC}, "", true, kB},  {{kA, kB, kC}, "", false, kC},
      {{kB}, kB, true, kB},          {{kB}, kB, false, kB},       {{kB}, "", true, kB},
      {{}, "", true, ""},            {{}, "", false, ""},
  };
  for (const Case& c : cases) {
    // Inserted out of order: the map's order counts, not the insertion's.
    for (auto it = c.cameras.rbegin(); it != c.cameras.rend(); ++it) AddCamera(*it);
    if (*c.active) world->SetActiveCameraId(c.active);
    EXPECT_EQ(c.active, world->GetActiveCameraId());
    world->ChangeActiveCameraId(c.next);
    EXPECT_EQ(c.expected, world->GetActiveCameraId()) << c.active << " next " << c.next;
    // Empties the map and resets the active id; the next case inserts the same ids again and
    // expects no active camera unless it names one.
    TearDown();
  }
}

TEST_F(ActiveCameraTest, AnUnknownIdThrowsAndKeepsTheActiveCamera) {
  AddCamera(kA);
  world->SetActiveCameraId(kA);
  world->GetUnits().Insert(CUnit());
  std::vector<CEntity*> units;
  world->GetUnits().GetUnits(units);
  // The first id exists nowhere, the second belongs to a unit: only a camera's id will do, so both
  // are refused alike.
  for (const std::string& id : {std::string(kB), units[0]->GetId()}) {
    try {
      world->SetActiveCameraId(id);
      ADD_FAILURE() << id;
    } catch (const CUnitNotFoundError& error) {
      EXPECT_STREQ("[CWorldMap::GetUnit] Unit not found.", error.what());
    }
    EXPECT_EQ(kA, world->GetActiveCameraId());
  }
}

TEST_F(ActiveCameraTest, AutoProcessingSubscribesTheOneControllerTheTypeNames) {
  EXPECT_FALSE(world->IsActiveCameraAutoProcessed());
  CCamera& camera = AddCamera(kA, "fps");
  AddCamera(kB, "Pivot");
  world->SetActiveCameraAutoProcessed(true);
  EXPECT_EQ("", Subscribed());  // no active camera yet

  // The flag was set earlier with nothing to subscribe; activating a camera now makes up for it.
  world->SetActiveCameraId(kA);
  EXPECT_EQ("fps ", Subscribed());
  camera.SetCameraType("satellite");
  // Activating the id that is already active still reads the type afresh: fps is unsubscribed and
  // satellite takes its place.
  world->SetActiveCameraId(kA);
  EXPECT_EQ("satellite ", Subscribed());
  world->SetActiveCameraId(kB);  // case counts
  EXPECT_EQ("", Subscribed());
  for (const char* type : {"pivot", "fps", "satellite", "pos", "eyes"}) {
    camera.SetCameraType(type);
    world->SetActiveCameraId(kA);
    EXPECT_EQ(std::string(type) + " ", Subscribed());
  }
  world->SetActiveCameraAutoProcessed(false);
  EXPECT_EQ("", Subscribed());

  // The active camera deleted: turning on throws after unsubscribing, and a
  // later activation of another camera works.
  world->SetActiveCameraAutoProcessed(true);
  world->GetCameras().Remove(kA);
  EXPECT_THROW(world->SetActiveCameraAutoProcessed(true), CUnitNotFoundError);
  EXPECT_EQ("", Subscribed());
  // The flag survives the exception; ResetActiveCamera clears it together with the id.
  EXPECT_TRUE(world->IsActiveCameraAutoProcessed());
  world->ResetActiveCamera();
  EXPECT_FALSE(world->IsActiveCameraAutoProcessed());
  EXPECT_EQ("", world->GetActiveCameraId());
}

namespace {

// A controller that reads the mouse the test puts.
template <class C>
class CMouseController : public C {
 public:
  explicit CMouseController(CInputKeyMap* keys) : C(keys) {}
  float x = 0.5f, y = 0.5f;

 protected:
  void GetMousePosition(float& mx, float& my) override {
    mx = x;
    my = y;
  }
};

CTickEvent Tick(bool active, uint32_t milliseconds = 1000) {
  CTickEvent tick;
  tick.previousTime = 5000;
  tick.time = 5000 + milliseconds;
  tick.windowActive = active;
  return tick;
}

// Rounds to hundredths, so the cases can compare floats for equality: a computed -22.4999 becomes
// -22.5.
float Degrees(float radians) { return std::round(radians * 180.0f / 3.14159265f * 100.0f) / 100.0f; }

// Yaw about the vertical axis and pitch of the camera's view, in degrees.
void ViewAngles(const CCamera& camera, float& yaw, float& pitch) {
  // The view is look-at minus position. Straight along +z is yaw 0, towards +x is yaw 90, and
  // upwards is positive pitch.
  const CVector3f d = camera.GetLookAt(), p = camera.GetPosition();
  const float x = d.x - p.x, y = d.y - p.y, z = d.z - p.z;
  yaw = Degrees(std::atan2(x, z));
  pitch = Degrees(std::atan2(y, std::sqrt(x * x + z * z)));
}

// Ticks are handed straight to controllers the test makes, with auto-processing left off, so the
// manager's own controllers do not move the camera too.
class ControllerTest : public ActiveCameraTest {
 protected:
  void SetUp() override {
    for (const char* action : {"cameraMoveForward", "cameraMoveBackward", "cameraStrafeLeft", "cameraStrafeRight",
                               "cameraStrafeUp", "cameraStrafeDown", "cameraZoomIn", "cameraZoomOut"})
      keys.AddActionKeyCode(action, "", 1, false, false);
    camera = &AddCamera(kA);
    camera->SetLookAt(CVector3f(0, 0, 10));
    world->SetActiveCameraId(kA);
  }
  // Adds to the actions already on; a test calls keys.Reset() first where it needs a clean start.
  void Press(std::initializer_list<const char*> actions) {
    for (const char* action : actions) keys.SetActionOn(action, true);
  }

  CInputKeyMap keys;
  CCamera* camera = nullptr;
};

}  // namespace

TEST_F(ControllerTest, PivotTurnsWithTheDepthIntoTheBorderBand) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    // x and y are shares of the window and border the width of the band along its edges. The speed
    // grows with the depth into the band: at x 0.025 of 0.05 the mouse is (0.05 - 0.025) / 0.05 =
    // 0.5 deep, so a second turns 22.5 of the full 45 degrees. Positions outside the window count
    // as its edge, and NaN as the low edge.
    float x, y, border, yaw, pitch;
  };
  // One second at 45 degrees per second at the very edge.
  const Case cases[] = {
      {0.0f, 0.5f, 0.05f, -45.0f, 0.0f},  {0.025f, 0.5f, 0.05f, -22.5f, 0.0f}, {0.5f, 0.5f, 0.05f, 0.0f, 0.0f},
      {-3.0f, 0.5f, 0.05f, -45.0f, 0.0f}, {nan, 0.5f, 0.05f, -45.0f, 0.0f},    {1.0f, 0.5f, 0.05f, 45.0f, 0.0f},
      {7.0f, 0.5f, 0.05f, 45.0f, 0.0f},   {0.5f, 0.0f, 0.05f, 0.0f, 45.0f},    {0.5f, 1.0f, 0.05f, 0.0f, -45.0f},
      // Without a band nothing turns.
      {0.0f, 0.0f, 0.0f, 0.0f, 0.0f},     {0.0f, 0.0f, -0.1f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    CMouseController<CPivotCamera> pivot(&keys);
    pivot.SetBorderSize(c.border);
    pivot.x = c.x;
    pivot.y = c.y;
    camera->SetLookAt(CVector3f(0, 0, 10));
    EXPECT_FALSE(pivot.OnEvent(Tick(true)));
    float yaw, pitch;
    ViewAngles(*camera, yaw, pitch);
    EXPECT_EQ(c.yaw, yaw) << c.x << "," << c.y << " border " << c.border;
    EXPECT_EQ(c.pitch, pitch) << c.x << "," << c.y << " border " << c.border;
  }
}

TEST_F(ControllerTest, FpsWalksAndStrafesForwardAndLeftWinning) {
  struct Case {
    // The speed is not shared out between the two axes: forward with left moves the full 5 units
    // on each, to (-5, 0, 5). Of two opposed keys the one in the test's name wins.
    std::initializer_list<const char*> keys;
    const char* position;
  };
  // Half a second at 10 units per second; left is view x up.
  const Case cases[] = {
      {{}, "0.000 0.000 0.000"},
      {{"cameraMoveForward"}, "0.000 0.000 5.000"},
      {{"cameraMoveBackward"}, "0.000 0.000 -5.000"},
      {{"cameraMoveForward", "cameraMoveBackward"}, "0.000 0.000 5.000"},
      {{"cameraStrafeLeft", "cameraStrafeRight"}, "-5.000 0.000 0.000"},
      {{"cameraStrafeRight"}, "5.000 0.000 0.000"},
      {{"cameraMoveForward", "cameraStrafeLeft"}, "-5.000 0.000 5.000"},
  };
  for (const Case& c : cases) {
    CMouseController<CFpsCamera> fps(&keys);
    keys.Reset();
    Press(c.keys);
    camera->SetPosition(CVector3f(0, 0, 0));
    camera->SetLookAt(CVector3f(0, 0, 10));
    fps.OnEvent(Tick(true, 500));
    EXPECT_EQ(c.position, camera->GetPosition().ToString());
    // The look-at point moves with the camera.
    const CVector3f p = camera->GetPosition();
    EXPECT_EQ(CVector3f(p.x, p.y, p.z + 10).ToString(), camera->GetLookAt().ToString());
  }

  // A view without direction moves nothing and makes no NaN.
  CMouseController<CFpsCamera> fps(&keys);
  // Position and look-at coincide below, so the view has length zero; normalising it unguarded
  // would divide by zero and spread NaN into both points.
  Press({"cameraMoveForward", "cameraStrafeLeft"});
  camera->SetPosition(CVector3f(1, 1, 1));
  camera->SetLookAt(CVector3f(1, 1, 1));
  fps.OnEvent(Tick(true));
  EXPECT_EQ("1.000 1.000 1.000", camera->GetPosition().ToString());
  EXPECT_EQ("1.000 1.000 1.000", camera->GetLookAt().ToString());
}

TEST_F(ControllerTest, SatelliteDoesTheFirstActionAndHoversOverTheSelectedAgent) {
  CSatelliteCamera satellite(&keys);
  camera->SetPosition(CVector3f(3, 50, 4));
  Press({"cameraStrafeUp", "cameraZoomIn"});
  satellite.OnEvent(Tick(true));
  // Strafe up comes before zoom in: the height gains 10 in one second, 50 to 60, and the field of
  // view keeps its default 2.5. The look-at point is set on the ground, y 0, straight below.
  EXPECT_EQ("3.000 60.000 4.000", camera->GetPosition().ToString());
  EXPECT_EQ(2.5f, camera->GetFOV());
  EXPECT_EQ("3.000 0.000 4.000", camera->GetLookAt().ToString());

  keys.Reset();
  Press({"cameraZoomOut"});
  satellite.OnEvent(Tick(true));
  EXPECT_EQ(3.5f, camera->GetFOV());
  // Looking straight down, left has no direction: a strafe moves nothing.
  keys.Reset();
  Press({"cameraStrafeLeft"});
  satellite.OnEvent(Tick(true));
  EXPECT_EQ("3.000 60.000 4.000", camera->GetPosition().ToString());

  CEntity* agent = nullptr;
  world->GetAgents().Create(agent);
  agent->SetPosition(CVector3f(5, 2, 7));
  world->GetAgents().Select(agent->GetId());
  camera->SetPosition(CVector3f(0, 50, 0));
  keys.Reset();
  satellite.OnEvent(Tick(true));
  // x and z come from the agent, the height of 50 stays the camera's own.
  EXPECT_EQ("5.000 50.000 7.000", camera->GetPosition().ToString());
  EXPECT_EQ("5.000 0.000 7.000", camera->GetLookAt().ToString());
}

TEST_F(ControllerTest, PosAndEyesFollowTheFirstSelectionInCollectionOrder) {
  CPosCamera pos(&keys);
  CEyesCamera eyes(&keys);
  camera->SetPosition(CVector3f(9, 9, 9));
  pos.OnEvent(Tick(true));
  eyes.OnEvent(Tick(true));
  EXPECT_EQ("9.000 9.000 9.000", camera->GetPosition().ToString());

  CEntity *agent = nullptr, *unit = nullptr;
  world->GetAgents().Create(agent);
  agent->SetPosition(CVector3f(5, 2, 7));
  world->GetAgents().Select(agent->GetId());
  world->GetUnits().Create(unit);
  unit->SetPosition(CVector3f(1, 2, 3));
  world->GetUnits().Select(unit->GetId());  // selected later, but units come first

  pos.OnEvent(Tick(true));
  EXPECT_EQ("1.000 2.000 3.000", camera->GetPosition().ToString());
  EXPECT_EQ("0.000 0.000 10.000", camera->GetLookAt().ToString());
  camera->SetPosition(CVector3f(9, 9, 9));
  eyes.OnEvent(Tick(true));
  EXPECT_EQ("1.000 2.000 3.000", camera->GetPosition().ToString());
  // eyes also looks where the unit faces: unturned that is +z, one unit ahead of (1, 2, 3).
  EXPECT_EQ("1.000 2.000 4.000", camera->GetLookAt().ToString());
}

TEST_F(ControllerTest, NothingMovesWhileTheWindowIsInactiveOrTheCameraIsGone) {
  CEntity* unit = nullptr;
  world->GetUnits().Create(unit);
  unit->SetPosition(CVector3f(1, 2, 3));
  world->GetUnits().Select(unit->GetId());
  Press({"cameraMoveForward", "cameraStrafeUp", "cameraZoomIn"});
  CMouseController<CPivotCamera> pivot(&keys);
  CMouseController<CFpsCamera> fps(&keys);
  // The mouse at the left edge joins the keys and the selection above: the controllers are given
  // input, so an unchanged camera is the inactive window's doing.
  pivot.x = fps.x = 0;
  CSatelliteCamera satellite(&keys);
  CPosCamera pos(&keys);
  CEyesCamera eyes(&keys);
  CEventListener<CTickEvent>* const controllers[] = {&pivot, &fps, &satellite, &pos, &eyes};
  for (CEventListener<CTickEvent>* controller : controllers) {
    EXPECT_FALSE(controller->OnEvent(Tick(false)));
    EXPECT_EQ("0.000 0.000 0.000", camera->GetPosition().ToString());
    EXPECT_EQ("0.000 0.000 10.000", camera->GetLookAt().ToString());
    EXPECT_EQ(2.5f, camera->GetFOV());
  }
  // A deleted active camera makes every tick a no-op, not an exception.
  world->GetCameras().Remove(kA);
  // The active id still names the removed camera, so a controller has to cope with a lookup that
  // finds nothing and leave the tick without effect.
  for (CEventListener<CTickEvent>* controller : controllers) EXPECT_NO_THROW(controller->OnEvent(Tick(true)));
}

TEST_F(ActiveCameraTest, ListenerVelocityUsesTheNominalPeriod) {
  ASSERT_TRUE(GetSoundEngineInstance()->Init("", false));
  CCamera& a = AddCamera(kA);
  AddCamera(kB).SetPosition(CVector3f(40, 0, 0));
  a.SetLookAt(CVector3f(0, 0, 5));
  // The velocity is the distance since the last update over this period, not over the measured
  // time: 1 unit in 100 ms gives 10 per second.
  world->SetListenerPeriod(100);
  world->SetActiveCameraId(kA);
  world->SetActiveCameraAutoProcessed(true);
  EXPECT_EQ("listener ", Subscribed());

  // OpenAL's z axis points the other way, so z is turned back to compare in world coordinates.
  auto listener = [](ALenum what) {
    ALfloat v[3];
    alGetListenerfv(what, v);
    return CVector3f(v[0], v[1], -v[2]).ToString();
  };
  a.SetPosition(CVector3f(1, 0, 0));
  world->OnEvent(Tick(true, 100));
  EXPECT_EQ("10.000 0.000 0.000", listener(AL_VELOCITY));
  EXPECT_EQ("1.000 0.000 0.000", listener(AL_POSITION));
  // Not yet due: nothing changes.
  a.SetPosition(CVector3f(2, 0, 0));
  // This tick is at 5150, just 50 ms after the last update at 5100 and short of the 100 ms period.
  world->OnEvent(Tick(true, 150));
  EXPECT_EQ("1.000 0.000 0.000", listener(AL_POSITION));

  world->SetActiveCameraId(kB);
  // Changing cameras is a jump, not a movement: the listener goes from 1 to 40 at once, and a
  // velocity made from it would be 390 per second.
  EXPECT_EQ("0.000 0.000 0.000", listener(AL_VELOCITY));
  EXPECT_EQ("40.000 0.000 0.000", listener(AL_POSITION));

  // A zero period cannot divide the distance, so the velocity is zero although the camera moved 1
  // unit.
  world->SetListenerPeriod(0);
  world->GetCameras().GetUnit(kB)->SetPosition(CVector3f(41, 0, 0));
  world->UpdateAudioListener();
  EXPECT_EQ("0.000 0.000 0.000", listener(AL_VELOCITY));
  // The manager outlives the test and TearDown does not touch the period, so it is set here for
  // the tests that follow.
  world->SetListenerPeriod(50);
}
