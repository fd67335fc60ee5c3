// Drawing costs on the software renderer at 640 x 480, frame pacing off:
// 1. Frames with 1,000 Draw2DRectangle calls in screen fractions from a
//    listener against frames whose listener draws the same rectangles with
//    the video driver directly; prints ours / direct (goal at most 1.10).
// 2. 100 q47graphics:draw2DRectangle calls from a script DrawPostGui
//    listener against a C++ listener drawing the same rectangles on the
//    driver; prints the extra time as a share of a 60 fps frame (goal under
//    5 %). The best of several rounds counts on each side.
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/EventKinds.h"
#include "graphics/GraphicsEngine.h"
#include "host/script/ScriptManager.h"

using namespace irr;

namespace {

const int kRounds = 9;

template <class Work>
double BestSeconds(int repeats, Work work) {
  double best = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) work();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best / repeats;
}

CRect4f Rectangle(int i) {
  const float x = static_cast<float>((i * 37) % 600) / 640, y = static_cast<float>((i * 53) % 440) / 480;
  return CRect4f(x, y, x + 40.0f / 640, y + 40.0f / 480);
}

core::rect<s32> Pixels(const CRect4f& r) {
  return core::rect<s32>(static_cast<s32>(r.x1 * 640), static_cast<s32>(r.y1 * 480), static_cast<s32>(r.x2 * 640),
                         static_cast<s32>(r.y2 * 480));
}

// A DrawPostGui listener drawing 1,000 rectangles, through the engine or
// straight on the driver.
class ThousandRectangles : public CEventListener<CDrawPostGuiEvent> {
 public:
  ThousandRectangles(CGraphicsEngine* engine, bool direct) : m_engine(engine), m_direct(direct) {}
  bool OnEvent(const CDrawPostGuiEvent& event) override {
    const CColor color(0.5f, 0.25f, 0.75f, 1);
    const video::SColor packed(ToSColor(color));
    if (m_direct)
      for (int i = 0; i < 1000; ++i) event.videoDriver->draw2DRectangle(packed, Pixels(Rectangle(i)));
    else
      for (int i = 0; i < 1000; ++i) m_engine->Draw2DRectangle(Rectangle(i), color);
    return false;
  }

 private:
  CGraphicsEngine* m_engine;
  bool m_direct;
};

void PrimitiveCalls(CGraphicsEngine* engine) {
  double seconds[2];
  for (bool direct : {false, true}) {
    ThousandRectangles listener(engine, direct);
    CEventPublisher<CDrawPostGuiEvent>::Add(&listener, 0);
    seconds[direct] = BestSeconds(20, [&] { engine->DrawFrame(); });
    listener.Detach();
  }
  std::printf("frame of 1000 Draw2DRectangle  ours %8.3f ms  direct %8.3f ms  ratio %.3f\n", seconds[0] * 1000,
              seconds[1] * 1000, seconds[0] / seconds[1]);
}

class DirectRectangles : public CEventListener<CDrawPostGuiEvent> {
 public:
  bool OnEvent(const CDrawPostGuiEvent& event) override {
    for (int i = 0; i < 100; ++i)
      event.videoDriver->draw2DRectangle(video::SColor(255, 255, 0, 0), Pixels(Rectangle(i)));
    return false;
  }
};

void ScriptFrames(CGraphicsEngine* engine) {
  CScriptManager* scripts = GetScriptManagerInstance();
  const std::string code =
      "rects = {}\n"
      "for i = 0, 99 do\n"
      "  local x, y = math.mod(i * 37, 600) / 640, math.mod(i * 53, 440) / 480\n"
      "  rects[i + 1] = string.format('%f %f %f %f', x, y, x + 40 / 640, y + 40 / 480)\n"
      "end\n"
      "function OnDraw() for i = 1, 100 do q47graphics:draw2DRectangle(rects[i], '1 0 0 1') end end\n"
      "subscription = q47events:subscribeDrawPostGui('OnDraw')\n";
  if (!scripts->RunScriptBuffer(code.data(), code.size(), "=bench")) {
    std::fprintf(stderr, "the script listener could not be set up\n");
    return;
  }
  const double scripted = BestSeconds(50, [&] { engine->DrawFrame(); });
  const std::string stop = "q47events:unsubscribe(subscription)\n";
  scripts->RunScriptBuffer(stop.data(), stop.size(), "=bench");
  DirectRectangles listener;
  CEventPublisher<CDrawPostGuiEvent>::Add(&listener, 0);
  const double direct = BestSeconds(50, [&] { engine->DrawFrame(); });
  listener.Detach();
  std::printf("100 script rectangles       ours %8.3f ms  direct %8.3f ms  host share of a 60 fps frame %.2f %%\n",
              scripted * 1000, direct * 1000, (scripted - direct) / (1.0 / 60) * 100);
}

}  // namespace

int main() {
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "bench_drawing needs an X server (tests/graphics/run_xvfb.sh)\n");
    return 1;
  }
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  if (!engine->Init("SOFTWARE", 640, 480, false, 32, false, false, false, 1000, false)) return 1;
  engine->SetFramePacing(false);
  PrimitiveCalls(engine);
  ScriptFrames(engine);
  engine->Destroy();
  return 0;
}
