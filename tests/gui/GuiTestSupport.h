#pragma once

#include <gtest/gtest.h>

#include <irrlicht.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../graphics/GraphicsTestSupport.h"
#include "core/EventKinds.h"
#include "graphics/GraphicsEngine.h"
#include "gui/GuiManager.h"
#include "support/ScratchFolder.h"

namespace GuiTest {

// An engine with a null device of 800 x 600 pixels and a recorder of every
// Gui event published during the test.
class GuiFixture : public GraphicsTest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(InitNull(800, 600));
    gui = &engine->GetGuiManager();
    env = Device()->getGUIEnvironment();
    root = gui->GetGuiParent();
  }
  void TearDown() override {
    recorder.reset();
    EngineTest::TearDown();
  }

  // Starts recording Gui events (type, id) from now on.
  void Record() {
    events.clear();
    recorder = std::make_unique<GraphicsTest::ScopedListener<CGuiEvent>>([this](const CGuiEvent& e) {
      events.push_back({e.eventType, e.elementId});
      return false;
    });
  }

  irr::gui::IGUIButton* Button(int id, irr::gui::IGUIElement* parent = nullptr, int x = 0) {
    return env->addButton(irr::core::rect<irr::s32>(x, 0, x + 100, 30), parent ? parent : root, id);
  }

  CGuiManager* gui = nullptr;
  irr::gui::IGUIEnvironment* env = nullptr;
  irr::gui::IGUIElement* root = nullptr;
  std::vector<std::pair<int, int>> events;
  std::unique_ptr<GraphicsTest::ScopedListener<CGuiEvent>> recorder;
};

// Stops the device's clock, so that it moves only when a test sets it, and
// starts it again afterwards.
struct StoppedClock {
  explicit StoppedClock(irr::ITimer* stopped) : timer(stopped) { timer->stop(); }
  ~StoppedClock() { timer->start(); }
  StoppedClock(const StoppedClock&) = delete;
  StoppedClock& operator=(const StoppedClock&) = delete;
  irr::ITimer* timer;
};

// The GUI fixture with a scratch folder of the test's own for files.
class GuiFileFixture : public GuiFixture, protected TestSupport::CScratchFolder {};

inline CKeyEvent Key(int code, bool pressed, bool shift = false, bool control = false) {
  CKeyEvent key;
  key.keyCode = code;
  key.pressed = pressed;
  key.shift = shift;
  key.control = control;
  return key;
}

// Engine input records as the device makes them.
inline irr::SEvent MouseInput(irr::EMOUSE_INPUT_EVENT type, int x, int y, float wheel, irr::u32 buttons = 0) {
  irr::SEvent e;
  e.EventType = irr::EET_MOUSE_INPUT_EVENT;
  e.MouseInput.Event = type;
  e.MouseInput.X = x;
  e.MouseInput.Y = y;
  e.MouseInput.Wheel = wheel;
  e.MouseInput.ButtonStates = buttons;
  e.MouseInput.Shift = e.MouseInput.Control = false;
  return e;
}

inline irr::SEvent KeyInput(irr::EKEY_CODE key, bool pressed, bool shift = false, bool control = false) {
  irr::SEvent e;
  e.EventType = irr::EET_KEY_INPUT_EVENT;
  e.KeyInput.Key = key;
  e.KeyInput.Char = 0;
  e.KeyInput.PressedDown = pressed;
  e.KeyInput.Shift = shift;
  e.KeyInput.Control = control;
  return e;
}

}  // namespace GuiTest
