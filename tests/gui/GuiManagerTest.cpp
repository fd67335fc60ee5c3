/*
 * Drives the GUI manager on an 800 by 600 test screen and checks what it does to the engine's
 * element tree and which events it publishes. Tests build elements under the root, call the
 * manager or feed it key, mouse and tick events, then read the tree back. Published events are
 * compared as pairs of event type and element id, where 18 marks creation, 19 destruction, 20
 * focus and 0 the engine's focus loss. Record() is called after the setup and just before the step
 * under test, because many comparisons are of the exact list and would otherwise include events
 * from the setup.
 */
#include <cmath>
#include <functional>
#include <limits>

#include "GuiTestSupport.h"
#include "gui/controls/GuiWindow.h"

using namespace GuiTest;
using namespace irr;
using GraphicsTest::ErrorOf;

using GuiManagerTest = GuiFixture;

// Two buttons share id 7, one under the root and one inside the holder, so the result shows where
// the search starts. With the holder as current parent the inner one wins, yet GetElement still
// finds the holder itself by id 3, while ElementExists looks strictly below the current parent.
TEST_F(GuiManagerTest, LookupPrefersTheCurrentParentAndFailsClearly) {
  gui::IGUIButton* outside = Button(7);
  gui::IGUIButton* holder = Button(3);
  gui::IGUIButton* inside = Button(7, holder);
  EXPECT_EQ(0, root->getID());
  EXPECT_EQ(root, gui->GetElement(0));
  EXPECT_EQ(outside, gui->GetElement(7));
  gui->SetGuiParent(holder);
  EXPECT_EQ(inside, gui->GetElement(7));
  EXPECT_EQ(holder, gui->GetElement(3));
  EXPECT_FALSE(gui->ElementExists(3)) << "the current parent itself is not below itself";
  EXPECT_TRUE(gui->ElementExists(7));
  EXPECT_EQ("[CGuiManager::GetElement] Cannot find selected element:42", ErrorOf([&] { gui->GetElement(42); }));
  // The kind's own error only for an element of another kind.
  EXPECT_EQ("[CGuiManager::GetListBox] List box not found:3",
            ErrorOf([&] { gui->GetElementOfType(3, gui::EGUIET_LIST_BOX, "[CGuiManager::GetListBox] List box not found:%i"); }));
  // Id 42 belongs to no element, so the general message must come out even though the caller
  // supplied a list box message. Id 3 above does exist, as a button, and gets the caller's text
  // with %i filled in.
  EXPECT_EQ("[CGuiManager::GetElement] Cannot find selected element:42",
            ErrorOf([&] { gui->GetElementOfType(42, gui::EGUIET_LIST_BOX, "[CGuiManager::GetListBox] List box not found:%i"); }));
  // Passing null does not leave the manager without a parent: the root becomes the current one
  // again.
  gui->SetGuiParent(nullptr);
  EXPECT_EQ(root, gui->GetGuiParent());
}

// Uses a bare manager without the fixture, so no engine environment is attached. The queries
// answer null or false, while the getters that would have to return an object throw.
TEST(GuiManagerBeforeInit, HasNoParentAndAsksForInit) {
  CGuiManager manager;
  EXPECT_EQ(nullptr, manager.GetGuiParent());
  EXPECT_FALSE(manager.ElementExists(1));
  EXPECT_EQ("[CGuiManager::GetElement] Gui manager not initialised.", ErrorOf([&] { manager.GetElement(1); }));
  EXPECT_EQ("[CGuiManager::GetFont] Font not available. Gui manager not initialised.",
            ErrorOf([&] { manager.GetFont("x"); }));
}

