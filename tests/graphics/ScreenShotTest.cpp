// Screenshot files hold what the window shows, opaque, on the software
// renderer and on OpenGL (Mesa's software rasteriser), under an X server: a
// back colour whose alpha is 0 and a rectangle drawn with alpha 0.5 over it
// leave their alpha in the frame buffer, never in the file.
#include <functional>

#include "GraphicsTestSupport.h"

using namespace GraphicsTest;
using namespace irr;

namespace {

const CColor kShotBack(0.2f, 0.4f, 0.6f, 0.0f);
const u32 kShotBackPixel = 0x336699;
const u32 kGreen = 0x00FF00;

class ScreenShotTest : public EngineTest {
 protected:
  void Open(const char* driver) {
    if (!HasDisplay()) GTEST_SKIP() << "needs an X server";
    if (!engine->Init(driver, 160, 120, false, 32, false, false, false, 1000, false))
      GTEST_SKIP() << "no " << driver << " here";
    engine->SetBackColor(kShotBack);
    // A green cube in the middle, unlit, and a half-transparent red
    // rectangle over the upper left quarter.
    scene::IMeshSceneNode* cube = Scene()->addCubeSceneNode(10);
    cube->setMaterialFlag(video::EMF_LIGHTING, false);
    Scene()->getMeshManipulator()->setVertexColors(cube->getMesh(), video::SColor(255, 0, 255, 0));
    Scene()->addCameraSceneNode(nullptr, core::vector3df(0, 0, -30), core::vector3df(0, 0, 0));
  }
  // One frame with the rectangle drawn over the GUI; `during` runs in the
  // frame's Tick.
  void DrawFrame(const std::function<void()>& during = [] {}) {
    ScopedListener<CDrawPostGuiEvent> hud([&](const CDrawPostGuiEvent&) {
      engine->Draw2DRectangle(CRect4f(0, 0, 0.5f, 0.5f), CColor(1, 0, 0, 0.5f));
      return false;
    });
    ScopedListener<CTickEvent> tick([&](const CTickEvent&) { return during(), false; });
    engine->DrawFrame();
  }
  // The file as saved: opaque everywhere, the back colour in the lower
  // corners, the cube in the middle, and red mixed with the back colour
  // under the rectangle; the same pixels whatever the format.
  void ExpectFramesFile(const std::string& path) {
    video::IImage* image = Driver()->createImageFromFile(path.c_str());
    ASSERT_NE(nullptr, image) << path;
    EXPECT_EQ(core::dimension2d<u32>(160, 120), image->getDimension());
    for (u32 y = 0; y < 120; ++y)
      for (u32 x = 0; x < 160; ++x)
        if (image->getPixel(x, y).getAlpha() != 255) {
          ADD_FAILURE() << path << ": pixel " << x << "," << y << " has alpha " << image->getPixel(x, y).getAlpha();
          image->drop();
          return;
        }
    EXPECT_EQ(kShotBackPixel, image->getPixel(0, 119).color & 0xFFFFFF) << path;
    EXPECT_EQ(kShotBackPixel, image->getPixel(159, 119).color & 0xFFFFFF) << path;
    EXPECT_EQ(kGreen, image->getPixel(80, 60).color & 0xFFFFFF) << path;
    const video::SColor mixed = image->getPixel(10, 10);
    EXPECT_NEAR(153, static_cast<int>(mixed.getRed()), 2) << path;
    EXPECT_NEAR(51, static_cast<int>(mixed.getGreen()), 2) << path;
    EXPECT_NEAR(76, static_cast<int>(mixed.getBlue()), 2) << path;
    image->drop();
  }
  void FileHoldsTheFrameOpaque() {
    DrawFrame();
    for (const char* name : {"shot.png", "shot.bmp", "shot.tga"}) {
      const std::string path = ScratchPath(name);
      ASSERT_TRUE(engine->SaveScreenshot(path)) << name;
      ExpectFramesFile(path);
    }
    EXPECT_FALSE(engine->SaveScreenshot("/nonexistent-folder/shot.png"));
  }
  // Taken in the frame's Tick, once the frame has been shown, and again
  // between frames.
  void FileTakenInATickHoldsTheFrame() {
    const std::string inTick = ScratchPath("tick.png");
    bool saved = false;
    DrawFrame([&] { saved = engine->SaveScreenshot(inTick); });
    ASSERT_TRUE(saved);
    ExpectFramesFile(inTick);
    DrawFrame();
    const std::string between = ScratchPath("between.png");
    ASSERT_TRUE(engine->SaveScreenshot(between));
    ExpectFramesFile(between);
  }
};

class SoftwareScreenShotTest : public ScreenShotTest {
 protected:
  void SetUp() override {
    ScreenShotTest::SetUp();
    Open("SOFTWARE");
  }
};

class OpenGlScreenShotTest : public ScreenShotTest {
 protected:
  void SetUp() override {
    ScreenShotTest::SetUp();
    Open("OPENGL");
  }
};

using NullScreenShotTest = EngineTest;

}  // namespace

TEST_F(SoftwareScreenShotTest, FileHoldsTheFrameOpaque) { FileHoldsTheFrameOpaque(); }
TEST_F(SoftwareScreenShotTest, FileTakenInATickHoldsTheFrame) { FileTakenInATickHoldsTheFrame(); }
TEST_F(OpenGlScreenShotTest, FileHoldsTheFrameOpaque) { FileHoldsTheFrameOpaque(); }
TEST_F(OpenGlScreenShotTest, FileTakenInATickHoldsTheFrame) { FileTakenInATickHoldsTheFrame(); }

TEST_F(NullScreenShotTest, NoDeviceAndTheNullDriverWriteNothing) {
  const std::string path = ScratchPath("null.png");
  EXPECT_FALSE(engine->SaveScreenshot(path));
  ASSERT_TRUE(InitNull());
  EXPECT_FALSE(engine->SaveScreenshot(path));
  EXPECT_EQ("", TestSupport::ReadFile(path));
}
