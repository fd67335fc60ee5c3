// The system's element classes against the engine's own element of the
// same kind: the same input posted to each through the environment gives
// the same state and the same GUI events sent up the parent chain. Then the
// system's own rules on top, and the manager's control operations.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "gui/controls/GuiButton.h"
#include "gui/controls/GuiCheckBox.h"
#include "gui/controls/GuiFader.h"
#include "gui/controls/GuiMenu.h"
#include "gui/controls/GuiScrollBar.h"
#include "gui/controls/GuiStaticText.h"

using namespace GuiTest;
using namespace irr;
using GraphicsTest::ErrorOf;

namespace {

// Keeps the GUI events its children send up, as text naming the sender.
class CRecorder : public gui::IGUIElement {
 public:
  CRecorder(gui::IGUIEnvironment* env, gui::IGUIElement* parent)
      : IGUIElement(gui::EGUIET_ELEMENT, env, parent, -1, parent->getAbsolutePosition()) {}
  bool OnEvent(const SEvent& event) override {
    // Focus changes are the system's own rules and are tested on their own.
    if (event.EventType == EET_GUI_EVENT && event.GUIEvent.Caller != nullptr &&
        event.GUIEvent.EventType != gui::EGET_ELEMENT_FOCUS_LOST &&
        event.GUIEvent.EventType != gui::EGET_ELEMENT_FOCUSED) {
      std::string line = std::to_string(event.GUIEvent.EventType);
      if (event.GUIEvent.EventType == gui::EGET_MENU_ITEM_SELECTED) {
        auto* menu = static_cast<gui::IGUIContextMenu*>(event.GUIEvent.Caller);
        line += " item " + std::to_string(menu->getItemCommandId(static_cast<u32>(menu->getSelectedItem())));
      }
      // The sender by its place: the control itself or one of its parts.
      line += event.GUIEvent.Caller->getParent() == this ? " control" : " part";
      log.push_back(line);
    }
    return false;
  }
  std::vector<std::string> log;
};

struct Step {
  std::function<void(gui::IGUIEnvironment*, gui::IGUIElement*)> post;
  std::string name;
};

SEvent Mouse(EMOUSE_INPUT_EVENT type, s32 x, s32 y, bool leftHeld) {
  SEvent event;
  event.EventType = EET_MOUSE_INPUT_EVENT;
  event.MouseInput.Event = type;
  event.MouseInput.X = x;
  event.MouseInput.Y = y;
  event.MouseInput.Wheel = 0;
  event.MouseInput.Shift = false;
  event.MouseInput.Control = false;
  event.MouseInput.ButtonStates = leftHeld ? EMBSM_LEFT : 0;
  return event;
}

SEvent KeyStroke(EKEY_CODE key, bool pressed) {
  SEvent event;
  event.EventType = EET_KEY_INPUT_EVENT;
  event.KeyInput.Key = key;
  event.KeyInput.PressedDown = pressed;
  event.KeyInput.Char = 0;
  event.KeyInput.Shift = false;
  event.KeyInput.Control = false;
  return event;
}

Step Press(s32 x, s32 y) {
  return {[=](gui::IGUIEnvironment* env, gui::IGUIElement*) {
            env->postEventFromUser(Mouse(EMIE_MOUSE_MOVED, x, y, false));
            env->postEventFromUser(Mouse(EMIE_LMOUSE_PRESSED_DOWN, x, y, true));
          },
          "press " + std::to_string(x) + "," + std::to_string(y)};
}
Step Release(s32 x, s32 y) {
  return {[=](gui::IGUIEnvironment* env, gui::IGUIElement*) { env->postEventFromUser(Mouse(EMIE_LMOUSE_LEFT_UP, x, y, false)); },
          "release " + std::to_string(x) + "," + std::to_string(y)};
}
Step Drag(s32 x, s32 y) {
  return {[=](gui::IGUIEnvironment* env, gui::IGUIElement*) { env->postEventFromUser(Mouse(EMIE_MOUSE_MOVED, x, y, true)); },
          "drag " + std::to_string(x) + "," + std::to_string(y)};
}
Step Move(s32 x, s32 y) {
  return {[=](gui::IGUIEnvironment* env, gui::IGUIElement*) { env->postEventFromUser(Mouse(EMIE_MOUSE_MOVED, x, y, false)); },
          "move " + std::to_string(x) + "," + std::to_string(y)};
}
Step Focus() {
  return {[](gui::IGUIEnvironment* env, gui::IGUIElement* control) { env->setFocus(control); }, "focus"};
}
Step Key(EKEY_CODE key, bool pressed) {
  return {[=](gui::IGUIEnvironment* env, gui::IGUIElement*) { env->postEventFromUser(KeyStroke(key, pressed)); },
          std::string(pressed ? "key down " : "key up ") + std::to_string(key)};
}

class ControlBehaviourTest : public GuiFixture {
 protected:
  // Runs the steps on a control made by `make` under a fresh recorder and
  // returns, per step, the state that `state` reads and the events sent.
  std::vector<std::string> Run(const std::function<gui::IGUIElement*(gui::IGUIElement*)>& make,
                               const std::function<std::string(gui::IGUIElement*)>& state,
                               const std::vector<Step>& steps, bool focus = true) {
    CRecorder* recorder = new CRecorder(env, root);
    recorder->drop();
    gui::IGUIElement* control = make(recorder);
    control->grab();
    if (focus) env->setFocus(control);
    recorder->log.clear();
    std::vector<std::string> trace;
    // Frames come between inputs, as they do when a user clicks.
    env->drawAll();
    for (const Step& step : steps) {
      step.post(env, control);
      env->drawAll();
      std::string line = step.name + ": " + state(control) + (control->getParent() ? "" : " closed") + " |";
      for (const std::string& event : recorder->log) line += " " + event;
      recorder->log.clear();
      trace.push_back(line);
    }
    env->removeFocus(control);
    control->drop();
    recorder->remove();
    return trace;
  }