// One float serves as both fraction and pixel. Up to and including 1 it is a share of the screen,
// so 0.5 is column 400 and 1.0 the right edge; 2.0 is already pixel column 2, which lies in the
// left button, and 300.0 is a column that no button covers.
TEST_F(GuiManagerTest, HitTestTakesFractionsUpToOneAndPixelsAbove) {
  // Columns 0..2 and the right edge of an 800-pixel screen.
  gui::IGUIElement* left = env->addButton(core::rect<s32>(0, 0, 3, 600), root, 1);
  gui::IGUIElement* middle = env->addButton(core::rect<s32>(399, 0, 401, 600), root, 2);
  gui::IGUIElement* right = env->addButton(core::rect<s32>(798, 0, 800, 600), root, 3);
  struct Case {
    float x;
    gui::IGUIElement* hit;
  } cases[] = {{1.0f, right}, {0.5f, middle}, {2.0f, left}, {0.0f, left}, {300.0f, root}};
  for (const Case& c : cases) EXPECT_EQ(c.hit, gui->GetElementAtPoint(root, c.x, 0.5f)) << c.x;
  // A hidden element is passed over, so the same point now falls through to the parent behind it.
  middle->setVisible(false);
  EXPECT_EQ(root, gui->GetElementAtPoint(root, 0.5f, 0.5f));
  // A product far off the screen is held where the renderers still draw
  // safely; NaN is 0.
  EXPECT_EQ(kMaxScreenPixel, gui->ToPixelsX(1e30f));
  EXPECT_EQ(-kMaxScreenPixel, gui->ToPixelsY(-std::numeric_limits<float>::infinity()));
  EXPECT_EQ(0, gui->ToPixelsX(std::nanf("")));
}

// Feeds positions, sizes and repeated moves that would overflow 32-bit pixel arithmetic, then
// checks that each corner of both boxes stays in the permitted range. The nested button matters
// because its position is changed by adding to an earlier value, not by setting it once.
TEST_F(GuiManagerTest, GeometryFarOffTheScreenIsHeldWhereTheRenderersDraw) {
  gui::IGUIElement* holder = Button(1);
  gui::IGUIElement* inner = Button(2, holder);
  const float huge = std::numeric_limits<float>::max();
  gui->SetControlPos(holder, CPoint2f(1e7f, -huge));
  gui->SetControlSize(holder, CPoint2f(huge, huge));
  // Moves add up, and every one of them is held.
  for (int i = 0; i < 4; ++i) gui->MoveControlPos(inner, CPoint2f(1e6f, -1e6f));
  // Infinity and NaN go through the size path here; converting either to an integer without a
  // check is undefined in C++.
  gui->SetControlSize(inner, CPoint2f(std::numeric_limits<float>::infinity(), std::nanf("")));
  for (gui::IGUIElement* element : {holder, inner}) {
    const core::rect<s32>& box = element->getRelativePosition();
    // The engine makes an element at least one pixel wide and high.
    for (s32 value : {box.UpperLeftCorner.X, box.UpperLeftCorner.Y, box.LowerRightCorner.X, box.LowerRightCorner.Y}) {
      // The upper limit is one pixel looser than the lower because a box whose left or top edge is
      // held at the maximum still gets its minimum extent of one pixel.
      EXPECT_LE(value, kMaxScreenPixel + 1);
      EXPECT_GE(value, -kMaxScreenPixel);
    }
  }
  // The plain position 1e7 ends exactly on the limit, and so does the sum of four moves of -1e6.
  // Without this pair, a version that reset such values to 0 would pass the range checks above.
  EXPECT_EQ(kMaxScreenPixel, holder->getRelativePosition().UpperLeftCorner.X);
  EXPECT_EQ(-kMaxScreenPixel, inner->getRelativePosition().UpperLeftCorner.Y);
}

