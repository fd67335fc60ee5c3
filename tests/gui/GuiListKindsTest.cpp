/*
 * Puts list boxes, combo boxes, tab controls and tabs through creation, handles, keys, mouse input
 * and file records. Two streams of events are watched: engineEvents collects what the engine's
 * elements send to the top, while Record starts a fresh list in events of the kind and id pairs
 * published for a control. Input goes in through the environment, so focus and the element under
 * the pointer decide who gets it. One test gives the same input to the engine's own elements and
 * compares. The record tests load handwritten text, save it and compare the bytes.
 */
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>

#include "GuiTestSupport.h"
#include "gui/controls/GuiComboBox.h"
#include "gui/controls/GuiListBox.h"
#include "gui/controls/GuiScrollBar.h"
#include "gui/controls/GuiTabControl.h"
#include "core/Color.h"

using namespace GuiTest;
using namespace irr;
using GraphicsTest::ErrorOf;

namespace {

// Records the GUI events that reach the top of the engine's parent chain,
// where the device's receiver would take them during a run loop.
struct EngineEvents : IEventReceiver {
  // Focus and hover events are left out because clicks and focus changes produce them on the way,
  // and the tests compare whole lists of events. The false answer leaves the event unhandled, so
  // watching takes nothing away from the sender.
  bool OnEvent(const SEvent& event) override {
    if (event.EventType == EET_GUI_EVENT && event.GUIEvent.EventType != gui::EGET_ELEMENT_FOCUSED &&
        event.GUIEvent.EventType != gui::EGET_ELEMENT_FOCUS_LOST && event.GUIEvent.EventType != gui::EGET_ELEMENT_HOVERED &&
        event.GUIEvent.EventType != gui::EGET_ELEMENT_LEFT)
      seen.push_back({event.GUIEvent.Caller, event.GUIEvent.EventType});
    return false;
  }
  // The callers are compared by address and not followed, so an entry may outlast its element.
  std::vector<std::pair<gui::IGUIElement*, gui::EGUI_EVENT_TYPE>> seen;
};

class ListKindsTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    // The environment is there once the base has set it up, hence the order.
    env->setUserEventReceiver(&engineEvents);
  }
  void TearDown() override {
    // The receiver is a member of this fixture, so the environment lets go of it before the base
    // takes down elements that could still send events.
    env->setUserEventReceiver(nullptr);
    GuiFixture::TearDown();
  }
  void Post(const SEvent& event) { env->postEventFromUser(event); }
  // No move has to come first: the environment looks up the element under the pointer for the
  // press as well, and gives it the focus.
  void Click(s32 x, s32 y) {
    Post(Mouse(EMIE_LMOUSE_PRESSED_DOWN, x, y));
    Post(Mouse(EMIE_LMOUSE_LEFT_UP, x, y));
  }
  void Keystroke(EKEY_CODE key) {
    Post(KeyInput(key, true));
    Post(KeyInput(key, false));
  }
  // The left button counts as held during a press and as up in any other event. A drag needs the
  // held state on its moves too, so such a test calls MouseInput itself.
  static SEvent Mouse(EMOUSE_INPUT_EVENT type, s32 x, s32 y, f32 wheel = 0) {
    return MouseInput(type, x, y, wheel, type == EMIE_LMOUSE_PRESSED_DOWN ? EMBSM_LEFT : 0);
  }
  // The engine events that `caller` sent since the last call.
  std::vector<gui::EGUI_EVENT_TYPE> SentBy(gui::IGUIElement* caller) {
    // Nothing is taken out of seen here. A test clears it before the step it wants to judge, and
    // two calls in a row give the same answer.
    std::vector<gui::EGUI_EVENT_TYPE> types;
    for (const auto& event : engineEvents.seen)
      if (event.first == caller) types.push_back(event.second);
    return types;
  }
  // Labels count from "item 0", so a label's number is also its index. A new list has no
  // selection, -1, until something selects a row.
  CGuiListBox* List(int id, int items) {
    CGuiListBox* list = gui->AddListbox(id, CRect4f(0.1f, 0.1f, 0.3f, 0.3f), true);
    for (int i = 0; i < items; ++i) list->addItem((L"item " + std::to_wstring(i)).c_str());
    return list;
  }
  // The items go in through the manager's handle instead of the element, and the first one added
  // becomes the selection.
  CGuiComboBox* Combo(int id, int items) {
    CGuiComboBox* combo = gui->AddCombobox(id, CRect4f(0.5f, 0.1f, 0.75f, 0.15f));
    for (int i = 0; i < items; ++i) gui->GetComboBox(id).AddItem("choice " + std::to_string(i));
    return combo;
  }

  EngineEvents engineEvents;
};

// An empty list of the same type as events, for checks that nothing was published.
const std::vector<std::pair<int, int>> kNone;

}  // namespace

