#include "graphics/GraphicsEngine.h"

#include <irrlicht.h>

#include <cstdio>

#include "core/Display.h"
#include "core/EngineClock.h"
#include "core/EventKinds.h"
#include "core/FrameLoop.h"
#include "graphics/device/DeviceClock.h"
#include "graphics/device/DeviceReceiver.h"
#include "graphics/entities/GraphicalEntity.h"
#include "graphics/levels/LevelMeshes.h"
#include "graphics/scene/NodeMeshBuffers.h"
#include "graphics/textures/ImageFile.h"
#include "graphics/textures/RenderTarget.h"
#include "graphics/textures/ScreenShot.h"
#include "graphics/textures/TextureLocks.h"
#include "core/WideString.h"
#include "gui/input/EventReceiver.h"
#include "gui/manager/GuiSupport.h"
#include "core/Q47Error.h"
#include "core/Singleton.h"
#include "host/app/Application.h"
#include "core/archive/Archive.h"
#include "platform/Clock.h"

using namespace irr;

namespace {

// The driver names scripts use; "DX8" and "DX9" name drivers no build here
// has, so they fail as a device that cannot be made.
struct DriverName {
  const char* name;
  video::E_DRIVER_TYPE type;
  bool available;
};
const DriverName kDriverNames[] = {
    {"DX8", video::EDT_DIRECT3D8, false}, {"DX9", video::EDT_DIRECT3D9, false},
    {"OPENGL", video::EDT_OPENGL, true},  {"SOFTWARE", video::EDT_BURNINGSVIDEO, true},
    {"NULL", video::EDT_NULL, true},
};

// Feature numbers scripts pass, in the order older engines numbered them.
const video::E_VIDEO_DRIVER_FEATURE kFeatures[] = {
    video::EVDF_RENDER_TO_TARGET,     video::EVDF_BILINEAR_FILTER,     video::EVDF_HARDWARE_TL,
    video::EVDF_MIP_MAP,              video::EVDF_STENCIL_BUFFER,      video::EVDF_VERTEX_SHADER_1_1,
    video::EVDF_VERTEX_SHADER_2_0,    video::EVDF_VERTEX_SHADER_3_0,   video::EVDF_PIXEL_SHADER_1_1,
    video::EVDF_PIXEL_SHADER_1_2,     video::EVDF_PIXEL_SHADER_1_3,    video::EVDF_PIXEL_SHADER_1_4,
    video::EVDF_PIXEL_SHADER_2_0,     video::EVDF_PIXEL_SHADER_3_0,    video::EVDF_ARB_VERTEX_PROGRAM_1,
    video::EVDF_ARB_FRAGMENT_PROGRAM_1, video::EVDF_ARB_GLSL,          video::EVDF_HLSL,
};

template <class TEvent>
bool PublishDraw(video::IVideoDriver* driver, scene::ISceneManager* sceneManager, gui::IGUIEnvironment* gui) {
  TEvent event;
  event.videoDriver = driver;
  event.sceneManager = sceneManager;
  event.guiEnvironment = gui;
  return CEventPublisher<TEvent>::Publish(event, false);
}

}  // namespace

CGraphicsEngine::CGraphicsEngine() {
  char caption[512];
  std::snprintf(caption, sizeof caption, "%s %i.%i %s [%s]", CApplication::GetAppName(),
                CApplication::GetAppMajorVersion(), CApplication::GetAppMinorVersion(),
                CApplication::GetAppCopyright(), CApplication::GetAppWebsite());
  m_caption = caption;
  m_eventReceiver = std::make_unique<CEventReceiver>(this);
  m_deviceReceiver = std::make_unique<CDeviceReceiver>(m_eventReceiver.get());
  m_textureLocks = std::make_unique<CTextureLocks>();
  m_deviceClock = std::make_unique<CDeviceClock>(*this);
  GetEngineClock().SetDeviceTimer(m_deviceClock.get());
}

CGraphicsEngine::~CGraphicsEngine() {
  Destroy();
  ReapRenderTargets();
  GetEngineClock().SetDeviceTimer(nullptr);
}

bool CGraphicsEngine::Write(CArchive& archive) {
  return archive.NewLine(0) && archive.Write("GraphicsTypes{") && archive.NewLine(1) && archive.NewLine(-1) &&
         archive.Write("}") && archive.NewLine(0);
}

