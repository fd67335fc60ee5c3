// Entity nodes as the software renderer draws them, under an X server.
#include "GraphicalEntityTestSupport.h"
#include "GraphicalFixtures.h"
#include "graphics/entities/GraphicalCamera.h"
#include "graphics/entities/GraphicalSky.h"
#include "graphics/entities/GraphicalUnit.h"

using namespace GraphicsTest;
using namespace irr;

namespace {

class EntityPixelTest : public SoftwareTest {
 protected:
  void TearDown() override {
    // Clears the scene ahead of the base teardown, and only while a device exists.
    if (engine->HasDevice()) engine->ClearScene();
    SoftwareTest::TearDown();
  }

  // A texture of one colour under `name`.
  void AddSolidTexture(const std::string& name, video::SColor colour) {
    video::IImage* image = Driver()->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(16, 16));
    image->fill(colour);
    Driver()->addTexture(name.c_str(), image);
    // createImage gives this function its own reference, to be dropped once the texture is
    // registered.
    image->drop();
  }

  // How many pixels of the frame differ from `colour` (alpha ignored).
  int PixelsOtherThan(video::SColor colour) {
    video::IImage* shot = Driver()->createScreenShot();
    int count = 0;
    // The mask cuts off the top byte: green (255, 0, 200, 0) is 0xFF00C800 and is compared as
    // 0x00C800.
    for (u32 y = 0; y < shot->getDimension().Height; ++y)
      for (u32 x = 0; x < shot->getDimension().Width; ++x)
        count += (shot->getPixel(x, y).color & 0xFFFFFF) != (colour.color & 0xFFFFFF) ? 1 : 0;
    shot->drop();
    return count;
  }
};

}  // namespace

TEST_F(EntityPixelTest, ASkyOfOneColourFillsTheFrame) {
  const video::SColor green(255, 0, 200, 0);
  AddSolidTexture("green-face", green);
  CTestGraphicalEntity<CGraphicalSky> sky("sky");
  // Each face gets the same texture, so the expected frame doesn't depend on which faces the
  // slanted view takes in.
  for (int face = 0; face < CGraphicalSky::FaceCount; ++face) sky.SetFaceName(face, "green-face");
  CTestGraphicalEntity<CGraphicalCamera> camera("camera");
  camera.SetLookAt(CVector3f(1, 0.5f, 3));
  engine->Add(&camera);
  engine->Add(&sky);
  ASSERT_NE(nullptr, sky.GetNode());
  engine->DrawFrame();
  EXPECT_EQ(0, PixelsOtherThan(green));
}

TEST_F(EntityPixelTest, AHiddenUnitLeavesNoPixels) {
  engine->SetBackColor(CColor(0.2f, 0.4f, 0.6f, 1.0f));
  // The same colour in bytes: 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153.
  const video::SColor back(255, 51, 102, 153);
  CTestGraphicalEntity<CGraphicalCamera> camera("camera");
  camera.SetPosition(CVector3f(0, 0, -10));
  engine->Add(&camera);
  CTestGraphicalEntity<CGraphicalUnit> unit("unit");
  unit.SetModelName(WriteObjCube());
  engine->Add(&unit);
  ASSERT_NE(nullptr, unit.GetNode());
  engine->DrawFrame();
  // Without this lower bound, the zero expected after hiding would also pass for a cube that was
  // never in view. The camera at z = -10 looks at the origin, where the cube lies.
  EXPECT_LT(1000, PixelsOtherThan(back)) << "the cube is drawn while visible";
  unit.SetVisible(false);
  engine->DrawFrame();
  EXPECT_EQ(0, PixelsOtherThan(back));
}
