// The manager's control kinds: where they stand, what they publish, the
// system's own input rules on top of the engine's, scroll bar limits and the
// screen fader.
#include <climits>

#include "GuiTestSupport.h"
#include "graphics/device/DeviceReceiver.h"
#include "gui/controls/GuiButton.h"
#include "gui/controls/GuiCheckBox.h"
#include "gui/controls/GuiFader.h"
#include "gui/controls/GuiMenu.h"
#include "gui/controls/GuiScrollBar.h"
#include "gui/controls/GuiStaticText.h"

using namespace GuiTest;
using namespace irr;

namespace {

// Feeds hand-made key and mouse events straight to the manager's controls and checks positions,
// focus and the events they publish. Record starts a fresh list of pairs of event kind and control
// id, so a test calls it just before the step it examines. Timed behaviour is driven by setting
// the device's timer and then drawing a frame, since held presses and fades move on while frames
// are drawn. Tests that rely on events sent up the engine's parent chain hold a CHandOver while
// they send input. The pixel numbers assume a screen of 800 by 600.
SEvent KeyUp(EKEY_CODE key) {
  SEvent event;
  event.EventType = EET_KEY_INPUT_EVENT;
  event.KeyInput.Key = key;
  event.KeyInput.PressedDown = false;
  event.KeyInput.Char = 0;
  event.KeyInput.Shift = false;
  event.KeyInput.Control = false;
  return event;
}

// The left button counts as held for the press itself and as up for other types, including the
// release. Moves during a held press therefore use MouseInput, which is given the button state.
SEvent MouseAt(EMOUSE_INPUT_EVENT type, core::position2d<s32> at) {
  SEvent event;
  event.EventType = EET_MOUSE_INPUT_EVENT;
  event.MouseInput.Event = type;
  event.MouseInput.X = at.X;
  event.MouseInput.Y = at.Y;
  event.MouseInput.Wheel = 0;
  event.MouseInput.Shift = false;
  event.MouseInput.Control = false;
  event.MouseInput.ButtonStates = type == EMIE_LMOUSE_PRESSED_DOWN ? EMBSM_LEFT : 0;
  return event;
}

// Counts the events that reach it from its children.
class CCounter : public gui::IGUIElement {
 public:
  // The element covers the whole screen. Its parent keeps a reference, so a test drops its own
  // right after construction.
  CCounter(gui::IGUIEnvironment* env, gui::IGUIElement* parent)
      : IGUIElement(gui::EGUIET_ELEMENT, env, parent, 70, core::rect<s32>(0, 0, 800, 600)) {}
  // The base class is not called, so the chain of parents ends here. Keys and focus events pass
  // through uncounted, and false reports the event as not taken.
  bool OnEvent(const SEvent& event) override {
    if (event.EventType == EET_MOUSE_INPUT_EVENT) ++mouse;
    return false;
  }
  int mouse = 0;
};

using ControlKindsTest = GuiFixture;

}  // namespace