  // `except` names the one step where the system's rule differs on purpose.
  void ExpectSame(const std::vector<std::string>& engine, const std::vector<std::string>& ours,
                  size_t except = SIZE_MAX) {
    ASSERT_EQ(engine.size(), ours.size());
    for (size_t i = 0; i < engine.size(); ++i)
      if (i != except) EXPECT_EQ(engine[i], ours[i]);
  }
};

const core::rect<s32> kArea(100, 100, 200, 130);

}  // namespace

TEST_F(ControlBehaviourTest, ButtonsFollowTheEnginesButton) {
  auto pressed = [](gui::IGUIElement* e) { return std::string(static_cast<gui::IGUIButton*>(e)->isPressed() ? "down" : "up"); };
  const std::vector<Step> steps = {Press(150, 115), Release(150, 115), Press(150, 115), Drag(300, 300),
                                   Release(300, 300), Focus(), Key(KEY_RETURN, true), Key(KEY_RETURN, false),
                                   Key(KEY_SPACE, true), Key(KEY_ESCAPE, true), Key(KEY_SPACE, false),
                                   Key(KEY_SPACE, true), Key(KEY_SPACE, false)};
  for (bool push : {false, true}) {
    for (bool enabled : {true, false}) {
      SCOPED_TRACE(std::string(push ? "push" : "plain") + (enabled ? " enabled" : " disabled"));
      auto configure = [&](gui::IGUIButton* b) {
        b->setIsPushButton(push);
        b->setEnabled(enabled);
        return b;
      };
      ExpectSame(Run([&](gui::IGUIElement* p) { return configure(env->addButton(kArea, p, 3, L"b")); }, pressed, steps),
                 Run([&](gui::IGUIElement* p) {
                   CGuiButton* b = new CGuiButton(gui, p, 3, kArea, false);
                   b->drop();
                   return configure(b);
                 },
                     pressed, steps));
    }
  }
}