// Walks the focus with key code 9 in both directions. The static text with id 7 lies between the
// two buttons in id order and must be skipped, so going forward from 9 wraps to 5 and going back
// from 5 wraps to 9.
TEST_F(GuiManagerTest, TabWalksByIdWrapsAndSkipsWhatCannotTakeTheFocus) {
  gui::IGUIButton* b5 = Button(5);
  env->addStaticText(L"t", core::rect<s32>(0, 40, 50, 60), false, false, root, 7);
  gui::IGUIButton* b9 = Button(9, nullptr, 200);
  // The last case starts with no focus at all: the walk then begins at the lowest id that can take
  // the focus, and there is no loss event to expect.
  struct Case {
    gui::IGUIElement* from;
    bool shift;
    gui::IGUIElement* to;
  } cases[] = {{b9, false, b5}, {b5, true, b9}, {b5, false, b9}, {nullptr, false, b5}};
  for (const Case& c : cases) {
    env->setFocus(c.from);
    Record();
    // The press is reported as handled although the focus moves on the release, so nobody later in
    // line acts on half of the keystroke.
    EXPECT_TRUE(gui->HandleEvent(Key(9, true, c.shift), false));
    EXPECT_EQ(c.from, env->getFocus()) << "a press moves nothing";
    EXPECT_TRUE(gui->HandleEvent(Key(9, false, c.shift), false));
    EXPECT_EQ(c.to, env->getFocus());
    // The engine's focus loss comes first, then the manager's report.
    std::vector<std::pair<int, int>> expected = {{20, c.to->getID()}};
    if (c.from != nullptr) expected.insert(expected.begin(), {0, c.from->getID()});
    EXPECT_EQ(expected, events);
  }
  // Another key code is left for other listeners, and so is a Tab release whose second argument
  // says that it was already handled.
  EXPECT_FALSE(gui->HandleEvent(Key(10, false), false));
  EXPECT_FALSE(gui->HandleEvent(Key(9, false), true)) << "handled by an earlier listener";
}

// The walk has to finish even when a full round finds no candidate: the screen holds a static text
// and a hidden list box. The key still counts as handled, and an empty focus stays empty.
TEST_F(GuiManagerTest, TabEndsWhereNothingCanTakeTheFocus) {
  env->addStaticText(L"t", core::rect<s32>(0, 0, 50, 20), false, false, root, 1);
  gui::IGUIListBox* list = env->addListBox(core::rect<s32>(0, 30, 100, 60), root, 2);
  list->setVisible(false);
  // Started inside the list box, which the walk never descends into.
  gui::IGUIElement* start = list->getChildren().empty() ? static_cast<gui::IGUIElement*>(list) : *list->getChildren().begin();
  env->setFocus(start);
  EXPECT_TRUE(gui->HandleEvent(Key(9, false), false));
  env->setFocus(nullptr);
  EXPECT_TRUE(gui->HandleEvent(Key(9, false, true), false));
  EXPECT_EQ(nullptr, env->getFocus());
}

// Button 14 has the next id after 13, but its page is not the active one. Ids alone therefore must
// not decide the next stop; visibility through the parents counts too.
TEST_F(GuiManagerTest, TabSkipsButtonsOnInactiveTabPages) {
  gui::IGUITabControl* tabs = env->addTabControl(core::rect<s32>(0, 0, 400, 400), root, true, true, 10);
  gui::IGUITab* first = tabs->addTab(L"a", 11);
  gui::IGUITab* second = tabs->addTab(L"b", 12);
  gui::IGUIButton* onFirst = Button(13, first);
  Button(14, second);
  tabs->setActiveTab(0);
  env->setFocus(onFirst);
  // The result is not asserted here, since what matters is where the focus ends up. The check
  // after it maps an empty focus to -1 so that it never reads an id through a null pointer.
  gui->HandleEvent(Key(9, false), false);
  // Next after 13: the tab control itself wraps round; 14 is on a hidden page.
  EXPECT_NE(14, env->getFocus() ? env->getFocus()->getID() : -1);
}