bool CGraphicsEngine::Read(CArchive& archive) {
  if (archive.IsVersionAtLeast(1010)) {
    archive.Expect("GraphicsTypes{");
    archive.Expect("}");
  }
  return true;
}

// --- the device -------------------------------------------------------------

IrrlichtDevice* CGraphicsEngine::CreateDevice(int driverType, int width, int height, int bits, bool fullscreen,
                                              bool stencil, bool vsync, bool antialias) {
  SIrrlichtCreationParameters parameters;
  parameters.DriverType = static_cast<video::E_DRIVER_TYPE>(driverType);
  parameters.WindowSize = core::dimension2d<u32>(static_cast<u32>(width), static_cast<u32>(height));
  parameters.Bits = static_cast<u8>(bits);
  parameters.Fullscreen = fullscreen;
  parameters.Stencilbuffer = stencil;
  parameters.Vsync = vsync;
  parameters.AntiAlias = antialias ? 2 : 0;
  // Without a level the device prints its version and system on creation.
  parameters.LoggingLevel = ELL_ERROR;
  parameters.EventReceiver = m_deviceReceiver.get();
  try {
    return createDeviceEx(parameters);
  } catch (...) {
    return nullptr;
  }
}

bool CGraphicsEngine::Init(const std::string& driverName, int width, int height, bool fullscreen, int bits,
                           bool stencil, bool antialias, bool vsync, unsigned int framesPerSecond,
                           bool throwOnFailure) {
  // The controls go before the lock is taken: their controlDestroyed
  // listeners may take any lock.
  m_guiManager.Clear();
  CScopedLock lock(m_lock);
  Destroy();
  m_driverName = driverName;
  m_screenHeight = height;
  m_fullscreen = fullscreen;
  m_screenWidth = width;
  m_bits = bits & 0xFF;
  m_stencil = stencil;
  // 0 would divide by zero, and above 1000 the period is 0: no pacing at all.
  if (framesPerSecond < 1 || framesPerSecond > 1000)
    throw CQ47Error("[CGraphicsEngine::Init] Invalid frames per second:%u (1 to 1000)", framesPerSecond);
  m_framePeriod = static_cast<int>(1000 / framesPerSecond);
  const DriverName* driver = nullptr;
  for (const DriverName& entry : kDriverNames)
    if (driverName == entry.name) driver = &entry;
  if (driver == nullptr)
    throw CQ47Error("[CGraphicsEngine::Init] Invalid video driver specified:%s", driverName.c_str());

  IrrlichtDevice* device = nullptr;
  if (driver->available && width >= 1 && height >= 1)
    device = CreateDevice(driver->type, width, height, m_bits, fullscreen, stencil, vsync, antialias);
  if (device != nullptr) {
    m_device = device;
    // What the device made for itself (the built-in font's texture, which
    // the font holds) leaves the table of texture names, the scripts' space.
    device->getVideoDriver()->removeAllTextures();
    RegisterLevelLoader(device);
    SetWindowCaption(m_caption);
    device->getLogger()->setLogLevel(ELL_ERROR);
    // The 3D engine's clock is one for the process: a stop left by an
    // earlier device would hold the new one still.
    while (device->getTimer()->isStopped()) device->getTimer()->start();
    GetEngineClock().SetSpeed(1.0f);
    GetEngineClock().SetTime(0);
    m_guiManager.Init(device, this);
    ClearScene();
    m_frameRate.Reset();
    m_frameTimer.Arm(0, m_framePeriod);
  }
  if (device == nullptr && throwOnFailure)
    throw CQ47Error("[CGraphicsEngine::Init] Failed to create the graphics device.");
  return device != nullptr;
}

void CGraphicsEngine::Destroy() {
  // The controls go first, with their controlDestroyed listeners run while
  // the lock is not held.
  m_guiManager.Clear();
  CScopedLock lock(m_lock);
  m_guiManager.DetachDevice();
  // The system skin holds fonts, icons and images of this device.
  m_guiManager.GetSkin().ReleaseSkin();
  ClearCache();
  m_frameTimer.Close();
  m_hasWorldBox = false;
  ForgetEntityNodes();
  m_meshTextureFolder.clear();
  IrrlichtDevice* device = m_device.load();
  if (device != nullptr) {
    // A frame step or run loop in progress (a listener of it may be what
    // destroys the device) must not use the driver it took once it has gone.
    ++m_deviceGeneration;
    m_device = nullptr;
    try {
      device->closeDevice();
      device->run();
      device->drop();
    } catch (...) {
    }
  }
}

