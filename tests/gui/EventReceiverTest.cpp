/*
 * Feeds engine events to the receiver and checks which typed event is published, with which
 * numbers, and whether OnEvent returns true, which keeps the event from the engine. Listeners live
 * as long as their scope, and their answer decides that result except where the receiver has a
 * rule of its own, as for focus loss or clipboard keys. Some tests call OnEvent directly; the
 * later ones change controls or post input during a main loop run to check when and in which order
 * events arrive.
 */
#include <algorithm>
#include <stdexcept>

#include "GuiTestSupport.h"
#include "gui/input/EventReceiver.h"
#include "gui/manager/GuiEventTypes.h"
#include "gui/controls/GuiListBox.h"
#include "gui/controls/GuiTabControl.h"

using namespace GuiTest;
using namespace irr;

namespace {

class EventReceiverTest : public GuiFixture {
 protected:
  SEvent GuiEvent(gui::EGUI_EVENT_TYPE type, gui::IGUIElement* caller) {
    SEvent e;
    e.EventType = EET_GUI_EVENT;
    e.GUIEvent.Caller = caller;
    e.GUIEvent.Element = nullptr;
    e.GUIEvent.EventType = type;
    return e;
  }
  // The default wheel value is not zero, so one that leaked into a plain move would show up.
  SEvent Mouse(EMOUSE_INPUT_EVENT type, int x, int y, float wheel = 7.5f) {
    return MouseInput(type, x, y, wheel);
  }
  SEvent KeyInput(EKEY_CODE key, bool pressed, bool shift = false, bool control = false) {
    // The qualifier is needed: this method hides the free function, and a bare call would recurse
    // without end.
    return GuiTest::KeyInput(key, pressed, shift, control);
  }
  CEventReceiver& Receiver() { return *engine->GetEventReceiver(); }
};

// Subscribes to one event type for its lifetime, copies each event it gets and gives the same
// answer to all of them; true counts as handled.
template <class TEvent>
struct Recorder : GraphicsTest::ScopedListener<TEvent> {
  explicit Recorder(bool answer = false)
      : GraphicsTest::ScopedListener<TEvent>([this, answer](const TEvent& e) {
          seen.push_back(e);
          return answer;
        }) {}
  std::vector<TEvent> seen;
};

}  // namespace

TEST(GuiEventTypes, OneTableBothWays) {
  // Pairs of engine number and script number. The gaps on the engine's side are types scripts
  // never get, so a button click is 5 in the engine and 3 for scripts.
  const std::pair<int, int> expected[] = {{0, 0},   {2, 1},   {3, 2},   {5, 3},   {6, 4},   {7, 5},
                                          {8, 6},   {9, 7},   {10, 8},  {12, 9},  {13, 10}, {14, 11},
                                          {15, 12}, {16, 13}, {17, 14}, {20, 15}, {21, 16}, {22, 17}};
  for (auto [engineType, scriptType] : expected) {
    EXPECT_EQ(scriptType, ToScriptGuiEventType(engineType)) << engineType;
    EXPECT_EQ(engineType, ToEngineGuiEventType(scriptType)) << scriptType;
  }
  for (int unpublished : {1, 4, 11, 18, 19, 23, 24, 30}) EXPECT_EQ(-1, ToScriptGuiEventType(unpublished));
  for (int own : {18, 19, 20}) EXPECT_EQ(-1, ToEngineGuiEventType(own));
}

