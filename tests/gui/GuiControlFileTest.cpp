// ".q47gui" records of buttons, images, texts, edit boxes, menus, tool bars,
// scroll bars, check boxes and the screen fader.
#include "GuiFileFixture.h"
#include "gui/controls/GuiButton.h"
#include "gui/controls/GuiFader.h"
#include "gui/controls/GuiMenu.h"
#include "gui/controls/GuiScrollBar.h"
#include "gui/controls/GuiStaticText.h"

using namespace GuiTest;
using namespace irr;
using GraphicsTest::ErrorOf;

namespace {

// Builds controls through the manager or writes records by hand, then checks what saving and
// loading make of them. The fixture supplies one texture and a GUI with many kinds of control. The
// round-trip tests save, clear, load and save again, then compare the bytes, so whatever is saved
// must also be read back. Other tests load hand-written records to check older text records, font
// aliases, the choice of image file and the errors for broken input. All work on the fixture's one
// gui, so ids have to be fresh or cleared away before they are used again.
class GuiControlFileTest : public GuiFileFixture {
 protected:
  void SetUp() override {
    // The base set-up runs before the engine is used. BuildGui and one of the cut-short records
    // name "picture", so the texture has to exist before a test body starts.
    GuiFileFixture::SetUp();
    ASSERT_TRUE(engine->CreateTexture("picture", CPoint2f(0.1f, 0.1f), 1));
  }

  // One control of every kind, with a shortcut, tooltips and a fader.
  void BuildGui() {
    gui->AddButton(7, "Go", CRect4f(0.1f, 0.1f, 0.3f, 0.2f));
    // The id ties the shortcut to the button added just before, and it is saved inside that
    // button's record. The flags false, true come out as the suffix +0x11; the byte-for-byte test
    // passes true, false and gets +0x10.
    gui->AddShortcut(0x42, false, true, 7, 3);
    gui->AddTooltip(7, "Press", CPoint2f(0.2f, 0.05f), true);
    gui->AddImage(8, "picture", CPoint2f(0.5f, 0.5f), 0, 0, true);
    gui->AddText(9, "Hello", CRect4f(0.1f, 0.3f, 0.4f, 0.35f), true, true, false, CColor(1, 0.5f, 0, 1), "");
    gui->AddEditText(11, "edit me", CRect4f(0.5f, 0.1f, 0.9f, 0.15f), false);
    gui::IGUIElement* menu = gui->AddMenu(5);
    gui->AddMenuItem(menu, "Open", 10, true);
    gui->AddShortcut(0x4F, false, true, 10, 16);
    gui->AddMenuSeparator(menu);
    gui::IGUIElement* sub = gui->AddSubMenu(menu, "More", 20, false);
    gui->AddMenuItem(sub, "Inner", 21, true);
    // An item with an empty label is saved as a separator, so id 22 does not survive the round
    // trip. The text check at the end of the first test expects a Separator as the menu's last
    // record.
    gui->AddMenuItem(menu, "", 22, true);
    gui::IGUIElement* toolbar = gui->AddToolbar(30);
    gui->AddToolbarButton(toolbar, 31, "A", "picture", "", true, false);
    gui->AddToolbarButton(toolbar, 32, "B", "", "picture", false, true);
    gui->AddScrollBar(40, true, CRect4f(0.1f, 0.9f, 0.9f, 0.95f), 120, 30);
    gui->AddCheckbox(50, "Check", true, CRect4f(0.1f, 0.8f, 0.3f, 0.85f));
    gui->SetFader(60, CColor(0, 0, 0, 1), 250, 500);
  }
};

}  // namespace