void CGraphicsEngine::ForgetEntityNodes() {
  // The parts' nodes and meshes go with the scene: a part left pointing at
  // one would hand freed memory to the next call that reaches it.
  for (const auto& entry : m_entityNodes) {
    CGraphicalEntity* part = entry.second;
    part->SetNode(nullptr);
    part->SetMesh(nullptr);
    part->SetAnimatedMesh(nullptr);
  }
  m_entityNodes.clear();
  m_activeCamera = nullptr;
  m_activeCameraNode = nullptr;
}

void CGraphicsEngine::ForgetPart(scene::ISceneNode* node, CGraphicalEntity* part) {
  CScopedLock lock(m_lock);
  if (OwnsNode(node, part)) m_entityNodes.erase(node);
  if (m_activeCamera == part) {
    m_activeCamera = nullptr;
    m_activeCameraNode = nullptr;
  }
}

bool CGraphicsEngine::OwnsNode(scene::ISceneNode* node, CGraphicalEntity* part) const {
  auto it = m_entityNodes.find(node);
  return it != m_entityNodes.end() && it->second == part;
}

std::string CGraphicsEngine::GetDriverName() {
  CScopedLock lock(m_lock);
  return m_driverName;
}

void CGraphicsEngine::SetLoggingEnabled(bool enabled) {
  CScopedLock lock(m_lock);
  if (IrrlichtDevice* device = m_device.load()) device->getLogger()->setLogLevel(enabled ? ELL_WARNING : ELL_NONE);
}

void CGraphicsEngine::SetScreenSize(int32_t width, int32_t height) {
  m_screenWidth.store(width);
  m_screenHeight.store(height);
}

// --- frames -------------------------------------------------------------------

bool CGraphicsEngine::TakeFrameDevice(CFrameDevice& frame) const {
  IrrlichtDevice* device = m_device.load();
  if (device == nullptr) return false;
  frame.device = device;
  frame.driver = device->getVideoDriver();
  frame.sceneManager = device->getSceneManager();
  frame.gui = device->getGUIEnvironment();
  frame.generation = m_deviceGeneration.load();
  return true;
}

bool CGraphicsEngine::IsCurrent(const CFrameDevice& frame) const {
  return frame.device != nullptr && m_deviceGeneration.load() == frame.generation && m_device.load() == frame.device;
}

bool CGraphicsEngine::DrawFrame() {
  CFrameDevice frame;
  {
    CScopedLock lock(m_lock);
    if (!TakeFrameDevice(frame)) return false;
  }
  return Draw(frame);
}

bool CGraphicsEngine::Draw(const CFrameDevice& frame) {
  ReapRenderTargets();
  video::IVideoDriver* driver = frame.driver;
  scene::ISceneManager* sceneManager = frame.sceneManager;
  gui::IGUIEnvironment* gui = frame.gui;
  // Runs one call into the 3D engine under the lock, unless a listener or
  // another thread has destroyed or replaced the frame's device: its driver,
  // scene manager and GUI went with it. False when the device has gone.
  auto underLock = [&](auto call) {
    CScopedLock lock(m_lock);
    if (!IsCurrent(frame)) return false;
    call();
    return true;
  };
  auto current = [&] { return underLock([] {}); };
  bool inactiveFullscreen = false;
  underLock([&] { inactiveFullscreen = m_fullscreen && !frame.device->isWindowActive(); });
  if (inactiveFullscreen) {
    Platform::Sleep(500);
  } else if (driver != nullptr && current()) {
    if (m_pacing) m_frameTimer.Wait(0);
    CEventPublisher<CGraphicsUpdateEvent>::Publish(CGraphicsUpdateEvent(), false);
    bool began = false;
    underLock([&] { began = driver->beginScene(true, true, video::SColor(ToSColor(m_backColor))); });
    if (began) {
      PublishDraw<CDrawPreSceneEvent>(driver, sceneManager, gui);
      const bool sceneDrawn = underLock([&] { sceneManager->drawAll(); });
      PublishDrawingEvents();
      if (sceneDrawn && current()) {
        PublishDraw<CDrawPostSceneEvent>(driver, sceneManager, gui);
        if (current()) PublishDraw<CDrawPreGuiEvent>(driver, sceneManager, gui);
      }
      const bool drawn = underLock([&] {
        CDeviceReceiver::CHandOver handOver;
        gui->drawAll();
      });
      DeliverInput(frame);
      m_eventReceiver->RethrowPending();
      if (drawn && current()) {
        PublishDraw<CDrawPostGuiEvent>(driver, sceneManager, gui);
        underLock([&] {
          driver->endScene();
          m_frameRate.RegisterFrame(Platform::MonotonicMilliseconds());
        });
      }
    }
  }
  CTickEvent tick;
  {
    CScopedLock lock(m_lock);
    IrrlichtDevice* device = m_device.load();
    // The device's clock moves only when ticked.
    if (device != nullptr) device->getTimer()->tick();
    m_previousFrameTime = m_currentFrameTime;
    m_currentFrameTime = GetEngineClock().GetTime();
    tick.time = m_currentFrameTime;
    tick.previousTime = m_previousFrameTime;
    tick.windowActive = device != nullptr && device->isWindowActive();
  }
  return CEventPublisher<CTickEvent>::Publish(tick, false);
}

