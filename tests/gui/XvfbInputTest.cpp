// Keys, shortcuts, tooltips and the list kinds through real input.
#include <algorithm>
#include <cstdlib>
#include <thread>

#include "XvfbFixture.h"
#include "gui/controls/GuiComboBox.h"
#include "gui/controls/GuiListBox.h"
#include "gui/controls/GuiTabControl.h"

using namespace GuiTest;
using namespace irr;

namespace {

class XvfbInputTest : public XvfbFixture {};

}  // namespace

TEST_F(XvfbInputTest, TabShortcutTooltipAndShiftArriveThroughTheRunLoop) {
  CGuiManager& gui = engine->GetGuiManager();
  gui::IGUIEnvironment* env = Device()->getGUIEnvironment();
  gui::IGUIElement* root = gui.GetGuiParent();
  gui::IGUIButton* first = env->addButton(core::rect<s32>(10, 10, 100, 40), root, 5);
  env->addButton(core::rect<s32>(10, 100, 100, 130), root, 9);
  gui.AddTooltip(9, "second", CPoint2f(0.2f, 0.1f), true);
  CTooltipInfo tooltips;
  tooltips.enabled = true;
  gui.SetTooltipSettings(tooltips);
  // 0x41 is the key code of A, and the one flag that is true has to mean control, the only
  // modifier held with that key. The last two numbers come back as the event's element id and
  // type, checked below as (7, 3).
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
    // The window is tested for null first, and its id must be that of the second button. Once set,
    // the flag stays set, so one tick with the tooltip up is enough.
    if (gui.GetTooltipWindow() != nullptr && gui.GetTooltipWindow()->isVisible() &&
        gui.GetTooltipWindow()->getID() == 9)
      tooltipShown = true;
    return false;
  });

  // The pointer first waits at (50, 200), below both buttons, so neither is hovered while the keys
  // are typed. Control is held only around A and let go before shift is pressed alone. (50, 115)
  // then lies inside button 9, where button 3, the right one, is clicked.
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

// A control with a tooltip, hovered by the pointer: nothing shows until
// tooltips are turned on, where the default look drew an empty box; once they
// are, the same hover shows the tooltip.
TEST_F(XvfbInputTest, AHoveredTooltipShowsOnlyOnceTooltipsAreOn) {
  CGuiManager& gui = engine->GetGuiManager();
  gui::IGUIEnvironment* env = Device()->getGUIEnvironment();
  env->addButton(core::rect<s32>(10, 100, 100, 130), gui.GetGuiParent(), 9);
  gui.AddTooltip(9, "tip", CPoint2f(0.2f, 0.1f), true);
  bool shown = false;
  GraphicsTest::ScopedListener<CTickEvent> tick([&](const CTickEvent&) {
    // Ticks of both runs add to the same flag, which is not cleared in between. The second
    // expectation means something only because the first found it still false.
    shown = shown || (gui.GetTooltipWindow() != nullptr && gui.GetTooltipWindow()->isVisible());
    return false;
  });
  RunWithInput({"mousemove 50 200", "mousemove 50 115", "mousemove 52 117"});
  EXPECT_FALSE(shown) << "shown before tooltips were turned on";
  CTooltipInfo tooltips;
  tooltips.enabled = true;
  gui.SetTooltipSettings(tooltips);
  // Starting at (50, 200) takes the pointer off the button, so the next move enters it again;
  // without that it would still rest at (52, 117) from the first run.
  RunWithInput({"mousemove 50 200", "mousemove 50 115", "mousemove 52 117"});
  EXPECT_TRUE(shown) << "the same hover once they are on";
}