// Follows one button through a left press and a right release at the same point. The press gives
// it the focus but returns false, so other listeners still receive the click; the release that
// opens the tooltip returns true.
TEST_F(GuiManagerTest, MouseClicksMoveTheFocusAndRightReleaseShowsTheTooltip) {
  gui::IGUIButton* button = Button(5);
  gui->AddTooltip(5, "tip", CPoint2f(0.1f, 0.1f), true);
  gui->ShowTooltips(true);
  CMouseButtonEvent press;
  press.x = 10;
  press.y = 10;
  press.eventType = kMouseLeftDown;
  Record();
  EXPECT_FALSE(gui->OnEvent(press));
  EXPECT_EQ(button, env->getFocus());
  EXPECT_EQ((std::vector<std::pair<int, int>>{{20, 5}}), events);

  CMouseButtonEvent release = press;
  release.eventType = kMouseRightUp;
  Record();
  EXPECT_TRUE(gui->OnEvent(release));
  EXPECT_EQ(nullptr, env->getFocus());
  // The right release takes the focus from the button, and the manager then reports focus on id 0,
  // the root's id, to say that no control has it.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 5}, {20, 0}}), events);
  ASSERT_NE(nullptr, gui->GetTooltipWindow());
  EXPECT_TRUE(gui->GetTooltipWindow()->isVisible());
  // The tooltip window carries the id of the element it describes, which is how a caller can tell
  // whose tooltip is showing.
  EXPECT_EQ(5, gui->GetTooltipWindow()->getID());

  // Clicks on static texts focus quietly.
  env->addStaticText(L"s", core::rect<s32>(200, 200, 300, 300), false, false, root, 6);
  // The point (250, 250) is inside the text's box of 200 to 300. The previous step left nothing
  // focused, so no loss event can hide in the empty list either.
  press.x = press.y = 250;
  Record();
  gui->OnEvent(press);
  EXPECT_TRUE(events.empty());
}

// A window's helper elements take the four ids just below its own: for 100 these are 96 for the
// modal screen, 97 and 98 for minimize and maximize, and 99 for close. They are created without
// events of their own, so ids close below a window's should be left free.
TEST_F(GuiManagerTest, ModalWindowIdsAndOneCreationEvent) {
  Record();
  CGuiWindow* window = gui->AddWindow(100, nullptr, "Title", CRect4f(0.1f, 0.1f, 0.5f, 0.5f), true, true, false, true);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{18, 100}}), events);
  EXPECT_EQ(96, window->getParent()->getID());
  EXPECT_EQ(gui::EGUIET_MODAL_SCREEN, window->getParent()->getType());
  EXPECT_EQ(99, window->getCloseButton()->getID());
  EXPECT_EQ(97, window->getMinimizeButton()->getID());
  EXPECT_EQ(98, window->getMaximizeButton()->getID());
  EXPECT_TRUE(window->getCloseButton()->isVisible());
  EXPECT_FALSE(window->getMinimizeButton()->isVisible());
  // Fractions of the screen become pixels: 0.1 of 800 is 80, 0.1 of 600 is 60, and 0.5 gives 400
  // and 300.
  EXPECT_EQ(core::rect<s32>(80, 60, 400, 300), window->getRelativePosition());
  EXPECT_EQ(std::wstring(L"Title"), window->getText());
}

// Sends the engine's events straight to the window. One event structure is reused, so the left
// button state stays set during the move and is cleared together with the release.
TEST_F(GuiManagerTest, WindowDragsByLeftButtonAndTakesTheFocusOnRelease) {
  CGuiWindow* window = gui->AddWindow(1, nullptr, "w", CRect4f(0, 0, 0.5f, 0.5f), false, true, true, true);
  Record();
  SEvent e;
  e.EventType = EET_MOUSE_INPUT_EVENT;
  e.MouseInput.X = 50;
  e.MouseInput.Y = 5;
  e.MouseInput.Event = EMIE_LMOUSE_PRESSED_DOWN;
  e.MouseInput.ButtonStates = EMBSM_LEFT;
  EXPECT_TRUE(window->OnEvent(e));
  EXPECT_TRUE(window->IsDragging());
  e.MouseInput.Event = EMIE_MOUSE_MOVED;
  e.MouseInput.X = 70;
  window->OnEvent(e);
  // The pointer went from 50 to 70, so the left edge moves from 0 to 20: the window follows the
  // difference, not the pointer's position.
  EXPECT_EQ(20, window->getRelativePosition().UpperLeftCorner.X);
  e.MouseInput.Event = EMIE_LMOUSE_LEFT_UP;
  e.MouseInput.ButtonStates = 0;
  EXPECT_TRUE(window->OnEvent(e));
  EXPECT_EQ(window, env->getFocus());
  EXPECT_TRUE(events.empty()) << "the window's own focus is not published";
}

