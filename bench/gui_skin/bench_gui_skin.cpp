// 500 controls (buttons, check boxes, edit boxes, windows) drawn on the
// software renderer, frames under the system skin and under the engine's
// standard skin alternating by rounds; the best round of each side counts.
// Prints system / standard; the goal is at most 2.
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "graphics/GraphicsEngine.h"
#include "gui/GuiManager.h"

using namespace irr;

namespace {

const int kControls = 500;
const int kFrames = 10;
const int kRounds = 5;

template <class Work>
double Seconds(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  const char* display = std::getenv("DISPLAY");
  // An empty DISPLAY counts as none, and the check comes before any device is opened.
  if (display == nullptr || *display == '\0') {
    std::fprintf(stderr, "bench_gui_skin needs an X server (run it under tests/graphics/run_xvfb.sh)\n");
    return 1;
  }
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  if (!engine->Init("SOFTWARE", 640, 480, false, 32, false, false, false, 1000, false)) {
    std::fprintf(stderr, "no software device\n");
    return 1;
  }
  CGuiManager& gui = engine->GetGuiManager();
  video::IVideoDriver* driver = engine->GetDevice()->getVideoDriver();
  gui::IGUIEnvironment* env = engine->GetDevice()->getGUIEnvironment();
  gui::IGUIElement* root = gui.GetGuiParent();
  for (int i = 0; i < kControls; ++i) {
    // Lays out 20 columns and 25 rows without overlap: the last control ends at x 638 and y 474,
    // inside 640 x 480. Control 27 sits in column 7 of row 1, at 224, 19.
    const s32 x = (i % 20) * 32, y = (i / 20) * 19;
    const core::rect<s32> rect(x, y, x + 30, y + 18);
    // Of every ten controls one is a check box, one an edit box, one a window and seven are
    // buttons, so buttons weigh most in the result: 350 of 500.
    switch (i % 10) {
      case 0: env->addCheckBox(i % 20 == 0, rect, root, 10 + i); break;
      case 1: env->addEditBox(L"text", rect, true, root, 10 + i); break;
      case 2: env->addWindow(rect, false, L"w", root, 10 + i); break;
      default: env->addButton(rect, root, 10 + i, L"b"); break;
    }
  }
  // The depth buffer is not cleared, since the GUI is drawn in 2D and does not use it.
  auto frames = [&] {
    for (int f = 0; f < kFrames; ++f) {
      driver->beginScene(true, false, video::SColor(255, 0, 0, 0));
      env->drawAll();
      driver->endScene();
    }
  };
  double system = 1e9, standard = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    // Both sides draw the same controls, only the skin changes. The switch happens before Seconds
    // starts its clock, so its cost is not counted.
    gui.ActivateSkin();
    system = std::min(system, Seconds(frames));
    gui.DeactivateSkin();
    standard = std::min(standard, Seconds(frames));
  }
  // The times are for a whole round of kFrames frames: 0.05 s prints as 50.00 ms, which is 5 ms a
  // frame.
  std::printf("gui_skin: %d frames of %d controls: system skin %.2f ms, standard skin %.2f ms, ratio %.2f (goal <= 2)\n",
              kFrames, kControls, system * 1000, standard * 1000, system / standard);
  engine->Destroy();
  return 0;
}
