// The control kinds on the software renderer in a real window: input typed
// and clicked by xdotool inside the run loop gives the system's events, and
// a few pixels show each kind drawn. Run only under the Xvfb wrapper.
#include <algorithm>
#include <cstdlib>
#include <thread>

#include "XvfbFixture.h"
#include "gui/controls/GuiButton.h"
#include "gui/controls/GuiCheckBox.h"
#include "gui/controls/GuiMenu.h"
#include "gui/controls/GuiScrollBar.h"

using namespace GuiTest;
using namespace irr;

namespace {

// Collects Gui events while the run loop takes real input. The pairs hold the element id first and
// the event type second, the reverse of GuiFixture's order.
class XvfbControlsTest : public XvfbFixture {
 protected:
  void SetUp() override {
    XvfbFixture::SetUp();
    if (!Ready()) return;
    gui = &engine->GetGuiManager();
    env = Device()->getGUIEnvironment();
  }

  // Looks through everything recorded so far, whatever the order or number. The record is not
  // cleared between runs, so each check needs an id and type that no earlier step produced.
  bool Saw(int id, int type) const {
    return std::find(events.begin(), events.end(), std::make_pair(id, type)) != events.end();
  }

  CGuiManager* gui = nullptr;
  gui::IGUIEnvironment* env = nullptr;
  std::vector<std::pair<int, int>> events;
};

}  // namespace

TEST_F(XvfbControlsTest, KeysAndClicksOnTheControlKindsGiveTheirEvents) {
  gui::IGUIElement* button = gui->AddButton(7, "Go", CRect4f(0.05f, 0.05f, 0.3f, 0.2f));
  gui::IGUIElement* box = gui->AddCheckbox(50, "Check", false, CRect4f(0.05f, 0.3f, 0.4f, 0.4f));
  gui::IGUIElement* bar = gui->AddScrollBar(40, false, CRect4f(0.9f, 0.05f, 0.95f, 0.9f), 100, 0);
  GraphicsTest::ScopedListener<CGuiEvent> listener([&](const CGuiEvent& e) {
    events.push_back({e.elementId, e.eventType});
    return false;
  });
  // This point is in the 320 x 240 window but off the three controls: the check box ends at y 96
  // and the scroll bar begins at x 288.
  const std::string inside = "mousemove 200 200";
  // The focus is set before the loop starts, so the keys sent during the run go to this control.
  env->setFocus(button);
  RunWithInput({inside, "key Return", "key space"});
  EXPECT_TRUE(Saw(7, 3)) << "Enter clicked the button";
  EXPECT_TRUE(Saw(7, 20)) << "and focused it";
  env->setFocus(box);
  RunWithInput({inside, "key space"});
  EXPECT_TRUE(Saw(50, 5));
  EXPECT_TRUE(static_cast<gui::IGUICheckBox*>(box)->isChecked());
  env->setFocus(bar);
  RunWithInput({inside, "key Down"});
  EXPECT_TRUE(Saw(40, 4));
  EXPECT_GT(static_cast<gui::IGUIScrollBar*>(bar)->getPos(), 0);

  gui::IGUIElement* holder = env->addTab(core::rect<s32>(150, 100, 300, 200), gui->GetGuiParent(), 80);
  // The holder is the parent only while the menu is added, which puts the menu's corner at (150,
  // 100), the origin of the click below.
  gui->SetGuiParent(holder);
  CGuiMenu* menu = gui->AddMenu(5);
  gui->SetGuiParent(nullptr);
  gui->AddMenuItem(menu, "Open", 10, true);
  gui->AddMenuItem(menu, "Close", 11, true);
  const s32 row = static_cast<s32>(env->getSkin()->getFont(gui::EGDF_MENU)->getDimension(L"Open").Height);
  // Skips a 3 pixel margin and one whole row, then goes half a row down into the second item: a
  // font 10 high gives y 118.
  const std::string item = std::to_string(150 + 40) + " " + std::to_string(100 + 3 + row + row / 2);
  RunWithInput({"mousemove " + item, "click 1"});
  EXPECT_TRUE(Saw(11, 16)) << "the second item was chosen";
}

TEST_F(XvfbControlsTest, EachKindDrawsAndImagesStandByTheirJustification) {
  ASSERT_TRUE(engine->CreateTexture("picture", CPoint2f(64, 32), 2));
  // The size is read back from the texture, and the expected corners are worked out from it.
  const core::dimension2d<u32> size = engine->GetTexture("picture")->getOriginalSize();
  const double w = size.Width, h = size.Height;
  // The point the position names: centre, right or bottom edge, corner.
  struct Case {
    int x, y;
    // The expected upper left corner. The position (0.5, 0.5) is pixel (160, 120), so a 64 x 32
    // picture stands at (128, 104) when centred and at (96, 88) when held by its lower right
    // corner.
    double cx, cy;
  } cases[] = {{1, 1, 160 - w / 2, 120 - h / 2}, {2, 2, 160 - w, 120 - h}, {3, 0, 160, 120}};
  int id = 100;
  for (const Case& c : cases) {
    gui::IGUIElement* image = gui->AddImage(++id, "picture", CPoint2f(0.5f, 0.5f), c.x, c.y, false);
    // Fractions are truncated to pixels, so a product a hair below a whole
    // pixel stands one to the left.
    EXPECT_NEAR(c.cx, image->getRelativePosition().UpperLeftCorner.X, 1.0) << c.x;
    EXPECT_NEAR(c.cy, image->getRelativePosition().UpperLeftCorner.Y, 1.0) << c.y;
    EXPECT_EQ(core::dimension2d<s32>(size.Width, size.Height), image->getRelativePosition().getSize());
    gui->RemoveControl(id);
  }

  // On a black background any other colour at a probe means that something was drawn. The captions
  // are left empty, so frames and faces have to show without text.
  engine->SetBackColor(CColor(0, 0, 0, 1));
  gui->AddButton(7, "", CRect4f(0.05f, 0.05f, 0.3f, 0.2f));
  gui->AddCheckbox(50, "", true, CRect4f(0.05f, 0.3f, 0.4f, 0.4f));
  gui->AddScrollBar(40, false, CRect4f(0.9f, 0.05f, 0.95f, 0.9f), 100, 0);
  gui->AddText(9, "", CRect4f(0.5f, 0.3f, 0.8f, 0.4f), false, false, true, CColor(1, 1, 1, 1), "");
  gui::IGUIElement* holder = env->addTab(core::rect<s32>(150, 150, 300, 240), gui->GetGuiParent(), 80);
  gui->SetGuiParent(holder);
  gui->AddMenu(5);
  gui->SetGuiParent(nullptr);
  engine->DrawFrame();
  video::IImage* shot = Device()->getVideoDriver()->createScreenShot();
  ASSERT_NE(nullptr, shot);
  const video::SColor black(255, 0, 0, 0);
  struct Probe {
    const char* kind;
    u32 x, y;
  } probes[] = {{"button", 40, 25}, {"check box", 22, 84}, {"scroll bar", 296, 100}, {"text", 200, 84},
                {"menu", 200, 154}, {"empty", 120, 130}};
  for (const Probe& p : probes) {
    const bool drawn = shot->getPixel(p.x, p.y).color != black.color;
    // The point named "empty" lies on no control and must stay black, which shows that the other
    // probes do not pass merely because the whole window was painted.
    EXPECT_EQ(std::string(p.kind) != "empty", drawn) << p.kind;
  }
  shot->drop();
}