// Removing a window must report its descendants as well and clear whatever still refers to them:
// shortcuts aimed at their ids and the current parent, which is set to the child button 11.
TEST_F(GuiManagerTest, RemovalPublishesParentsFirstAndForgetsShortcutsAndParent) {
  CGuiWindow* window = gui->AddWindow(10, nullptr, "w", CRect4f(0, 0, 0.5f, 0.5f), false, false, false, false);
  // The window's title buttons are children too; give them ids of our own.
  Button(11, window);
  Button(12, window, 110);
  for (int id : {10, 11, 12}) gui->AddShortcut(0x41 + id, false, false, id, 3);
  gui->SetGuiParent(gui->GetElement(11));
  Record();
  gui->RemoveControl(10);
  // At least three, not exactly three, because the title buttons are children and may report too.
  // For the same reason just the first event is fixed, and ids 11 and 12 are searched for anywhere
  // in the list.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(std::make_pair(19, 10), events[0]);
  std::vector<int> ids;
  for (auto& e : events) ids.push_back(e.second);
  EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), 11));
  EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), 12));
  // The return value is the number of shortcuts dropped by this call, so 0 proves that the removal
  // had already taken out the three added above.
  EXPECT_EQ(0, gui->RemoveAllShortcuts());
  EXPECT_EQ(root, gui->GetGuiParent()) << "the removed current parent gives way to the root";
  EXPECT_FALSE(gui->ElementExists(10));
}

// Re-enters RemoveControl from inside its own event, both for the same element and, from the
// child's event, for the parent whose removal is still running. Each element must still be
// destroyed and reported just once.
TEST_F(GuiManagerTest, RemovingAControlAgainFromItsOwnDestroyEventChangesNothing) {
  CGuiWindow* window = gui->AddWindow(10, nullptr, "w", CRect4f(0, 0, 0.5f, 0.5f), false, false, false, false);
  Button(11, window);
  Record();
  // Each listener removes the control being removed, and its parent.
  GraphicsTest::ScopedListener<CGuiEvent> again([&](const CGuiEvent& e) {
    if (e.eventType != 19) return false;
    if (gui->ElementExists(e.elementId)) gui->RemoveControl(e.elementId);
    if (e.elementId == 11 && gui->ElementExists(10)) gui->RemoveControl(10);
    return false;
  });
  gui->RemoveControl(10);
  int destroyed10 = 0, destroyed11 = 0;
  for (auto& e : events) {
    // A comparison yields 0 or 1, so adding it counts the matching events.
    destroyed10 += e == std::make_pair(19, 10);
    destroyed11 += e == std::make_pair(19, 11);
  }
  EXPECT_EQ(1, destroyed10);
  EXPECT_EQ(1, destroyed11);
  EXPECT_FALSE(gui->ElementExists(10));
  EXPECT_FALSE(gui->ElementExists(11));
}

// While child 1 is being removed its listener also removes child 2, so a loop over a stored list
// of children would meet an element that is gone. The tooltip window is a child of the root as
// well but belongs to the manager, and must remain in place.
TEST_F(GuiManagerTest, RemoveChildrenSparesTheTooltipWindowAndSurvivesListenersRemovingSiblings) {
  gui->ShowTooltips(true);
  Button(1);
  Button(2);
  Button(3);
  GraphicsTest::ScopedListener<CGuiEvent> sibling([&](const CGuiEvent& e) {
    if (e.eventType == 19 && e.elementId == 1 && gui->ElementExists(2)) gui->RemoveControl(2);
    return false;
  });
  EXPECT_TRUE(gui->RemoveChildren(root));
  for (int id : {1, 2, 3}) EXPECT_FALSE(gui->ElementExists(id)) << id;
  ASSERT_NE(nullptr, gui->GetTooltipWindow());
  EXPECT_EQ(root, gui->GetTooltipWindow()->getParent());
}