TEST_F(EventReceiverTest, GuiEventsReachScriptsWithTheirNumbers) {
  gui::IGUIButton* button = Button(7);
  // Answers true, so the click's true result shows the answer being passed back, and the false for
  // the focus loss shows the same answer being overruled.
  Recorder<CGuiEvent> published(true);
  EXPECT_TRUE(Receiver().OnEvent(GuiEvent(gui::EGET_BUTTON_CLICKED, button)));
  ASSERT_EQ(1u, published.seen.size());
  EXPECT_EQ(7, published.seen[0].elementId);
  EXPECT_EQ(3, published.seen[0].eventType);
  EXPECT_FALSE(published.seen[0].flag);
  // A handled focus loss would keep the focus where it was.
  EXPECT_FALSE(Receiver().OnEvent(GuiEvent(gui::EGET_ELEMENT_FOCUS_LOST, button)));
  EXPECT_EQ(2u, published.seen.size());
  EXPECT_FALSE(Receiver().OnEvent(GuiEvent(gui::EGET_ELEMENT_FOCUSED, button)));
  EXPECT_FALSE(Receiver().OnEvent(GuiEvent(gui::EGET_EDITBOX_CHANGED, button)));
  EXPECT_EQ(2u, published.seen.size()) << "types scripts never see are not published";

  gui::IGUIContextMenu* menu = env->addContextMenu(core::rect<s32>(0, 0, 100, 100), root, 7);
  menu->addItem(L"a", 41);
  menu->addItem(L"b", 42);
  menu->setItemChecked(1, false);
  // The engine selects by hovering; without it no item is selected.
  Receiver().OnEvent(GuiEvent(gui::EGET_MENU_ITEM_SELECTED, menu));
  // For a menu the published id is not the menu's own 7; with nothing selected it is -1.
  EXPECT_EQ(16, published.seen.back().eventType);
  EXPECT_EQ(-1, published.seen.back().elementId);
}

TEST_F(EventReceiverTest, DisabledKindsPublishNothing) {
  Recorder<CGuiEvent> published(true);
  Recorder<CKeyEvent> keys;
  gui::IGUIButton* button = Button(7);
  gui->AddShortcut(0x41, false, true, 7, 3);
  // Switching Gui events off silences both the click and the shortcut on Ctrl+A, yet the key event
  // itself still arrives.
  CEventPublisher<CGuiEvent>::SetEnabled(false);
  EXPECT_FALSE(Receiver().OnEvent(GuiEvent(gui::EGET_BUTTON_CLICKED, button)));
  EXPECT_FALSE(Receiver().OnEvent(KeyInput(KEY_KEY_A, false, false, true)));
  // The switch belongs to the event type and not to this fixture, so it must be turned back on
  // before the test ends.
  CEventPublisher<CGuiEvent>::SetEnabled(true);
  EXPECT_TRUE(published.seen.empty());
  EXPECT_EQ(1u, keys.seen.size());

  Recorder<CMouseButtonEvent> buttons(true);
  CEventPublisher<CMouseButtonEvent>::SetEnabled(false);
  EXPECT_FALSE(Receiver().OnEvent(Mouse(EMIE_RMOUSE_LEFT_UP, 1, 1)));
  CEventPublisher<CMouseButtonEvent>::SetEnabled(true);
  EXPECT_TRUE(buttons.seen.empty());
}

TEST_F(EventReceiverTest, MouseEventsCarryThePreviousPositionAndButtonsAlsoGoToMouseButton) {
  Recorder<CMouseEvent> mouse;
  Recorder<CMouseButtonEvent> buttons(true);
  // The first move sets the position that the second reports as previous: 10,20 and then 15,22.
  Receiver().OnEvent(Mouse(EMIE_MOUSE_MOVED, 10, 20));
  EXPECT_FALSE(Receiver().OnEvent(Mouse(EMIE_MOUSE_MOVED, 15, 22)));
  ASSERT_EQ(2u, mouse.seen.size());
  const CMouseEvent& moved = mouse.seen[1];
  EXPECT_EQ(15, moved.x);
  EXPECT_EQ(22, moved.y);
  EXPECT_EQ(10, moved.previousX);
  EXPECT_EQ(20, moved.previousY);
  EXPECT_EQ(800, moved.screenWidth);
  EXPECT_EQ(600, moved.screenHeight);
  EXPECT_EQ(0.0f, moved.wheel) << "only wheel events carry the wheel";
  EXPECT_TRUE(buttons.seen.empty());

  EXPECT_TRUE(Receiver().OnEvent(Mouse(EMIE_RMOUSE_LEFT_UP, 15, 22)));
  ASSERT_EQ(1u, buttons.seen.size());
  EXPECT_EQ(kMouseRightUp, buttons.seen[0].eventType);
  Receiver().OnEvent(Mouse(EMIE_MOUSE_WHEEL, 15, 22, -1.0f));
  EXPECT_EQ(-1.0f, mouse.seen.back().wheel);
  EXPECT_EQ(1u, buttons.seen.size());
  const size_t before = mouse.seen.size();
  EXPECT_FALSE(Receiver().OnEvent(Mouse(EMIE_LMOUSE_DOUBLE_CLICK, 15, 22)));
  EXPECT_EQ(before, mouse.seen.size());

  SEvent log;
  log.EventType = EET_LOG_TEXT_EVENT;
  log.LogEvent.Text = "text";
  log.LogEvent.Level = ELL_INFORMATION;
  EXPECT_FALSE(Receiver().OnEvent(log));
}