TEST_F(ControlKindsTest, ControlsStandWhereTheirFractionsSayAndAnnounceThemselves) {
  Record();
  CGuiButton* button = gui->AddButton(7, "Go", CRect4f(0.1f, 0.1f, 0.3f, 0.2f));
  // Fractions are multiplied by the screen size: 0.1 of 800 is 80 across, and 0.1 of 600 is 60
  // down.
  EXPECT_EQ(core::rect<s32>(80, 60, 240, 120), button->getRelativePosition());
  EXPECT_EQ(L"Go", std::wstring(button->getText()));
  CGuiStaticText* text = gui->AddText(9, "t", CRect4f(0.25f, 0.5f, 0.375f, 0.55f), false, false, false,
                                      CColor(1, 0.5f, 0.25f, 1), "");
  EXPECT_EQ(core::rect<s32>(200, 300, 300, 330), text->getRelativePosition());
  // Colour parts are cut down to bytes, not rounded: 0.5 x 255 = 127.5 gives 0x7F and 0.25 x 255 =
  // 63.75 gives 0x3F. Alpha goes into the top byte.
  EXPECT_EQ(0xFFFF7F3Fu, text->getOverrideColor().color);
  EXPECT_TRUE(text->isOverrideColorEnabled());

  gui::IGUIElement* toolbar = gui->AddToolbar(30);
  std::vector<core::rect<s32>> places;
  // Tool bar buttons take no rectangle and line up by themselves: 23 wide and 3 apart, so the left
  // edges are 8, 34 and 60.
  for (int id : {31, 32, 33})
    places.push_back(gui->AddToolbarButton(toolbar, id, "", "none", "", false, false)->getRelativePosition());
  EXPECT_EQ((std::vector<core::rect<s32>>{{8, 2, 31, 24}, {34, 2, 57, 24}, {60, 2, 83, 24}}), places);

  CGuiMenu* menu = gui->AddMenu(5);
  EXPECT_EQ(core::position2d<s32>(0, 0), menu->getRelativePosition().UpperLeftCorner);
  gui::IGUIContextMenu* sub = gui->AddSubMenu(menu, "More", 20, true);
  EXPECT_TRUE(gui->AddMenuItem(sub, "Inner", 21, true));
  gui->AddMenuSeparator(menu);
  EXPECT_EQ(20, sub->getID());
  // A sub-menu can be found by its own id like a top-level menu, which lets later items be added
  // to it.
  EXPECT_EQ(sub, gui->GetMenu(20));

  CGuiScrollBar* bar = gui->AddScrollBar(40, false, CRect4f(0.9f, 0.1f, 0.95f, 0.9f), 100, 200);
  // The start position 200 lies beyond the maximum and is pulled back to 100.
  EXPECT_EQ(100, bar->getPos());
  gui->AddCheckbox(50, "c", true, CRect4f(0, 0, 0.1f, 0.1f));
  // Items and separators are not controls; tool bar buttons and sub-menus are.
  const std::vector<std::pair<int, int>> created = {{18, 7},  {18, 9},  {18, 30}, {18, 31}, {18, 32},
                                                    {18, 33}, {18, 5},  {18, 20}, {18, 40}, {18, 50}};
  EXPECT_EQ(created, events);
}

TEST_F(ControlKindsTest, ScrollBarLimitsKeepTheStepInsideItsRange) {
  CGuiScrollBar* bar = gui->AddScrollBar(40, false, CRect4f(0.9f, 0.1f, 0.95f, 0.9f), 10, 0);
  // The step is the maximum times the fraction, with the fraction held to 1 at most and the step
  // to 1 at least: 200 x 0.05 = 10, 5 x 0.1 = 0.5 becomes 1, and 50 x 2.0 stays 50. A negative
  // maximum becomes 0. INT_MAX as a float rounds up to 2^31, which no longer fits an s32, so the
  // last case checks that the step stops at INT_MAX.
  struct Case {
    int32_t max;
    float fraction;
    s32 expectedMax, expectedStep;
  } cases[] = {{50, 0.1f, 50, 5},        {5, 0.1f, 5, 1},           {50, 2.0f, 50, 50},
               {200, 0.05f, 200, 10},    {200, -1.0f, 200, 1},      {0, 0.5f, 0, 1},
               {-1, 0.5f, 0, INT_MAX},   {INT_MAX, 1.0f, INT_MAX, INT_MAX}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max);
    gui->SetScrollBarLimit(bar, c.max, c.fraction);
    EXPECT_EQ(c.expectedMax, bar->getMax());
    EXPECT_EQ(c.expectedStep, bar->getSmallStep());
  }
}

