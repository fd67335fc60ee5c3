// What the system skin puts on the screen, probed pixel by pixel on the
// software renderer under an X server: each drawing operation's bars, lines
// and gradient corners, tiled images on a button, a check box tick, and a
// list's rows beside its scroll bar.
#include <functional>
#include <string>
#include <vector>

#include "../graphics/GraphicsTestSupport.h"
#include "gui/GuiManager.h"
#include "gui/controls/GuiListBox.h"
#include "gui/skin/GuiSkin.h"

using namespace GraphicsTest;
using namespace irr;
using namespace irr::gui;
typedef core::rect<s32> Rect;

namespace {

// Distinct opaque colours for the five colours the panes use.
const u32 kDarkShadow = 0x0000FF, kShadow = 0x00FF00, kFace = 0xFF0000, kHighlight = 0xFFFF00, kLight = 0x00FFFF;
// A probe for kBack checks that nothing was painted there, since SetUp makes the frame's back
// colour the same black.
const u32 kBack = 0x000000, kWhite = 0xFFFFFF, kMagenta = 0xFF00FF;
// 0.6 dark shadow + 0.4 face, and 0.6 highlight + 0.4 dark shadow.
const u32 kRaised = 0x660099, kSunken = 0x999966;

// One expected pixel: rgb is 0xRRGGBB without alpha, and tolerance is the largest difference
// allowed in each channel by itself.
struct Probe {
  s32 x, y;
  u32 rgb;
  // Gradient interiors are interpolated; bars and lines are exact.
  int tolerance;
};

// Gives each test a skin whose five pane colours can be told apart. Frame returns an image that
// its caller must drop; ExpectProbes does that for the caller, so an image handed to it must not
// be used or dropped afterwards.
class SkinPixelTest : public SoftwareTest {
 protected:
  void SetUp() override {
    SoftwareTest::SetUp();
    // A skip inside the base SetUp returns only from that function, so this one has to leave by
    // itself before it touches the engine.
    if (IsSkipped()) return;
    gui = &engine->GetGuiManager();
    env = Device()->getGUIEnvironment();
    engine->SetBackColor(CColor(0, 0, 0, 1));
    gui->ActivateSkin();
    CGuiSkinSettings& settings = gui->GetSkin();
    // The place in this list is the skin's colour index, in the order of Irrlicht's
    // EGDC_3D_DARK_SHADOW to EGDC_3D_LIGHT, so the entries must not be reordered.
    const u32 colours[] = {kDarkShadow, kShadow, kFace, kHighlight, kLight};
    for (int i = 0; i < 5; ++i)
      settings.SetDefaultColor(i, CColor(((colours[i] >> 16) & 0xFF) / 255.0f, ((colours[i] >> 8) & 0xFF) / 255.0f,
                                         (colours[i] & 0xFF) / 255.0f, 1));
    // The probes below depend on both sizes: 16 makes the title bar 18 high, from 102 to 120, and
    // 10 starts a tab body 12 below its top, at 212 for a body at 200.
    settings.SetDefaultSize(2, 16);
    settings.SetDefaultSize(7, 10);
    skin = settings.GetSkinObject();
  }
  // One frame whose DrawPostGui runs `draw`, then the screen's pixels.
  video::IImage* Frame(const std::function<void()>& draw) {
    // The listener lives only as long as this call, so one case's drawing is not repeated in the
    // next frame and the reference to draw stays valid.
    ScopedListener<CDrawPostGuiEvent> listener([&](const CDrawPostGuiEvent&) {
      draw();
      return false;
    });
    engine->DrawFrame();
    // The driver creates a new image for the screenshot, or gives null if it cannot, hence the
    // null checks in the users of Frame.
    return Driver()->createScreenShot();
  }
  void ExpectProbes(video::IImage* image, const std::vector<Probe>& probes) {
    // The assertion returns from this function only; a calling loop goes on with its next case.
    ASSERT_NE(nullptr, image);
    for (const Probe& p : probes) {
      const video::SColor c = image->getPixel(p.x, p.y);
      // The shift binds tighter than the mask: 0x660099 splits into 0x66, 0x00 and 0x99. The casts
      // make the channels signed, as an unsigned difference below zero would wrap to a huge
      // number.
      const int channels[][2] = {{static_cast<int>(c.getRed()), static_cast<int>(p.rgb >> 16 & 0xFF)},
                                 {static_cast<int>(c.getGreen()), static_cast<int>(p.rgb >> 8 & 0xFF)},
                                 {static_cast<int>(c.getBlue()), static_cast<int>(p.rgb & 0xFF)}};
      bool near = true;
      for (const auto& channel : channels) near = near && std::abs(channel[0] - channel[1]) <= p.tolerance;
      // The coordinates are written before std::hex, so they stay decimal while both colours come
      // out in hexadecimal.
      EXPECT_TRUE(near) << "pixel " << p.x << "," << p.y << " is " << std::hex << (c.color & 0xFFFFFF)
                        << ", expected " << p.rgb;
    }
    image->drop();
  }
  // A 16 x 16 magenta texture with one white pixel at (1, 1).
  void MarkedTexture(const char* name) {
    // The mark shows where a tile begins: a white pixel at (301, 301) means a tile whose corner is
    // at (300, 300).
    video::IImage* image = Driver()->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(16, 16));
    image->fill(video::SColor(0xFFFF00FF));
    image->setPixel(1, 1, video::SColor(0xFFFFFFFF));
    Driver()->addTexture(name, image);
    image->drop();
  }