TEST_F(ListKindsTest, CreationConvertsFractionsAndAnnouncesEachControl) {
  Record();
  CGuiListBox* list = List(4, 0);
  CGuiComboBox* combo = Combo(5, 0);
  CGuiTabControl* tabs = gui->AddTabControl(6, CRect4f(0.1f, 0.5f, 0.875f, 0.875f), true, false);
  gui::IGUITab* page = gui->AddTabPage(61, tabs, "Page");
  gui::IGUITab* tab = gui->AddTab(7, CRect4f(0.8f, 0.1f, 0.95f, 0.2f), false, CColor(1, 0.5f, 0, 1));
  // The fractions are taken of a screen of 800 by 600: 0.1, 0.1, 0.3, 0.3 gives 80, 60, 240, 180.
  EXPECT_EQ(core::rect<s32>(80, 60, 240, 180), list->getRelativePosition());
  EXPECT_EQ(core::rect<s32>(400, 60, 600, 90), combo->getRelativePosition());
  EXPECT_EQ(core::rect<s32>(80, 300, 700, 525), tabs->getRelativePosition());
  EXPECT_EQ(61, page->getID());
  EXPECT_EQ(tabs, page->getParent());
  // Alpha comes first in the engine's colour. The green of 0.5 gives 127.5, which is cut to 127,
  // not rounded up.
  EXPECT_EQ(video::SColor(255, 255, 127, 0), tab->getBackgroundColor());
  EXPECT_FALSE(tab->isDrawingBackground());
  // Pairs of event kind and control id in the order of creation; a page announces itself just as a
  // control does.
  const std::vector<std::pair<int, int>> created = {{18, 4}, {18, 5}, {18, 6}, {18, 61}, {18, 7}};
  EXPECT_EQ(created, events);
  // List 4 exists but is no tab control, so it is refused with the same words as a null parent.
  EXPECT_EQ("[CGuiManager::AddTabPage] Parent tab control not defined.",
            ErrorOf([&] { gui->AddTabPage(62, list, "x"); }));
  EXPECT_EQ("[CGuiManager::AddTabPage] Parent tab control not defined.",
            ErrorOf([&] { gui->AddTabPage(62, nullptr, "x"); }));
}

TEST_F(ListKindsTest, ListSelectionClampsAndReportsEveryCallWithItems) {
  CGuiListBox* list = List(4, 3);
  CGuiListBoxRef ref = gui->GetListBox(4);
  // With three items the last index is 2, so 7 ends at 2 and -1 at 0. Asking for 1 twice shows
  // that a selection that does not change is reported again.
  struct Case {
    int asked, selected;
  } cases[] = {{7, 2}, {-1, 0}, {1, 1}, {1, 1}};
  for (const Case& c : cases) {
    engineEvents.seen.clear();
    ref.SetSelected(c.asked);
    EXPECT_EQ(c.selected, ref.GetSelected()) << c.asked;
    EXPECT_EQ(std::vector<gui::EGUI_EVENT_TYPE>{gui::EGET_LISTBOX_CHANGED}, SentBy(list)) << c.asked;
  }
  ref.SetItemData(1, "x");
  // The selection has to leave row 1 first, or finding the data there would prove nothing.
  ref.SetSelected(0);
  ref.SetSelectedData("x");
  EXPECT_EQ(1, ref.GetSelected());
  EXPECT_EQ("", ref.GetItemText(-1));
  EXPECT_EQ("item 2", ref.GetItemText(2));
  ref.Clear();
  EXPECT_EQ("", ref.GetItemData(1));
  engineEvents.seen.clear();
  ref.SetSelected(3);
  // With no items there is no row to clamp to, so the index asked for becomes -1.
  EXPECT_EQ(-1, ref.GetSelected());
  EXPECT_TRUE(SentBy(list).empty()) << "an empty list reports nothing";
}

TEST_F(ListKindsTest, ListKeysActOnReleaseOncePerKeystroke) {
  CGuiListBox* list = List(4, 12);
  env->setFocus(list);
  // Each step starts from the row the last one reached. The first down goes from no selection to
  // row 0, and a page is five rows in this list: 1 to 6, 6 to 11, and back from 11 to 6.
  struct Step {
    EKEY_CODE key;
    int selected;
  } steps[] = {{KEY_DOWN, 0}, {KEY_DOWN, 1}, {KEY_NEXT, 6}, {KEY_NEXT, 11}, {KEY_UP, 10},
               {KEY_HOME, 0}, {KEY_END, 11}, {KEY_PRIOR, 6}, {KEY_UP, 5}};
  for (const Step& step : steps) {
    engineEvents.seen.clear();
    Post(KeyInput(step.key, true));
    EXPECT_TRUE(SentBy(list).empty()) << "the press only waits for its release";
    Post(KeyInput(step.key, false));
    EXPECT_EQ(step.selected, list->getSelected()) << step.key;
    // The list was cleared before the press, so this allows exactly one event for press and
    // release together.
    EXPECT_EQ(std::vector<gui::EGUI_EVENT_TYPE>{gui::EGET_LISTBOX_CHANGED}, SentBy(list));
  }
  list->setEnabled(false);
  Keystroke(KEY_DOWN);
  // Row 5 is where the last step ended; a disabled list ignores the key even though it had the
  // focus.
  EXPECT_EQ(5, list->getSelected());
}

TEST_F(ListKindsTest, ScrollingARowIntoViewEndsEvenWhereTheRowCannotFit) {
  CGuiListBox* list = List(4, 40);
  const s32 row = list->GetItemHeight();
  // The flat list further down is 0.005 of 600, or 3 pixels, high. A row of more than 4 pixels
  // makes sure that it cannot fit there.
  ASSERT_GT(row, 4);
  gui->GetListBox(4).MakeItemVisible(30);
  const s32 position = list->GetScrollBar()->getPos();
  // The row's top edge within the view is 30 * row - position. It has to lie between 0 and the
  // height less one row for the whole row to show.
  EXPECT_LE(30 * row - position, 0 + list->getRelativePosition().getHeight() - row);
  EXPECT_GE(30 * row - position, 0);
  EXPECT_EQ(-1, list->getSelected()) << "showing a row selects nothing";
  // Past the items, and in a list lower than one row: the bar stops.
  gui->GetListBox(4).MakeItemVisible(100000);
  // An index far past the items takes the bar to its end, and one far below zero takes it back to
  // 0.
  EXPECT_EQ(list->GetScrollBar()->getMax(), list->GetScrollBar()->getPos());
  gui->GetListBox(4).MakeItemVisible(-100000);
  EXPECT_EQ(0, list->GetScrollBar()->getPos());
  CGuiListBox* flat = gui->AddListbox(8, CRect4f(0, 0, 0.2f, 0.005f), true);
  flat->addItem(L"a");
  flat->addItem(L"b");
  // Selecting also scrolls the row into view. No position shows a row taller than the list, so the
  // search for one has to stop by itself and the selection must still be made.
  gui->GetListBox(8).SetSelected(1);
  EXPECT_EQ(1, flat->getSelected());
}