TEST_F(ControlKindsTest, ReleasedKeysMoveAFocusedScrollBarAndPublish) {
  // The bar starts at 20 of 100 with a step of 5, and a page key moves five steps: 20 + 25 = 45,
  // while 20 - 25 stops at 0. On a vertical bar down and left add, up and right subtract. On a
  // horizontal bar right and up add, so page up raises the position there instead of lowering it.
  struct Case {
    bool horizontal;
    EKEY_CODE key;
    s32 expected;
  } cases[] = {
      {false, KEY_PRIOR, 0}, {false, KEY_NEXT, 45}, {false, KEY_END, 100}, {false, KEY_HOME, 0},
      {false, KEY_DOWN, 25}, {false, KEY_LEFT, 25}, {false, KEY_UP, 15},   {false, KEY_RIGHT, 15},
      {true, KEY_RIGHT, 25}, {true, KEY_UP, 25},    {true, KEY_LEFT, 15},  {true, KEY_PRIOR, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.horizontal) + " " + std::to_string(c.key));
    CGuiScrollBar* bar = gui->AddScrollBar(40, c.horizontal, CRect4f(0.1f, 0.1f, 0.5f, 0.5f), 100, 20);
    gui->SetScrollBarLimit(bar, 100, 0.05f);
    env->setFocus(bar);
    Record();
    EXPECT_TRUE(bar->OnEvent(KeyUp(c.key)));
    EXPECT_EQ(c.expected, bar->getPos());
    // One key release publishes one event of kind 4 with the bar's id.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{4, 40}}), events);
    // Without the focus the key is the engine's alone, which ignores releases.
    env->removeFocus(bar);
    Record();
    bar->OnEvent(KeyUp(c.key));
    EXPECT_EQ(c.expected, bar->getPos());
    EXPECT_TRUE(events.empty());
    // The next case adds a bar under the same id, so this one has to go first.
    gui->RemoveControl(40);
  }
  // Steps near the int range stay inside it.
  CGuiScrollBar* bar = gui->AddScrollBar(41, false, CRect4f(0.1f, 0.1f, 0.5f, 0.5f), INT_MAX, INT_MAX);
  // A fraction of 1 makes the step INT_MAX, so adding to the highest position or taking several
  // steps off 0 would leave the int range unless the result is limited before it is stored.
  gui->SetScrollBarLimit(bar, INT_MAX, 1.0f);
  env->setFocus(bar);
  bar->OnEvent(KeyUp(KEY_NEXT));
  EXPECT_EQ(INT_MAX, bar->getPos());
  bar->SetPos(0);
  bar->OnEvent(KeyUp(KEY_PRIOR));
  EXPECT_EQ(0, bar->getPos());
}