TEST_F(GuiControlFileTest, EveryKindSavesLoadsAndSavesAgainIdentically) {
  // The text form goes last, so first.q47gui still holds text when it is searched after the loop.
  // Both rounds use the same ids, hence the Clear that ends the loop body.
  for (bool text : {false, true}) {
    SCOPED_TRACE(text);
    BuildGui();
    ASSERT_TRUE(gui->Save(Path("first"), text));
    gui->Clear();
    // Recording starts after the clearing and before the load, so events holds what the load
    // publishes and nothing from BuildGui.
    Record();
    ASSERT_TRUE(gui->Load(Path("first")));
    // Created in file order; the sub-menu is a control, items are not.
    const std::vector<std::pair<int, int>> created = {{18, 7},  {18, 8},  {18, 9},  {18, 11}, {18, 5},
                                                      {18, 20}, {18, 30}, {18, 31}, {18, 32}, {18, 40},
                                                      {18, 50}};
    // A pair is an event's kind and the id it concerns. Items 10, 21 and 22 and the fader 60 are
    // absent, and sub-menu 20 comes between its menu 5 and the tool bar 30.
    EXPECT_EQ(created, events);
    ASSERT_TRUE(gui->Save(Path("second"), text));
    EXPECT_EQ(ReadFile("first.q47gui"), ReadFile("second.q47gui"));

    auto* menu = static_cast<gui::IGUIContextMenu*>(gui->GetElement(5));
    // A separator takes an index like any item: Open is 0, the separator 1, More 2 and the
    // unlabelled entry 3.
    ASSERT_EQ(4u, menu->getItemCount());
    EXPECT_EQ(nullptr, menu->getSubMenu(0));
    EXPECT_EQ(20, menu->getSubMenu(2)->getID());
    EXPECT_FALSE(menu->isItemEnabled(2));
    EXPECT_EQ(21, menu->getSubMenu(2)->getItemCommandId(0));
    // The load must create the manager's own menu class; the static_cast above would accept a
    // plain engine menu just as well.
    EXPECT_TRUE(dynamic_cast<CGuiMenu*>(menu) != nullptr);
    auto* bar = static_cast<gui::IGUIScrollBar*>(gui->GetElement(40));
    EXPECT_EQ(120, bar->getMax());
    EXPECT_EQ(30, bar->getPos());
    // BuildGui passes no step, so this is the default: a tenth of the maximum, 12 for 120.
    EXPECT_EQ(12, bar->getSmallStep());
    EXPECT_FALSE(gui->GetEditTextBorder(static_cast<gui::IGUIEditBox*>(gui->GetElement(11))));
    // Button 32 was added with an empty image name and a pressed image, so the empty name must
    // load as no image and not spill over into the pressed one.
    auto* toolButton = dynamic_cast<CGuiButton*>(gui->GetElement(32));
    ASSERT_NE(nullptr, toolButton);
    EXPECT_EQ(nullptr, toolButton->GetImage());
    EXPECT_NE(nullptr, toolButton->GetPressedImage());
    EXPECT_TRUE(toolButton->isAlphaChannelUsed());
    EXPECT_EQ(500, gui->GetFader().GetFadeOutTime());
    gui->Clear();
  }
  const std::string text = ReadFile("first.q47gui");
  // These pieces pin nesting and order, such as a shortcut written before the tooltip, and the
  // font name Default for a text that was given none.
  for (const char* piece :
       {"\tMenu{\n\t\t-Id 5\n\t\tItem{\n\t\t\t-Id 10\n\t\t\t-Label Open\n\t\t\t-Enable 1\n\t\t\t-Shortcut 0x4F+0x11\n"
        "\t\t\t\n\t\t}\n\t\tSeparator{ }\n\t\tSubMenu{\n\t\t\t-Id 20\n",
        "\t\tSeparator{ }\n\t\t\n\t}\n", "-Shortcut 0x42+0x11\n\t\tTooltip{", "-Style horizontal\n\t\t-Max 120\n\t\t-InitPos 30",
        "-Font Default", "-XJustify 0\n\t\t-YJustify 0\n\t\tResolutions{\n\t\t\t-Default ", "\tFader{\n\t\t-Id 60\n"})
    EXPECT_NE(std::string::npos, text.find(piece)) << piece << "\n" << text;
}