TEST_F(ListKindsTest, AListsScrollBarIsTheSystemsAndCarriesTheListsId) {
  // Time stands still unless the test moves it, so the repeated steps of a held press do not
  // depend on how fast the test runs.
  StoppedClock clock(Device()->getTimer());
  CGuiListBox* list = List(4, 40);
  // The list hands out the engine's interface; the cast proves that the system's own class is
  // behind it.
  auto* bar = dynamic_cast<CGuiScrollBar*>(list->GetScrollBar());
  ASSERT_NE(nullptr, bar);
  EXPECT_EQ(4, bar->getID());
  // The forty rows are more than the list can show, which is what makes the bar appear.
  ASSERT_TRUE(bar->isVisible());
  // A press held low in the track steps on after a nudge of the pointer, as
  // on any bar; the list takes the bar's changes for itself.
  const core::rect<s32> track = bar->getAbsolutePosition();
  // The arrow button is as high as the bar is wide. One width and two pixels up from the lower
  // edge is therefore just above the arrow, in the track and well below the thumb at the top.
  const s32 x = track.getCenter().X, y = track.LowerRightCorner.Y - track.getWidth() - 2;
  Record();
  Post(MouseInput(EMIE_LMOUSE_PRESSED_DOWN, x, y, 0, EMBSM_LEFT));
  const s32 pressed = bar->getPos();
  EXPECT_GT(pressed, 0);
  // The pointer leaves its place by one pixel and comes back with the button still held, which
  // must not end the repeated steps.
  Post(MouseInput(EMIE_MOUSE_MOVED, x, y - 1, 0, EMBSM_LEFT));
  Post(MouseInput(EMIE_MOUSE_MOVED, x, y, 0, EMBSM_LEFT));
  // The held press acts while the bar is drawn, so the clock moves first and drawAll then gives
  // the bar its chance to step.
  clock.timer->setTime(clock.timer->getTime() + 200);
  env->drawAll();
  const s32 held = bar->getPos();
  EXPECT_GT(held, pressed);
  EXPECT_EQ(kNone, events) << "the list's own scrolling publishes nothing";
  // The release hands the focus to the list, which says so.
  Post(Mouse(EMIE_LMOUSE_LEFT_UP, x, y));
  EXPECT_EQ(list, env->getFocus());
  // Event kind 20 tells of the focus. It is the one thing published since Record, although the bar
  // has moved twice.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{20, 4}}), events);
  clock.timer->setTime(clock.timer->getTime() + 400);
  env->drawAll();
  // After the release more time and another draw change nothing: the repeat ended with the button.
  EXPECT_EQ(held, bar->getPos());
  // A key released on the focused bar moves it and publishes with the list's id.
  env->setFocus(bar);
  // Recording starts after the focus has moved, so the pair expected below is the bar's movement
  // alone.
  Record();
  bar->OnEvent(KeyInput(KEY_HOME, false));
  EXPECT_EQ(0, bar->getPos());
  EXPECT_EQ((std::vector<std::pair<int, int>>{{4, 4}}), events);
}

TEST_F(ListKindsTest, AClickOnAnArrowOfAListsBarFocusesTheListAsOneInItsTrackDoes) {
  CGuiListBox* list = List(4, 40);
  gui::IGUIScrollBar* bar = list->GetScrollBar();
  ASSERT_TRUE(bar->isVisible());
  const core::rect<s32> edge = bar->getAbsolutePosition();
  const s32 x = edge.getCenter().X;
  // Half a bar width above the lower edge is the middle of the down arrow; one width below the
  // bar's centre lies in the track.
  const s32 down = edge.LowerRightCorner.Y - edge.getWidth() / 2;
  const s32 track = edge.getCenter().Y + edge.getWidth();
  for (s32 y : {down, track}) {
    // The first round leaves the focus on the list. Without this the second would bring no change
    // of focus and publish nothing.
    env->setFocus(nullptr);
    Record();
    Click(x, y);
    EXPECT_GT(bar->getPos(), 0) << y;
    EXPECT_EQ(list, env->getFocus()) << y;
    EXPECT_EQ((std::vector<std::pair<int, int>>{{20, 4}}), events) << y;
    // The keys that follow are the list's: they move its selection.
    const s32 selected = list->getSelected();
    Keystroke(KEY_DOWN);
    EXPECT_EQ(selected + 1, list->getSelected()) << y;
  }
}

TEST_F(ListKindsTest, AHandleOnAControlRemovedMeanwhileFailsAsALookupOfItsIdWould) {
  // Another thread, or a listener, may remove the control between a script
  // call's lookup and its work on the control.
  List(4, 3);
  Combo(5, 3);
  // The handles are taken while both controls live and used after the removal. They still know
  // their ids, which the errors quote.
  CGuiListBoxRef list = gui->GetListBox(4);
  CGuiComboBoxRef combo = gui->GetComboBox(5);
  gui->RemoveControl(4);
  gui->RemoveControl(5);
  // Starting after the removals keeps events of the removal itself out of the count.
  Record();
  // Reads such as GetItemCount are in the list too: they have to fail like the changes, not answer
  // with a default.
  const std::function<void()> listCalls[] = {
      [&] { list.AddItem("x", ""); },         [&] { list.AddItem("x", "*"); },  [&] { list.Clear(); },
      [&] { list.GetItemText(0); },           [&] { list.SetSelected(1); },     [&] { list.SetSelectedText("item 1"); },
      [&] { list.MakeItemVisible(2); },       [&] { list.GetItemCount(); },     [&] { list.GetSelected(); },
      [&] { list.SetItemData(0, "d"); },      [&] { list.GetItemData(0); },     [&] { list.SetIconFont(nullptr); }};
  for (const auto& call : listCalls)
    EXPECT_EQ("[CGuiManager::GetElement] Cannot find selected element:4", ErrorOf(call));
  const std::function<void()> comboCalls[] = {[&] { combo.AddItem("x"); },       [&] { combo.Clear(); },
                                              [&] { combo.GetItemText(0); },     [&] { combo.SetSelected(1); },
                                              [&] { combo.SetSelectedText("choice 1"); }};
  for (const auto& call : comboCalls)
    EXPECT_EQ("[CGuiManager::GetElement] Cannot find selected element:5", ErrorOf(call));
  EXPECT_EQ(kNone, events);
}