TEST_F(ControlKindsTest, APressInTheTrackPagesTowardsThePointerAndPublishes) {
  // Bar A, 80..480 across: arrows 30 wide at each end, the thumb 30 wide at
  // 110 + 310 / max x the position (265..295 at 50 of 100), a large step of
  // 50. Bar B is bar A 4 pixels high: its thumb is narrower than one step of
  // a range of 20. Bar V stands from 60 to 540 with arrows and a thumb 40
  // high (the thumb at 100..140 at 0, at 420..460 at 1 of 1).
  const CRect4f a(0.1f, 0.5f, 0.6f, 0.55f), b(0.1f, 0.5f, 0.6f, 0.5078125f), v(0.9f, 0.1f, 0.95f, 0.9f);
  // A press moves by at most a large step, but not past the position that would centre the thumb
  // under the pointer: at 230 that is (230 - 110 - 15) / 3.1, about 34. With few positions the
  // nearest one can be the current one, as for 141 with a range of 1; the press then still moves
  // by one, so that a click beside the thumb has an effect.
  struct Case {
    const char* what;
    CRect4f rect;
    bool horizontal;
    s32 max, start, x, y;
    bool enabled;
    s32 expected;
  } cases[] = {
      {"left, further than a large step", a, true, 100, 50, 120, 315, true, 0},
      {"right, further than a large step", a, true, 100, 50, 440, 315, true, 100},
      {"nearer than a large step: onto the nearest position", a, true, 100, 50, 230, 315, true, 34},
      {"a disabled bar takes nothing", a, true, 100, 50, 120, 315, false, 50},
      {"range 1, right beside the thumb", a, true, 1, 0, 141, 315, true, 1},
      {"range 1, left beside the thumb", a, true, 1, 1, 419, 315, true, 0},
      {"range 20, beside a narrow thumb: at least one", b, true, 20, 0, 90, 302, true, 1},
      {"range 20, nearest the pointer", b, true, 20, 0, 311, 302, true, 12},
      {"vertical, range 1, below the thumb", v, false, 1, 0, 740, 141, true, 1},
      {"vertical, range 1, above the thumb", v, false, 1, 1, 740, 419, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CGuiScrollBar* bar = gui->AddScrollBar(40, c.horizontal, c.rect, c.max, c.start);
    bar->setEnabled(c.enabled);
    // The focus is taken away first, so the check below shows that the press itself gave it to the
    // bar.
    env->setFocus(nullptr);
    Record();
    const core::position2d<s32> at(c.x, c.y);
    // A disabled bar reports the press as not taken and neither moves nor publishes.
    EXPECT_EQ(c.enabled, bar->OnEvent(MouseAt(EMIE_LMOUSE_PRESSED_DOWN, at)));
    EXPECT_EQ(c.expected, bar->getPos());
    // The release ends the click where the press left it.
    bar->OnEvent(MouseAt(EMIE_LMOUSE_LEFT_UP, at));
    EXPECT_EQ(c.expected, bar->getPos());
    using Events = std::vector<std::pair<int, int>>;
    EXPECT_EQ(c.enabled ? Events({{4, 40}}) : Events(), events);
    if (c.enabled) {
      EXPECT_FALSE(bar->IsDragging());
      EXPECT_EQ(bar, env->getFocus());
    }
    gui->RemoveControl(40);
  }
}

TEST_F(ControlKindsTest, AHeldPressInTheTrackStepsOnWhileThePointerIsBesideTheThumbOnItsSide) {
  // The device's clock stands still but for the test's own steps.
  StoppedClock clock(Device()->getTimer());
  ITimer* timer = clock.timer;
  // Bar A of the test before with 0..300: the thumb at 110 + 310 / 300 x the
  // position, 30 wide (213..243 at 100).
  CGuiScrollBar* bar = gui->AddScrollBar(40, true, CRect4f(0.1f, 0.5f, 0.6f, 0.55f), 300, 300);
  enum Action { kPress, kMove, kRelease, kWait };
  struct Step {
    const char* what;
    Action action;
    s32 x, y;
    s32 expected;
    u32 wait = 200;  // milliseconds, for kWait
  } steps[] = {
      {"the press steps at once", kPress, 120, 315, 250},
      {"and again 200 ms later", kWait, 120, 315, 200},
      {"a nudge", kMove, 121, 315, 200},
      {"and back", kMove, 120, 315, 200},
      {"199 ms are not yet a step", kWait, 0, 0, 200, 199},
      {"the nudged press goes on", kWait, 0, 0, 150},
      {"off the bar", kMove, 120, 400, 150},
      {"it waits there", kWait, 0, 0, 150},
      {"back on the track", kMove, 120, 315, 150},
      {"it goes on", kWait, 0, 0, 100},
      {"past the thumb", kMove, 300, 315, 100},
      {"it waits there", kWait, 0, 0, 100},
      {"on the thumb", kMove, 228, 315, 100},
      {"the thumb has reached the pointer", kWait, 0, 0, 100},
      {"beside it on the press's side", kMove, 120, 315, 100},
      {"on", kWait, 0, 0, 50},
      {"onto the pointer's position, the least", kWait, 0, 0, 0},
      {"the end moves no further", kWait, 0, 0, 0},
      {"the release", kRelease, 120, 315, 0},
      {"ends the stepping", kWait, 0, 0, 0},
  };
  Record();
  s32 before = bar->getPos();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // The list is emptied for each step, so a change must publish exactly once and a step without
    // change must publish nothing.
    events.clear();
    switch (s.action) {
      case kPress:
        EXPECT_TRUE(bar->OnEvent(MouseAt(EMIE_LMOUSE_PRESSED_DOWN, {s.x, s.y})));
        break;
      case kMove:
        // The moves carry the left button as held, as they would during a real press.
        bar->OnEvent(MouseInput(EMIE_MOUSE_MOVED, s.x, s.y, 0, EMBSM_LEFT));
        break;
      case kRelease:
        bar->OnEvent(MouseAt(EMIE_LMOUSE_LEFT_UP, {s.x, s.y}));
        break;
      case kWait:
        // The clock is moved on before the frame is drawn, because the bar checks whether the next
        // step is due while it is drawn.
        timer->setTime(timer->getTime() + s.wait);
        env->drawAll();
        break;
    }
    EXPECT_EQ(s.expected, bar->getPos());
    using Events = std::vector<std::pair<int, int>>;
    EXPECT_EQ(s.expected != before ? Events({{4, 40}}) : Events(), events) << "one change, one event";
    before = bar->getPos();
  }
  EXPECT_FALSE(bar->IsDragging());
}

