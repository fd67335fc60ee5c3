// q47world's camera functions through a script state, over cameras the test
// puts into the world's Cameras map.

#include <gtest/gtest.h>

#include <string>

#include "graphics/GraphicsEngine.h"
#include "core/Q47Error.h"
#include "host/script/ScriptManager.h"
#include "host/ScriptOutputTestSupport.h"
#include "world/WorldManager.h"

namespace {

// Fills the shared world with three cameras and one unit, and lets scripts work on them. The
// cameras are inserted as b, a, c, while the map walks them by id as a, b, c, so a test can tell
// the two orders apart.
class q47worldCamerasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* id : {"bbbbbbbb-0000-0000-0000-000000000000", "aaaaaaaa-0000-0000-0000-000000000000",
                           "cccccccc-0000-0000-0000-000000000000"}) {
      CCamera camera;
      camera.SetId(id);
      // The name takes the first character of the id, giving "cam-b" for the id that starts with
      // b.
      camera.SetName(std::string("cam-") + id[0]);
      world->GetCameras().Insert(camera);
    }
    // Gives the tests an id that is stored in the world but in another map, to show that camera
    // functions look among cameras only.
    CUnit unit;
    unit.SetId("dddddddd-0000-0000-0000-000000000000");
    world->GetUnits().Insert(unit);
  }
  void TearDown() override {
    // The engine and the world let go of the active camera before the map is cleared, so neither
    // is left with a camera that is gone.
    GetGraphicsEngineInstance()->SetActiveCamera(nullptr);
    world->ResetActiveCamera();
    world->GetCameras().Clear();
    world->GetUnits().Clear();
    // These factors sit on the world's own cameras, outside the map, so clearing the map does not
    // restore them. The values are the ones the factor test expects to find at its start, and a
    // factor with two holders is put back on both.
    world->GetFpsCamera().SetMoveFactor(10);
    world->GetSatelliteCamera().SetMoveFactor(10);
    world->GetFpsCamera().SetRotateFactor(45);
    world->GetPivotCamera().SetRotateFactor(45);
    world->GetFpsCamera().SetBorderSize(0.05f);
    world->GetPivotCamera().SetBorderSize(0.05f);
    world->GetSatelliteCamera().SetZoomFactor(1);
  }
  std::string Run(const std::string& code) {
    return RunCollectingPuts(manager,
                             "A, B, C = 'aaaaaaaa-0000-0000-0000-000000000000', 'bbbbbbbb-0000-0000-0000-000000000000', "
                             "'cccccccc-0000-0000-0000-000000000000'\nU = 'dddddddd-0000-0000-0000-000000000000'\n" +
                                 code);
  }

  // The error a script line ends with, or "" when it runs through.
  std::string ErrorOfScript(const std::string& code) {
    // A failed map lookup inside a script call arrives here as a CQ47Error with the map's text.
    // Other exception types pass through and fail the test.
    try {
      Run(code);
    } catch (const CQ47Error& error) {
      return error.what();
    }
    return "";
  }

  // The world is shared and not owned here. Both members exist before SetUp runs and last until
  // after TearDown.
  CWorldManager* world = GetWorldManagerInstance();
  CScriptManager manager;
};

}  // namespace

TEST_F(q47worldCamerasTest, ViewParametersReadBackAsStored) {
  // A is read first for the defaults, only B is changed, and A is read again to show that nothing
  // spread to it. The functions are fetched by a built name, such as 'setCamera' .. 'FOV', so
  // q47world has to be passed as the first argument by hand. A short vector text is filled with
  // zeros: '0.5' reads back as 0.500 0.000 0.000. A negative FOV is stored unchanged.
  EXPECT_EQ(Run("put(q47world:getCameraFOV(A), q47world:getCameraNearClip(A), q47world:getCameraFarClip(A))\n"
                "put(q47world:getCameraUpVector(A), q47world:getCameraLookAt(A), q47world:getCameraOffset(A))\n"
                "put(q47world:getCameraType(A))\n"
                "local cases = {{'LookAt', '1 2 3.25'}, {'UpVector', '0 0 1'}, {'Offset', '0.5'},\n"
                "               {'NearClip', 5}, {'FarClip', 50}, {'FOV', -2}, {'Type', 'Pivot'}}\n"
                "for _, c in ipairs(cases) do\n"
                "  q47world['setCamera' .. c[1]](q47world, B, c[2])\n"
                "  put(c[1], q47world['getCamera' .. c[1]](q47world, B))\n"
                "end\n"
                "put(q47world:getCameraType(A), q47world:getCameraFOV(A))\n"),
            "2.5 1 2000 |0.000 1.000 0.000 0.000 0.000 0.000 0.000 0.000 0.000 |unknown |"
            "LookAt 1.000 2.000 3.250 |UpVector 0.000 0.000 1.000 |Offset 0.500 0.000 0.000 |NearClip 5 |"
            "FarClip 50 |FOV -2 |Type Pivot |unknown 2.5 |");
}

