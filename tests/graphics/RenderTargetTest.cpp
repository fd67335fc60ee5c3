#include "GraphicsTestSupport.h"
#include "graphics/textures/RenderTarget.h"
#include "graphics/script/q47graphics.h"
#include "world/Camera.h"
#include "world/WorldManager.h"

#include <cstring>

using namespace GraphicsTest;
using namespace irr;

using RenderTargetTest = SoftwareTest;
using RenderTargetLookupTest = EngineTest;
using OpenGlRenderTargetTest = OpenGlTest;

namespace {

// The bytes of a target's texture that are not 0; -1 when it cannot be read.
long NotClearedBytes(video::ITexture* texture) {
  if (texture == nullptr) return -1;
  const auto* bytes = static_cast<const unsigned char*>(texture->lock(video::ETLM_READ_ONLY));
  if (bytes == nullptr) return -1;
  const size_t size = static_cast<size_t>(texture->getPitch()) * texture->getSize().Height;
  long count = 0;
  for (size_t i = 0; i < size; ++i) count += bytes[i] != 0;
  texture->unlock();
  return count;
}

// A new target holds nothing before its camera first draws into it, also
// where the memory of a freed target full of white pixels was handed out
// again.
void ExpectNewTargetsCleared(CGraphicsEngine* engine) {
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(engine->CreateRenderTarget("t", CPoint2f(128, 128), "camera"));
    video::ITexture* texture = engine->GetRenderTarget("t").GetTexture();
    EXPECT_EQ(0, NotClearedBytes(texture));
    auto* bytes = static_cast<unsigned char*>(texture->lock());
    ASSERT_NE(nullptr, bytes);
    std::memset(bytes, 0xFF, static_cast<size_t>(texture->getPitch()) * texture->getSize().Height);
    texture->unlock();
    engine->RemoveRenderTarget("t");
  }
}

}  // namespace

TEST_F(RenderTargetTest, NewTargetsStartCleared) { ExpectNewTargetsCleared(engine); }
TEST_F(OpenGlRenderTargetTest, NewTargetsStartCleared) { ExpectNewTargetsCleared(engine); }

