/*
 * Keeps an off-screen texture and, on the event before the scene is drawn, draws the scene into it
 * as one named camera sees it. Create sizes and clears the texture, SetCamera names the camera,
 * and either one subscribes the object to the event once it has both. The texture stays out of the
 * driver's name table, so the object holds its own reference and has to drop it while the device
 * still lives.
 */
#include "graphics/textures/RenderTarget.h"

#include <irrlicht.h>

#include "graphics/GraphicsEngine.h"
#include "graphics/textures/HostTextures.h"
#include "graphics/textures/TextureWriter.h"

using namespace irr;

namespace {

// Below 1 is a share of the screen, and the result is rounded down to a power of two: 0.5 of 800
// gives 400, then 256. NaN, zero and negatives start from the full screen size.
float FitToScreen(float component, int32_t screen) {
  if (component < 1.0f) component *= static_cast<float>(screen);
  if (!(component > 0.0f) || component > static_cast<float>(screen)) component = static_cast<float>(screen);
  // Below one pixel a texture would have no size at all.
  float power = 65536.0f;
  while (power > 1.0f && power > component) power /= 2.0f;
  return power;
}

}  // namespace

CRenderTarget::CRenderTarget() = default;

CRenderTarget::~CRenderTarget() {
  Detach();
  // Never makes the engine: without it there is no device, nor texture of it.
  CGraphicsEngine* engine = GetExistingGraphicsEngine();
  if (m_texture == nullptr || engine == nullptr) return;
  CScopedLock lock(engine->GetLock());
  ReleaseTexture();
}

void CRenderTarget::ReleaseTexture() {
  if (m_texture == nullptr) return;
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  // The engine forgets the texture before the drop, which may free it. Clearing m_texture
  // afterwards makes a second call do nothing.
  if (engine->GetDevice() != nullptr) engine->ForgetTexture(m_texture);
  m_texture->drop();
  m_texture = nullptr;
}

void CRenderTarget::Retire() {
  CEventPublisher<CDrawPreSceneEvent>::Remove(this);
  ReleaseTexture();
}

void CRenderTarget::Subscribe() {
  // Removing before adding keeps this to one subscription, however often Create and SetCamera run.
  CEventPublisher<CDrawPreSceneEvent>::Remove(this);
  if (m_texture != nullptr && !m_cameraId.empty()) CEventPublisher<CDrawPreSceneEvent>::Add(this, 0);
}

bool CRenderTarget::Create(const CPoint2f& size) {
  CEventPublisher<CDrawPreSceneEvent>::Remove(this);
  ReleaseTexture();
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  m_width = FitToScreen(size.x, engine->GetScreenWidth());
  m_height = FitToScreen(size.y, engine->GetScreenHeight());
  if (IrrlichtDevice* device = engine->GetDevice()) {
    video::IVideoDriver* driver = device->getVideoDriver();
    m_texture = KeepOutOfTextureNames(driver, driver->addRenderTargetTexture(core::dimension2d<u32>(
                                                  static_cast<u32>(m_width), static_cast<u32>(m_height))));
    // Until its camera first draws into it, a target shows nothing.
    if (m_texture != nullptr && !ClearTexture(m_texture)) ReleaseTexture();
  }
  Subscribe();
  return m_texture != nullptr;
}

void CRenderTarget::SetCamera(const std::string& cameraId) {
  m_cameraId = cameraId;
  Subscribe();
}

bool CRenderTarget::OnEvent(const CDrawPreSceneEvent& event) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  IrrlichtDevice* device = engine->GetDevice();
  if (device == nullptr || m_texture == nullptr) return true;
  video::IVideoDriver* driver = device->getVideoDriver();
  scene::ISceneManager* sceneManager = device->getSceneManager();
  // Looked up by name at each event, so a camera that is gone just skips the drawing. The type
  // check makes the cast below valid.
  scene::ISceneNode* node = sceneManager->getSceneNodeFromName(m_cameraId.c_str());
  if (node == nullptr || node->getType() != scene::ESNT_CAMERA) return true;
  const video::SColor back(ToSColor(engine->GetBackColor()));
  driver->setRenderTarget(m_texture, true, true, back);
  scene::ICameraSceneNode* previous = sceneManager->getActiveCamera();
  // Held across the switch, since the scene manager gives up its own reference when another camera
  // becomes active.
  if (previous != nullptr) previous->grab();
  sceneManager->setActiveCamera(static_cast<scene::ICameraSceneNode*>(node));
  sceneManager->drawAll();
  // The frame itself goes on with the back colour, as if no target had drawn.
  driver->setRenderTarget(nullptr, true, true, back);
  sceneManager->setActiveCamera(previous);
  if (previous != nullptr) previous->drop();
  return true;
}