TEST_F(ListKindsTest, ComboSelectionClampsAndAlwaysReports) {
  Combo(5, 4);
  CGuiComboBoxRef ref = gui->GetComboBox(5);
  EXPECT_EQ(0, ref.GetSelected()) << "the first item added is selected";
  Record();
  // Of four items, -3 gives the first and 9 the last, index 3. The first call leaves the selection
  // at 0, where it already was, and is reported all the same.
  ref.SetSelected(-3);
  EXPECT_EQ(0, ref.GetSelected());
  ref.SetSelected(9);
  EXPECT_EQ(3, ref.GetSelected());
  const std::vector<std::pair<int, int>> twice = {{17, 5}, {17, 5}};
  EXPECT_EQ(twice, events);
  // Index 3 gets the data before index 1, so the answer 1 comes from the order of the indices and
  // not from the order of the calls.
  ref.SetItemData(3, "x");
  ref.SetItemData(1, "x");
  ref.SetSelectedData("x");
  EXPECT_EQ(1, ref.GetSelected()) << "the lower index wins";
  events.clear();
  // A text or data that no item has leaves the selection alone and publishes nothing.
  ref.SetSelectedText("nothing");
  ref.SetSelectedData("nothing");
  EXPECT_EQ(kNone, events);
  EXPECT_EQ("", ref.GetItemText(5));
  EXPECT_EQ("", ref.GetItemData(0));
  ref.Clear();
  EXPECT_EQ("", ref.GetItemData(3));
  // Here the kinds differ: an empty list box stays silent on SetSelected, while the combo box
  // publishes although its selection is -1.
  ref.SetSelected(2);
  EXPECT_EQ(-1, ref.GetSelected());
  const std::vector<std::pair<int, int>> once = {{17, 5}};
  EXPECT_EQ(once, events) << "an empty combo box still reports";
}

TEST_F(ListKindsTest, ComboKeysSelectOnReleaseAndSpaceOpensTheDropDown) {
  CGuiComboBox* combo = Combo(5, 3);
  env->setFocus(combo);
  Record();
  // Page down goes from the first choice straight to the last, index 2 of three.
  Keystroke(KEY_NEXT);
  EXPECT_EQ(2, combo->getSelected());
  Keystroke(KEY_UP);
  EXPECT_EQ(1, combo->getSelected());
  const std::vector<std::pair<int, int>> changes = {{17, 5}, {17, 5}};
  EXPECT_EQ(changes, events);
  Keystroke(KEY_SPACE);
  ASSERT_TRUE(combo->IsOpen());
  // The drop-down opens on the row the combo box has selected.
  EXPECT_EQ(1, combo->GetDropDown()->getSelected());
  EXPECT_EQ(20, events.back().first) << "opening tells the focus";
  // Selecting while open moves the drop-down along, found by its bar's kind.
  for (int i = 0; i < 20; ++i) gui->GetComboBox(5).AddItem("more");
  // The drop-down was opened when there were three choices. Closing and opening it again shows the
  // choices there are now, and row 20 is among them.
  combo->OpenClose();
  combo->OpenClose();
  gui->GetComboBox(5).SetSelected(20);
  EXPECT_EQ(20, combo->GetDropDown()->getSelected());
  combo->OpenClose();
  EXPECT_FALSE(combo->IsOpen());
}

TEST_F(ListKindsTest, FocusedTabControlStepsThroughItsPagesOnRelease) {
  CGuiTabControl* tabs = gui->AddTabControl(6, CRect4f(0.1f, 0.5f, 0.9f, 0.9f), true, true);
  for (int i = 0; i < 3; ++i) gui->AddTabPage(60 + i, tabs, "Page " + std::to_string(i));
  env->setFocus(tabs);
  // Up and right step forward, down and left step back. At either end the page stays and no event
  // is sent, as with up on page 2 and left on page 0.
  struct Step {
    EKEY_CODE key;
    int active;
    bool changed;
  } steps[] = {{KEY_UP, 1, true},    {KEY_RIGHT, 2, true}, {KEY_UP, 2, false}, {KEY_HOME, 0, true},
               {KEY_LEFT, 0, false}, {KEY_END, 2, true},   {KEY_DOWN, 1, true}};
  for (const Step& step : steps) {
    engineEvents.seen.clear();
    Keystroke(step.key);
    EXPECT_EQ(step.active, gui->GetActiveTab(6)) << step.key;
    // The comparison is true for exactly one change event, so a step that reports twice fails here
    // as well.
    EXPECT_EQ(step.changed, SentBy(tabs) == std::vector<gui::EGUI_EVENT_TYPE>{gui::EGET_TAB_CHANGED}) << step.key;
    // The pages share one place, so the active one is visible and the others are hidden.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(i == step.active, tabs->getTab(i)->isVisible());
  }
  // Three pages have the indices 0 to 2; asking for 3 leaves page 1 active.
  gui->SetActiveTab(6, 3);
  EXPECT_EQ(1, gui->GetActiveTab(6));
  EXPECT_EQ(3, gui->GetTabCount(6));
  // Removing pages hands the active role on, never past the end.
  gui->RemoveControl(61);
  EXPECT_EQ(1, gui->GetActiveTab(6));
  EXPECT_TRUE(tabs->getTab(1)->isVisible());
  gui->RemoveControl(62);
  EXPECT_EQ(0, gui->GetActiveTab(6));
  gui->RemoveControl(60);
  EXPECT_EQ(-1, gui->GetActiveTab(6));
  // Id 7 exists by the time of the lookup, but as a free-standing tab, and that does not pass for
  // a tab control.
  EXPECT_EQ("[CGuiManager::GetTabControl] Tab control not found:7",
            ErrorOf([&] { gui->AddTab(7, CRect4f(), true, CColor()); gui->GetTabCount(7); }));
}