TEST_F(ControlKindsTest, ABarDisabledWhileAPressInItsTrackIsHeldStepsNoMore) {
  StoppedClock clock(Device()->getTimer());
  ITimer* timer = clock.timer;
  // What a listener of the press's first step may do before the next frame;
  // a disabled bar takes neither the release nor the loss of the focus, and
  // must not step on once enabled again.
  struct Case {
    const char* what;
    bool release, focusElsewhere, enableAgain;
  } cases[] = {
      {"disabled, the press still held", false, false, false},
      {"disabled, released, enabled again", true, false, true},
      {"disabled, the focus elsewhere, enabled again", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CGuiScrollBar* bar = gui->AddScrollBar(40, true, CRect4f(0.1f, 0.5f, 0.6f, 0.55f), 300, 300);
    CGuiButton* other = gui->AddButton(41, "other", CRect4f(0.0f, 0.0f, 0.05f, 0.05f));
    EXPECT_TRUE(bar->OnEvent(MouseAt(EMIE_LMOUSE_PRESSED_DOWN, {120, 315})));
    // The first step happens within the press itself, 300 - 50, before the bar is disabled.
    EXPECT_EQ(250, bar->getPos());
    bar->setEnabled(false);
    if (c.release) bar->OnEvent(MouseAt(EMIE_LMOUSE_LEFT_UP, {120, 315}));
    if (c.focusElsewhere) gui->SetFocus(other, false, nullptr, true);
    if (c.enableAgain) bar->setEnabled(true);
    Record();
    // Each frame comes a full interval after the last, so a press that was still remembered would
    // take the bar from 250 down to 100.
    for (int frame = 0; frame < 3; ++frame) {
      timer->setTime(timer->getTime() + 200);
      env->drawAll();
    }
    EXPECT_EQ(250, bar->getPos());
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(bar->IsDragging());
    gui->RemoveControl(40);
    gui->RemoveControl(41);
  }
}

TEST_F(ControlKindsTest, EnterAndSpaceOnButtonsAndCheckBoxesMoveTheFocusAndPublish) {
  CGuiButton* button = gui->AddButton(7, "Go", CRect4f(0.1f, 0.1f, 0.3f, 0.2f));
  CGuiCheckBox* box = gui->AddCheckbox(50, "c", false, CRect4f(0.5f, 0.5f, 0.7f, 0.6f));
  // A key press is the same event as its release with PressedDown set, so both carry the same key.
  SEvent down = KeyUp(KEY_RETURN);
  down.KeyInput.PressedDown = true;
  // A button needs the press and then the release of Enter, while a check box changes on the
  // release of space alone. Disabled controls and other keys publish nothing.
  struct Case {
    gui::IGUIElement* control;
    bool enabled;
    std::vector<SEvent> keys;
    std::vector<std::pair<int, int>> published;
  } cases[] = {
      {button, true, {down, KeyUp(KEY_RETURN)}, {{20, 7}}},
      {button, true, {KeyUp(KEY_RETURN)}, {}},  // nothing pressed: the engine ignores it
      {button, false, {down, KeyUp(KEY_RETURN)}, {}},
      {button, true, {KeyUp(KEY_KEY_A)}, {}},
      {box, true, {KeyUp(KEY_SPACE)}, {{5, 50}}},
      {box, false, {KeyUp(KEY_SPACE)}, {}},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index++);
    c.control->setEnabled(c.enabled);
    env->setFocus(nullptr);
    // The box is shared by the cases and keeps its state, so the outcome is compared with the
    // state just before the keys: flipped if something was published, otherwise the same.
    const bool checked = box->isChecked();
    Record();
    {
      // As the run loop passes keys on: what the engine's elements send up
      // their parent chain is the device's to hand over.
      CDeviceReceiver::CHandOver handOver;
      // The inner block ends the hand-over before the published events are compared.
      for (const SEvent& key : c.keys) c.control->OnEvent(key);
    }
    EXPECT_EQ(c.published, events);
    if (c.control == box) EXPECT_EQ(c.published.empty() ? checked : !checked, box->isChecked());
    if (!c.published.empty() && c.control == button) EXPECT_EQ(button, env->getFocus());
  }
}