TEST_F(ControlBehaviourTest, CheckBoxesFollowTheEnginesCheckBox) {
  auto checked = [](gui::IGUIElement* e) { return std::string(static_cast<gui::IGUICheckBox*>(e)->isChecked() ? "on" : "off"); };
  // Space is the system's own; Enter is the engine's.
  const std::vector<Step> steps = {Press(150, 115), Release(150, 115), Press(150, 115), Release(400, 400),
                                   Focus(), Key(KEY_RETURN, true), Key(KEY_RETURN, false), Key(KEY_RETURN, true),
                                   Key(KEY_ESCAPE, true), Key(KEY_RETURN, false)};
  ExpectSame(Run([&](gui::IGUIElement* p) { return env->addCheckBox(false, kArea, p, 4, L"c"); }, checked, steps),
             Run([&](gui::IGUIElement* p) {
               CGuiCheckBox* c = new CGuiCheckBox(gui, false, p, 4, kArea);
               c->drop();
               return c;
             },
                 checked, steps));
}

TEST_F(ControlBehaviourTest, ScrollBarsFollowTheEnginesScrollBarForPressedKeysArrowsAndDragging) {
  auto pos = [](gui::IGUIElement* e) { return std::to_string(static_cast<gui::IGUIScrollBar*>(e)->getPos()); };
  const core::rect<s32> bar(100, 100, 300, 120);
  // Arrows at 100..120 and 280..300; the thumb starts at 120..140.
  const std::vector<Step> steps = {Key(KEY_RIGHT, true), Key(KEY_NEXT, true),  Key(KEY_END, true),
                                   Key(KEY_HOME, true),  Key(KEY_PRIOR, true), Press(290, 110),
                                   Release(290, 110),    Press(290, 110),      Release(290, 110),
                                   Press(110, 110),      Release(110, 110),    Press(132, 110),
                                   Drag(200, 110),       Drag(250, 112),       Release(250, 112)};
  auto configure = [](gui::IGUIScrollBar* s) {
    s->setMax(100);
    s->setSmallStep(7);
    return s;
  };
  const std::vector<std::string> ours = Run(
      [&](gui::IGUIElement* p) {
        CGuiScrollBar* s = new CGuiScrollBar(gui, true, p, 5, bar, false);
        s->drop();
        return configure(s);
      },
      pos, steps);
  const size_t thumbPress = 11;
  ExpectSame(Run([&](gui::IGUIElement* p) { return configure(env->addScrollBar(true, bar, p, 5)); }, pos, steps),
             ours, thumbPress);
  // The system's press is a movement already: the thumb jumps under the
  // pointer at once instead of at the first drag.
  EXPECT_EQ("press 132,110: 1 | 3 part 2 control 6 control", ours[thumbPress]);
}

TEST_F(ControlBehaviourTest, MenusFollowTheEnginesContextMenu) {
  auto state = [](gui::IGUIElement* e) {
    auto* menu = static_cast<gui::IGUIContextMenu*>(e);
    std::string text = "selected " + std::to_string(menu->getSelectedItem());
    if (gui::IGUIContextMenu* sub = menu->getSubMenu(2)) text += sub->isVisible() ? " open" : " shut";
    return text;
  };
  auto fill = [](gui::IGUIContextMenu* m) {
    m->addItem(L"First", 10);
    m->addItem(L"Off", 11, false);
    m->addItem(L"More", 20, true, true);
    m->addSeparator();
    m->getSubMenu(2)->addItem(L"Inner", 21);
    return m;
  };
  gui::IGUIFont* font = env->getSkin()->getFont(gui::EGDF_MENU);
  const s32 row = static_cast<s32>(font->getDimension(L"First").Height);
  const core::rect<s32> area(100, 100, 300, 300);
  auto rowY = [&](int i) { return 100 + 3 + row * i + row / 2; };
  const std::vector<Step> steps = {Move(150, rowY(0)),  Move(150, rowY(1)),  Move(150, rowY(2)),
                                   Press(150, rowY(1)), Release(150, rowY(1)), Move(150, rowY(2)),
                                   Move(230, rowY(2)),  Release(230, rowY(2)), Move(150, rowY(0)),
                                   Release(150, rowY(0))};
  // The engine's menu takes the press itself; ours turns it into a movement,
  // so the comparison posts presses only where both agree.
  ExpectSame(Run([&](gui::IGUIElement* p) { return fill(env->addContextMenu(area, p, 6)); }, state, steps, false),
             Run([&](gui::IGUIElement* p) {
               CGuiContextMenu* m = new CGuiContextMenu(env, p, 6, area);
               m->drop();
               return fill(m);
             },
                 state, steps, false));
}