TEST_F(XvfbInputTest, ListComboAndTabControlTakeKeysAndClicksAndDrawThemselves) {
  CGuiManager& gui = engine->GetGuiManager();
  gui::IGUIEnvironment* env = Device()->getGUIEnvironment();
  CGuiListBox* list = gui.AddListbox(4, CRect4f(0.05f, 0.05f, 0.45f, 0.45f), true);
  for (int i = 0; i < 5; ++i) gui.GetListBox(4).AddItem("row " + std::to_string(i), "");
  CGuiComboBox* combo = gui.AddCombobox(5, CRect4f(0.55f, 0.05f, 0.95f, 0.15f));
  for (int i = 0; i < 3; ++i) gui.GetComboBox(5).AddItem("pick " + std::to_string(i));
  CGuiTabControl* tabs = gui.AddTabControl(6, CRect4f(0.05f, 0.55f, 0.95f, 0.95f), true, true);
  for (int i = 0; i < 3; ++i) gui.AddTabPage(60 + i, tabs, "Page " + std::to_string(i));
  // The combo box takes the first keys, so it needs the focus before the run; the later clicks
  // give the keys to the list and then to the tabs.
  env->setFocus(combo);
  const s32 row = list->GetItemHeight();
  const core::rect<s32> listRect = list->getAbsolutePosition(), tabsRect = tabs->getAbsolutePosition();
  // The first tab is as wide as its text plus the extra width, so a point 12 pixels past that
  // falls on the second tab.
  const s32 firstTab = env->getSkin()->getFont()->getDimension(L"Page 0").Width + tabs->getTabExtraWidth();
  auto at = [](s32 x, s32 y) { return "mousemove " + std::to_string(x) + " " + std::to_string(y); };

  std::vector<std::pair<int, int>> guiEvents;
  GraphicsTest::ScopedListener<CGuiEvent> guiListener([&](const CGuiEvent& e) {
    guiEvents.push_back({e.elementId, e.eventType});
    return false;
  });
  video::IImage* shot = nullptr;
  GraphicsTest::ScopedListener<CTickEvent> tick([&](const CTickEvent&) {
    // One picture is taken, at the first tick after a GUI event.
    if (shot == nullptr && !guiEvents.empty()) shot = Driver()->createScreenShot();
    return false;
  });
  // Down moves the combo box one entry on, space opens it and Escape closes it. The list click
  // lands one and a half rows down, in row 1, and Down goes on to row 2; the click on tab 1 and
  // Right end on tab 2 in the same way.
  RunWithInput({"key Down", "key space", "key Escape",
                at(listRect.UpperLeftCorner.X + 20, listRect.UpperLeftCorner.Y + row + row / 2), "click 1", "key Down",
                at(tabsRect.UpperLeftCorner.X + firstTab + 12, tabsRect.UpperLeftCorner.Y + 2 + tabs->getTabHeight() / 2),
                "click 1", "key Right"});

  auto seen = [&](int id, int type) {
    return std::count(guiEvents.begin(), guiEvents.end(), std::make_pair(id, type));
  };
  EXPECT_EQ(1, gui.GetComboBox(5).GetSelected());
  EXPECT_EQ(1, seen(5, 17)) << "one keystroke, one change";
  EXPECT_GE(seen(5, 20), 1) << "space opened the drop-down and told the focus";
  EXPECT_FALSE(combo->IsOpen());
  EXPECT_EQ(2, list->getSelected());
  EXPECT_EQ(2, seen(4, 6)) << "the click and the arrow";
  EXPECT_EQ(2, gui.GetActiveTab(6));
  EXPECT_EQ(2, seen(6, 15)) << "the click and the arrow";
  ASSERT_NE(nullptr, shot);
  // Each kind drew something other than the back colour inside itself.
  const video::SColor back = shot->getPixel(310, 5);
  for (auto [x, y] : {std::pair<s32, s32>{listRect.UpperLeftCorner.X + 3, listRect.LowerRightCorner.Y - 3},
                      {combo->getAbsolutePosition().UpperLeftCorner.X + 3, combo->getAbsolutePosition().UpperLeftCorner.Y + 3},
                      {tabsRect.UpperLeftCorner.X + 10, tabsRect.LowerRightCorner.Y - 10}})
    EXPECT_NE(back.color, shot->getPixel(x, y).color) << x << "," << y;
  // createScreenShot hands over a reference, which has to be given back.
  shot->drop();
}