TEST_F(EventReceiverTest, ShortcutsFireOnTheirKeyReleaseOnly) {
  Recorder<CKeyEvent> keys;
  Recorder<CGuiEvent> published(true);
  gui->AddShortcut(0x41, false, true, 7, 3);
  struct Case {
    bool pressed, control;
    bool fires;
  } cases[] = {{false, true, true}, {true, true, false}, {false, false, false}};
  // The shortcut wants Ctrl without Shift, on release. A release with Ctrl fires; a press with
  // Ctrl and a release without it do not, though the key event arrives in all three cases. The
  // flag tells a shortcut's event from a real click, which carries false.
  for (const Case& c : cases) {
    published.seen.clear();
    keys.seen.clear();
    EXPECT_EQ(c.fires, Receiver().OnEvent(KeyInput(KEY_KEY_A, c.pressed, false, c.control)));
    ASSERT_EQ(1u, keys.seen.size());
    EXPECT_EQ(0x41, keys.seen[0].keyCode);
    ASSERT_EQ(c.fires ? 1u : 0u, published.seen.size());
    if (c.fires) {
      EXPECT_EQ(7, published.seen[0].elementId);
      EXPECT_EQ(3, published.seen[0].eventType);
      EXPECT_TRUE(published.seen[0].flag);
    }
  }
}

TEST_F(EventReceiverTest, LeftAndRightModifiersArriveAsShiftAndControlWithTheStateAfter) {
  Recorder<CKeyEvent> keys;
  // Left and right keys share code 16 for Shift and 17 for Ctrl. A left Shift press comes in with
  // Shift false and goes out with true; a right Shift release comes in with true and goes out with
  // false.
  struct Case {
    EKEY_CODE key;
    bool pressed;
    int code;
    bool shift, control;
  } cases[] = {{KEY_LSHIFT, true, 16, true, false},   {KEY_RSHIFT, false, 16, false, false},
               {KEY_LCONTROL, true, 17, false, true}, {KEY_RCONTROL, false, 17, false, false}};
  for (const Case& c : cases) {
    keys.seen.clear();
    // The flags of before the event, as X11 gives them.
    Receiver().OnEvent(KeyInput(c.key, c.pressed, !c.pressed && c.code == 16, !c.pressed && c.code == 17));
    ASSERT_EQ(1u, keys.seen.size());
    EXPECT_EQ(c.code, keys.seen[0].keyCode);
    EXPECT_EQ(c.shift, keys.seen[0].shift);
    EXPECT_EQ(c.control, keys.seen[0].control);
  }
}

TEST_F(EventReceiverTest, BackspaceWithoutItsCharacterIsAnUnnamedKeyThatTypesNothing) {
  Recorder<CKeyEvent> keys;
  Recorder<CGuiEvent> shortcuts;
  // Stored for code 0, which names no key: it never fires.
  gui->AddShortcut(0, false, false, 7, 3);
  gui::IGUIEditBox* edit = env->addEditBox(L"ab", core::rect<s32>(0, 0, 100, 20), true, root, 3);
  env->setFocus(edit);
  // As X11 gives them: xdotool's spare key 8 with the character looked up
  // while its symbol was there, or after it had gone.
  struct Case {
    // KEY_BACK counts as Backspace only with the character \b: then it keeps code 8 and goes on to
    // the engine. With another character or none it becomes code 0 and OnEvent returns true, so
    // the edit box does not see it.
    EKEY_CODE key;
    wchar_t character;
    bool pressed;
    int code;
    bool keptFromTheEngine;
  } cases[] = {{KEY_BACK, L'\b', true, 8, false},      {KEY_BACK, L'\b', false, 8, false},
               {KEY_BACK, L'\xE9', true, 0, true},     {KEY_BACK, 0, true, 0, true},
               {KEY_BACK, 0, false, 0, true},          {KEY_KEY_A, L'a', true, 0x41, false},
               {static_cast<EKEY_CODE>(0xBA), L'\xFC', true, 0xBA, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + " " + std::to_string(c.character));
    keys.seen.clear();
    SEvent key = KeyInput(c.key, c.pressed);
    key.KeyInput.Char = c.character;
    EXPECT_EQ(c.keptFromTheEngine, Receiver().OnEvent(key));
    ASSERT_EQ(1u, keys.seen.size());
    EXPECT_EQ(c.code, keys.seen[0].keyCode);
    EXPECT_EQ(c.pressed, keys.seen[0].pressed);
  }
  // The fifth case is a release of code 0 with no modifiers, exactly what the shortcut was stored
  // for, and still nothing fires.
  EXPECT_TRUE(shortcuts.seen.empty());
}

