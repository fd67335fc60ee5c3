/*
 * Runs the GUI manager's Save and Load on real files and judges them by the bytes written, the
 * records that come back and the error text. BuildGui fills the manager and the engine, Save
 * writes them in one of two forms, and a Load after Clear has to restore them. Files put together
 * from kHeader and a body cover includes, bad records and cuts. One manager serves a whole test,
 * so each Clear decides what the next load starts from.
 */
#include <filesystem>

#include "../host/LogCapture.h"
#include "GuiFileFixture.h"

using namespace GuiTest;
using GraphicsTest::ErrorOf;

namespace {

class GuiFileTest : public GuiFileFixture {
 protected:
  // A GUI with every record the manager owns.
  void BuildGui() {
    // The back colour is held by the engine, not by the manager, so the round trip test has to
    // overwrite it there before it loads.
    engine->SetBackColor(CColor(0.25f, 0.5f, 0.75f, 1.0f));
    gui->SetFont("Title", "big.xml");
    gui->SetFont("Small", "small.xml");
    CTooltipInfo info;
    info.enabled = true;
    info.background = false;
    info.backColor = CColor(0.1f, 0.2f, 0.3f, 0.4f);
    gui->SetTooltipSettings(info);
  }
};

}  // namespace

TEST_F(GuiFileTest, SaveLoadSaveIsIdenticalInBothForms) {
  for (bool text : {false, true}) {
    SCOPED_TRACE(text);
    BuildGui();
    // The name has no extension, yet the name reported next ends in .q47gui: Save adds it and the
    // manager keeps the full name.
    ASSERT_TRUE(gui->Save(Path("first"), text));
    EXPECT_EQ(Path("first.q47gui"), gui->GetFileName());
    gui->Clear();
    // Without this reset the check for 0.5 below would pass on the value BuildGui left behind.
    engine->SetBackColor(CColor());
    ASSERT_TRUE(gui->Load(Path("first")));
    EXPECT_EQ(2u, gui->GetFontAliases().size());
    EXPECT_FALSE(gui->GetTooltipSettings().background);
    // An exact comparison holds because 0.5 has an exact float value and six decimals lose nothing
    // of it.
    EXPECT_EQ(0.5f, engine->GetBackColor().GetG());
    ASSERT_TRUE(gui->Save(Path("second.q47gui"), text));
    EXPECT_EQ(ReadFile("first.q47gui"), ReadFile("second.q47gui"));
    gui->Clear();
  }
  // The loop ends with the text form, so the file left on disk can be searched as text. Small
  // comes before Title in it although BuildGui sets Title first.
  const std::string text = ReadFile("first.q47gui");
  EXPECT_NE(std::string::npos, text.find("\tFont{\n\t\t-Small small.xml\n\t\t-Title big.xml\n\t\t\n\t}\n")) << text;
  EXPECT_NE(std::string::npos, text.find("\t\t-TextColor 0.000000 0.000000 0.000000 0.000000\n\t\t\n\t}\n")) << text;
}

TEST_F(GuiFileTest, SaveKeepsAGivenExtensionAndFailsOnAnUnwritablePath) {
  LogCapture log;
  EXPECT_TRUE(gui->Save(Path("menu.txt"), true));
  EXPECT_TRUE(std::filesystem::exists(Path("menu.txt")));
  EXPECT_FALSE(gui->Save(Path("missing/dir/menu"), true));
  EXPECT_FALSE(gui->Save(Path("missing/dir/menu"), false));
  EXPECT_NE(std::string::npos, log.Lines().back().find("[CGuiManager::Save]"));
  // A font name the file cannot hold fails the save instead of throwing.
  gui->SetFont("Broken", std::string("a\0b", 3));
  // The explicit length of 3 keeps the NUL inside the name; from the bare literal the string would
  // end after the a.
  EXPECT_FALSE(gui->Save(Path("broken"), true));
  EXPECT_NE(std::string::npos, log.Lines().back().find("NUL byte")) << log.Lines().back();
}