void CGraphicsEngine::RunMainLoop(uint32_t duration) {
  m_stop = false;
  m_guiManager.Activate();
  Run(m_stop, true, duration);
  if (m_guiManager.IsActive()) {
    m_guiManager.Deactivate();
    Run(m_guiManager.GetFaderFinished(), false, 0);
  }
}

void CGraphicsEngine::Run(const std::atomic<bool>& stop, bool publish, uint32_t duration) {
  CFrameDevice frame;
  uint32_t end;
  {
    CScopedLock lock(m_lock);
    if (!TakeFrameDevice(frame)) return;
    frame.device->getTimer()->tick();
    m_currentFrameTime = GetEngineClock().GetTime();
    end = m_currentFrameTime + duration;
  }
  m_deviceReceiver->BeginRun();
  struct RunEnd {
    CDeviceReceiver* receiver;
    ~RunEnd() { receiver->EndRun(); }
  } runEnd{m_deviceReceiver.get()};
  if (publish) {
    SetFrameLoopRunning(true);
    CEventPublisher<CRunEvent>::Publish(CRunEvent{true}, false);
  }
  for (;;) {
    if (stop.load()) break;
    bool running;
    {
      CScopedLock lock(m_lock);
      CDeviceReceiver::CHandOver handOver;
      // Every listener run since the last pass (input, Gui, Tick, any event)
      // may have destroyed the device or replaced it by a new one: the loop
      // goes on with the device there is now, and ends when there is none.
      if (!TakeFrameDevice(frame)) break;
      running = frame.device->run();
    }
    DeliverInput(frame);
    // Errors of input listeners wait in the receiver until the queue is
    // delivered.
    m_eventReceiver->RethrowPending();
    if (!running || frame.driver == nullptr) break;
    if (duration != 0 && !(m_currentFrameTime < end)) break;
    Draw(frame);
  }
  // What waits when the loop ends (stopped, or its time up) still reaches
  // its listeners.
  DeliverInput(frame);
  m_eventReceiver->RethrowPending();
  if (publish) {
    SetFrameLoopRunning(false);
    CEventPublisher<CRunEvent>::Publish(CRunEvent{false}, false);
  }
}

void CGraphicsEngine::DeliverInput(const CFrameDevice& frame) {
  CDeviceReceiver::CQueued next;
  // A listener that destroyed or replaced the device ends this delivery; what
  // still waits goes to the device the run loop finds next.
  while (m_deviceGeneration.load() == frame.generation && m_deviceReceiver->TakeNext(next)) {
    const size_t waiting = m_deviceReceiver->GetQueuedCount();
    if (next.kind == CDeviceReceiver::CQueued::EKind::kDropped) {
    } else if (next.kind == CDeviceReceiver::CQueued::EKind::kAction) {
      next.action();
    } else if (next.kind == CDeviceReceiver::CQueued::EKind::kGui) {
      m_eventReceiver->PublishGui(next.gui);
    } else if (!m_eventReceiver->OnEvent(next.input)) {
      // Input the scripts left unhandled goes on as the device would have
      // passed it on: to the GUI, then to the scene.
      CScopedLock lock(m_lock);
      CDeviceReceiver::CHandOver handOver;
      if (IsCurrent(frame) && !frame.gui->postEventFromUser(next.input))
        frame.sceneManager->postEventFromUser(next.input);
    }
    // What this event caused comes before what waited behind it.
    m_deviceReceiver->MoveNewerToFront(waiting);
  }
}

