#pragma once
// Real input through an X server: run only under the Xvfb wrapper, where
// xdotool types into the software renderer's window while the run loop runs.
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "GuiTestSupport.h"

namespace GuiTest {

class XvfbFixture : public GraphicsTest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (std::getenv("DISPLAY") == nullptr || std::system("xdotool version >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "needs an X server and xdotool";
    ASSERT_TRUE(engine->Init("SOFTWARE", 320, 240, false, 32, false, false, false, 100, true));
  }

  // Whether SetUp left the engine ready for a derived fixture's own set-up.
  bool Ready() const { return !IsSkipped() && !HasFatalFailure(); }

  // Runs frames while xdotool sends its commands, one after another, and
  // stops at the end of the frame that has taken a marker key pressed after
  // them: the server delivers input in order, so every command has arrived
  // by then, however slowly the frames come. The marker is handled here and
  // reaches no control.
  void RunWithInput(const std::vector<std::string>& commands) {
    bool marked = false;
    GraphicsTest::ScopedListener<CKeyEvent> marker([&](const CKeyEvent& e) {
      if (e.keyCode != irr::KEY_F12) return false;
      if (!e.pressed) marked = true;
      return true;
    });
    GraphicsTest::ScopedListener<CTickEvent> stopper([&](const CTickEvent&) {
      if (marked) engine->Stop();
      return false;
    });
    std::thread input([&] {
      // The window is mapped once the device exists.
      for (const std::string& command : commands) std::system(("xdotool " + command + " >/dev/null 2>&1").c_str());
      // Without the marker nothing would end the frames.
      if (std::system("xdotool key F12 >/dev/null 2>&1") != 0) engine->Stop();
    });
    engine->RunMainLoop(0);
    input.join();
  }
};

}  // namespace GuiTest