  CGuiManager* gui = nullptr;
  IGUIEnvironment* env = nullptr;
  CGuiSkin* skin = nullptr;
};

}  // namespace

// A rectangle's lower right corner is exclusive, so the pane from 10 to 50 has its last column at
// 49 and its last row at 29. Gradients are probed just inside the lines, with a wider tolerance at
// the far corner, where the colour is still on its way to the end value.
TEST_F(SkinPixelTest, EachDrawingOperationPaintsItsBarsLinesAndGradients) {
  const Rect pane(10, 10, 50, 30), window(100, 100, 200, 180), tab(10, 200, 60, 230), body(100, 200, 200, 280);
  struct Case {
    const char* name;
    std::function<void()> draw;
    std::vector<Probe> probes;
  } cases[] = {
      {"standard button",
       [&] { skin->draw3DButtonPaneStandard(nullptr, pane); },
       {{30, 10, kLight, 0}, {10, 20, kLight, 0}, {49, 20, kShadow, 0}, {30, 29, kShadow, 0},
        {11, 11, kFace, 8}, {48, 28, kRaised, 40}}},
      {"pressed button",
       [&] { skin->draw3DButtonPanePressed(nullptr, pane); },
       {{30, 10, kShadow, 0}, {10, 20, kShadow, 0}, {49, 20, kLight, 0}, {30, 29, kLight, 0}, {11, 11, kFace, 8}}},
      {"sunken pane",
       [&] { skin->draw3DSunkenPane(nullptr, video::SColor(0xFF123456), false, true, pane); },
       {{30, 10, kShadow, 0}, {10, 20, kShadow, 0}, {49, 20, kLight, 0}, {30, 29, kLight, 0},
        {11, 11, kSunken, 8}, {48, 28, kHighlight, 40}}},
      {"flat sunken pane without fill",
       [&] { skin->draw3DSunkenPane(nullptr, video::SColor(0xFF123456), true, false, pane); },
       {{30, 10, kLight, 0}, {10, 20, kLight, 0}, {30, 20, kBack, 0}}},
      {"window with title bar",
       [&] { skin->draw3DWindowBackground(nullptr, true, video::SColor(0xFFFFFFFF), window); },
       {{150, 100, kHighlight, 0}, {100, 150, kHighlight, 0}, {199, 150, kDarkShadow, 0}, {198, 150, kShadow, 0},
        {150, 179, kDarkShadow, 0}, {150, 178, kShadow, 0}, {101, 150, kFace, 8}, {102, 102, kWhite, 8},
        {197, 102, 0x333333, 12}}},
      {"menu pane",
       [&] { skin->draw3DMenuPane(nullptr, window); },
       {{150, 100, kHighlight, 0}, {199, 150, kDarkShadow, 0}, {198, 150, kShadow, 0}, {101, 101, kFace, 8},
        {101, 177, kShadow, 8}}},
      {"tool bar",
       [&] { skin->draw3DToolBar(nullptr, Rect(10, 100, 60, 130)); },
       {{30, 129, kShadow, 0}, {10, 100, kFace, 8}, {10, 128, kShadow, 12}}},
      {"tab button",
       [&] { skin->draw3DTabButton(nullptr, true, tab); },
       {{30, 200, kHighlight, 0}, {10, 215, kHighlight, 0}, {30, 215, kFace, 0}, {58, 215, kShadow, 0},
        {59, 215, kDarkShadow, 0}, {59, 201, kBack, 0}, {10, 200, kBack, 0}}},
      {"tab body below the button height",
       [&] { skin->draw3DTabBody(nullptr, true, true, body); },
       {{100, 240, kHighlight, 0}, {199, 240, kShadow, 0}, {150, 279, kShadow, 0}, {101, 212, kFace, 8},
        {150, 205, kBack, 0}, {100, 211, kBack, 0}}},
      {"tab body below a given tab height",
       [&] { skin->draw3DTabBody(nullptr, true, false, body, nullptr, 20); },
       {{100, 215, kBack, 0}, {100, 230, kHighlight, 0}, {150, 240, kBack, 0}}},
      {"tab button below its page",
       [&] { skin->draw3DTabButton(nullptr, true, tab, nullptr, EGUIA_LOWERRIGHT); },
       {{30, 229, kHighlight, 0}, {10, 215, kHighlight, 0}, {59, 215, kDarkShadow, 0}, {59, 228, kBack, 0}}},
      {"tab body above its tabs",
       [&] { skin->draw3DTabBody(nullptr, true, true, body, nullptr, -1, EGUIA_LOWERRIGHT); },
       {{100, 240, kHighlight, 0}, {150, 200, kShadow, 0}, {101, 267, kFace, 8}, {150, 275, kBack, 0}}},
      {"clipped button frame",
       [&] {
         // The clip moves the frame's edges instead of leaving it open: the shadow lines found at
         // x 49 and y 29 without a clip are expected at 29 and 19.
         const Rect clip(10, 10, 30, 20);
         skin->draw3DButtonPaneStandard(nullptr, pane, &clip);
       },
       {{29, 15, kShadow, 0}, {20, 19, kShadow, 0}, {31, 15, kBack, 0}, {20, 25, kBack, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectProbes(Frame(c.draw), c.probes);
  }
}

TEST_F(SkinPixelTest, AskingForTheClientAreaDrawsNothing) {
  Rect client, title;
  // The callback fills title and client by reference while the frame is drawn, so they can be
  // compared only after Frame has returned.
  ExpectProbes(Frame([&] {
                 title = skin->draw3DWindowBackground(nullptr, true, video::SColor(0xFFFFFFFF),
                                                      Rect(100, 100, 200, 180), nullptr, &client);
               }),
               {{150, 100, kBack, 0}, {150, 150, kBack, 0}});
  // The title bar is as high as a window button plus 2 on each side.
  EXPECT_EQ(Rect(102, 102, 198, 120), title);
  // The client area starts where the title bar ends, at 120, and leaves 1 pixel on the left and 2
  // on the right and at the bottom.
  EXPECT_EQ(Rect(101, 120, 198, 178), client);
}

TEST_F(SkinPixelTest, AnImageIsTiledFromTheButtonsCornerAndCutByItsClip) {
  MarkedTexture("tile");
  gui->GetSkin().SetImage(7, "tile");
  // Id 7 is the number the image was set for. Tiles start at x 300, 316 and 332 and at y 300 and
  // 316; the last ones would run to 348 and 332, so the probes at x 342 and y 321 show that they
  // are cut at the button's edge.
  IGUIButton* button = env->addButton(Rect(300, 300, 340, 320), env->getRootGUIElement(), 7);
  std::vector<Probe> probes;
  // Three columns and two rows of whole tiles, the white mark in each.
  for (int column = 0; column < 3; ++column)
    for (int row = 0; row < 2; ++row) probes.push_back({301 + 16 * column, 301 + 16 * row, kWhite, 8});
  probes.insert(probes.end(), {{335, 318, kMagenta, 8}, {342, 310, kBack, 0}, {320, 321, kBack, 0},
                               {320, 300, kLight, 0}, {339, 310, kShadow, 0}});
  // The draw function is empty because the button is painted by the frame itself.
  ExpectProbes(Frame([] {}), probes);
  // Pressed, every tile is one pixel lower.
  button->setPressed(true);
  // Only y moves, from 301 to 302 and from 317 to 318, and the top line changes from light to
  // shadow.
  ExpectProbes(Frame([] {}), {{301, 302, kWhite, 8}, {317, 318, kWhite, 8}, {320, 300, kShadow, 0}});
}

TEST_F(SkinPixelTest, ACheckBoxTickIsDrawnWithTheCopiedIcons) {
  skin->setColor(EGDC_WINDOW_SYMBOL, video::SColor(0xFFFF00FF));
  env->addCheckBox(true, Rect(400, 300, 500, 320), env->getRootGUIElement(), 9);
  video::IImage* shot = Frame([] {});
  ASSERT_NE(nullptr, shot);
  int tick = 0;
  for (s32 y = 300; y < 320; ++y)
    for (s32 x = 400; x < 420; ++x) {
      // The sprite is blended: near the symbol colour is enough.
      const video::SColor c = shot->getPixel(x, y);
      // Each comparison adds 0 or 1, so tick counts the pixels near the symbol colour in the 20 x
      // 20 square at the box's left end.
      tick += c.getRed() > 0xF0 && c.getGreen() < 0x10 && c.getBlue() > 0xF0;
    }
  shot->drop();
  EXPECT_GT(tick, 3);
}

TEST_F(SkinPixelTest, AListsSelectedRowReachesItsBarWhateverTheScrollBarSizeBecame) {
  skin->setColor(EGDC_HIGH_LIGHT, video::SColor(0xFFFF00FF));
  // The skin's bar size changed after the list made its bar: wider, then
  // narrower than the bar.
  for (s32 later : {40, 4}) {
    CGuiListBox* list = gui->AddListbox(4, CRect4f(0.1f, 0.1f, 0.4f, 0.5f), true);
    // Empty texts keep letters off the probed row, which lets the probes ask for the exact colour.
    for (int i = 0; i < 40; ++i) list->addItem(L"");
    list->setSelected(0);
    env->setFocus(list);
    // This must follow AddListbox, so that the existing bar and the skin's size disagree. A row
    // ended by the new size instead of the bar's real left edge would stop short at 40 and miss
    // the probe at barLeft - 2.
    gui->GetSkin().SetDefaultSize(0, later);
    const Rect rows = list->getAbsolutePosition();
    const s32 barLeft = list->GetScrollBar()->getAbsolutePosition().UpperLeftCorner.X;
    const s32 y = rows.UpperLeftCorner.Y + 3;
    ExpectProbes(Frame([] {}), {{rows.UpperLeftCorner.X + 4, y, kMagenta, 0}, {barLeft - 2, y, kMagenta, 0}});
    gui->RemoveControl(4);
    // The size is put back before the next turn makes its list, whose bar would otherwise start
    // out 40 wide.
    gui->GetSkin().SetDefaultSize(0, 14);
  }
}