void CGraphicsEngine::PublishAfterDrawing(std::function<void()> publication) {
  if (!m_lock.IsHeldByCurrentThread()) return publication();
  m_afterDrawing.push_back(std::move(publication));
}

void CGraphicsEngine::PublishDrawingEvents() {
  std::vector<std::function<void()>> publications;
  {
    CScopedLock lock(m_lock);
    publications.swap(m_afterDrawing);
  }
  for (const auto& publish : publications) publish();
}

bool CGraphicsEngine::QueueGuiEvent(const CGuiEvent& event) {
  CDeviceReceiver::CQueued queued;
  queued.kind = CDeviceReceiver::CQueued::EKind::kGui;
  queued.gui = event;
  return m_deviceReceiver->Queue(std::move(queued));
}

void CGraphicsEngine::DropQueuedGuiEvents(int32_t id) { m_deviceReceiver->DropGui(id); }

bool CGraphicsEngine::QueueAfterInput(std::function<void()> action) {
  CDeviceReceiver::CQueued queued;
  queued.kind = CDeviceReceiver::CQueued::EKind::kAction;
  queued.action = std::move(action);
  return m_deviceReceiver->Queue(std::move(queued));
}

void CGraphicsEngine::Stop() {
  CScopedLock lock(m_lock);
  m_stop = true;
}

// --- settings and queries ---------------------------------------------------------

void CGraphicsEngine::SetWindowCaption(const std::string& caption) {
  CScopedLock lock(m_lock);
  m_caption = caption;
  if (IrrlichtDevice* device = m_device.load()) device->setWindowCaption(CWideString(caption.c_str()).c_str());
}

std::string CGraphicsEngine::GetWindowCaption() {
  CScopedLock lock(m_lock);
  return m_caption;
}

IrrlichtDevice* CGraphicsEngine::GetQueryDevice() {
  IrrlichtDevice* device = m_device.load();
  if (device == nullptr) {
    device = CreateDevice(video::EDT_NULL, 640, 480, 16, false, false, false, false);
    m_device = device;
  }
  return device;
}

int CGraphicsEngine::GetNumberOfVideoModes() {
  CScopedLock lock(m_lock);
  IrrlichtDevice* device = GetQueryDevice();
  return device ? device->getVideoModeList()->getVideoModeCount() : 0;
}

namespace {

// A value of the mode of that index, of the last mode for an index beyond it;
// 0 without modes.
template <class Value>
int ModeValue(IrrlichtDevice* device, unsigned int mode, Value value) {
  if (device == nullptr) return 0;
  video::IVideoModeList* modes = device->getVideoModeList();
  const int count = modes->getVideoModeCount();
  if (count <= 0) return 0;
  return value(modes, mode >= static_cast<unsigned int>(count) ? count - 1 : static_cast<int>(mode));
}

}  // namespace

int CGraphicsEngine::GetVideoModeWidth(unsigned int mode) {
  CScopedLock lock(m_lock);
  return ModeValue(GetQueryDevice(), mode, [](video::IVideoModeList* modes, int index) {
    return static_cast<int>(modes->getVideoModeResolution(index).Width);
  });
}

int CGraphicsEngine::GetVideoModeHeight(unsigned int mode) {
  CScopedLock lock(m_lock);
  return ModeValue(GetQueryDevice(), mode, [](video::IVideoModeList* modes, int index) {
    return static_cast<int>(modes->getVideoModeResolution(index).Height);
  });
}

int CGraphicsEngine::GetVideoModeDepth(unsigned int mode) {
  CScopedLock lock(m_lock);
  return ModeValue(GetQueryDevice(), mode,
                   [](video::IVideoModeList* modes, int index) { return modes->getVideoModeDepth(index); });
}

bool CGraphicsEngine::QueryFeature(int feature) {
  CScopedLock lock(m_lock);
  IrrlichtDevice* device = GetQueryDevice();
  if (device == nullptr || feature < 0 || feature >= static_cast<int>(sizeof kFeatures / sizeof kFeatures[0]))
    return false;
  return device->getVideoDriver()->queryFeature(kFeatures[feature]);
}