// The engine's own elements of each kind, from the environment's factories,
// and ours without a manager get the same mouse and keys; state and events
// must match.
TEST_F(ListKindsTest, BehavesAsTheEnginesOwnElementsOfEachKind) {
  struct Pair {
    gui::IGUIElement* ours;
    gui::IGUIElement* theirs;
  };
  // Both have the same size and lie 290 pixels apart. That is the dx each action gets for the
  // engine's element, so one set of coordinates serves both.
  const core::rect<s32> left(10, 10, 200, 110), right(300, 10, 490, 110);
  // With a null manager the control has nobody to publish to and must work as a plain engine
  // element.
  auto* ourList = new CGuiListBox(nullptr, env, root, 1, left, true, true, false);
  // The parent has taken its own reference, so dropping the one from new leaves the pointer usable
  // and the parent as owner.
  ourList->drop();
  gui::IGUIListBox* theirList = env->addListBox(right, root, 2, true);
  for (auto* list : {static_cast<gui::IGUIListBox*>(ourList), theirList})
    for (int i = 0; i < 20; ++i) list->addItem((L"row " + std::to_wstring(i)).c_str());
  const s32 row = ourList->GetItemHeight();
  auto listState = [&](gui::IGUIListBox* list) {
    return std::make_pair(list->getSelected(), SentBy(list));
  };
  // Our state is read before the second action, because moving the focus to the engine's element
  // can send events from ours. One clearing is enough, as SentBy tells the two callers apart.
  auto both = [&](const std::function<void(s32 dx)>& act) {
    engineEvents.seen.clear();
    act(0);
    const auto ours = listState(ourList);
    act(290);
    EXPECT_EQ(listState(theirList), ours);
  };
  // The lists start at y 10, so two rows and three pixels further down is inside the third row.
  both([&](s32 dx) { Click(50 + dx, 10 + 2 * row + 3); });
  // The same click again compares how both report a row that is already selected.
  both([&](s32 dx) { Click(50 + dx, 10 + 2 * row + 3); });
  both([&](s32 dx) { Click(50 + dx, 10 + 4 * row + 3); });
  for (EKEY_CODE key : {KEY_DOWN, KEY_NEXT, KEY_END, KEY_HOME, KEY_UP, KEY_RETURN})
    both([&](s32 dx) {
      // Keys go to the focused element, so each side takes the focus before its turn.
      env->setFocus(dx == 0 ? static_cast<gui::IGUIElement*>(ourList) : theirList);
      Keystroke(key);
    });

  auto* ourCombo = new CGuiComboBox(nullptr, env, root, 3, core::rect<s32>(10, 300, 200, 325));
  ourCombo->drop();
  gui::IGUIComboBox* theirCombo = env->addComboBox(core::rect<s32>(300, 300, 490, 325), root, 4);
  for (auto* combo : {static_cast<gui::IGUIComboBox*>(ourCombo), theirCombo})
    for (int i = 0; i < 8; ++i) combo->addItem((L"pick " + std::to_wstring(i)).c_str(), i);
  auto comboState = [&](gui::IGUIComboBox* combo) {
    const bool open = combo->getChildren().getSize() > 2 || (combo == ourCombo && ourCombo->IsOpen());
    return std::make_tuple(combo->getSelected(), SentBy(combo), open, std::wstring(combo->getText()));
  };
  int comboStep = 0;
  // Works as both does for the lists. The counter in the trace tells which of the many calls
  // failed.
  auto bothCombos = [&](const std::function<void(s32 dx)>& act) {
    SCOPED_TRACE(++comboStep);
    engineEvents.seen.clear();
    act(0);
    const auto ours = comboState(ourCombo);
    act(290);
    // Compared piece by piece, so a failure shows whether the selection, the events or the shown
    // text differ.
    EXPECT_EQ(std::get<0>(comboState(theirCombo)), std::get<0>(ours));
    EXPECT_EQ(std::get<1>(comboState(theirCombo)), std::get<1>(ours));
    EXPECT_EQ(std::get<3>(comboState(theirCombo)), std::get<3>(ours));
  };
  for (EKEY_CODE key : {KEY_DOWN, KEY_DOWN, KEY_END, KEY_UP, KEY_HOME, KEY_UP})
    bothCombos([&](s32 dx) {
      env->setFocus(dx == 0 ? static_cast<gui::IGUIElement*>(ourCombo) : theirCombo);
      Keystroke(key);
    });
  // The wheel goes to the focus, wherever the cursor is.
  bothCombos([&](s32 dx) {
    env->setFocus(dx == 0 ? static_cast<gui::IGUIElement*>(ourCombo) : theirCombo);
    Post(Mouse(EMIE_MOUSE_WHEEL, 50 + dx, 310, -1));
  });
  // Open by a click, then choose the third row of the drop-down.
  bothCombos([&](s32 dx) {
    Click(50 + dx, 310);
    // The drop-down begins at the combo box's lower edge, y 325, so this is three pixels into its
    // third row. The first click has to open it before anything can be hit there.
    Click(50 + dx, 325 + 2 * row + 3);
  });

  // The tab controls are 280 wide and again 290 apart, so the same dx applies.
  auto* ourTabs = new CGuiTabControl(nullptr, env, root, core::rect<s32>(10, 400, 290, 590), true, true, 5);
  ourTabs->drop();
  gui::IGUITabControl* theirTabs = env->addTabControl(core::rect<s32>(300, 400, 580, 590), root, true, true, 6);
  for (auto* tabs : {static_cast<gui::IGUITabControl*>(ourTabs), theirTabs})
    for (const wchar_t* label : {L"One", L"Two", L"Three"}) tabs->addTab(label);
  auto bothTabs = [&](const std::function<void(s32 dx)>& act) {
    engineEvents.seen.clear();
    act(0);
    const auto ours = std::make_pair(ourTabs->getActiveTab(), SentBy(ourTabs));
    act(290);
    EXPECT_EQ(std::make_pair(theirTabs->getActiveTab(), SentBy(theirTabs)), ours);
  };
  // Half a tab's height below the start of the tab row, so the clicks meet the labels at their
  // middle whatever the font's height.
  const s32 tabsRow = 400 + 2 + ourTabs->getTabHeight() / 2;
  // Which label a point meets, if it meets one, depends on the font. The test asks just that both
  // sides answer alike, also for a point tried again later.
  for (s32 x : {16, 80, 130, 200, 16, 14})
    bothTabs([&](s32 dx) { Click(x + dx, tabsRow); });
  // Takes in a repeated index and two out of range, 5 and -1, with three tabs.
  for (s32 i : {2, 2, 5, -1, 0}) bothTabs([&](s32 dx) { (dx == 0 ? ourTabs : theirTabs)->setActiveTab(i); });
  // The points are in screen coordinates, 60 pixels in from the left edge of each control.
  EXPECT_EQ(theirTabs->getTabAt(300 + 60, tabsRow), ourTabs->getTabAt(10 + 60, tabsRow));
}

