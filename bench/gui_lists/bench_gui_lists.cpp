// Draws a frame of 500 controls, list boxes, combo boxes and tab controls in
// turn, built once from the system's classes and once from the engine's own
// factories, with the same rectangles, items, driver and skin; the sides take
// turns and each side's best of several rounds of frames counts. Prints ours /
// engine's (goal at most 1.5), and the empty frame both sides include.
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "graphics/GraphicsEngine.h"
#include "gui/controls/GuiComboBox.h"
#include "gui/controls/GuiListBox.h"
#include "gui/controls/GuiTabControl.h"

using namespace irr;

namespace {

const int kControls = 500;
const int kFrames = 40;
const int kRounds = 5;

template <class Work>
double Seconds(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

core::rect<s32> RectOf(int i) {
  const s32 x = (i % 20) * 40, y = (i / 20) * 24;
  return core::rect<s32>(x, y, x + 120, y + 90);
}

// Fills one side: the three kinds in turn, each with a few items.
template <class Make>
void Build(gui::IGUIElement* holder, Make make) {
  for (int i = 0; i < kControls; ++i) {
    gui::IGUIElement* element = make(i % 3, holder, RectOf(i));
    if (i % 3 == 0) {
      auto* list = static_cast<gui::IGUIListBox*>(element);
      for (int item = 0; item < 12; ++item) list->addItem((L"row " + std::to_wstring(item)).c_str());
      list->setSelected(3);
    } else if (i % 3 == 1) {
      auto* combo = static_cast<gui::IGUIComboBox*>(element);
      for (int item = 0; item < 5; ++item) combo->addItem((L"choice " + std::to_wstring(item)).c_str());
    } else {
      auto* tabs = static_cast<gui::IGUITabControl*>(element);
      for (const wchar_t* label : {L"One", L"Two", L"Three"}) tabs->addTab(label);
    }
  }
}

}  // namespace

int main() {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  if (!engine->Init("NULL", 800, 600, false, 16, false, false, false, 60, false)) {
    std::fprintf(stderr, "no null device\n");
    return 1;
  }
  IrrlichtDevice* device = engine->GetDevice();
  gui::IGUIEnvironment* env = device->getGUIEnvironment();
  video::IVideoDriver* driver = device->getVideoDriver();
  gui::IGUIElement* root = env->getRootGUIElement();
  // Each side lives in a holder of its own; only one is shown at a time.
  gui::IGUIElement* ours = env->addTab(core::rect<s32>(0, 0, 800, 600), root, 1);
  gui::IGUIElement* theirs = env->addTab(core::rect<s32>(0, 0, 800, 600), root, 2);
  Build(ours, [&](int kind, gui::IGUIElement* parent, const core::rect<s32>& rect) -> gui::IGUIElement* {
    gui::IGUIElement* element;
    if (kind == 0) element = new CGuiListBox(nullptr, env, parent, -1, rect, true, true, false);
    else if (kind == 1) element = new CGuiComboBox(nullptr, env, parent, -1, rect);
    else element = new CGuiTabControl(nullptr, env, parent, rect, true, true, -1);
    element->drop();
    return element;
  });
  Build(theirs, [&](int kind, gui::IGUIElement* parent, const core::rect<s32>& rect) -> gui::IGUIElement* {
    if (kind == 0) return env->addListBox(rect, parent, -1, true);
    if (kind == 1) return env->addComboBox(rect, parent, -1);
    return env->addTabControl(rect, parent, true, true, -1);
  });
  auto frames = [&](gui::IGUIElement* shown) {
    ours->setVisible(shown == ours);
    theirs->setVisible(shown == theirs);
    return Seconds([&] {
      for (int frame = 0; frame < kFrames; ++frame) {
        driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
        env->drawAll();
        driver->endScene();
      }
    });
  };
  double oursBest = 1e9, theirsBest = 1e9, emptyBest = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    oursBest = std::min(oursBest, frames(ours));
    theirsBest = std::min(theirsBest, frames(theirs));
    emptyBest = std::min(emptyBest, frames(nullptr));
  }
  const double perFrame = 1000.0 / kFrames;
  std::printf("gui_lists: frame of %d list/combo/tab controls: ours %.3f ms, engine's %.3f ms, ratio %.2f (goal <= 1.5);"
              " of which an empty frame %.3f ms\n",
              kControls, oursBest * perFrame, theirsBest * perFrame, oursBest / theirsBest, emptyBest * perFrame);
  engine->Destroy();
  return 0;
}