TEST_F(EventReceiverTest, ClipboardKeysNeverReachAFocusedEditBoxOfTheNullDriver) {
  gui::IGUIEditBox* edit = env->addEditBox(L"text", core::rect<s32>(0, 0, 100, 20), true, root, 3);
  env->setFocus(edit);
  // No listener is subscribed here, so the true comes from the receiver itself. Ctrl+A is not a
  // clipboard key and is left to the engine.
  for (EKEY_CODE key : {KEY_KEY_C, KEY_KEY_X, KEY_KEY_V}) EXPECT_TRUE(Receiver().OnEvent(KeyInput(key, true, false, true)));
  EXPECT_FALSE(Receiver().OnEvent(KeyInput(KEY_KEY_A, true, false, true)));
}

TEST_F(EventReceiverTest, ListenerErrorsWaitForTheEngineToReturn) {
  GraphicsTest::ScopedListener<CKeyEvent> thrower([](const CKeyEvent&) -> bool { throw std::runtime_error("boom"); });
  // The exception must not cross the engine's own code, so OnEvent keeps it and reports the key as
  // handled. RethrowPending throws it once and clears it, as the second call shows.
  EXPECT_TRUE(Receiver().OnEvent(KeyInput(KEY_KEY_B, true)));
  EXPECT_THROW(Receiver().RethrowPending(), std::runtime_error);
  EXPECT_NO_THROW(Receiver().RethrowPending());
}

// A list's selection and a tab control's page, set by a call of the system's
// own, travel up the engine's parent chain to the device's receiver. Their
// Gui events reach the listeners before the call returns, after its change
// and with no engine lock held, whether or not a run loop runs.
TEST_F(EventReceiverTest, OwnCallsPublishTheChangesTheyCauseWithNoLockHeld) {
  gui->AddListbox(4, CRect4f(0.1f, 0.1f, 0.3f, 0.3f), true);
  gui->AddListbox(5, CRect4f(0.3f, 0.1f, 0.5f, 0.3f), true);
  for (const char* text : {"a", "b", "c"}) gui->GetListBox(4).AddItem(text, "");
  gui->GetListBox(4).SetItemData(0, "x");
  CGuiTabControl* tabs = gui->AddTabControl(6, CRect4f(0.1f, 0.5f, 0.9f, 0.9f), true, true);
  for (int i = 0; i < 2; ++i) gui->AddTabPage(60 + i, tabs, "Page");

  std::vector<std::string> seen;
  GraphicsTest::ScopedListener<CGuiEvent> listener([&](const CGuiEvent& e) {
    if (e.eventType != 6 && e.eventType != 15) return false;
    // Reading the control inside the listener shows whether the change was already made when the
    // event came.
    const int now = e.eventType == 6 ? gui->GetListBox(e.elementId).GetSelected() : gui->GetActiveTab(e.elementId);
    seen.push_back(std::to_string(e.elementId) + ":" + std::to_string(e.eventType) + " at " + std::to_string(now) +
                   (engine->GetLock().IsHeldByCurrentThread() ? " locked" : ""));
    return false;
  });
  // SetSelected(7) on three items lands on the last, index 2, with one event seen by the time it
  // returns. Then "b" gives index 1 and data "x" index 0. The empty list 5, the same tab chosen
  // again and page 2 of two pages cause no event, so the count ends at 5.
  auto calls = [&](int first, int second) {
    std::vector<std::string> returned;
    gui->GetListBox(4).SetSelected(7);
    returned.push_back(std::to_string(seen.size()));
    gui->GetListBox(4).SetSelectedText("b");
    gui->GetListBox(4).SetSelectedData("x");
    gui->GetListBox(5).SetSelected(0);
    gui->SetActiveTab(6, first);
    gui->SetActiveTab(6, first);
    gui->SetActiveTab(6, 2);
    gui->SetActiveTab(6, second);
    returned.push_back(std::to_string(seen.size()));
    return returned;
  };
  // Each entry reads element, type and value: "4:6 at 2" is list 4, script type 6, index 2.
  const std::vector<std::string> expected = {"4:6 at 2", "4:6 at 1", "4:6 at 0", "6:15 at 1", "6:15 at 0"};
  EXPECT_EQ((std::vector<std::string>{"1", "5"}), calls(1, 0));
  EXPECT_EQ(expected, seen);

  seen.clear();
  std::vector<std::string> returned;
  GraphicsTest::ScopedListener<CTickEvent> tick([&](const CTickEvent&) {
    // The first pass left list 4 at index 0 and the tabs on page 0, so the same calls cause the
    // same five events again. Only the first tick makes them.
    if (returned.empty()) returned = calls(1, 0);
    // Stopped by the same listener: nothing waits for the loop to deliver it.
    engine->Stop();
    return false;
  });
  engine->RunMainLoop(0);
  EXPECT_EQ((std::vector<std::string>{"1", "5"}), returned);
  EXPECT_EQ(expected, seen);
}

