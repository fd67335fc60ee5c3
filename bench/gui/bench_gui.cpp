// 1,000 windows created and then looked up by id, through the GUI manager and
// through the bare GUI environment of the same null device, rounds
// alternating; the best round of each side counts. Prints ours / direct; the
// goal is at most 2.
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "graphics/GraphicsEngine.h"
#include "gui/GuiManager.h"

using namespace irr;

namespace {

const int kControls = 1000;
const int kRounds = 7;

template <class Work>
double Seconds(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Ids 4 apart: a window's title buttons take the three below its own.
int IdOf(int i) { return 10 + 4 * i; }

}  // namespace

int main() {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  if (!engine->Init("NULL", 800, 600, false, 16, false, false, false, 60, false)) {
    std::fprintf(stderr, "no null device\n");
    return 1;
  }
  CGuiManager& gui = engine->GetGuiManager();
  gui::IGUIEnvironment* env = engine->GetDevice()->getGUIEnvironment();
  gui::IGUIElement* root = gui.GetGuiParent();
  const CRect4f fractions(0.1f, 0.1f, 0.3f, 0.3f);
  const core::rect<s32> pixels(80, 60, 240, 180);

  double ours = 1e9, direct = 1e9;
  long found = 0;
  for (int round = 0; round < kRounds; ++round) {
    ours = std::min(ours, Seconds([&] {
      for (int i = 0; i < kControls; ++i) gui.AddWindow(IdOf(i), nullptr, "Window", fractions, false, true, false, false);
      for (int i = 0; i < kControls; ++i) found += gui.GetElement(IdOf(i)) != nullptr;
    }));
    gui.RemoveChildren(root);
    direct = std::min(direct, Seconds([&] {
      for (int i = 0; i < kControls; ++i) env->addWindow(pixels, false, L"Window", root, IdOf(i));
      for (int i = 0; i < kControls; ++i) found += root->getElementFromId(IdOf(i), true) != nullptr;
    }));
    env->clear();
  }
  std::printf("gui: %d creations and lookups by id: manager %.3f ms, environment %.3f ms, ratio %.2f (goal <= 2) [%ld]\n",
              kControls, ours * 1000, direct * 1000, ours / direct, found);
  engine->Destroy();
  return 0;
}