// Sizes on a 640 x 480 screen: fractions below 1, pixel counts from 1, the
// whole screen for 0, negatives and too large, then powers of two.
TEST_F(RenderTargetTest, SizesAreScreenFractionsOrPixelsRoundedToPowersOfTwo) {
  struct Case {
    CPoint2f size;
    const char* dimensions;
  };
  const Case cases[] = {
      {{0.5f, 0.5f}, "256.000 128.000"}, {{0, 0}, "512.000 256.000"},    {{1, 1}, "1.000 1.000"},
      {{2000, 100}, "512.000 64.000"},   {{-3, 0.5f}, "512.000 128.000"}, {{0.001f, 0.001f}, "1.000 1.000"},
      {{64, 33}, "64.000 32.000"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(engine->CreateRenderTarget("t", c.size, "camera"));
    CRenderTarget& target = engine->GetRenderTarget("t");
    EXPECT_EQ(c.dimensions, CPoint2f(target.GetWidth(), target.GetHeight()).ToString());
    ASSERT_NE(nullptr, target.GetTexture());
    EXPECT_EQ(static_cast<u32>(target.GetWidth()), target.GetTexture()->getSize().Width);
    EXPECT_EQ(static_cast<u32>(target.GetHeight()), target.GetTexture()->getSize().Height);
  }
}

// A target's texture is never among the driver's named textures, where a
// script's name would find it; the target holds it alone and lets it go.
TEST_F(RenderTargetTest, ReplacingAndRemovingReleaseTheTextureThatNoNameFinds) {
  const int builtIn = engine->GetNumberOfLoadedTextures();
  ASSERT_TRUE(engine->CreateRenderTarget("a", CPoint2f(0.5f, 0.5f), "camera"));
  video::ITexture* replaced = engine->GetRenderTarget("a").GetTexture();
  replaced->grab();
  ASSERT_TRUE(engine->CreateRenderTarget("a", CPoint2f(0.25f, 0.25f), "camera"));
  EXPECT_EQ(1, replaced->getReferenceCount());
  replaced->drop();
  EXPECT_EQ(builtIn, engine->GetNumberOfLoadedTextures());
  EXPECT_EQ(nullptr, Driver()->findTexture(engine->GetRenderTarget("a").GetTexture()->getName()));
  // A node still showing the target's texture must not keep a freed pointer.
  scene::ISceneNode* screen = Scene()->addCubeSceneNode();
  video::ITexture* removed = engine->GetRenderTarget("a").GetTexture();
  removed->grab();
  engine->SetNodeMaterialTexture(screen, 0, 0, removed);
  engine->RemoveRenderTarget("a");
  EXPECT_EQ(1, removed->getReferenceCount());
  removed->drop();
  EXPECT_EQ(nullptr, screen->getMaterial(0).getTexture(0));
  EXPECT_FALSE(engine->RenderTargetExists("a"));
  engine->RemoveRenderTarget("a");

  ASSERT_TRUE(engine->CreateRenderTarget("b", CPoint2f(), "camera"));
  ASSERT_TRUE(engine->CreateRenderTarget("c", CPoint2f(), "camera"));
  engine->RemoveAllRenderTargets();
  EXPECT_EQ(builtIn, engine->GetNumberOfLoadedTextures());
  EXPECT_EQ(0u, CEventPublisher<CDrawPreSceneEvent>::GetCount());
}

TEST_F(RenderTargetLookupTest, UnknownIdsAndTargetsWithoutTexture) {
  EXPECT_EQ("[CGraphicsEngine::GetRenderTarget] Render target id not found",
            ErrorOf([&] { engine->GetRenderTarget("none"); }));
  // Without a device no texture can be made: the target stays, never drawn.
  EXPECT_FALSE(engine->CreateRenderTarget("t", CPoint2f(0.5f, 0.5f), "camera"));
  EXPECT_TRUE(engine->RenderTargetExists("t"));
  EXPECT_EQ("", engine->GetRenderTarget("t").GetCameraId());
  EXPECT_EQ(0u, CEventPublisher<CDrawPreSceneEvent>::GetCount());
}

// The camera is found by name when drawing: a camera that has gone is
// skipped, and the scene's own camera is active again after a target drew.
TEST_F(RenderTargetTest, DrawsFromTheNamedCameraAndRestoresTheActiveOne) {
  scene::ICameraSceneNode* main = Scene()->addCameraSceneNode();
  scene::ICameraSceneNode* camera = Scene()->addCameraSceneNode(nullptr, core::vector3df(), core::vector3df(), -1,
                                                                false);
  camera->setName("camera-id");
  ASSERT_TRUE(engine->CreateRenderTarget("t", CPoint2f(64, 64), "camera-id"));
  EXPECT_EQ(1u, CEventPublisher<CDrawPreSceneEvent>::GetCount());
  scene::ICameraSceneNode* activeWhileDrawn = nullptr;
  ScopedListener<CDrawPreSceneEvent> after([&](const CDrawPreSceneEvent& e) {
    activeWhileDrawn = e.sceneManager->getActiveCamera();
    return false;
  }, 1);
  engine->DrawFrame();
  EXPECT_EQ(main, activeWhileDrawn);
  EXPECT_EQ(main, Scene()->getActiveCamera());

  camera->remove();
  engine->DrawFrame();
  EXPECT_EQ(main, Scene()->getActiveCamera());
  EXPECT_EQ("camera-id", engine->GetRenderTarget("t").GetCameraId());
}

// The script's createRenderTarget looks the camera up in the world first: an
// unknown one creates nothing.
TEST_F(RenderTargetLookupTest, ScriptFunctionNeedsAWorldCamera) {
  Q47::q47graphics module(nullptr);
  CWorldManager* world = GetWorldManagerInstance();
  CEntity* camera = nullptr;
  world->GetCameras().Create(camera);
  const std::string cameraId = camera->GetId();
  EXPECT_EQ("[CWorldMap::GetUnit] Unit not found.",
            ErrorOf([&] { module.createRenderTarget("t", "0.5 0.5", "other-id"); }));
  EXPECT_FALSE(engine->RenderTargetExists("t"));
  ASSERT_TRUE(InitNull());
  // The null driver makes no render-target textures: the target stays, unused.
  EXPECT_FALSE(module.createRenderTarget("t", "0.5 0.5", cameraId));
  EXPECT_TRUE(module.renderTargetExists("t"));
  EXPECT_EQ(world->GetCameras().GetUnit(cameraId), world->FindEntity(cameraId));
  EXPECT_EQ(nullptr, world->FindEntity("other-id"));
  world->GetCameras().Clear();
}

// What scripts read back of a target: its size as a point text and its
// camera's id; a second target of the same id replaces the first.
TEST_F(RenderTargetTest, ScriptFunctionsReadSizeAndCamera) {
  Q47::q47graphics module(nullptr);
  CWorldManager* world = GetWorldManagerInstance();
  CEntity* camera = nullptr;
  world->GetCameras().Create(camera);
  const std::string first = camera->GetId();
  world->GetCameras().Create(camera);
  const std::string second = camera->GetId();
  ASSERT_TRUE(module.createRenderTarget("mirror", "0.5 0.5", first));
  EXPECT_EQ("256.000 128.000", module.getRenderTargetDimensions("mirror"));
  EXPECT_EQ(first, module.getRenderTargetCameraId("mirror"));
  ASSERT_TRUE(module.createRenderTarget("mirror", "2000 100", second));
  EXPECT_EQ("512.000 64.000", module.getRenderTargetDimensions("mirror"));
  EXPECT_EQ(second, module.getRenderTargetCameraId("mirror"));
  EXPECT_EQ(1u, CEventPublisher<CDrawPreSceneEvent>::GetCount());
  module.removeAllRenderTarget();
  EXPECT_FALSE(module.renderTargetExists("mirror"));
  world->GetCameras().Clear();
}