// Shortcut texts join hexadecimal codes with plus signs. 0x10 and 0x11 turn into the shift and
// control flags wherever they stand, and spaces are ignored. "65" has no 0x prefix and gives code
// 0, yet an entry is still stored, which is why the map size is 1 in each case.
TEST_F(GuiManagerTest, ShortcutTextsGiveKeyAndModifiers) {
  struct Case {
    const char* text;
    int code;
    bool shift, control;
  } cases[] = {{"0x41+0x10", 0x41, true, false}, {"0x10+0x41", 0x41, true, false},
               {"0x41+0x11+0x10", 0x41, true, true}, {"0x41", 0x41, false, false},
               {"65", 0, false, false},           {" 0x42 + 0x11 ", 0x42, false, true}};
  for (const Case& c : cases) {
    gui->RemoveAllShortcuts();
    EXPECT_EQ(c.code, gui->AddShortcut(c.text, 7, 3)) << c.text;
    CShortcutMap map = gui->GetShortcutsCopy();
    ASSERT_EQ(1u, map.size());
    EXPECT_EQ(c.shift, map.begin()->first.shift) << c.text;
    EXPECT_EQ(c.control, map.begin()->first.control) << c.text;
    // A shortcut made from text is stored for the key's release, not its press.
    EXPECT_FALSE(map.begin()->first.pressed);
    EXPECT_TRUE(map.begin()->second.flag);
  }
  gui->AddShortcut(0x41, false, true, 1, 3);
  // Same key and modifiers as the line before, so this replaces the entry instead of adding one:
  // the lookup gives element 2, and removing by that id drops exactly one shortcut.
  gui->AddShortcut(0x41, false, true, 2, 5);
  EXPECT_EQ(2, gui->GetShortcutsCopy()[Key(0x41, false, false, true)].elementId);
  EXPECT_EQ(1, gui->RemoveShortcuts(2));
  EXPECT_EQ("0x41+0x10+0x11", CGuiManager::FormatShortcut(Key(0x41, false, true, true)));
}

// Each alias names the other, so following them never reaches a real font and the lookup must stop
// by itself. Unknown names fall back to the built-in font too, and asking for them adds no alias,
// so the count stays 2.
TEST_F(GuiManagerTest, FontAliasesResolveAndACycleGivesTheBuiltInFont) {
  gui->SetFont("a", "b");
  gui->SetFont("b", "a");
  EXPECT_EQ(env->getBuiltInFont(), gui->GetFont("a"));
  EXPECT_EQ(env->getBuiltInFont(), gui->GetFont("unknown"));
  EXPECT_TRUE(gui->LoadFont("unknown"));
  EXPECT_EQ(2u, gui->GetFontAliases().size());
}