// --- records ------------------------------------------------------------------------

namespace {

const std::string kListsHeader = "Q47GUI\nVersion{\n\t-Version 1010\n}\n";

class ListRecordsTest : public ListKindsTest, protected TestSupport::CScratchFolder {
 protected:
  // Wraps the body in a complete file with its closing brace. The version is a parameter because
  // the way pages and tabs are read depends on it.
  std::string Gui(const std::string& body, const std::string& version = "1010") {
    return "Q47GUI\nVersion{\n\t-Version " + version + "\n}\nGui{\n" + body + "}\n";
  }
  // The GUI saved in each form in turn ("first.q47gui" holds the last),
  // loaded back and saved again to the same bytes.
  void SavesTheSameTwice(std::initializer_list<bool> forms) {
    for (bool text : forms) {
      SCOPED_TRACE(text);
      // A failed ASSERT leaves this helper but not the test that called it, so callers ask
      // HasFatalFailure before they go on.
      ASSERT_TRUE(gui->Save(Path("first"), text));
      gui->Clear();
      ASSERT_TRUE(gui->Load(Path("first")));
      ASSERT_TRUE(gui->Save(Path("second"), text));
      EXPECT_EQ(ReadFile("first.q47gui"), ReadFile("second.q47gui"));
    }
  }
};

// Spaces and line breaks both separate the words, so a record fits on one line. Item a has no data
// and tab 7 has no colour, which lets the tests see the defaults; lists 9 and 8 check children
// inside a page and inside a tab.
const char* kEveryRecord =
    "List{ -Id 4 -Position 0.1 0.1 0.3 0.3 -Background 0 Item{ -Label a } Item{ -Label b -Data x } }\n"
    "Combobox{ -Id 5 -Position 0.5 0.1 0.7 0.15 Item{ -Label one } Item{ -Label two -Data x } }\n"
    "TabControl{ -Id 6 -Position 0.1 0.5 0.9 0.9 -ShowBackground 1 -ShowBorder 0\n"
    "  TabPage{ -Id 61 -Label First Gui{ List{ -Id 9 -Position 0 0 0.1 0.1 -Background 1 } } }\n"
    "  TabPage{ -Id 62 -Label Second }\n"
    "}\n"
    "Tab{ -Id 7 -Position 0.8 0.1 0.95 0.2 Gui{ Combobox{ -Id 8 -Position 0 0 0.1 0.05 } } }\n";

}  // namespace

