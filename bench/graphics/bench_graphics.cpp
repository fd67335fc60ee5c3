// The graphics engine's frame step against the same frame drawn straight on
// the 3D engine: the software renderer at 640 x 480, frame pacing off. Each
// round opens one device at a time, ours or the direct one, alternating which
// goes first, since a second window open beside the first draws slower; the
// best round of each side counts. Prints ours / direct; the goals are at most
// 1.05 for an empty scene and 1.10 with 1,000 rectangles drawn by a
// DrawPostGui listener.
//
// Runs under any X server: under one started as xvfb-run starts it (without
// -noreset) too, since the benchmark holds a connection of its own for the
// whole run. Such a server resets whenever its last client leaves, which
// would happen between two rounds, and the next window would find no server.
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "core/EventKinds.h"
#include "graphics/GraphicsEngine.h"
#include "platform/DynamicLibrary.h"

using namespace irr;

namespace {

const int kFrames = 300;
const int kWarmUp = 20;
const int kRounds = 6;
const int kRectangles = 1000;

void DrawRectangles(video::IVideoDriver* driver) {
  for (int i = 0; i < kRectangles; ++i) {
    const s32 x = (i * 37) % 600, y = (i * 53) % 440;
    driver->draw2DRectangle(video::SColor(255, (i * 7) & 0xFF, (i * 13) & 0xFF, 128),
                            core::rect<s32>(x, y, x + 40, y + 40));
  }
}

class RectangleListener : public CEventListener<CDrawPostGuiEvent> {
 public:
  bool OnEvent(const CDrawPostGuiEvent& event) override {
    DrawRectangles(event.videoDriver);
    return false;
  }
};

// A connection to the X server of DISPLAY for as long as it lives, through
// the X library the 3D engine itself uses, loaded by name.
class CDisplayConnection {
 public:
  CDisplayConnection() {
    if (std::getenv("DISPLAY") == nullptr) return;
    m_library = Platform::LoadLibrary("libX11.so.6");
    if (m_library == nullptr) return;
    auto open = reinterpret_cast<void* (*)(const char*)>(Platform::GetLibrarySymbol(m_library, "XOpenDisplay"));
    m_close = reinterpret_cast<int (*)(void*)>(Platform::GetLibrarySymbol(m_library, "XCloseDisplay"));
    if (open != nullptr && m_close != nullptr) m_display = open(nullptr);
  }
  ~CDisplayConnection() {
    if (m_display != nullptr) m_close(m_display);
    if (m_library != nullptr) Platform::FreeLibrary(m_library);
  }
  CDisplayConnection(const CDisplayConnection&) = delete;
  CDisplayConnection& operator=(const CDisplayConnection&) = delete;
  bool IsOpen() const { return m_display != nullptr; }

 private:
  void* m_library = nullptr;
  int (*m_close)(void*) = nullptr;
  void* m_display = nullptr;
};

template <class Frame>
double Seconds(Frame frame) {
  for (int i = 0; i < kWarmUp; ++i) frame();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kFrames; ++i) frame();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Ours(bool rectangles) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  if (!engine->Init("SOFTWARE", 640, 480, false, 32, false, false, false, 1000, false)) {
    std::fprintf(stderr, "the graphics engine made no device\n");
    std::exit(1);
  }
  engine->SetFramePacing(false);
  RectangleListener listener;
  if (rectangles) CEventPublisher<CDrawPostGuiEvent>::Add(&listener, 0);
  const double seconds = Seconds([&] { engine->DrawFrame(); });
  listener.Detach();
  engine->Destroy();
  return seconds;
}

double Direct(bool rectangles) {
  SIrrlichtCreationParameters parameters;
  parameters.DriverType = video::EDT_BURNINGSVIDEO;
  parameters.WindowSize = core::dimension2d<u32>(640, 480);
  parameters.Bits = 32;
  parameters.LoggingLevel = ELL_NONE;
  IrrlichtDevice* device = createDeviceEx(parameters);
  if (device == nullptr) {
    std::fprintf(stderr, "the 3D engine made no device\n");
    std::exit(1);
  }
  video::IVideoDriver* driver = device->getVideoDriver();
  scene::ISceneManager* scene = device->getSceneManager();
  gui::IGUIEnvironment* gui = device->getGUIEnvironment();
  const double seconds = Seconds([&] {
    driver->beginScene(true, true, video::SColor(0, 0, 0, 0));
    scene->drawAll();
    gui->drawAll();
    if (rectangles) DrawRectangles(driver);
    driver->endScene();
    device->getTimer()->tick();
  });
  device->closeDevice();
  device->run();
  device->drop();
  return seconds;
}

void Compare(const char* label, bool rectangles) {
  double ours = 1e9, direct = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    if (round % 2 == 0) ours = std::min(ours, Ours(rectangles));
    direct = std::min(direct, Direct(rectangles));
    if (round % 2 == 1) ours = std::min(ours, Ours(rectangles));
  }
  std::printf("%-28s ours %8.3f ms/frame  direct %8.3f ms/frame  ratio %.3f\n", label, ours * 1000 / kFrames,
              direct * 1000 / kFrames, ours / direct);
}

}  // namespace

int main() {
  const CDisplayConnection keeper;
  if (!keeper.IsOpen()) {
    std::fprintf(stderr, "bench_graphics needs an X server (xvfb-run -a, or tests/graphics/run_xvfb.sh)\n");
    return 1;
  }
  Compare("empty scene", false);
  Compare("1000 rectangles (listener)", true);
  return 0;
}