// Fractions again become pixels. With the target's top at 0.5 the tooltip's 120 pixels fit above
// row 300 and it starts at 180; with 0.1 the target starts at row 60, 120 pixels do not fit, and
// the cursor's row 0 is used.
TEST_F(GuiManagerTest, TooltipGoesAboveItsTargetOnlyWhereItFits) {
  gui->ShowTooltips(true);
  CTooltip tip;
  tip.label = "x";
  tip.width = 0.1f;
  tip.height = 0.2f;
  tip.sizeGiven = true;
  // The null device's cursor is at the screen's top left.
  struct Case {
    float top;
    int windowTop;
  } cases[] = {{0.5f, 180}, {0.1f, 0}};
  for (const Case& c : cases) {
    gui->ShowTooltip(3, &tip, 0.2f, c.top, 0.4f, 0.9f);
    gui::IGUIElement* window = gui->GetTooltipWindow();
    EXPECT_EQ(c.windowTop, window->getRelativePosition().UpperLeftCorner.Y) << c.top;
    EXPECT_EQ(120, window->getRelativePosition().getHeight());
    EXPECT_EQ(80, window->getRelativePosition().getWidth());
    EXPECT_EQ(3, window->getID());
    EXPECT_TRUE(window->isVisible());
  }
  // Sized to its text: the measured width plus 0.01 of the screen.
  tip.sizeGiven = false;
  tip.label = "ab";
  gui->ShowTooltip(3, &tip, 0.2f, 0.5f, 0.4f, 0.9f);
  const s32 measured = static_cast<s32>(env->getBuiltInFont()->getDimension(L"ab").Width);
  // 0.01 of 800 pixels is 8. One pixel of tolerance absorbs the rounding between fractions and
  // pixels.
  EXPECT_NEAR(measured + 8, gui->GetTooltipWindow()->getRelativePosition().getWidth(), 1);
  // A target that has gone hides the tooltip.
  gui->ShowTooltip(77, &tip, 0, 0, 0, 0);
  EXPECT_FALSE(gui->GetTooltipWindow()->isVisible());
  EXPECT_EQ(-1, gui->GetTooltipWindow()->getID());
}

// Checks that activation and deactivation can be repeated or called out of order. Tooltip settings
// are given while the manager is inactive and take effect at the next Activate, which then creates
// the window.
TEST_F(GuiManagerTest, ActivateSubscribesOnceAndDeactivateWithoutActivateOnlyDropsTheTooltipWindow) {
  Record();
  gui->Deactivate();
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(CEventPublisher<CKeyEvent>::IsRegistered(gui));
  gui->Activate();
  EXPECT_EQ(nullptr, gui->GetTooltipWindow()) << "no tooltips until they are asked for";
  gui->Deactivate();
  CTooltipInfo settings;
  settings.enabled = true;
  gui->SetTooltipSettings(settings);
  Record();
  gui->Activate();
  gui->Activate();
  EXPECT_TRUE(CEventPublisher<CKeyEvent>::IsRegistered(gui));
  EXPECT_NE(nullptr, gui->GetTooltipWindow());
  gui->Deactivate();
  EXPECT_FALSE(CEventPublisher<CMouseButtonEvent>::IsRegistered(gui));
  EXPECT_EQ(nullptr, gui->GetTooltipWindow());
  // Two activations and one deactivation together publish a single focus event, so the second
  // Activate must do nothing.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{20, 0}}), events);
}