TEST_F(q47worldCamerasTest, UnknownIdsAndBadArgumentsAreScriptErrors) {
  const char kNotFound[] = "[CWorldMap::GetUnit] Unit not found.";
  // A unit's id, an upper-case id and an id no map has are not cameras.
  const char* const calls[] = {
      "q47world:getCameraLookAt(U)",          "q47world:setCameraFOV('nope', 2)",
      "q47world:setCameraType(U, 'fps')",     "q47world:setActiveCameraId(U)",
      "q47world:setActiveCameraId(string.upper(A))", "q47world:getActiveCameraName()",
  };
  // The last call fails for another reason than the rest: no camera has been made active yet.
  for (const char* call : calls) EXPECT_EQ(kNotFound, ErrorOfScript(call)) << call;
  Run("q47world:setActiveCameraId(A)");
  // Removing the active camera brings back the same error for calls that need it, so scripts see
  // one text whether the camera is gone or was never set.
  world->GetCameras().Remove("aaaaaaaa-0000-0000-0000-000000000000");
  EXPECT_EQ(kNotFound, ErrorOfScript("q47world:getActiveCameraName()"));
  EXPECT_EQ(kNotFound, ErrorOfScript("q47world:setActiveCameraAutoProcessed(true)"));
  // Asking for the auto-processed state needs no camera and still answers. The pcall lines count
  // q47world as argument 1, so a bad first script argument is reported as #2 and a bad clip value
  // as #3. Types are checked strictly: the number 1 is no boolean and the string '1' is no number.
  EXPECT_EQ(Run("put(q47world:isActiveCameraAutoProcessed())\n"
                "put(pcall(q47world.changeActiveCameraId, q47world, 1))\n"
                "put(pcall(q47world.setCameraNearClip, q47world, A, '1'))\n"
                "put(pcall(q47world.setActiveCameraAutoProcessed, q47world, 'x'))\n"),
            "true |false bad argument #2 to `?' (bad argument) |false bad argument #3 to `?' (bad argument) |"
            "false bad argument #2 to `?' (bad argument) |");
}

TEST_F(q47worldCamerasTest, ActiveCameraCyclesAndTypeChangesReactivate) {
  // With no camera active, the first step forward lands on cam-b, not cam-a. The next steps give
  // cam-c and wrap round to cam-a, and one step back wraps to cam-c again.
  EXPECT_EQ(Run("q47world:changeActiveCameraId(true) put(q47world:getActiveCameraName())\n"
                "q47world:changeActiveCameraId(true) put(q47world:getActiveCameraName())\n"
                "q47world:changeActiveCameraId(true) put(q47world:getActiveCameraName())\n"
                "q47world:changeActiveCameraId(false) put(q47world:getActiveCameraName())\n"
                "q47world:setActiveCameraId(B) put(q47world:getActiveCameraId() == B)\n"
                "put(q47world:isActiveCameraAutoProcessed())\n"
                "q47world:setActiveCameraAutoProcessed(true) put(q47world:isActiveCameraAutoProcessed())\n"),
            "cam-b |cam-c |cam-a |cam-c |true |false |true |");
  // B is active and auto-processed here, but its type is still the default, so the satellite
  // camera does not listen for ticks.
  EXPECT_FALSE(CEventPublisher<CTickEvent>::IsRegistered(&world->GetSatelliteCamera()));
  // A is not the active camera, so its new type has no effect on who receives ticks.
  Run("q47world:setCameraType(A, 'satellite')");
  EXPECT_FALSE(CEventPublisher<CTickEvent>::IsRegistered(&world->GetSatelliteCamera()));
  // B is active, so the new type takes effect at once, without activating the camera again.
  Run("q47world:setCameraType(B, 'satellite')");
  EXPECT_TRUE(CEventPublisher<CTickEvent>::IsRegistered(&world->GetSatelliteCamera()));
  Run("q47world:setActiveCameraAutoProcessed(false)");
  EXPECT_FALSE(CEventPublisher<CTickEvent>::IsRegistered(&world->GetSatelliteCamera()));
}

TEST_F(q47worldCamerasTest, FactorSettersWriteEveryHolder) {
  // The border size is a float widened to a double, so 0.05 prints as 0.050000000745058, while
  // 0.25 is exact and prints short. A negative zoom factor is accepted as given.
  EXPECT_EQ(Run("put(q47world:getCameraAutoMoveFactor(), q47world:getCameraAutoRotateFactor(),\n"
                "    q47world:getCameraAutoBorderSize(), q47world:getCameraAutoZoomFactor())\n"
                "q47world:setCameraAutoMoveFactor(3) q47world:setCameraAutoRotateFactor(90)\n"
                "q47world:setCameraAutoBorderSize(0.25) q47world:setCameraAutoZoomFactor(-2)\n"
                "put(q47world:getCameraAutoMoveFactor(), q47world:getCameraAutoRotateFactor(),\n"
                "    q47world:getCameraAutoBorderSize(), q47world:getCameraAutoZoomFactor())\n"
                "put(q47world:getCameraAutoMoveFactor(), q47world:getCameraAutoZoomFactor())\n"),
            "10 45 0.050000000745058 1 |3 90 0.25 -2 |3 -2 |");
  // A script getter returns one number per factor, so the cameras that share a factor are also
  // checked directly; a setter that missed one of them would otherwise go unnoticed.
  EXPECT_EQ(3.0f, world->GetSatelliteCamera().GetMoveFactor());
  EXPECT_EQ(90.0f, world->GetPivotCamera().GetRotateFactor());
  EXPECT_EQ(0.25f, world->GetPivotCamera().GetBorderSize());
}
