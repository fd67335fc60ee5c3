/*
 * Checks the application object from outside: its banner, its file lookup over prioritised search
 * paths, its typed options and its language tables. The tests with files run inside a "work"
 * directory, with the search directories created beside it, so a hit in one of those can only come
 * from a search path. Search paths also feed the language: adding one reloads the current
 * language, which is why the order of AddSearchPath and ReloadLanguage calls matters in those
 * tests.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/app/Application.h"
#include "core/archive/Language.h"
#include "core/Q47Error.h"
#include "support/TempDirectoryTest.h"

namespace {

// getline drops the line breaks, and a final one adds no empty line: "a\nb\n" gives two entries.
// The banner's count of seven relies on this.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Whether the text has the shape: "#" stands for a digit, "?" for any one
// character, anything else for itself.
bool HasShape(const std::string& text, const std::string& shape) {
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    // For "#" only the digit test counts; for other shape characters "?" passes and the rest must
    // be equal. So "?#" accepts both " 5" and "15", a day of the month with one digit or two. The
    // cast is needed because isdigit is undefined for a negative char.
    if (shape[i] == '#' ? !isdigit(static_cast<unsigned char>(text[i])) : shape[i] != '?' && shape[i] != text[i])
      return false;
  }
  return true;
}

}  // namespace

TEST(Application, IdentityAndBanner) {
  CApplication app;
  EXPECT_EQ(app.m_startupDirectory, "");
  EXPECT_STREQ(CApplication::GetAppName(), "Q47");
  EXPECT_EQ(CApplication::GetAppMajorVersion(), 1);
  EXPECT_EQ(CApplication::GetAppMinorVersion(), 11);

  ::testing::internal::CaptureStderr();
  app.PrintBanner();
  std::string banner = ::testing::internal::GetCapturedStderr();
  const std::string rule(57, '-');
  std::vector<std::string> lines = Lines(banner);
  ASSERT_EQ(lines.size(), 7u) << banner;
  EXPECT_EQ(lines[0], rule);
  EXPECT_EQ(lines[1], std::string("- Q47 1.11 ") + CApplication::GetAppCopyright());
  EXPECT_EQ(lines[2], rule);
  EXPECT_EQ(lines[3], std::string("- Build: ") + CApplication::GetAppBuildDate() + " " + CApplication::GetAppBuildTime());
  EXPECT_TRUE(HasShape(lines[3], "- Build: ??? ?# #### ##:##:##")) << lines[3];
  // The run line is ctime's text with its own single line break.
  EXPECT_TRUE(HasShape(lines[4], "- Run: ??? ??? ?# ##:##:## ####")) << lines[4];
  EXPECT_EQ(lines[5], std::string("- Visit ") + CApplication::GetAppWebsite() + " for more information...");
  EXPECT_EQ(lines[6], rule);
  EXPECT_EQ(banner.find("\n\n"), std::string::npos);
  EXPECT_EQ(banner.back(), '\n');
}

TEST(Application, IsOneInstancePerProcess) {
  CApplication* app = GetApplicationInstance();
  EXPECT_EQ(GetApplicationInstance(), app);
}

// Each test runs in a working directory "work" below its own root.
class ApplicationTest : public TempDirectoryTest {
 protected:
  void SetUp() override {
    TempDirectoryTest::SetUp();
    MakeDirectory("work");
    std::filesystem::current_path(Path("work"));
  }
};

TEST_F(ApplicationTest, FindFilePrefersTheWorkingDirectoryThenLowerKeys) {
  WriteFile("work/both.txt");
  WriteFile("work/sub/here.txt");
  for (const char* dir : {"low", "high"}) {
    WriteFile(std::string(dir) + "/both.txt");
    WriteFile(std::string(dir) + "/scripts/main.q47script");
  }
  CApplication app;
  app.AddSearchPath(Path("low"), false, -1);   // a script's priority 1
  app.AddSearchPath(Path("high"), false, -3);  // a script's priority 3: earlier
  // The search order is now the working directory itself, then the keys -3, -1 and 0, so "high"
  // comes before "low" and "./" comes last.
  app.AddSearchPath("./", false, 0);

  EXPECT_EQ(app.FindFile("both.txt"), "both.txt");
  EXPECT_EQ(app.FindFile("scripts/main.q47script"), Path("high/scripts/main.q47script"));
  EXPECT_EQ(app.FindFile("scripts\\main.q47script"), Path("high/scripts/main.q47script"));
  // The file lies only in "sub", and neither the working directory nor a path added without
  // recursion is searched below its top level.
  EXPECT_EQ(app.FindFile("here.txt"), "");
  EXPECT_EQ(app.FindFile("sub/here.txt"), "sub/here.txt");
  EXPECT_EQ(app.FindFileDirectory("scripts/main.q47script"), Path("high/scripts/"));
  EXPECT_EQ(app.FindFileDirectory("nowhere.txt"), "");

  std::vector<std::string> all{"stale"};
  // The copy in the working directory is listed twice, once found directly and once through "./",
  // which with "high" and "low" makes 4. The old entry "stale" must be gone: the list is replaced,
  // not added to.
  EXPECT_EQ(app.FindAllFiles("both.txt", all), 4);
  EXPECT_EQ(all, (std::vector<std::string>{"both.txt", Path("high/both.txt"), Path("low/both.txt"), "./both.txt"}));
  EXPECT_EQ(app.FindAllFiles("nowhere.txt", all), 0);
  EXPECT_TRUE(all.empty());

  app.ClearSearchPaths(-3);
  EXPECT_EQ(app.FindFile("scripts/main.q47script"), Path("low/scripts/main.q47script"));
  // Key 0 holds just "./", so the direct hit and the one in "low" remain, which makes 2.
  app.ClearSearchPaths(0);
  EXPECT_EQ(app.FindAllFiles("both.txt", all), 2);
  app.ClearAllSearchPaths();
  EXPECT_EQ(app.FindFile("scripts/main.q47script"), "");
}

TEST_F(ApplicationTest, RecursiveSearchPathsReachSubDirectories) {
  WriteFile("world/models/tree.mesh");
  CApplication app;
  app.AddSearchPath(Path("world"), false, 0);
  EXPECT_EQ(app.FindFile("tree.mesh"), "");
  // The same directory is added again, now with recursion, and the earlier plain entry must not
  // keep this one from taking effect.
  app.AddSearchPath(Path("world"), true, INT32_MIN);
  EXPECT_EQ(app.FindFile("tree.mesh"), Path("world/models/tree.mesh"));
}

TEST_F(ApplicationTest, OptionsKeepTheirTypes) {
  CApplication app;
  app.SetOptionInt("Video", "Width", 255);
  app.SetOptionDouble("Video", "Gamma", 0.1);
  app.SetOptionBool("Video", "Full", true);
  // Text set by hand is read back as a number with its hexadecimal prefix understood: 0x1F is 16 +
  // 15 = 31.
  app.SetOption("Keys", "Mask", "0x1F");
  app.SetOption("Keys", "Yes", "yes");
  EXPECT_EQ(app.GetOption("Video", "Width"), "255");
  EXPECT_EQ(app.GetOption("Video", "Gamma"), "0.1");
  EXPECT_EQ(app.GetOption("Video", "Full"), "1");
  EXPECT_EQ(app.GetOptionInt("Keys", "Mask"), 31);
  EXPECT_DOUBLE_EQ(app.GetOptionDouble("Video", "Gamma"), 0.1);
  EXPECT_TRUE(app.GetOptionBool("Video", "Full"));
  // "yes" doesn't count as true, though the "1" stored by SetOptionBool does.
  EXPECT_FALSE(app.GetOptionBool("Keys", "Yes"));
  EXPECT_EQ(app.GetOption("None", "None"), "");
  EXPECT_EQ(app.GetOptionInt("None", "None"), 0);
  EXPECT_EQ(app.GetOptionDouble("None", "None"), 0.0);
  EXPECT_TRUE(app.RemoveOption("Keys", "Yes"));
  // Removing an entry that is already gone also reports success, so the result doesn't tell
  // whether it existed.
  EXPECT_TRUE(app.RemoveOption("Keys", "Yes"));
  EXPECT_EQ(app.GetOptionsCopy().GetEntries().count("[Keys][Yes]"), 0u);
  EXPECT_TRUE(app.ClearOptions());
  EXPECT_TRUE(app.GetOptionsCopy().GetEntries().empty());
}

TEST_F(ApplicationTest, LoadingOptionsReplacesThemAndAFailedLoadKeepsThem) {
  CApplication app;
  app.SetOption("Game", "Level", "3");
  ASSERT_TRUE(app.SaveOptions("settings", true));
  EXPECT_TRUE(std::filesystem::exists(Path("work/settings")));
  // SaveOptions writes the name as given, while LoadOptions("settings") reads "settings.q47cfg",
  // so the file has to be renamed in between.
  std::filesystem::rename(Path("work/settings"), Path("work/settings.q47cfg"));

  app.SetOption("Game", "Level", "7");
  app.SetOption("Game", "Extra", "x");
  ASSERT_TRUE(app.LoadOptions("settings"));
  EXPECT_EQ(app.GetOption("Game", "Level"), "3");
  EXPECT_EQ(app.GetOption("Game", "Extra"), "");

  app.SetOption("Game", "Extra", "kept");
  // This file exists but opens with the tag of another format, so the load fails on its content;
  // "missing" fails for want of a file. Neither may touch the options set before.
  WriteFile("work/bad.q47cfg", "Q47LANGUAGE\n");
  EXPECT_THROW(app.LoadOptions("bad"), CQ47Error);
  EXPECT_THROW(app.LoadOptions("missing"), CQ47Error);
  EXPECT_EQ(app.GetOption("Game", "Level"), "3");
  EXPECT_EQ(app.GetOption("Game", "Extra"), "kept");
}

TEST_F(ApplicationTest, LanguagesLoadAlongTheSearchPaths) {
  CLanguage work, shared;
  work.Set("Menu", "File", "work file");
  shared.Set("Menu", "File", "shared file");
  shared.Set("Menu", "Open", "shared open");
  MakeDirectory("shared");
  ASSERT_TRUE(work.Save(Path("work/english.q47language"), true));
  ASSERT_TRUE(shared.Save(Path("shared/english.q47language"), false));

  CApplication app;
  app.AddSearchPath("./", false, 0);
  EXPECT_EQ(app.GetLanguageFileName(), ".q47language");  // the start-up reload with no name
  // With nothing loaded the whole text comes back unchanged. The lookups below show that the part
  // before the first "#" plays no role in the search: "Open#Menu#Open" and "x#Menu#Open" both name
  // the key "Open" of "Menu".
  EXPECT_EQ(app.Translate("Open#Menu#File"), "Open#Menu#File");

  // Any directory and extension given are replaced.
  EXPECT_TRUE(app.ReloadLanguage("lang/english.txt"));
  EXPECT_EQ(app.GetLanguageFileName(), "english.q47language");
  EXPECT_EQ(app.Translate("Open#Menu#File"), "work file");
  EXPECT_EQ(app.Translate("Open#Menu#Open"), "Open#Menu#Open");

  // Adding a search path loads that directory's copy; the working
  // directory's copy still wins where both have a key. The directory was
  // given as an absolute path.
  app.AddSearchPath(Path("shared"), false, 5);
  EXPECT_EQ(app.Translate("Open#Menu#File"), "work file");
  EXPECT_EQ(app.Translate("x#Menu#Open"), "shared open");
  std::string out;
  // TryTranslate reports a miss by its result, where Translate returns the text it was given.
  EXPECT_FALSE(app.TryTranslate("x#Menu#Save", out));

  // Adding a path that is no directory changes no search path but still
  // reloads the language.
  CLanguage later;
  later.Set("Menu", "Save", "later save");
  ASSERT_TRUE(later.Save(Path("work/english.q47language"), true));
  app.AddSearchPath(Path("missing"), false, 0);
  EXPECT_EQ(app.Translate("x#Menu#Save"), "later save");

  EXPECT_FALSE(app.ReloadLanguage("french"));
  EXPECT_FALSE(app.LoadLanguage("french"));
  // The failed loads leave no name behind, rather than that of the last language that loaded.
  EXPECT_EQ(app.GetLanguageFileName(), "");
}

TEST_F(ApplicationTest, LoadLanguageReadsTheOneFileFound) {
  CLanguage one;
  one.Set("Menu", "File", "found");
  MakeDirectory("lang");
  ASSERT_TRUE(one.Save(Path("lang/german.q47language"), false));
  CApplication app;
  app.AddSearchPath(Path("lang"), false, 0);
  EXPECT_TRUE(app.LoadLanguage("german"));
  // LoadLanguage keeps the full path of the file it found, where ReloadLanguage keeps the bare
  // name it looks for along the search paths.
  EXPECT_EQ(app.GetLanguageFileName(), Path("lang/german.q47language"));
  EXPECT_EQ(app.Translate("Open#Menu#File"), "found");
  ASSERT_TRUE(app.SaveLanguage("saved", true));
  CLanguage saved;
  std::filesystem::rename(Path("work/saved"), Path("work/saved.q47language"));  // written under the name unchanged
  ASSERT_TRUE(saved.Load("saved"));
  EXPECT_EQ(saved.Get("Menu", "File"), "found");
}
