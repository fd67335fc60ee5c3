// One frame of the GUI holding 500 controls of mixed kinds (buttons, static
// texts, check boxes, scroll bars, menus), the system's own classes against
// the engine's elements of the same kinds and rectangles, same device, skin
// and driver (null). Each side lives under its own parent and only one is
// visible at a time; rounds alternate and the best round of each side counts.
// Prints ours / engine's (goal at most 1.5) and ours / an empty frame, for
// information.
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "graphics/GraphicsEngine.h"
#include "gui/controls/GuiButton.h"
#include "gui/controls/GuiCheckBox.h"
#include "gui/GuiManager.h"
#include "gui/controls/GuiMenu.h"
#include "gui/controls/GuiScrollBar.h"
#include "gui/controls/GuiStaticText.h"

using namespace irr;

namespace {

// The rectangles, the choice of kind and the ids depend on these counts. With 500 controls and 5
// kinds each side holds 100 of every kind. A new kind needs a case in both switches as well as a
// higher kKinds.
const int kControls = 500;
const int kKinds = 5;
const int kFrames = 20;
const int kRounds = 60;

// Scatters the controls by remainders, so they may overlap but stay inside the 800 x 600 window: x
// + 90 is at most 789 and y + 24 at most 563. For i = 1000, x is 37000 % 700 = 600 and y is 53000
// % 540 = 80.
core::rect<s32> Place(int i) {
  const s32 x = (i * 37) % 700, y = (i * 53) % 540;
  return core::rect<s32>(x, y, x + 90, y + 24);
}

void FillMenu(gui::IGUIContextMenu* menu) {
  // The engine's default close handling removes a context menu from its parent; ignoring the close
  // keeps the menu there for all rounds.
  menu->setCloseHandling(gui::ECMC_IGNORE);
  menu->addItem(L"Open", 1);
  menu->addSeparator();
  menu->addItem(L"More", 2, true, true);
  menu->addItem(L"Quit", 3, false);
}

// The remainder of i picks the kind, exactly as in AddEngines, so one index gives both sides the
// same kind at the same place.
void AddOurs(CGuiManager& gui, gui::IGUIElement* parent, int i) {
  const core::rect<s32> rect = Place(i);
  gui::IGUIElement* element = nullptr;
  switch (i % kKinds) {
    case 0:
      element = new CGuiButton(&gui, parent, i, rect, false);
      element->setText(L"Button");
      break;
    case 1:
      element = new CGuiStaticText(&gui, L"Some static text", true, parent, i, rect, true);
      break;
    case 2:
      element = new CGuiCheckBox(&gui, i % 2 == 0, parent, i, rect);
      element->setText(L"Check");
      break;
    case 3:
      element = new CGuiScrollBar(&gui, true, parent, i, rect, false);
      break;
    default: {
      CGuiMenu* menu = new CGuiMenu(&gui, parent, i, rect);
      FillMenu(menu);
      element = menu;
      break;
    }
  }
  // The parent took its own reference when the element was constructed, so the one from new is
  // given up here and the parent alone keeps the element alive.
  element->drop();
}

// The environment's factories leave ownership with the parent, so nothing is dropped here, unlike
// in AddOurs.
void AddEngines(gui::IGUIEnvironment* env, gui::IGUIElement* parent, int i) {
  const core::rect<s32> rect = Place(i);
  switch (i % kKinds) {
    case 0:
      env->addButton(rect, parent, i, L"Button");
      break;
    case 1:
      env->addStaticText(L"Some static text", rect, true, true, parent, i, true);
      break;
    case 2:
      env->addCheckBox(i % 2 == 0, rect, parent, i, L"Check");
      break;
    case 3:
      env->addScrollBar(true, rect, parent, i);
      break;
    default:
      FillMenu(env->addContextMenu(rect, parent, i));
      break;
  }
}

// Returns the mean over kFrames frames, in seconds for one frame. Scene begin and end are inside
// the timing, which is why main measures an empty frame too.
double FrameSeconds(IrrlichtDevice* device) {
  video::IVideoDriver* driver = device->getVideoDriver();
  gui::IGUIEnvironment* env = device->getGUIEnvironment();
  const auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < kFrames; ++f) {
    driver->beginScene(true, true, video::SColor(0, 0, 0, 0));
    env->drawAll();
    driver->endScene();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kFrames;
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
  CGuiManager& gui = engine->GetGuiManager();
  gui::IGUIElement* root = env->getRootGUIElement();
  // Tabs serve as plain holders. Each starts at 0, 0 and has the window's size, so a control's
  // rectangle within its holder is also its place on screen.
  gui::IGUIElement* oursParent = env->addTab(core::rect<s32>(0, 0, 800, 600), root, -1);
  gui::IGUIElement* enginesParent = env->addTab(core::rect<s32>(0, 0, 800, 600), root, -1);
  for (int i = 0; i < kControls; ++i) {
    // 1000 is a multiple of kKinds, so the first control is a button. The check box at 1002 is
    // ticked and the one at 1007 is not, on both sides.
    AddOurs(gui, oursParent, 1000 + i);
    AddEngines(env, enginesParent, 1000 + i);
  }
  double ours = 1e9, engines = 1e9, empty = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    // A hidden parent keeps its whole subtree from being drawn, so these switches decide what the
    // next measurement contains. They stay outside the timed part.
    oursParent->setVisible(true);
    enginesParent->setVisible(false);
    ours = std::min(ours, FrameSeconds(device));
    oursParent->setVisible(false);
    enginesParent->setVisible(true);
    engines = std::min(engines, FrameSeconds(device));
    // The system's holder is still hidden from the step before, so this leaves both sides hidden
    // for the empty frame.
    enginesParent->setVisible(false);
    empty = std::min(empty, FrameSeconds(device));
  }
  std::printf("frame of %d controls: ours %.1f us, engine's %.1f us, empty %.1f us\n", kControls, ours * 1e6,
              engines * 1e6, empty * 1e6);
  std::printf("ours / engine's: %.2f (goal at most 1.5)\n", ours / engines);
  std::printf("ours / empty frame: %.1f\n", ours / empty);
  engine->Destroy();
  return 0;
}