TEST_F(GuiFileTest, IncludesLoadInPlaceAndRefuseCyclesAndNonFiles) {
  LogCapture log;
  WriteFile("fonts.q47gui", kHeader + "Gui{\n\tFont{\n\t\t-Body body.xml\n\t}\n}\n");
  // The missing include stands first, so the two aliases, Body and Head, show that loading goes on
  // both after it and after the include that succeeds.
  WriteFile("main.q47gui", kHeader + "Gui{\n\tInclude{\n\t\t-File " + Path("gone") +
                               "\n\t}\n\tInclude{\n\t\t-File " + Path("fonts") + "\n\t}\n\tFont{\n\t\t-Head h.xml\n\t}\n}\n");
  ASSERT_TRUE(gui->Load(Path("main")));
  EXPECT_EQ(2u, gui->GetFontAliases().size()) << "a missing include is only logged";
  EXPECT_EQ(Path("main.q47gui"), gui->GetFileName());
  bool logged = false;
  for (const std::string& line : log.Lines())
    logged = logged || line.find("[CGuiManager::Load] Gui definition file not found: " + Path("gone.q47gui")) !=
                           std::string::npos;
  EXPECT_TRUE(logged);

  WriteFile("self.q47gui", kHeader + "Gui{\n\tInclude{\n\t\t-File " + Path("self") + "\n\t}\n}\n");
  WriteFile("a.q47gui", kHeader + "Gui{\n\tInclude{\n\t\t-File " + Path("b") + "\n\t}\n}\n");
  WriteFile("b.q47gui", kHeader + "Gui{\n\tInclude{\n\t\t-File " + Path("a") + "\n\t}\n}\n");
  EXPECT_EQ("[CGuiManager::Load] Gui definition file includes itself: " + Path("self.q47gui"),
            ErrorOf([&] { gui->Load(Path("self")); }));
  // The chain is a, b, a: the error names the file entered for the second time, not b, which asked
  // for it.
  EXPECT_EQ("[CGuiManager::Load] Gui definition file includes itself: " + Path("a.q47gui"),
            ErrorOf([&] { gui->Load(Path("a")); }));
  EXPECT_EQ(Path("a.q47gui"), gui->GetFileName()) << "the failed include gives back the includer's name";
  // The folder carries the extension, so the path exists and gets an error of its own instead of
  // counting as not found.
  std::filesystem::create_directory(Path("folder.q47gui"));
  EXPECT_EQ("[CGuiManager::Load] Gui definition is not a file: " + Path("folder.q47gui"),
            ErrorOf([&] { gui->Load(Path("folder")); }));
  // After a failure the next load starts afresh.
  EXPECT_TRUE(gui->Load(Path("fonts")));
}

TEST_F(GuiFileTest, BadRecordsFailWithTheDispatchersOrTheArchivesError) {
  struct Case {
    const char* body;
    const char* error;
  } cases[] = {
      {"Gui{\n\tFoo{\n\t}\n}\n", "[CGuiManager::Read] Invalid GuiManager file type:Foo"},
      {"Gui{\n", "[CGuiManager::Read] Invalid GuiManager file type:"},
      {"Gui{\n\tFont{\n\t\t-A a.xml\n", "Expected:}, Received:"},
  };
  for (const Case& c : cases) {
    WriteFile("bad.q47gui", std::string(kHeader + "") + c.body);
    const std::string error = ErrorOf([&] { gui->Load(Path("bad")); });
    EXPECT_NE(std::string::npos, error.find(c.error)) << c.body << " gave " << error;
  }
  // An empty font token is the empty alias, and the pairs after it still load.
  WriteFile("emptykey.q47gui", kHeader + "Gui{\n\tFont{\n\t\t\"\" e.xml\n\t\t-A a.xml\n\t}\n}\n");
  ASSERT_TRUE(gui->Load(Path("emptykey")));
  EXPECT_EQ(2u, gui->GetFontAliases().size());
  EXPECT_EQ(1u, gui->GetFontAliases().count("A"));
  WriteFile("none.q47gui", kHeader + "NotGui{\n}\n");
  // A file without a Gui record and a file that is absent both answer false without an error, and
  // the manager ends with no file name.
  EXPECT_FALSE(gui->Load(Path("none")));
  EXPECT_FALSE(gui->Load(Path("absent")));
  EXPECT_EQ("", gui->GetFileName());
}

// A file cut anywhere fails to load, with a false answer or an error,
// whichever form it has; only the text form's closing line break can go
// without losing a record. A failed load leaves nothing in the next one's way.
TEST_F(GuiFileTest, EveryTruncationOfAFileFailsCleanly) {
  for (bool text : {true, false}) {
    SCOPED_TRACE(text);
    BuildGui();
    ASSERT_TRUE(gui->Save(Path("whole.q47gui"), text));
    const std::string whole = ReadFile("whole.q47gui");
    for (size_t size = 0; size < whole.size(); ++size) {
      WriteFile("cut.q47gui", whole.substr(0, size));
      bool loaded = false;
      try {
        // A throw skips the assignment, so loaded stays false and both ways of failing count
        // alike.
        loaded = gui->Load(Path("cut"));
      } catch (const CQ47Error&) {
      }
      // True when nothing but line breaks is cut off: for a text ending in a brace and one break,
      // that is the size one short of the whole.
      const bool onlyTheLineBreak = text && whole.find_first_not_of("\n", size) == std::string::npos;
      EXPECT_EQ(onlyTheLineBreak, loaded) << "cut to " << size << " of " << whole.size() << " bytes";
    }
    gui->Clear();
    // Clear has dropped whatever the partial loads left, so the two aliases counted next come from
    // this load.
    ASSERT_TRUE(gui->Load(Path("whole")));
    EXPECT_EQ(2u, gui->GetFontAliases().size());
    EXPECT_FALSE(gui->GetTooltipSettings().background);
    gui->Clear();
  }
}