TEST_F(ListRecordsTest, EveryRecordLoadsAndSavesTheSameTwiceInBothForms) {
  WriteFile("all.q47gui", Gui(kEveryRecord));
  Record();
  ASSERT_TRUE(gui->Load(Path("all")));
  // Control 6 comes twice: before its pages and again after the last of them. List 9 lies between
  // the pages 61 and 62, as a page's children are read before the next page.
  const std::vector<std::pair<int, int>> created = {{18, 4}, {18, 5}, {18, 6}, {18, 61}, {18, 9},
                                                    {18, 62}, {18, 6}, {18, 7}, {18, 8}};
  EXPECT_EQ(created, events);
  EXPECT_EQ("x", gui->GetListBox(4).GetItemData(1));
  // An item written without data answers with an empty string.
  EXPECT_EQ("", gui->GetListBox(4).GetItemData(0));
  EXPECT_EQ(0, gui->GetComboBox(5).GetSelected());
  EXPECT_EQ("x", gui->GetComboBox(5).GetItemData(1));
  EXPECT_EQ(2, gui->GetTabCount(6));
  EXPECT_EQ(61, gui->GetElement(9)->getParent()->getID());
  EXPECT_EQ(7, gui->GetElement(8)->getParent()->getID());
  // The Tab record names no colour, so the tab takes the skin's face colour.
  const video::SColor face = env->getSkin()->getColor(gui::EGDC_3D_FACE);
  EXPECT_EQ(face, static_cast<gui::IGUITab*>(gui->GetElement(7))->getBackgroundColor());
  SavesTheSameTwice({true, false});
  if (HasFatalFailure()) return;
  // The round trips ended with the other form, so a text file has to be written before it can be
  // searched.
  ASSERT_TRUE(gui->Save(Path("text"), true));
  const std::string saved = ReadFile("text.q47gui");
  // The colour is written out although the source left it to the default, so the saved file no
  // longer depends on the skin for it.
  for (const char* piece : {"List{", "-Background 1", "-Data x", "TabColor{", "TabPage{", "-ShowBorder 0"})
    EXPECT_NE(std::string::npos, saved.find(piece)) << piece << "\n" << saved;
  // The free-standing tab is not written as a Tab record, yet it has to come back under its id, as
  // the next load shows.
  EXPECT_EQ(std::string::npos, saved.find("Tab{"));
  gui->Clear();
  ASSERT_TRUE(gui->Load(Path("text")));
  EXPECT_EQ(face, static_cast<gui::IGUITab*>(gui->GetElement(7))->getBackgroundColor()) << "no channel shrinks";
  // The far edges lie one short of 0.9 of 800 and 600, at 719 and 539. Going through the file must
  // not take off another pixel.
  EXPECT_EQ(core::rect<s32>(80, 300, 719, 539), gui->GetElement(6)->getRelativePosition()) << "no pixel is lost";
}

// A list's tooltip is read before its items: written there, it comes back,
// on the screen and on a tab page alike, in both forms.
TEST_F(ListRecordsTest, ListsKeepTheirTooltipsOnTheScreenAndOnATabPage) {
  WriteFile("tips.q47gui",
            Gui("List{ -Id 4 -Position 0.1 0.1 0.3 0.3 -Background 1 Tooltip{ -Label outer } Item{ -Label a } }\n"
                "TabControl{ -Id 6 -Position 0.1 0.5 0.9 0.9 -ShowBackground 1 -ShowBorder 0\n"
                "  TabPage{ -Id 61 -Label First Gui{ List{ -Id 9 -Position 0 0 0.1 0.1 -Background 1\n"
                "    Tooltip{ -Label inner -Size 0.25 0.125 } Item{ -Label b } } } }\n"
                "}\n"));
  ASSERT_TRUE(gui->Load(Path("tips")));
  // The text form comes last, so the file searched below is text.
  SavesTheSameTwice({false, true});
  if (HasFatalFailure()) return;
  const std::string saved = ReadFile("first.q47gui");
  // The tooltip has to stand between the list's own values and its first item, since that is where
  // a load looks for it.
  const std::string outer = "-Background 1\n\t\tTooltip{\n\t\t\t-Label outer\n\t\t\t\n\t\t}\n\t\tItem{";
  EXPECT_NE(std::string::npos, saved.find(outer)) << saved;
  // Both sizes are exact in binary, so six decimals give them back unchanged.
  const size_t inner = saved.find("-Label inner\n\t\t\t\t\t\t-Size 0.250000 0.125000");
  ASSERT_NE(std::string::npos, inner) << saved;
  EXPECT_LT(inner, saved.find("-Label b")) << saved;
}

TEST_F(ListRecordsTest, PagesAndTabsFollowTheFileVersion) {
  // Early files hold pages as records of their own that name their control.
  const std::string control = "TabControl{ -Id 6 -Position 0 0 1 1 -ShowBackground 1 -ShowBorder 1 }\n";
  // Version 1 lets a page stand beside its control and find it through the id after -TabControl.
  const std::string page = "TabPage{ -Id 61 -Label P -TabControl 6 }\n";
  WriteFile("old.q47gui", Gui(control + page, "1"));
  ASSERT_TRUE(gui->Load(Path("old")));
  EXPECT_EQ(1, gui->GetTabCount(6));
  gui->Clear();
  // In a file of the current version a page gets its control from the record around it. Standing
  // alone it has none and is refused.
  WriteFile("new.q47gui", Gui("TabPage{ -Id 61 -Label P }\n"));
  EXPECT_EQ("[CGuiManager::AddTabPage] Parent tab control not defined.", ErrorOf([&] { gui->Load(Path("new")); }));
  gui->Clear();
  // The early form fails in the same way when the id it names, 99, belongs to no control.
  WriteFile("orphan.q47gui", Gui("TabPage{ -Id 61 -Label P -TabControl 99 }\n", "1"));
  EXPECT_EQ("[CGuiManager::AddTabPage] Parent tab control not defined.", ErrorOf([&] { gui->Load(Path("orphan")); }));
  gui->Clear();
  // Children of a free-standing tab arrived with version 1007.
  const std::string tab = "Tab{ -Id 7 -Position 0 0 1 1 Gui{ List{ -Id 9 -Position 0 0 1 1 -Background 1 } } }\n";
  // The same text fails as 1006 and loads as 1007, so the version number alone makes the
  // difference. Just the fact of an error is checked, not its words.
  WriteFile("tab1006.q47gui", Gui(tab, "1006"));
  EXPECT_NE("", ErrorOf([&] { gui->Load(Path("tab1006")); }));
  gui->Clear();
  WriteFile("tab1007.q47gui", Gui(tab, "1007"));
  ASSERT_TRUE(gui->Load(Path("tab1007")));
  EXPECT_EQ(7, gui->GetElement(9)->getParent()->getID());
}

