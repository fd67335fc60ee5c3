// Exact pixels of the software renderer, under an X server.
#include "GraphicsTestSupport.h"
#include "graphics/textures/RenderTarget.h"

using namespace GraphicsTest;
using namespace irr;

namespace {

using PixelTest = SoftwareTest;

// Every pixel of the image, compared with `expected` (alpha ignored); the
// first difference is reported.
void ExpectAllPixels(video::IImage* image, const std::function<video::SColor(u32, u32)>& expected) {
  ASSERT_NE(nullptr, image);
  const core::dimension2d<u32> size = image->getDimension();
  for (u32 y = 0; y < size.Height; ++y)
    for (u32 x = 0; x < size.Width; ++x) {
      const video::SColor pixel = image->getPixel(x, y);
      const video::SColor want = expected(x, y);
      if ((pixel.color & 0xFFFFFF) != (want.color & 0xFFFFFF)) {
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << pixel.color << ", expected "
                      << want.color;
        return;
      }
    }
}

// trunc(channel * 255) of the colour set as back colour.
const CColor kBack(0.2f, 0.4f, 0.6f, 1.0f);
const video::SColor kBackPixel(255, 51, 102, 153);

}  // namespace

TEST_F(PixelTest, FrameIsClearedToTheBackColour) {
  engine->SetBackColor(kBack);
  bool windowActive = true;
  ScopedListener<CTickEvent> tick([&](const CTickEvent& e) { return windowActive = e.windowActive, false; });
  engine->DrawFrame();
  // The window of a virtual server never gets the focus.
  EXPECT_FALSE(windowActive);
  video::IImage* shot = Driver()->createScreenShot();
  EXPECT_EQ(640u, shot->getDimension().Width);
  ExpectAllPixels(shot, [](u32, u32) { return kBackPixel; });
  shot->drop();
}

// A target drawn from a camera facing a red cube holds the cube in its
// middle and the back colour at its corners; the frame, whose own camera
// looks away, keeps the back colour everywhere.
TEST_F(PixelTest, TargetShowsItsCameraAndTheFrameKeepsTheBackColour) {
  engine->SetBackColor(kBack);
  scene::IMeshSceneNode* cube = Scene()->addCubeSceneNode(10);
  cube->setMaterialFlag(video::EMF_LIGHTING, false);
  Scene()->getMeshManipulator()->setVertexColors(cube->getMesh(), video::SColor(255, 255, 0, 0));
  Scene()->addCameraSceneNode(nullptr, core::vector3df(0, 0, -30), core::vector3df(0, 0, -60));
  scene::ICameraSceneNode* camera =
      Scene()->addCameraSceneNode(nullptr, core::vector3df(0, 0, -30), core::vector3df(0, 0, 0), -1, false);
  camera->setName("camera-id");
  ASSERT_TRUE(engine->CreateRenderTarget("t", CPoint2f(64, 64), "camera-id"));
  engine->DrawFrame();

  video::ITexture* texture = engine->GetRenderTarget("t").GetTexture();
  ASSERT_EQ(video::ECF_A8R8G8B8, texture->getColorFormat());
  const u32* pixels = static_cast<const u32*>(texture->lock(video::ETLM_READ_ONLY));
  ASSERT_NE(nullptr, pixels);
  const u32 pitch = texture->getPitch() / 4;
  EXPECT_EQ(0xFF0000u, pixels[32 * pitch + 32] & 0xFFFFFF);
  EXPECT_EQ(kBackPixel.color & 0xFFFFFF, pixels[0] & 0xFFFFFF);
  EXPECT_EQ(kBackPixel.color & 0xFFFFFF, pixels[63 * pitch + 63] & 0xFFFFFF);
  texture->unlock();

  video::IImage* shot = Driver()->createScreenShot();
  ExpectAllPixels(shot, [](u32, u32) { return kBackPixel; });
  shot->drop();
}

TEST_F(PixelTest, ScreenShotFileHoldsTheFrame) {
  engine->SetBackColor(kBack);
  scene::IMeshSceneNode* cube = Scene()->addCubeSceneNode(10);
  cube->setMaterialFlag(video::EMF_LIGHTING, false);
  Scene()->getMeshManipulator()->setVertexColors(cube->getMesh(), video::SColor(255, 0, 255, 0));
  Scene()->addCameraSceneNode(nullptr, core::vector3df(0, 0, -30), core::vector3df(0, 0, 0));
  engine->DrawFrame();
  const std::string path = ScratchPath("screenshot.bmp");
  ASSERT_TRUE(engine->SaveScreenshot(path));
  video::IImage* shot = Driver()->createScreenShot();
  video::IImage* file = Driver()->createImageFromFile(path.c_str());
  ASSERT_NE(nullptr, file);
  EXPECT_EQ(shot->getDimension(), file->getDimension());
  ExpectAllPixels(file, [&](u32 x, u32 y) { return shot->getPixel(x, y); });
  // The cube is there, and so is the back colour.
  EXPECT_EQ(0x00FF00u, shot->getPixel(320, 240).color & 0xFFFFFF);
  EXPECT_EQ(kBackPixel.color & 0xFFFFFF, shot->getPixel(0, 0).color & 0xFFFFFF);
  file->drop();
  shot->drop();
  EXPECT_FALSE(engine->SaveScreenshot("/nonexistent-folder/shot.bmp"));
}

// The ambient colour lights every lit surface, also once the scene manager
// has drawn the scene.
TEST_F(PixelTest, AmbientColourLightsLitSurfaces) {
  engine->SetBackColor(kBack);
  scene::IMeshSceneNode* cube = Scene()->addCubeSceneNode(10);
  video::SMaterial& material = cube->getMaterial(0);
  material.ColorMaterial = video::ECM_NONE;
  material.AmbientColor = video::SColor(255, 255, 255, 255);
  material.DiffuseColor = video::SColor(255, 0, 0, 0);
  Scene()->addCameraSceneNode(nullptr, core::vector3df(0, 0, -30), core::vector3df(0, 0, 0));
  engine->SetAmbientColor(CColor(0.5f, 0.25f, 0, 1));
  engine->DrawFrame();
  video::IImage* shot = Driver()->createScreenShot();
  const video::SColor centre = shot->getPixel(320, 240);
  EXPECT_NEAR(127, static_cast<int>(centre.getRed()), 1);
  EXPECT_NEAR(63, static_cast<int>(centre.getGreen()), 1);
  EXPECT_EQ(0u, centre.getBlue());
  shot->drop();
}