// Advances a scroller by hand-made ticks. Its third argument pair gives no vertical travel and a
// period of 100 ms, and children move when a full period has passed since the last move.
TEST_F(GuiManagerTest, ScrollerMovesChildrenOnDueTicksAndDropsThoseThatLeft) {
  gui::IGUITab* strip = env->addTab(core::rect<s32>(0, 0, 400, 100), root, 50);
  gui::IGUIButton* near = env->addButton(core::rect<s32>(0, 0, 40, 20), strip, 51);
  env->addButton(core::rect<s32>(395, 0, 399, 20), strip, 52);
  gui->AddScroller(strip, 0.1f, 0, 100);
  CTickEvent tick;
  tick.time = 100;  // the scroller was made at engine time 0: one period plus 100 ms
  CEventPublisher<CTickEvent>::Publish(tick, true);
  // 0.1 of the 800-pixel width per second is 80 pixels a second, and 200 ms of that is 16. The
  // child at 395 lands on 411, past the strip's width of 400, and is removed.
  EXPECT_EQ(16, near->getRelativePosition().UpperLeftCorner.X);
  EXPECT_FALSE(gui->ElementExists(52)) << "left the strip to the right";
  // 50 ms after the last move is less than the period of 100, so the position must stay at 16.
  tick.time = 150;  // not due
  CEventPublisher<CTickEvent>::Publish(tick, true);
  EXPECT_EQ(16, near->getRelativePosition().UpperLeftCorner.X);

  // New elements go behind the leftmost child, and at least outside the
  // strip's left edge.
  gui::IGUIButton* added = env->addButton(core::rect<s32>(0, 0, 80, 20), root, 53);
  EXPECT_TRUE(gui->AddToScroller(added, strip));
  EXPECT_EQ(strip, added->getParent());
  // The leftmost child is at 16, and 16 - 80 = -64 would leave part of the button in view; it is
  // therefore put at -80, fully outside. The next one goes behind it at -80 - 40 = -120.
  EXPECT_EQ(-80, added->getRelativePosition().UpperLeftCorner.X);
  gui::IGUIButton* behind = env->addButton(core::rect<s32>(0, 0, 40, 20), root, 54);
  gui->AddToScroller(behind, strip);
  EXPECT_EQ(-120, behind->getRelativePosition().UpperLeftCorner.X);
  EXPECT_EQ(40, behind->getRelativePosition().UpperLeftCorner.Y) << "centred across the travel";
  EXPECT_EQ("[CGuiManager::AddToScroller] Invalid element", ErrorOf([&] { gui->AddToScroller(root, strip); }));
  // The strip is the parent of the button it is to be added to, which would close a loop in the
  // tree. That is checked before the scroller lookup, since the button has no scroller and yet the
  // error is about the element.
  EXPECT_EQ("[CGuiManager::AddToScroller] Invalid element", ErrorOf([&] { gui->AddToScroller(strip, near); }));
  EXPECT_EQ("[CGuiManager::AddToScroller] Scroller does not exist", ErrorOf([&] { gui->AddToScroller(near, root); }));

  // The scroller goes with its parent.
  gui->RemoveElement(strip);
  EXPECT_FALSE(gui->RemoveScroller(strip));
}

// Reading a text as a number takes the leading part that parses and gives 0 if there is none, so
// "12abc" is 12 and "1.5" read as an integer is 1. Floats are written with six decimals.
TEST_F(GuiManagerTest, ControlTextAsNumbersAndTheOpenDialogKindCheck) {
  Button(4);
  struct Case {
    const char* text;
    int asInt;
    float asFloat;
  } cases[] = {{"12abc", 12, 12.0f}, {"abc", 0, 0.0f}, {"1.5", 1, 1.5f}};
  for (const Case& c : cases) {
    gui->SetControlText(4, c.text);
    EXPECT_EQ(c.asInt, gui->GetControlInt(4)) << c.text;
    EXPECT_EQ(c.asFloat, gui->GetControlFloat(4)) << c.text;
  }
  gui->SetControlInt(4, 42);
  EXPECT_EQ("42", gui->GetControlText(4));
  gui->SetControlFloat(4, 1.5f);
  EXPECT_EQ("1.500000", gui->GetControlText(4));
  // Element 4 exists but is a button, so the dialog's own message appears.
  EXPECT_EQ("[CGuiManager::GetOpenDialogFilename] Open dialog not found:4",
            ErrorOf([&] { gui->GetOpenDialogFilename(4); }));
  Record();
  gui->ShowOpenDialog("Open", false, 30);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{18, 30}}), events);
  EXPECT_EQ("", gui->GetOpenDialogFilename(30));
  gui->ShowMessageBox("text", "caption", 1, 31, true);
  gui->ShowMessageBox("text", "caption", 1, 31, true);
  // Modal boxes sit under modal screens of their own.
  std::function<int(gui::IGUIElement*)> count = [&](gui::IGUIElement* e) {
    // Counts message boxes with id 31 in the whole subtree, since looking at the root's direct
    // children would miss the modal ones. The type check keeps other elements with that id out of
    // the count.
    int n = e->getID() == 31 && e->getType() == gui::EGUIET_MESSAGE_BOX;
    for (gui::IGUIElement* child : e->getChildren()) n += count(child);
    return n;
  };
  EXPECT_EQ(1, count(root));
  // Repeating the modal box left one box, whereas a box that is not modal is added beside it under
  // the same id.
  gui->ShowMessageBox("text", "caption", 1, 31, false);
  EXPECT_EQ(2, count(root));
}