TEST_F(ControlKindsTest, ArrowReleasesFocusTheirScrollBarAndTextsPassEverythingOn) {
  // Input as the run loop passes it on (outside a run nobody takes what the
  // engine's elements send up their parent chain).
  CDeviceReceiver::CHandOver handOver;
  CGuiScrollBar* bar = gui->AddScrollBar(40, false, CRect4f(0.1f, 0.1f, 0.15f, 0.5f), 100, 0);
  gui::IGUIElement* arrow = nullptr;
  // The loop leaves the last child in arrow, here one of the scroll bar's arrow buttons.
  for (gui::IGUIElement* child : bar->getChildren()) arrow = child;
  ASSERT_NE(nullptr, arrow);
  Record();
  arrow->OnEvent(MouseAt(EMIE_LMOUSE_LEFT_UP, arrow->getAbsolutePosition().getCenter()));
  EXPECT_EQ(bar, env->getFocus());
  // The event carries the bar's id, not the arrow's, so a listener deals with the bar as one
  // control.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{20, 40}}), events);

  CGuiButton* button = gui->AddButton(7, "Go", CRect4f(0.5f, 0.1f, 0.7f, 0.2f));
  Record();
  button->OnEvent(MouseAt(EMIE_LMOUSE_LEFT_UP, button->getAbsolutePosition().getCenter()));
  EXPECT_EQ(button, env->getFocus());
  // A release without a press before it moves the focus to the button but does not count as a
  // click.
  EXPECT_TRUE(events.empty());

  CCounter* under = new CCounter(env, root);
  under->drop();
  // Controls added from here on become children of the counter. The parent is set back right after
  // the text, so just that one control sends its events there.
  gui->SetGuiParent(under);
  CGuiStaticText* text =
      gui->AddText(9, "label", CRect4f(0.1f, 0.6f, 0.3f, 0.7f), false, false, false, CColor(0, 0, 0, 1), "");
  gui->SetGuiParent(nullptr);
  gui->AddTooltip(9, "tip", CPoint2f(0.1f, 0.05f), true);
  Record();
  // The text reports the press as taken although the counter returns false. It passes the press on
  // all the same, which the count of 1 below shows; the key does not add to it, as the counter
  // looks at mouse events.
  EXPECT_TRUE(text->OnEvent(MouseAt(EMIE_LMOUSE_PRESSED_DOWN, text->getAbsolutePosition().getCenter())));
  EXPECT_EQ(text, env->getFocus()) << env->getFocus()->getID();
  EXPECT_TRUE(text->OnEvent(KeyUp(KEY_KEY_A)));
  EXPECT_EQ(1, under->mouse);
  env->setFocus(button);
  EXPECT_EQ(button, env->getFocus()) << "the text gives the focus up again";
  EXPECT_EQ((std::vector<std::pair<int, int>>{{20, 9}}), events);
}

TEST_F(ControlKindsTest, WrappedTextsGrowByLines) {
  CGuiStaticText* text = gui->AddText(9, "one two three four five six seven eight", CRect4f(0, 0, 0.05f, 0.5f),
                                      false, false, false, CColor(0, 0, 0, 1), "");
  // The height of one unwrapped line serves as the unit, so the checks do not depend on the size
  // of the font.
  const s32 line = text->getTextHeight();
  EXPECT_GT(line, 0);
  gui->SetStaticTextWordWrap(text, true);
  EXPECT_GT(text->getTextHeight(), 3 * line);
  // The text is 0.05 x 800 = 40 pixels wide, and wrapped lines may not be wider than that.
  EXPECT_LE(text->getTextWidth(), 40);
  text->setText(L"a\nb");
  // An explicit line break starts a new line even where both parts would fit on one.
  EXPECT_EQ(2 * line, text->getTextHeight());
}