TEST_F(ListRecordsTest, CutAndHostileRecordsFailWithAClearError) {
  // Each body breaks off in another place: at a stray word in a tab control, inside an item, and
  // in a position with three numbers where four belong.
  struct Case {
    std::string body;
    const char* error;
  } cases[] = {
      {"TabControl{ -Id 6 -Position 0 0 1 1 -ShowBackground 1 -ShowBorder 1 junk", "Expected:}"},
      {"List{ -Id 4 -Position 0 0 1 1 -Background 1 Item{ -Label a", "Expected:}"},
      {"Combobox{ -Id 5 -Position 0 0 1 }", "Invalid GuiManager file type"},
  };
  for (const Case& c : cases) {
    // Put together by hand because Gui would add the closing brace that these cases have to lack.
    WriteFile("bad.q47gui", kListsHeader + "Gui{\n" + c.body);
    const std::string error = ErrorOf([&] { gui->Load(Path("bad")); });
    EXPECT_NE(std::string::npos, error.find(c.error)) << c.body << " gave " << error;
    // A failed load can leave controls it had already made, so each case starts from an empty GUI.
    gui->Clear();
  }
  std::string nested = "Tab{ -Id 1 -Position 0 0 1 1 ";
  std::string closing = "}";
  // Each round opens a Gui and a Tab and adds the two braces that close them, so the braces match
  // and the depth of 201 tabs is the one thing left to refuse.
  for (int i = 0; i < 200; ++i) {
    nested += "Gui{ Tab{ -Id " + std::to_string(i + 2) + " -Position 0 0 1 1 ";
    closing += "} }";
  }
  WriteFile("deep.q47gui", Gui(nested + closing + "\n"));
  EXPECT_EQ("[CGuiManager::Read] Gui definition nested too deeply", ErrorOf([&] { gui->Load(Path("deep")); }));
}

TEST_F(ListRecordsTest, DirectoryListsTakeWhatTheFilterFindsAndSaveAsPlainLists) {
  std::filesystem::create_directory(Path("files"));
  for (const char* name : {"b.txt", "a.doc", "c.txt", ".hidden", "plain", "two.dots.txt"})
    std::ofstream(Path(std::string("files/") + name)) << "x";
  // The folder has a dot in its name, so the tests can see its ending cut off like that of a file.
  std::filesystem::create_directory(Path("files/sub.d"));
  // Loads one DirList with the given settings and returns the names found. The record's own item
  // is row 0 and is checked here, so the names start at row 1.
  auto load = [&](const std::string& filter, int dirs, int dots, int extension) {
    gui->Clear();
    WriteFile("dir.q47gui", Gui("DirList{ -Id 4 -Position 0 0 1 1 -Background 1 Item{ -Label first } -Location " +
                                Path("files") + " -Filter " + filter + " -IncludeDir " + std::to_string(dirs) +
                                " -IncludeDots " + std::to_string(dots) + " -ShowExtension " +
                                std::to_string(extension) + " }\n"));
    EXPECT_TRUE(gui->Load(Path("dir")));
    std::vector<std::string> names;
    CGuiListBoxRef list = gui->GetListBox(4);
    for (int i = 1; i < list.GetItemCount(); ++i) names.push_back(list.GetItemText(i));
    EXPECT_EQ("first", list.GetItemText(0));
    EXPECT_EQ(0, list.GetSelected());
    return names;
  };
  // Each piece in turn; names in the order the file system gives.
  std::vector<std::string> pieces = load("*.txt|*.doc", 0, 0, 0);
  // Three names match the first piece and one the second, so a.doc comes last even though it is
  // first in the alphabet.
  ASSERT_EQ(4u, pieces.size());
  EXPECT_EQ("a", pieces.back());
  // The file system sets the order within a piece, so these names are compared without regard to
  // order.
  EXPECT_EQ((std::multiset<std::string>{"b", "c", "two.dots"}),
            std::multiset<std::string>(pieces.begin(), pieces.end() - 1));
  std::vector<std::string> all = load("*", 1, 1, 0);
  // Without extensions a name loses what follows its last dot: two.dots.txt becomes two.dots,
  // sub.d becomes sub, and .hidden is left empty. The entries for the folder itself and its parent
  // stay whole.
  const std::multiset<std::string> expected = {".", "..", "", "plain", "b", "a", "c", "two.dots", "sub"};
  EXPECT_EQ(expected, std::multiset<std::string>(all.begin(), all.end()));
  // With folders and dot entries off, the six files remain, the hidden one among them.
  all = load("*", 0, 0, 1);
  EXPECT_EQ(6u, all.size());
  EXPECT_EQ(0u, load("\"\"", 1, 1, 1).size()) << "an empty filter lists nothing";
  gui->Clear();
  WriteFile("nowhere.q47gui", Gui("DirList{ -Id 4 -Position 0 0 1 1 -Background 1 -Location " + Path("none") +
                                  " -Filter * -IncludeDir 1 -IncludeDots 1 -ShowExtension 1 }\n"));
  // A folder that does not exist is no error: the list is made but stays empty, without even the
  // dot entries asked for, and nothing is selected.
  EXPECT_TRUE(gui->Load(Path("nowhere")));
  EXPECT_EQ(0, gui->GetListBox(4).GetItemCount());
  EXPECT_EQ(-1, gui->GetListBox(4).GetSelected());
  load("*.doc", 0, 0, 1);
  ASSERT_TRUE(gui->Save(Path("saved"), true));
  const std::string saved = ReadFile("saved.q47gui");
  EXPECT_NE(std::string::npos, saved.find("List{")) << saved;
  // The names found are saved as plain items, so a later load shows this list again without
  // reading the folder.
  EXPECT_NE(std::string::npos, saved.find("a.doc")) << saved;
  EXPECT_EQ(std::string::npos, saved.find("DirList")) << saved;
}