void CGraphicsEngine::ClearScene() {
  CScopedLock lock(m_lock);
  if (IrrlichtDevice* device = m_device.load()) {
    CNodeMeshBuffers buffers(device->getVideoDriver());
    buffers.Collect(device->getSceneManager()->getRootSceneNode());
    device->getSceneManager()->clear();
    buffers.Release();
  }
  ForgetEntityNodes();
  m_activeCameraId.clear();
  m_hasWorldBox = true;
  m_worldMin = CVector3f(-1, -1, -1);
  m_worldMax = CVector3f(1, 1, 1);
}

void CGraphicsEngine::ClearCache() {
  CScopedLock lock(m_lock);
  // Every texture goes, so every lock a script holds ends with it.
  m_textureLocks->EndAll(nullptr);
  IrrlichtDevice* device = m_device.load();
  if (device == nullptr) return;
  // Materials hold no reference on their textures: a node left pointing at a
  // removed one would draw freed memory.
  ForgetTexture(nullptr);
  device->getVideoDriver()->removeAllTextures();
  m_textureFileSizes.Clear();
  RemoveAllRenderTargets();
  scene::IMeshCache* meshes = device->getSceneManager()->getMeshCache();
  CNodeMeshBuffers buffers(device->getVideoDriver());
  for (u32 i = 0; i < meshes->getMeshCount(); ++i) buffers.Collect(meshes->getMeshByIndex(i));
  for (int i = static_cast<int>(meshes->getMeshCount()) - 1; i >= 0; --i)
    meshes->removeMesh(meshes->getMeshByIndex(static_cast<u32>(i)));
  buffers.Release();
}

int CGraphicsEngine::GetNumberOfLoadedTextures() {
  CScopedLock lock(m_lock);
  IrrlichtDevice* device = m_device.load();
  return device ? static_cast<int>(device->getVideoDriver()->getTextureCount()) : 0;
}

int CGraphicsEngine::GetNumberOfLoadedMeshes() {
  CScopedLock lock(m_lock);
  IrrlichtDevice* device = m_device.load();
  return device ? static_cast<int>(device->getSceneManager()->getMeshCache()->getMeshCount()) : 0;
}

bool CGraphicsEngine::LoadGui(const std::string& fileName) {
  // The file's controlCreated events wait until the lock is let go, also
  // for the controls read before a failure.
  GuiSupport::CDeferredGuiEvents created;
  bool loaded;
  try {
    CScopedLock lock(m_lock);
    loaded = m_guiManager.Load(fileName);
  } catch (...) {
    created.Publish();
    throw;
  }
  created.Publish();
  return loaded;
}

bool CGraphicsEngine::SaveGui(const std::string& fileName, bool textFormat) {
  CScopedLock lock(m_lock);
  return m_guiManager.Save(fileName, textFormat);
}

void CGraphicsEngine::RemoveGui() { m_guiManager.Clear(); }

void CGraphicsEngine::SetFog(const CColor& color, float start, float end) {
  CScopedLock lock(m_lock);
  if (IrrlichtDevice* device = m_device.load())
    device->getVideoDriver()->setFog(video::SColor(ToSColor(color)), video::EFT_FOG_LINEAR, start, end, 0.01f,
                                     false, false);
}

void CGraphicsEngine::SetAmbientColor(const CColor& color) {
  CScopedLock lock(m_lock);
  IrrlichtDevice* device = m_device.load();
  if (device == nullptr) return;
  const video::SColorf ambient(color.GetR(), color.GetG(), color.GetB(), color.GetA());
  device->getVideoDriver()->setAmbientLight(ambient);
  // The scene manager gives the driver its own ambient light whenever it
  // draws the scene: the colour must be its too, or no frame would show it.
  device->getSceneManager()->setAmbientLight(ambient);
}

void CGraphicsEngine::SetBackColor(const CColor& color) {
  CScopedLock lock(m_lock);
  m_backColor = color;
}

CColor CGraphicsEngine::GetBackColor() {
  CScopedLock lock(m_lock);
  return m_backColor;
}

CVector3f CGraphicsEngine::GetWorldMin() {
  CScopedLock lock(m_lock);
  return m_hasWorldBox ? m_worldMin : CVector3f();
}