// Every keyed line ends its line and every record closes on a line of its
// own after one holding only the record's indentation, so that two builds
// write the same GUI to the same bytes. Tooltips were never turned on, so
// no TooltipInfo record turns them on as the file loads.
TEST_F(GuiControlFileTest, AButtonATextAndACheckBoxAreWrittenByteForByte) {
  engine->SetBackColor(CColor(0.25f, 0.5f, 0.75f, 1.0f));
  // The coordinates are sums of eighths, which binary floats hold exactly, so six decimals print
  // them without rounding noise.
  gui->AddButton(7, "Go", CRect4f(0.125f, 0.25f, 0.375f, 0.5f));
  gui->AddShortcut(0x41, true, false, 7, 3);
  // The three flags are border, word wrap and background. The green part 0.5 is kept as a byte,
  // 127 of 255, and so is written as 0.498039, while the back colour's 0.5 stays 0.500000. The
  // label is quoted because it contains a space.
  gui->AddText(9, "Hello there", CRect4f(0.5f, 0.25f, 0.75f, 0.5f), true, false, true, CColor(1, 0.5f, 0, 1), "");
  gui->AddCheckbox(50, "Check", true, CRect4f(0.125f, 0.75f, 0.375f, 0.875f));
  gui->AddTooltip(50, "Tick", CPoint2f(0.25f, 0.125f), true);
  const std::string expected =
      "Q47GUI\n"
      "Version{\n"
      "\t-Version 1010\n"
      "\t\n"
      "}\n"
      "Gui{\n"
      "\tBackColor{\n"
      "\t\t-Color 0.250000 0.500000 0.750000 1.000000\n"
      "\t\t\n"
      "\t}\n"
      "\tFont{\n"
      "\t\t\n"
      "\t}\n"
      "\tButton{\n"
      "\t\t-Id 7\n"
      "\t\t-Position 0.125000 0.250000 0.375000 0.500000\n"
      "\t\t-Label Go\n"
      "\t\t-Shortcut 0x41+0x10\n"
      "\t\t\n"
      "\t}\n"
      "\tText2{\n"
      "\t\t-Id 9\n"
      "\t\t-Position 0.500000 0.250000 0.750000 0.500000\n"
      "\t\t-Border 1\n"
      "\t\t-WordWrap 0\n"
      "\t\t-Background 1\n"
      "\t\t-Color 1.000000 0.498039 0.000000 1.000000\n"
      "\t\t-Label \"Hello there\"\n"
      "\t\t-Font Default\n"
      "\t\t\n"
      "\t}\n"
      "\tCheckbox{\n"
      "\t\t-Id 50\n"
      "\t\t-Position 0.125000 0.750000 0.375000 0.875000\n"
      "\t\t-Label Check\n"
      "\t\t-Checked 1\n"
      "\t\tTooltip{\n"
      "\t\t\t-Label Tick\n"
      "\t\t\t-Size 0.250000 0.125000\n"
      "\t\t\t\n"
      "\t\t}\n"
      "\t\t\n"
      "\t}\n"
      "\tSkin{\n"
      "\t\t-IsActive 0\n"
      "\t\t-Alpha 1.000000\n"
      "\t\t\n"
      "\t}\n"
      "\t\n"
      "}";
  ASSERT_TRUE(gui->Save(Path("three"), true));
  EXPECT_EQ(expected, ReadFile("three.q47gui"));
  gui->Clear();
  ASSERT_TRUE(gui->Load(Path("three")));
  // The second save also guards the colour: 0.498039 times 255 is a hair under 127, so the load
  // must not slip to 126 and write a darker value.
  ASSERT_TRUE(gui->Save(Path("again"), true));
  EXPECT_EQ(expected, ReadFile("again.q47gui"));
}

TEST_F(GuiControlFileTest, TextRecordsBecomeText2AndFontAliasesResolve) {
  // Title is an alias for title.xml, so the font loaded for the second text must equal the one
  // fetched by file name.
  gui->SetFont("Title", "title.xml");
  WriteFile("texts.q47gui", kHeader +
                                "Gui{\n Text{\n -Id 1\n -Position 0 0 0.5 0.1\n -Border 1\n -WordWrap 0\n -Background 1\n"
                                " -Color 1 0 0 1\n -Label old\n }\n"
                                " Text2{\n -Id 2\n -Position 0 0.2 0.5 0.3\n -Border 0\n -WordWrap 1\n -Background 0\n"
                                " -Color 0 0.5 1 0.5\n -Label new\n -Font Title\n }\n}\n");
  ASSERT_TRUE(gui->Load(Path("texts")));
  auto* old = static_cast<gui::IGUIStaticText*>(gui->GetElement(1));
  // A Text record has no font line and leaves the engine's font in place. When it is saved again
  // it becomes a Text2 record with the font Default.
  EXPECT_EQ(nullptr, old->getOverrideFont());
  EXPECT_TRUE(old->isDrawBorderEnabled());
  EXPECT_TRUE(old->isDrawBackgroundEnabled());
  EXPECT_EQ(0xFFFF0000u, old->getOverrideColor().color);
  auto* fresh = static_cast<gui::IGUIStaticText*>(gui->GetElement(2));
  EXPECT_TRUE(fresh->isWordWrapEnabled());
  EXPECT_EQ(gui->GetFont("title.xml"), fresh->getOverrideFont());
  ASSERT_TRUE(gui->Save(Path("again"), true));
  const std::string text = ReadFile("again.q47gui");
  EXPECT_EQ(std::string::npos, text.find("\tText{")) << text;
  EXPECT_NE(std::string::npos, text.find("-Label old\n\t\t-Font Default")) << text;
  EXPECT_NE(std::string::npos, text.find("-Color 0.000000 0.498039 1.000000 0.498039")) << text;
}

