// What drawing puts on the screen, pixel for pixel, on the software renderer
// under an X server. It fills [x1, x2) x [y1, y2) and draws both end pixels
// of a line.
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

#include "GraphicsTestSupport.h"
#include "graphics/drawing/ShaderCallbacks.h"
#include "graphics/textures/TextureLocks.h"

using namespace GraphicsTest;
using namespace irr;

namespace {

const CColor kRed(1, 0, 0, 1);

// Tests pass a drawing lambda to Frame and hand the picture to ExpectRedExactly, or read single
// pixels themselves. Coordinates given to the engine are fractions of a 640 x 480 screen.
class DrawingPixelTest : public SoftwareTest {
 protected:
  // One frame whose DrawPostGui (or, for 3D drawing in the camera's view,
  // DrawPostScene) runs `draw`, then the screen's pixels.
  video::IImage* Frame(const std::function<void()>& draw, bool afterScene = false) {
    // Both lambdas capture `draw` and `afterScene` by reference, so the listeners must not outlive
    // this call. Both are registered for each frame, and the flag decides which of them draws.
    ScopedListener<CDrawPostSceneEvent> scene([&](const CDrawPostSceneEvent&) {
      if (afterScene) draw();
      return false;
    });
    ScopedListener<CDrawPostGuiEvent> gui([&](const CDrawPostGuiEvent&) {
      if (!afterScene) draw();
      return false;
    });
    engine->DrawFrame();
    // The caller owns the picture and has to drop it.
    return Driver()->createScreenShot();
  }
  // Every pixel is red exactly where `inside` says.
  void ExpectRedExactly(video::IImage* image, const std::function<bool(u32, u32)>& inside) {
    // A failed assertion here leaves this helper only; the calling test goes on to its next frame.
    ASSERT_NE(nullptr, image);
    for (u32 y = 0; y < 480; ++y)
      for (u32 x = 0; x < 640; ++x) {
        // The mask removes alpha, so only the colour channels decide whether a pixel counts as
        // red.
        const bool red = (image->getPixel(x, y).color & 0xFFFFFF) == 0xFF0000;
        // Checks both directions: a red pixel outside the shape fails as well as a missing one
        // inside. The first mismatch ends the scan, so a wrong frame gives one failure instead of
        // up to 307200, and the picture is dropped on this way out too.
        if (red != inside(x, y)) {
          ADD_FAILURE() << "pixel " << x << "," << y << (red ? " is red" : " is not red");
          image->drop();
          return;
        }
      }
    image->drop();
  }
};

TEST_F(DrawingPixelTest, RectanglesFillTheirPixelsAndClipToTheClipRectangle) {
  // 0.25 and 0.5 of 640 are 160 and 320, of 480 they are 120 and 240. The right and bottom edges
  // are exclusive, hence 319 and 239.
  ExpectRedExactly(Frame([&] { engine->Draw2DRectangle(CRect4f(0.25f, 0.25f, 0.5f, 0.5f), kRed); }),
                   [](u32 x, u32 y) { return x >= 160 && x <= 319 && y >= 120 && y <= 239; });
  ExpectRedExactly(
      Frame([&] { engine->Draw2DRectangleClipped(CRect4f(0, 0, 1, 1), CRect4f(0, 0, 0.5f, 1), kRed); }),
      [](u32 x, u32) { return x < 320; });
  // An all-zero clip rectangle means no clipping.
  ExpectRedExactly(Frame([&] { engine->Draw2DRectangleClipped(CRect4f(0, 0, 1, 1), CRect4f(), kRed); }),
                   [](u32, u32) { return true; });
  // With the same red at all four corners the gradient is flat, so the result shows the clipping
  // alone: the lower right quarter, from pixel 320,240 on.
  ExpectRedExactly(Frame([&] {
                     engine->Draw2DRectangleGradientClipped(CRect4f(0, 0, 1, 1), CRect4f(0.5f, 0.5f, 1, 1), kRed,
                                                            kRed, kRed, kRed);
                   }),
                   [](u32 x, u32 y) { return x >= 320 && y >= 240; });
}

TEST_F(DrawingPixelTest, LinesDrawBothEndPixels) {
  // The same fractions as the rectangle above, but pixel 320 is included here: a line covers its
  // end point, a rectangle stops before it.
  ExpectRedExactly(Frame([&] { engine->Draw2DLine(CPoint2f(0.25f, 0.5f), CPoint2f(0.5f, 0.5f), kRed); }),
                   [](u32 x, u32 y) { return y == 240 && x >= 160 && x <= 320; });
  // A fraction just below 1 is the last pixel, not one past it.
  ExpectRedExactly(Frame([&] { engine->Draw2DLine(CPoint2f(0, 0.9999f), CPoint2f(0.01f, 0.9999f), kRed); }),
                   [](u32 x, u32 y) { return y == 479 && x <= 6; });
}

TEST_F(DrawingPixelTest, ChannelsAreTruncated) {
  video::IImage* shot =
      Frame([&] { engine->Draw2DRectangle(CRect4f(0, 0, 1, 1), CColor(0.999f, 0.5f, 1.0f / 255, 1)); });
  // 0.999 * 255 is 254.7 and 0.5 * 255 is 127.5; cutting gives 254 and 127, where rounding would
  // give 255 and 128.
  EXPECT_EQ(video::SColor(255, 254, 127, 1).color & 0xFFFFFF, shot->getPixel(10, 10).color & 0xFFFFFF);
  shot->drop();
}

TEST_F(DrawingPixelTest, ImagesShowTexturesWrittenByPixels) {
  ASSERT_TRUE(engine->CreateTexture("dots", CPoint2f(4, 4), 3));
  video::ITexture* texture = engine->GetTexture("dots");
  ASSERT_NE(nullptr, texture);
  // The pointer is good only between lock and unlock, so all sixteen pixels are written before
  // UnlockTexture and the texture is drawn after it.
  void* memory = engine->LockTexture(texture);
  ASSERT_NE(nullptr, memory);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      ASSERT_TRUE(engine->SetTexturePixel(texture, memory, CPoint2i(x, y),
                                          x == y ? kRed : CColor(0, 0, 1, 1)));
  engine->UnlockTexture(texture);
  // The image starts at pixel 320,240 and is drawn one texel to a pixel, so texel x,y is found at
  // 320 + x, 240 + y. The red diagonal on blue would show swapped rows or mirrored columns.
  video::IImage* shot = Frame([&] { engine->Draw2DImage("dots", CPoint2f(0.5f, 0.5f), false); });
  for (u32 y = 0; y < 4; ++y)
    for (u32 x = 0; x < 4; ++x)
      EXPECT_EQ(x == y ? 0xFF0000u : 0x0000FFu, shot->getPixel(320 + x, 240 + y).color & 0xFFFFFF) << x << "," << y;
  // Column 324 is the first one right of the four-pixel image and still shows the black
  // background.
  EXPECT_EQ(0u, shot->getPixel(324, 240).color & 0xFFFFFF);
  shot->drop();
  // A name that finds no texture draws nothing.
  ExpectRedExactly(Frame([&] { engine->Draw2DImage("no such.png", CPoint2f(0, 0), false); }),
                   [](u32, u32) { return false; });
}

TEST_F(DrawingPixelTest, TexturesAreMadeWithinTheScreenInTheFourFormats) {
  struct Case {
    const char* name;
    // Each side is read on its own: 0.5 is a share of the screen, 10 is a number of pixels, 2000
    // is cut to the screen's 640, and zero or a negative number takes the whole side.
    CPoint2f size;
    int format;
    const char* madeSize;  // null: refused
    const char* heldSize;
  };
  // The size asked for is held within the screen; the software renderer
  // keeps the largest power of two within it: 320 x 240 becomes 256 x 128,
  // 640 x 480 512 x 256.
  const Case cases[] = {
      {"half", CPoint2f(0.5f, 0.5f), 3, "320 240", "256 128"},
      {"wide", CPoint2f(2000, 10), 0, "640 10", "512 8"},
      {"zero", CPoint2f(0, 0), 1, "640 480", "512 256"},
      {"neg", CPoint2f(-3, 0.25f), 2, "640 120", "512 64"},
      {"float", CPoint2f(8, 8), 4, nullptr, nullptr},
      {"below", CPoint2f(8, 8), -1, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // Format 4 and format -1 lie just outside the accepted range 0 to 3. A refused call must also
    // leave nothing behind under the name, which the lookup below checks.
    EXPECT_EQ(c.madeSize != nullptr, engine->CreateTexture(c.name, c.size, c.format)) << c.name;
    video::ITexture* texture = engine->GetTexture(c.name);
    ASSERT_EQ(c.madeSize != nullptr, texture != nullptr) << c.name;
    if (texture) {
      EXPECT_EQ(c.madeSize, engine->GetTextureOriginalSize(texture).ToString());
      EXPECT_EQ(c.heldSize, engine->GetTextureSize(texture).ToString());
    }
  }
}

TEST_F(DrawingPixelTest, ClearCacheEndsTheLocksOfItsTextures) {
  ASSERT_TRUE(engine->CreateTexture("t", CPoint2f(4, 4), 3));
  // The fixture serves as the lock's owner. It does not unlock: ClearCache has to end the lock by
  // itself, because the texture the lock points to goes with the cache.
  const uint32_t lock = engine->GetTextureLocks().Lock(engine->GetTexture("t"), this);
  ASSERT_NE(0u, lock);
  engine->ClearCache();
  // The handle number stays in the caller's hands after the lock has ended, so using it must give
  // an error instead of stale memory. It is 1, the first number this engine gave out.
  EXPECT_EQ("[q47graphics::textureGetPixel] Not a live texture lock handle: 1",
            ErrorOf([&] { engine->GetTextureLocks().Get(lock, "textureGetPixel"); }));
}

// Pictures made once by this test with Q47_WRITE_REFERENCES set, checked by
// eye and kept in graphics/reference/: each channel may differ by 2.
TEST_F(DrawingPixelTest, GradientsOutlinesAndTextMatchTheirReferencePictures) {
  // The lines, box and triangle are given in world units and reach the screen through this camera,
  // so it has to exist before the frames are drawn.
  scene::ICameraSceneNode* camera =
      Scene()->addCameraSceneNode(nullptr, core::vector3df(0, 0, -30), core::vector3df(0, 0, 0));
  camera->setName("camera-id");
  // Only the alias "Title" is set. The text case also draws with "Unknown", which must leave no
  // trace in the picture.
  engine->GetGuiManager().SetFont("Title", "built-in");
  engine->SetBackColor(CColor(0.2f, 0.2f, 0.2f, 1));
  struct Case {
    const char* name;
    std::function<void()> draw;
  };
  const CColor yellow(1, 1, 0, 1), cyan(0, 1, 1, 1), magenta(1, 0, 1, 1), white(1, 1, 1, 1);
  const Case cases[] = {
      {"gradient",
       [&] {
         engine->Draw2DRectangleGradient(CRect4f(0.1f, 0.1f, 0.9f, 0.9f), kRed, CColor(0, 1, 0, 1),
                                         CColor(0, 0, 1, 1), white);
       }},
      {"outlines",
       [&] {
         engine->Draw3DLine(CVector3f(-10, -10, 0), CVector3f(10, 10, 0), yellow);
         engine->Draw3DBox(CVector3f(-5, -5, -5), CVector3f(5, 5, 5), cyan);
         engine->Draw3DTriangle(CVector3f(-8, 6, 0), CVector3f(8, 6, 0), CVector3f(0, -8, 0), magenta);
       }},
      {"text",
       [&] {
         engine->DrawText("Title", "Centred text", white, CRect4f(0, 0, 1, 1), true, true);
         engine->DrawText("Title", "Upper left", yellow, CRect4f(0, 0, 0.5f, 0.1f), false, false);
         engine->DrawText("Unknown", "Never drawn", white, CRect4f(0, 0.5f, 1, 1), false, false);
       }},
  };
  for (const Case& c : cases) {
    // All three cases run after the scene, the flat gradient and the text included, because the
    // outlines need the camera's view.
    video::IImage* shot = Frame(c.draw, true);
    ASSERT_NE(nullptr, shot);
    const std::string path = TestSupport::DataPath(std::string("graphics/reference/") + c.name + ".png");
    // With the variable set, the pictures are written and nothing is compared, so such a run
    // proves only that the files could be saved.
    if (std::getenv("Q47_WRITE_REFERENCES") != nullptr) {
      EXPECT_TRUE(Driver()->writeImageToFile(shot, path.c_str()));
    } else {
      video::IImage* reference = Driver()->createImageFromFile(path.c_str());
      ASSERT_NE(nullptr, reference) << path;
      // The loop reads both pictures over a fixed 640 x 480, so their sizes must agree first.
      ASSERT_EQ(reference->getDimension(), shot->getDimension());
      int differing = 0;
      for (u32 y = 0; y < 480; ++y)
        for (u32 x = 0; x < 640; ++x) {
          const video::SColor a = shot->getPixel(x, y), b = reference->getPixel(x, y);
          // The channels are converted to int before subtracting, since unsigned values would wrap
          // below zero. 128 against 130 passes, 128 against 131 counts as different.
          if (std::abs(int(a.getRed()) - int(b.getRed())) > 2 ||
              std::abs(int(a.getGreen()) - int(b.getGreen())) > 2 ||
              std::abs(int(a.getBlue()) - int(b.getBlue())) > 2)
            ++differing;
        }
      EXPECT_EQ(0, differing) << c.name;
      reference->drop();
    }
    shot->drop();
  }
}

// Shader constants as the driver's material renderer would receive them.
class RecordingServices : public video::IMaterialRendererServices {
 public:
  explicit RecordingServices(video::IVideoDriver* driver) : m_driver(driver) {}
  void setBasicRenderStates(const video::SMaterial&, const video::SMaterial&, bool) override {}
  bool setVertexShaderConstant(const c8* name, const f32* floats, int count) override {
    // The values are copied, so they can be compared after the callback has returned and its own
    // buffers are gone.
    named[name].assign(floats, floats + count);
    return true;
  }
  // Bool and integer vertex constants are not recorded; the call reports failure.
  bool setVertexShaderConstant(const c8*, const bool*, int) override { return false; }
  bool setVertexShaderConstant(const c8*, const s32*, int) override { return false; }
  void setVertexShaderConstant(const f32* data, s32 start, s32 count) override {
    // `count` counts registers of four floats each: a matrix comes as 16 floats with count 4 and
    // takes registers start to start + 3. Only the starting register becomes a key.
    registers[start].assign(data, data + 4 * count);
  }
  // An assignment, not a comparison: it notes that a pixel constant was set and returns true.
  bool setPixelShaderConstant(const c8*, const f32*, int) override { return pixel = true; }
  bool setPixelShaderConstant(const c8*, const bool*, int) override { return pixel = true; }
  bool setPixelShaderConstant(const c8*, const s32*, int) override { return pixel = true; }
  void setPixelShaderConstant(const f32*, s32, s32) override { pixel = true; }
  video::IVideoDriver* getVideoDriver() override { return m_driver; }

  std::map<std::string, std::vector<f32>> named;
  std::map<s32, std::vector<f32>> registers;
  bool pixel = false;

 private:
  video::IVideoDriver* m_driver;
};

// Flattens the matrix in its storage order. The vectors are then compared exactly, without a
// tolerance, so expected matrices must be multiplied in the same order as in the callbacks.
std::vector<f32> Floats(const core::matrix4& m) { return std::vector<f32>(m.pointer(), m.pointer() + 16); }

TEST_F(DrawingPixelTest, ShaderConstantsFollowTheDriversTransformations) {
  core::matrix4 world;
  // A scale of 0 in y makes the determinant 0, so getInverse cannot succeed. Scale and translation
  // fill different elements of the matrix, so neither call undoes the other.
  world.setScale(core::vector3df(2, 0, 1));  // no inverse
  world.setTranslation(core::vector3df(1, 2, 3));
  core::matrix4 view, projection;
  view.setTranslation(core::vector3df(0, 0, 5));
  projection.buildProjectionMatrixPerspectiveFovLH(1, 1, 1, 100);
  // The callbacks take their matrices from the driver, so these must be set before OnSetConstants
  // runs.
  Driver()->setTransform(video::ETS_WORLD, world);
  Driver()->setTransform(video::ETS_VIEW, view);
  Driver()->setTransform(video::ETS_PROJECTION, projection);

  RecordingServices high(Driver());
  CHighLevelShaderCallback(engine).OnSetConstants(&high, 0);
  EXPECT_EQ(Floats(world), high.named["mInvWorld"]) << "no inverse: the world itself";
  EXPECT_EQ(Floats(projection * view * world), high.named["mWorldViewProj"]);
  EXPECT_EQ(std::vector<f32>({0, 0, 0}), high.named["mLightPos"]) << "no camera";
  EXPECT_EQ(std::vector<f32>({0, 1, 1, 0}), high.named["mLightColor"]);
  EXPECT_EQ(Floats(world.getTransposed()), high.named["mTransWorld"]);
  EXPECT_FALSE(high.pixel);

  scene::ICameraSceneNode* camera = Scene()->addCameraSceneNode(nullptr, core::vector3df(4, 5, 6));
  // No frame is drawn in this test that would bring the camera's absolute position up to date.
  camera->updateAbsolutePosition();
  // The new scale makes the matrix invertible and leaves the translation in place, so register 0
  // must now hold a true inverse.
  world.setScale(core::vector3df(2, 2, 2));
  Driver()->setTransform(video::ETS_WORLD, world);
  RecordingServices low(Driver());
  CLowLevelShaderCallback(engine).OnSetConstants(&low, 0);
  core::matrix4 inverse;
  ASSERT_TRUE(world.getInverse(inverse));
  EXPECT_EQ(Floats(inverse), low.registers[0]);
  EXPECT_EQ(Floats(projection * view * world), low.registers[4]);
  // Only the first three floats are the camera's position; the fourth of the register is left
  // unchecked.
  EXPECT_EQ(std::vector<f32>({4, 5, 6}), std::vector<f32>(low.registers[8].begin(), low.registers[8].begin() + 3));
  EXPECT_EQ(std::vector<f32>({0, 1, 1, 0}), low.registers[9]);
  EXPECT_EQ(Floats(world.getTransposed()), low.registers[10]);
  // The lookups above use the five keys 0, 4, 8, 9 and 10, so a size of 5 means that no upload
  // began at another register.
  EXPECT_EQ(5u, low.registers.size());
}

}  // namespace