CVector3f CGraphicsEngine::GetWorldMax() {
  CScopedLock lock(m_lock);
  return m_hasWorldBox ? m_worldMax : CVector3f();
}

bool CGraphicsEngine::SaveScreenshot(const std::string& fileName) {
  CScopedLock lock(m_lock);
  IrrlichtDevice* device = m_device.load();
  if (device == nullptr) return false;
  video::IVideoDriver* driver = device->getVideoDriver();
  video::IImage* image = CreateOpaqueScreenShot(driver);
  if (image == nullptr) return false;
  const bool written = WriteImageFile(driver, image, fileName);
  image->drop();
  return written;
}

void CGraphicsEngine::SetMousePosition(float x, float y) {
  CScopedLock lock(m_lock);
  if (IrrlichtDevice* device = m_device.load())
    if (gui::ICursorControl* cursor = device->getCursorControl()) cursor->setPosition(x, y);
}

// --- render targets ----------------------------------------------------------------

bool CGraphicsEngine::CreateRenderTarget(const std::string& id, const CPoint2f& size, const std::string& cameraId) {
  CScopedLock lock(m_lock);
  RemoveRenderTarget(id);
  CRenderTarget& target = *(m_renderTargets[id] = std::make_unique<CRenderTarget>());
  if (!target.Create(size)) return false;
  target.SetCamera(cameraId);
  return true;
}

CRenderTarget& CGraphicsEngine::GetRenderTarget(const std::string& id) {
  CScopedLock lock(m_lock);
  auto it = m_renderTargets.find(id);
  if (it == m_renderTargets.end()) throw CQ47Error("[CGraphicsEngine::GetRenderTarget] Render target id not found");
  return *it->second;
}

bool CGraphicsEngine::RenderTargetExists(const std::string& id) {
  CScopedLock lock(m_lock);
  return m_renderTargets.count(id) != 0;
}

void CGraphicsEngine::RemoveRenderTarget(const std::string& id) {
  CScopedLock lock(m_lock);
  auto it = m_renderTargets.find(id);
  if (it == m_renderTargets.end()) return;
  it->second->Retire();
  m_retiredTargets.push_back(std::move(it->second));
  m_renderTargets.erase(it);
}

void CGraphicsEngine::RemoveAllRenderTargets() {
  CScopedLock lock(m_lock);
  for (auto& entry : m_renderTargets) {
    entry.second->Retire();
    m_retiredTargets.push_back(std::move(entry.second));
  }
  m_renderTargets.clear();
}

void CGraphicsEngine::ReapRenderTargets() {
  std::vector<std::unique_ptr<CRenderTarget>> retired;
  {
    CScopedLock lock(m_lock);
    retired.swap(m_retiredTargets);
  }
  // Destroying a listener waits for its calls on other threads, which take
  // the graphics lock: never with the lock held.
  retired.clear();
}

CGraphicsEngine* GetGraphicsEngineInstance() { return GetSingleton<CGraphicsEngine>(); }

namespace {

// The GUI reaches the engine through its host interface; the engine is made
// on the GUI's first use as on anyone else's.
IGuiHost* GuiHostInstance() { return GetGraphicsEngineInstance(); }
IGuiHost* ExistingGuiHost() { return GetExistingGraphicsEngine(); }
const bool kGuiHostOffered = (SetGuiHostProvider(&GuiHostInstance, &ExistingGuiHost), true);

}  // namespace

CGraphicsEngine* GetExistingGraphicsEngine() { return FindSingleton<CGraphicsEngine>(); }

namespace {

// The window as the layers below the engines reach it, through the engine
// that this getter makes on first use.
class CGraphicsDisplay final : public CDisplay {
 public:
  int32_t GetScreenWidth() override { return GetGraphicsEngineInstance()->GetScreenWidth(); }
  int32_t GetScreenHeight() override { return GetGraphicsEngineInstance()->GetScreenHeight(); }
  void SetMousePosition(float x, float y) override { GetGraphicsEngineInstance()->SetMousePosition(x, y); }
  void SetLoggingEnabled(bool enabled) override { GetGraphicsEngineInstance()->SetLoggingEnabled(enabled); }
};

CDisplay* GraphicsDisplay() {
  static CGraphicsDisplay display;
  return &display;
}

const bool g_displayInstalled = (SetDisplaySource(&GraphicsDisplay), true);

}  // namespace
