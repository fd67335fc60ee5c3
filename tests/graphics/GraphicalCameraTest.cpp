// The camera's graphical part: its settings, its moves and its record.
#include <cmath>

#include "GraphicalEntityTestSupport.h"
#include "GraphicalFixtures.h"
#include "graphics/entities/GraphicalCamera.h"

using namespace GraphicsTest;
using namespace irr;

namespace {

using Camera = CTestGraphicalEntity<CGraphicalCamera>;

class GraphicalCameraTest : public EngineTest {
 protected:
  // Runs after the test body has returned, so the cameras, which are locals there, are already
  // destroyed.
  void TearDown() override {
    engine->ClearScene();
    EngineTest::TearDown();
  }
  scene::ICameraSceneNode* NodeOf(Camera& camera) {
    // The cast is unchecked, so the part must have a camera node; a null node stays null, which
    // the callers can test for.
    return static_cast<scene::ICameraSceneNode*>(camera.GetNode());
  }
};

}  // namespace

TEST(GraphicalCamera, DefaultsResetAndRecord) {
  Camera camera;
  EXPECT_EQ("", camera.GetCameraType());
  EXPECT_EQ(Tokens(std::string(BaseRecord()) +
                   "-Near 1.000000 -Far 2000.000000 -FOV 2.500000 -LookAt 0.000000 0.000000 0.000000 "
                   "-Up 0.000000 1.000000 0.000000 -Offset 0.000000 0.000000 0.000000 -Type \"\""),
            Tokens(SaveRecord(camera)));
  camera.SetCameraType("fps");
  camera.SetNearClip(2);
  camera.SetOffset(CVector3f(0, 1, 0));
  camera.SetUpVector(CVector3f(0, 0, 1));
  Camera loaded;
  // Both calls use the default version 1010, so the offset is part of the record.
  LoadRecord(loaded, SaveRecord(camera));
  EXPECT_EQ("fps", loaded.GetCameraType());
  EXPECT_EQ(2.0f, loaded.GetNearClip());
  EXPECT_EQ("0.000 1.000 0.000", loaded.GetOffset().ToString());
  EXPECT_EQ("0.000 0.000 1.000", loaded.GetUpVector().ToString());

  // Before offsets were saved: the offset stays as it was.
  const std::string old = SaveRecord(camera, 1004);
  EXPECT_EQ(std::string::npos, old.find("-Offset"));
  Camera older;
  // A value other than the default zero shows that loading leaves the offset alone and doesn't
  // reset it.
  older.SetOffset(CVector3f(5, 5, 5));
  LoadRecord(older, old, 1004);
  EXPECT_EQ("5.000 5.000 5.000", older.GetOffset().ToString());

  older.Reset();
  // Reset doesn't restore the type of a new camera, which is empty.
  EXPECT_EQ("unknown", older.GetCameraType());
  EXPECT_EQ("0.000 0.000 0.000", older.GetOffset().ToString());
  EXPECT_EQ(2.5f, older.GetFOV());
}

// Moves from the camera at the origin; the look-at point goes along.
TEST(GraphicalCamera, MovesCarryTheLookAtPoint) {
  // Each move goes amount times factor along its axis. Forward uses the view direction at length
  // 1: 10 * 0.05 gives 0.5, although the look-at point is 10 away. MoveUp uses the up vector at
  // its own length, so (0, 2, 0) moves by 2.
  struct Case {
    const char* name;
    CVector3f lookAt, up;
    void (CGraphicalCamera::*move)(float, float);
    float amount, factor;
    const char* position;
    const char* lookAtAfter;
  } cases[] = {
      {"forward", {0, 0, 10}, {0, 1, 0}, &CGraphicalCamera::MoveForward, 10, 0.05f, "0.000 0.000 0.500",
       "0.000 0.000 10.500"},
      {"strafe", {0, 0, 1}, {0, 1, 0}, &CGraphicalCamera::Strafe, 1, 1, "-1.000 0.000 0.000", "-1.000 0.000 1.000"},
      {"up, unnormalised", {0, 0, 1}, {0, 2, 0}, &CGraphicalCamera::MoveUp, 1, 1, "0.000 2.000 0.000",
       "0.000 2.000 1.000"},
      // No view direction: nothing moves, and nothing becomes NaN.
      {"forward on the spot", {0, 0, 0}, {0, 1, 0}, &CGraphicalCamera::MoveForward, 1, 1, "0.000 0.000 0.000",
       "0.000 0.000 0.000"},
      {"strafe along up", {0, 5, 0}, {0, 1, 0}, &CGraphicalCamera::Strafe, 1, 1, "0.000 0.000 0.000",
       "0.000 5.000 0.000"},
  };
  for (const Case& c : cases) {
    Camera camera;
    camera.SetLookAt(c.lookAt);
    camera.SetUpVector(c.up);
    (camera.*c.move)(c.amount, c.factor);
    EXPECT_EQ(c.position, camera.GetPosition().ToString()) << c.name;
    EXPECT_EQ(c.lookAtAfter, camera.GetLookAt().ToString()) << c.name;
  }
  // Position and look-at point coincide at the origin, so there is no direction to normalise, and
  // both vectors must come out as zero.
  Camera still;
  EXPECT_EQ("0.000 0.000 0.000", still.GetDirection().ToString());
  EXPECT_EQ("0.000 0.000 0.000", still.GetLeft().ToString());
}