TEST_F(GuiControlFileTest, ImagesChooseTheFileForTheScreenResolution) {
  ASSERT_TRUE(engine->CreateTexture("b", CPoint2f(0.1f, 0.1f), 1));
  ASSERT_TRUE(engine->CreateTexture("a", CPoint2f(0.1f, 0.1f), 1));
  // An entry for the current resolution wins over Default in either order, and the first of two
  // Defaults is kept; no texture named d is created. Without a matching entry or a Default the
  // load fails.
  struct Case {
    const char* block;
    const char* chosen;
  } cases[] = {
      {"-Default a\n -800x600 b", "b"},
      {"-800x600 b\n -Default a", "b"},
      {"-Default a\n -Default d", "a"},
      {"-1024x768 c", nullptr},
      {"", nullptr},
  };
  // The GUI is not cleared between cases, so the id is raised for each one and the later lookup
  // finds that case's own image.
  int id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    WriteFile("image.q47gui", kHeader + "Gui{\n Image{\n -Id " + std::to_string(++id) +
                                  "\n -Position 0.5 0.5\n -Alpha 1\n Resolutions{\n " + c.block + "\n }\n }\n}\n");
    if (c.chosen == nullptr) {
      EXPECT_EQ("[CGuiManager::loadImage] Filename not specified for current resolution:800x600",
                ErrorOf([&] { gui->Load(Path("image")); }));
      continue;
    }
    ASSERT_TRUE(gui->Load(Path("image")));
    auto* image = static_cast<gui::IGUIImage*>(gui->GetElement(id));
    EXPECT_EQ(engine->GetTexture(c.chosen), image->getImage());
    EXPECT_TRUE(image->isAlphaChannelUsed());
  }
}

TEST_F(GuiControlFileTest, CutShortOrTooDeepRecordsFailClearly) {
  std::string deep = "Gui{\n Menu{\n -Id 1\n";
  // Forty levels go past the limit, and the error names level 33, the first one refused. The
  // records are left open, so without the limit the load would run on to the missing brace
  // instead.
  for (int i = 0; i < 40; ++i) deep += " SubMenu{\n -Id " + std::to_string(100 + i) + "\n -Label x\n -Enable 1\n";
  struct Case {
    std::string body;
    std::string error;
  } cases[] = {
      {"Gui{\n Menu{\n -Id 1\n Item{\n -Id 2\n -Label x\n -Enable 1\n }\n", "Expected:}"},
      {"Gui{\n Menu{\n -Id 1\n SubMenu{\n -Id 2\n -Label x\n -Enable 1\n Separator{ }\n", "Expected:}"},
      {"Gui{\n Toolbar{\n -Id 3\n Button{\n -Id 4\n -Label a\n -ImageFilename \"\"\n -ImageFilenameActive \"\"\n"
       " -IsPushButton 0\n -UseAlpha 0\n }\n",
       "Expected:}"},
      {"Gui{\n Image{\n -Id 5\n -Position 0 0\n -Alpha 0\n Resolutions{\n -Default picture\n", "Expected:}"},
      {deep, "[CGuiManager::Read] Sub-menus nested too deeply:33"},
      {"Gui{\n Scrollbar{\n -Id 6\n -Position 0 0 1 1\n -Style vertical\n -Max x\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    WriteFile("cut.q47gui", kHeader + c.body);
    const std::string error = ErrorOf([&] { gui->Load(Path("cut")); });
    EXPECT_FALSE(error.empty());
    // The expected text may be part of a longer message. The last case expects an empty string,
    // which is found in any message, so there the check above that an error was raised does the
    // work.
    EXPECT_NE(std::string::npos, error.find(c.error)) << error;
    // The cases reuse ids, so whatever a failed load left behind is removed before the next one.
    gui->Clear();
  }
}