// Input that the device handed over during the last frame of a run, and the
// Gui events it causes, reach their listeners before the run reports that it
// has stopped.
TEST_F(EventReceiverTest, WhatWaitsWhenTheRunEndsIsDelivered) {
  Button(7);
  std::vector<std::string> order;
  GraphicsTest::ScopedListener<CKeyEvent> keys([&](const CKeyEvent& e) {
    return order.push_back("key " + std::to_string(e.keyCode)), false;
  });
  GraphicsTest::ScopedListener<CGuiEvent> guiEvents([&](const CGuiEvent& e) {
    if (e.eventType == 3) order.push_back("clicked " + std::to_string(e.elementId));
    return false;
  });
  GraphicsTest::ScopedListener<CRunEvent> runs([&](const CRunEvent& e) {
    return order.push_back(e.running ? "running" : "stopped"), false;
  });
  bool posted = false;
  GraphicsTest::ScopedListener<CTickEvent> tick([&](const CTickEvent&) {
    if (!posted) {
      posted = true;
      // The move, press and release at one point make the click on the button. All of it is posted
      // before Stop in the same tick, so the run has to deliver it while ending.
      Device()->postEventFromUser(KeyInput(KEY_KEY_A, true));
      Device()->postEventFromUser(Mouse(EMIE_MOUSE_MOVED, 10, 10));
      Device()->postEventFromUser(MouseInput(EMIE_LMOUSE_PRESSED_DOWN, 10, 10, 0, EMBSM_LEFT));
      Device()->postEventFromUser(Mouse(EMIE_LMOUSE_LEFT_UP, 10, 10));
      engine->Stop();
    }
    return false;
  });
  engine->RunMainLoop(0);
  EXPECT_EQ((std::vector<std::string>{"running", "key 65", "clicked 7", "stopped"}), order);

  // A run that ends by its duration: a key handed over in every frame, the
  // last one's too, arrives.
  order.clear();
  int frames = 0;
  // The earlier tick listener is still subscribed, but posted is already true, so it neither posts
  // nor stops this run.
  GraphicsTest::ScopedListener<CTickEvent> everyFrame([&](const CTickEvent&) {
    ++frames;
    Device()->postEventFromUser(KeyInput(KEY_KEY_B, true));
    return false;
  });
  engine->RunMainLoop(30);
  ASSERT_GT(frames, 0);
  // One key per frame plus "running" and "stopped": three frames would give five entries.
  EXPECT_EQ(static_cast<size_t>(frames) + 2, order.size());
  EXPECT_EQ(static_cast<std::ptrdiff_t>(frames), std::count(order.begin(), order.end(), "key 66"));
  EXPECT_EQ("stopped", order.back());
}
