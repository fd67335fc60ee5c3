// Real input through an X server: run only under the Xvfb wrapper, where
// xdotool types into the software renderer's window while the run loop runs.
#include <cstdlib>
#include <thread>

#include "GuiTestSupport.h"

using namespace GuiTest;
using namespace irr;

namespace {

class XvfbInputTest : public GraphicsTest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (std::getenv("DISPLAY") == nullptr || std::system("xdotool version >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "needs an X server and xdotool";
    ASSERT_TRUE(engine->Init("SOFTWARE", 320, 240, false, 32, false, false, false, 100, true));
  }

  // Runs frames while xdotool sends its commands, one after another.
  void RunWithInput(const std::vector<std::string>& commands) {
    std::thread input([&] {
      // The window is mapped once the device exists.
      for (const std::string& command : commands) std::system(("xdotool " + command + " >/dev/null 2>&1").c_str());
      std::system("sleep 0.3");
      engine->Stop();
    });
    engine->RunMainLoop(0);
    input.join();
  }
};

}  // namespace

TEST_F(XvfbInputTest, TabShortcutTooltipAndShiftArriveThroughTheRunLoop) {
  CGuiManager& gui = engine->GetGuiManager();
  gui::IGUIEnvironment* env = Device()->getGUIEnvironment();
  gui::IGUIElement* root = gui.GetGuiParent();
  gui::IGUIButton* first = env->addButton(core::rect<s32>(10, 10, 100, 40), root, 5);
  env->addButton(core::rect<s32>(10, 100, 100, 130), root, 9);
  gui.AddTooltip(9, "second", CPoint2f(0.2f, 0.1f), true);
  gui.AddShortcut(0x41, false, true, 7, 3);
  env->setFocus(first);

  std::vector<std::pair<int, int>> guiEvents;
  std::vector<CKeyEvent> keys;
  GraphicsTest::ScopedListener<CGuiEvent> guiListener([&](const CGuiEvent& e) {
    guiEvents.push_back({e.elementId, e.eventType});
    return false;
  });
  GraphicsTest::ScopedListener<CKeyEvent> keyListener([&](const CKeyEvent& e) {
    keys.push_back(e);
    return false;
  });
  bool tooltipShown = false;
  GraphicsTest::ScopedListener<CTickEvent> tick([&](const CTickEvent&) {
    if (gui.GetTooltipWindow() != nullptr && gui.GetTooltipWindow()->isVisible() &&
        gui.GetTooltipWindow()->getID() == 9)
      tooltipShown = true;
    return false;
  });

  RunWithInput({"mousemove 50 200", "key Tab", "keydown ctrl", "key a", "keyup ctrl", "keydown shift", "keyup shift", "mousemove 50 115",
                "click 3"});

  EXPECT_NE(guiEvents.end(), std::find(guiEvents.begin(), guiEvents.end(), std::make_pair(9, 20)))
      << "Tab focused the next button";
  EXPECT_NE(guiEvents.end(), std::find(guiEvents.begin(), guiEvents.end(), std::make_pair(7, 3)))
      << "control+A fired its shortcut";
  EXPECT_TRUE(tooltipShown) << "right release showed the tooltip";
  bool shift = false;
  for (const CKeyEvent& key : keys) shift = shift || (key.keyCode == 16 && key.pressed && key.shift);
  EXPECT_TRUE(shift);
}