TEST_F(ControlKindsTest, TheFaderFadesAroundRunsAndForgetsItsElement) {
  // Counts the fader elements directly under the root, which shows whether a fade has an element
  // on screen at the moment.
  auto faders = [&] {
    int count = 0;
    for (gui::IGUIElement* child : root->getChildren()) count += child->getType() == gui::EGUIET_IN_OUT_FADER;
    return count;
  };
  auto tick = [] {
    CTickEvent event{};
    CEventPublisher<CTickEvent>::Publish(event, false);
  };
  // The two times are the fade-in and the fade-out in milliseconds. With a fade-in of 0,
  // activating the GUI must not create an element at all.
  gui->SetFader(60, CColor(0, 0, 0, 1), 0, 1);
  gui->Activate();
  EXPECT_EQ(0, faders()) << "no fade-in";
  gui->Deactivate();
  EXPECT_EQ(1, faders());
  EXPECT_FALSE(gui->GetFaderFinished());
  // Ten milliseconds outlast the fade-out of 1. A frame is drawn and a tick published before the
  // fader's element is expected to be gone and the fade reported as finished.
  Device()->getTimer()->setTime(Device()->getTimer()->getTime() + 10);
  env->drawAll();
  tick();
  EXPECT_EQ(0, faders());
  EXPECT_TRUE(gui->GetFaderFinished());

  // The stored parent may go while the fader is set; the fade still runs.
  CCounter* holder = new CCounter(env, root);
  holder->drop();
  gui->SetGuiParent(holder);
  // The fader is set while holder is the parent, and holder is removed before the fade begins, so
  // activation must not use the old pointer. A thousand milliseconds keep the fade running until
  // it is checked.
  gui->SetFader(61, CColor(1, 1, 1, 1), 1000, 1000);
  gui->SetGuiParent(nullptr);
  gui->RemoveElement(holder);
  gui->Activate();
  EXPECT_TRUE(gui->GetFader().IsRunning());
  // Clearing ends the running fade and also forgets its settings. With no fader left, the fade
  // counts as finished, so code waiting for it is not held up.
  gui->Clear();
  EXPECT_FALSE(gui->GetFader().IsRunning());
  EXPECT_FALSE(gui->GetFader().IsSet());
  EXPECT_TRUE(gui->GetFaderFinished());
}

TEST_F(ControlKindsTest, AControlRemovedByItsCreationListenerIsNotHandedBack) {
  // The listener runs while the Add call is still at work and removes the menu there and then.
  // AddMenu has to notice this and return null instead of a pointer to a removed element; button 7
  // is left alone and comes back as usual.
  GraphicsTest::ScopedListener<CGuiEvent> remover([&](const CGuiEvent& e) {
    if (e.eventType == CGuiManager::kControlCreated && e.elementId == 5) gui->RemoveControl(5);
    return false;
  });
  EXPECT_NE(nullptr, gui->AddButton(7, "kept", CRect4f(0, 0, 0.1f, 0.1f)));
  EXPECT_EQ(nullptr, gui->AddMenu(5));
  EXPECT_FALSE(gui->ElementExists(5));
  // Items for a menu that went are read and dropped.
  EXPECT_FALSE(gui->AddMenuItem(nullptr, "x", 1, true));
  EXPECT_EQ(nullptr, gui->AddSubMenu(nullptr, "x", 2, true));
}

TEST_F(ControlKindsTest, APressOnAMenuTakesTheFocusAndLightsTheItemUnderIt) {
  CGuiMenu* menu = gui->AddMenu(5);
  gui->AddMenuItem(menu, "First", 10, true);
  gui->AddMenuItem(menu, "Second", 11, true);
  // The button is added after the menu and so stands in front of it, which lets the check for the
  // last child show that the press raised the menu.
  gui->AddButton(7, "Go", CRect4f(0.5f, 0.5f, 0.7f, 0.6f));
  // A menu closes when it loses the focus, unless told to stay.
  menu->setCloseHandling(gui::ECMC_IGNORE);
  env->setFocus(nullptr);
  // The row height is taken from the menu font. The press at 3 + row + row / 2 then falls in the
  // middle of the second row, which is item index 1, whatever the font's size.
  const s32 row = static_cast<s32>(env->getSkin()->getFont(gui::EGDF_MENU)->getDimension(L"First").Height);
  Record();
  EXPECT_TRUE(menu->OnEvent(MouseAt(EMIE_LMOUSE_PRESSED_DOWN, core::position2d<s32>(30, 3 + row + row / 2))));
  EXPECT_EQ(menu, env->getFocus());
  EXPECT_EQ(1, menu->getSelectedItem());
  EXPECT_EQ(static_cast<gui::IGUIElement*>(menu), *root->getChildren().getLast()) << "brought to the front";
  EXPECT_TRUE(events.empty()) << "the menu's focus is not reported";
}
