/*
 * Checks a camera's defaults, its record's way through a file and back, and the line it draws in
 * edit mode. For the drawing, CDrawingCamera records DrawLine calls instead of making them, and
 * DrawFrame publishes the post-scene event by hand, so no frame has to be rendered. The subscriber
 * count of that event shows whether the camera joined or left.
 */
#include <gtest/gtest.h>

#include <vector>

#include "WorldTestSupport.h"
#include "core/EventPublisher.h"
#include "graphics/GraphicsEngine.h"
#include "host/ArchiveTestSupport.h"
#include "world/Camera.h"

using namespace ArchiveTest;

namespace {

// A camera that records the lines it draws.
class CDrawingCamera : public CCamera {
 public:
  std::vector<std::string> lines;

 protected:
  void DrawLine(const CVector3f& start, const CVector3f& end, const CColor& color) override {
    lines.push_back(start.ToString() + " > " + end.ToString() + " " + color.ToString());
  }
};

// Clears first, so the result holds this one event's lines; it is empty both when the camera is
// not subscribed and when it chose not to draw.
std::vector<std::string> DrawFrame(CDrawingCamera& camera) {
  camera.lines.clear();
  CEventPublisher<CDrawPostSceneEvent>::Publish(CDrawPostSceneEvent{}, false);
  return camera.lines;
}

}  // namespace

TEST(Camera, NewCameraDefaultsAndRecordRoundTrip) {
  CCamera camera;
  EXPECT_EQ("unknown", camera.GetCameraType());
  EXPECT_EQ(1.0f, camera.GetNearClip());
  EXPECT_EQ(2000.0f, camera.GetFarClip());
  EXPECT_EQ(2.5f, camera.GetFOV());
  EXPECT_EQ("0.000 1.000 0.000", camera.GetUpVector().ToString());
  EXPECT_FALSE(camera.IsCollidable());

  camera.SetCameraType("fps");
  camera.SetNearClip(0.5f);
  camera.SetFarClip(900);
  camera.SetFOV(3);
  camera.SetLookAt(CVector3f(1, 2, 3));
  camera.SetUpVector(CVector3f(0, 0, 1));
  camera.SetOffset(CVector3f(0, 1.5f, 0));
  std::string path = TempPath("camera.txt");
  // The second pass overwrites the same file with the text flag off; loading is told nothing of
  // the format and must find it out itself.
  for (bool text : {true, false}) {
    ASSERT_TRUE(SaveRecordFile(camera, path, text));
    CCamera read;
    EXPECT_TRUE(LoadRecordFile(read, path));
    EXPECT_EQ(camera.GetId(), read.GetId());
    EXPECT_EQ("fps", read.GetCameraType());
    EXPECT_EQ(0.5f, read.GetNearClip());
    EXPECT_EQ(900.0f, read.GetFarClip());
    EXPECT_EQ(3.0f, read.GetFOV());
    EXPECT_EQ("1.000 2.000 3.000", read.GetLookAt().ToString());
    EXPECT_EQ("0.000 0.000 1.000", read.GetUpVector().ToString());
    EXPECT_EQ("0.000 1.500 0.000", read.GetOffset().ToString());
  }
}

// A visible camera in edit mode that is not active draws one yellow line from
// its node to its look-at point per frame.
TEST(Camera, EditModeDrawsTheViewLineUnlessActiveOrHidden) {
  CDrawingCamera camera;
  camera.SetPosition(CVector3f(1, 0, 0));
  camera.SetOffset(CVector3f(0, 2, 0));
  camera.SetLookAt(CVector3f(5, 5, 5));
  EXPECT_TRUE(DrawFrame(camera).empty());

  camera.SetEditMode(true);
  // Setting the flag again must not subscribe a second time, or the line would be drawn twice per
  // frame.
  camera.SetEditMode(true);
  EXPECT_EQ(1u, CEventPublisher<CDrawPostSceneEvent>::GetCount());
  // The line starts at position plus offset: (1, 0, 0) + (0, 2, 0) = (1, 2, 0).
  EXPECT_EQ(std::vector<std::string>{"1.000 2.000 0.000 > 5.000 5.000 5.000 1.00 1.00 0.00 1.00"},
            DrawFrame(camera));

  camera.SetVisible(false);
  EXPECT_TRUE(DrawFrame(camera).empty());
  camera.SetVisible(true);
  EXPECT_EQ(1u, DrawFrame(camera).size());

  GetGraphicsEngineInstance()->SetActiveCamera(&camera);
  EXPECT_TRUE(DrawFrame(camera).empty());
  // The engine must let go of the camera before this local object ends.
  GetGraphicsEngineInstance()->SetActiveCamera(nullptr);

  // A copy is not subscribed; clearing the flag unsubscribes.
  CCamera copy(camera);
  EXPECT_EQ(1u, CEventPublisher<CDrawPostSceneEvent>::GetCount());
  camera.SetEditMode(false);
  EXPECT_EQ(0u, CEventPublisher<CDrawPostSceneEvent>::GetCount());
}