TEST(GraphicalCamera, YawAndPitchTurnTheLookAtPointAboutTheCamera) {
  Camera camera;
  camera.SetPosition(CVector3f(1, 0, 0));
  camera.SetLookAt(CVector3f(1, 0, 10));
  // 45 times 2 is a turn of 90 degrees: the offset (0, 0, 10) becomes (-10, 0, 0), and adding the
  // camera's x of 1 gives -9.
  camera.Yaw(45, 2);
  EXPECT_NEAR(-9.0f, camera.GetLookAt().x, 1e-3f);
  EXPECT_NEAR(0.0f, camera.GetLookAt().z, 1e-3f);
  EXPECT_EQ("1.000 0.000 0.000", camera.GetPosition().ToString());
  // The yaw has moved the look-at point, so it is put back in front before the pitch, which turns
  // (0, 0, 10) up to (0, 10, 0).
  camera.SetLookAt(CVector3f(1, 0, 10));
  camera.Pitch(90, 1);
  EXPECT_NEAR(10.0f, camera.GetLookAt().y, 1e-3f);
}

// The node gets pi / divisor; a divisor of 0 or less is kept but the node
// keeps the view it had.
TEST_F(GraphicalCameraTest, TheFieldOfViewIsADivisorOfPi) {
  ASSERT_TRUE(InitNull());
  Camera camera;
  camera.SetOffset(CVector3f(0, 3, 0));
  camera.SetPosition(CVector3f(1, 0, 0));
  engine->Add(&camera);
  scene::ICameraSceneNode* node = NodeOf(camera);
  ASSERT_NE(nullptr, node);
  EXPECT_FLOAT_EQ(3.0f, node->getPosition().Y) << "node = position + offset";
  // 180 / 2.5 is 72 degrees. The zoom then takes 0.5 * 1 off the divisor, and 180 / 2 is 90. The
  // tolerance also absorbs the shortened pi.
  EXPECT_NEAR(72.0, node->getFOV() * 180.0 / 3.14159, 1e-3);
  camera.Zoom(0.5f, 1);
  EXPECT_FLOAT_EQ(2.0f, camera.GetFOV());
  EXPECT_NEAR(90.0, node->getFOV() * 180.0 / 3.14159, 1e-3);
  for (float divisor : {0.0f, -1.0f, NAN}) {
    camera.SetFOV(divisor);
    // NaN is unequal even to itself, so its pass needs the second condition.
    EXPECT_TRUE(camera.GetFOV() == divisor || std::isnan(divisor));
    EXPECT_NEAR(90.0, node->getFOV() * 180.0 / 3.14159, 1e-3);
  }
  // No frame is drawn between these setters and the checks: the values must reach the node at
  // once.
  camera.SetNearClip(0.5f);
  camera.SetFarClip(500);
  camera.SetUpVector(CVector3f(0, 0, 1));
  camera.SetLookAt(CVector3f(4, 4, 4));
  EXPECT_FLOAT_EQ(0.5f, node->getNearValue());
  EXPECT_FLOAT_EQ(500.0f, node->getFarValue());
  EXPECT_FLOAT_EQ(1.0f, node->getUpVector().Z);
  EXPECT_FLOAT_EQ(4.0f, node->getTarget().X);
  // A camera added with a divisor the node cannot take keeps the default view.
  Camera wide("wide");
  wide.SetFOV(0);
  engine->Add(&wide);
  EXPECT_TRUE(std::isfinite(NodeOf(wide)->getFOV()));
}

TEST_F(GraphicalCameraTest, ActivateMakesTheCameraActive) {
  ASSERT_TRUE(InitNull());
  Camera first("first"), second("second");
  engine->Add(&first);
  engine->Add(&second);
  // The camera added last is the active one until another is activated.
  EXPECT_EQ(&second, engine->GetActiveCamera());
  first.Activate();
  EXPECT_EQ(&first, engine->GetActiveCamera());
  // The engine's record and the scene manager's own active camera must change together.
  EXPECT_EQ(first.GetNode(), Scene()->getActiveCamera());
}
