#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "core/archive/AutoArchive.h"
#include "core/DataBag.h"
#include "core/archive/Language.h"
#include "host/app/Options.h"
#include "core/Q47Error.h"
#include "core/archive/TranslationHook.h"
#include "support/OpenWatch.h"
#include "support/TempDirectoryTest.h"
#include "support/TestFiles.h"

namespace {

// A string value of the binary format: type 11, the length, the bytes
// complemented.
std::string BinaryString(const std::string& text) {
  std::string out(1, '\x0B');
  uint32_t length = static_cast<uint32_t>(text.size());
  for (int i = 0; i < 4; ++i) out += static_cast<char>((length >> (8 * i)) & 0xFF);
  for (char c : text) out += static_cast<char>(~c);
  return out;
}

std::string BinaryFile(const std::string& tag, const std::vector<std::string>& dataTokens) {
  std::string out = "Q47BIN" + BinaryString(tag) + BinaryString("Version{") + BinaryString("-Version");
  out += std::string("\x07\xF2\x03\x00\x00", 5);  // 1010 as unsigned int
  out += BinaryString("}") + BinaryString("Data{");
  for (const std::string& token : dataTokens) out += BinaryString(token);
  return out + BinaryString("}");
}

std::string TextFile(const std::string& tag, const std::string& dataLines) {
  return tag + "\nVersion{\n\t-Version 1010\n\t\n}\n\nData{\n" + dataLines + "\t\n}\n";
}

}  // namespace

using OptionsFileTest = TempDirectoryTest;

// Both tables write the same record under their own tag, in key order, and
// read back what they wrote.
TEST_F(OptionsFileTest, TablesRoundTripWithExactBytes) {
  const std::string lines = "\t-[Game][Name] \"My Game\"\n\t-[Video][Width] 800\n";
  const std::vector<std::string> tokens = {"-[Game][Name]", "My Game", "-[Video][Width]", "800"};
  for (bool asText : {true, false}) {
    SCOPED_TRACE(asText ? "text" : "binary");
    COptions options;
    options.Set("[Video][Width]", "800");
    options.Set("[Game][Name]", "My Game");
    ASSERT_TRUE(options.Save(Path("settings"), asText));
    EXPECT_EQ(ReadFile("settings"), asText ? TextFile("Q47OPTIONS", lines) : BinaryFile("Q47OPTIONS", tokens));

    CLanguage language;
    language.Set("Video", "Width", "800");
    language.Set("Game", "Name", "My Game");
    ASSERT_TRUE(language.Save(Path("words"), asText));
    EXPECT_EQ(ReadFile("words"), asText ? TextFile("Q47LANGUAGE", lines) : BinaryFile("Q47LANGUAGE", tokens));

    // Saving wrote the name unchanged; loading it without extension reads the
    // name with the extension added. Entries already held stay unless the
    // file replaces them.
    std::filesystem::rename(Path("settings"), Path("settings.q47cfg"));
    COptions loaded;
    loaded.Set("[Video][Width]", "640");
    loaded.Set("[Other][Kept]", "1");
    ASSERT_TRUE(loaded.Load(Path("settings")));
    EXPECT_EQ(loaded.GetEntries(), (CDataBag::Entries{{"[Game][Name]", "My Game"}, {"[Other][Kept]", "1"},
                                                       {"[Video][Width]", "800"}}));

    std::filesystem::rename(Path("words"), Path("words.q47language"));
    CLanguage words;
    ASSERT_TRUE(words.Load(Path("words")));
    EXPECT_EQ(words.Count(), 2u);
    EXPECT_EQ(words.Get("Game", "Name"), "My Game");
  }
}

// A file that cannot be created is a failed save, in either format.
TEST_F(OptionsFileTest, SavingWhereNoFileCanBeCreatedFails) {
  COptions options;
  options.Set("[Video][Width]", "800");
  CLanguage language;
  for (bool asText : {true, false}) {
    EXPECT_FALSE(options.Save(Path("no/such/folder/settings"), asText));
    EXPECT_FALSE(language.Save(Path("no/such/folder/words"), asText));
    EXPECT_FALSE(options.Save("", asText));
  }
}

// A value the text reader would give back changed refuses the save: the
// file saved before stays whole, and nothing is left beside it.
TEST_F(OptionsFileTest, RefusedSaveKeepsTheOldFile) {
  COptions options;
  CLanguage language;
  for (int i = 0; i < 20; ++i) {
    options.Set("[Game][Setting" + std::to_string(i) + "]", std::to_string(i));
    language.Set("Game", "Word" + std::to_string(i), "w");
  }
  ASSERT_TRUE(options.Save(Path("settings"), true));
  ASSERT_TRUE(language.Save(Path("words"), true));
  const std::string savedOptions = ReadFile("settings");
  const std::string savedWords = ReadFile("words");

  options.Set("[Player][Nick]", "\"quoted\" nick");
  language.Set("Player", "Nick", " leading space");
  EXPECT_FALSE(options.Save(Path("settings"), true));
  EXPECT_FALSE(language.Save(Path("words"), true));
  EXPECT_EQ(ReadFile("settings"), savedOptions);
  EXPECT_EQ(ReadFile("words"), savedWords);
  EXPECT_FALSE(std::filesystem::exists(Path("settings.saving")));
  EXPECT_FALSE(std::filesystem::exists(Path("words.saving")));

  // The binary format takes any value, and replaces the file.
  EXPECT_TRUE(options.Save(Path("settings"), false));
  EXPECT_NE(ReadFile("settings"), savedOptions);
}

// Every save of a record file (options, translations, key maps, GUI files,
// worlds, entities, scenarios) writes the file it made beside the old one
// through what it made it with: opened again by its name, that name could
// lead to a pipe (which an open for writing waits on) or a link that another
// program put there meanwhile.
TEST_F(OptionsFileTest, ASaveOpensTheFileBesideOnlyToMakeIt) {
  COptions options;
  options.Set("[Game][Name]", "My Game");
  for (bool asText : {true, false}) {
    SCOPED_TRACE(asText ? "text" : "binary");
    WriteFile("settings.q47cfg", "old");
    bool saved = false;
    const int opens =
        TestSupport::CountOpens(m_root, "settings.q47cfg.saving", [&] { saved = options.Save(Path("settings.q47cfg"), asText); });
    EXPECT_TRUE(saved);
    EXPECT_EQ(opens, 1);
    COptions loaded;
    std::string name;
    ASSERT_TRUE(loaded.Load(Path("settings.q47cfg")));
    EXPECT_TRUE(loaded.Get("[Game][Name]", name));
    EXPECT_EQ(name, "My Game");
  }
}

TEST_F(OptionsFileTest, LoadingChecksTheTypeTag) {
  CLanguage language;
  ASSERT_TRUE(language.Save(Path("lang.q47language"), true));
  COptions options;
  EXPECT_THROW(options.Load(Path("lang.q47language")), CQ47Error);
  EXPECT_THROW(options.Load(Path("missing")), CQ47Error);
}

TEST(Language, KeysJoinSectionAndKeyWithoutEscaping) {
  EXPECT_EQ(CLanguage::MakeKey("Video", "Width"), "[Video][Width]");
  EXPECT_EQ(CLanguage::MakeKey("a]", "[b"), "[a]][[b]");
  CLanguage language;
  language.Set("Menu", "File", "Datei");
  EXPECT_TRUE(language.Has("Menu", "File"));
  EXPECT_EQ(language.Get("Menu", "Open"), "");
  language.Remove("Menu", "File");
  language.Remove("Menu", "File");
  EXPECT_EQ(language.Count(), 0u);
}

TEST(TranslationHook, TranslatesTextSectionKey) {
  CTranslationHook hook;
  hook.Set("Menu", "File", "Datei");
  hook.Set("", "", "empty key");
  struct Case {
    const char* text;
    bool found;
    const char* out;
  };
  const Case cases[] = {
      {"Open#Menu#File", true, "Datei"},
      {"#Menu#File", true, "Datei"},
      {"Open#Menu#File#extra", true, "Datei"},
      {"Open#Menu#Save", false, "unchanged"},
      {"plain text", true, "empty key"},  // no "#": empty section and key
  };
  for (const Case& c : cases) {
    std::string out = "unchanged";
    EXPECT_EQ(hook.Translate(c.text, out), c.found) << c.text;
    EXPECT_EQ(out, c.out) << c.text;
  }
  hook.Clear();
  std::string out;
  EXPECT_FALSE(hook.Translate("Open#Menu#File", out));
  EXPECT_EQ(hook.Count(), 0u);
}

// Archive readers translate on any thread while scripts edit the table.
TEST(TranslationHook, TranslatesWhileAnotherThreadEdits) {
  CTranslationHook hook;
  std::atomic<bool> done{false};
  std::thread editor([&] {
    for (int i = 0; i < 5000; ++i) {
      hook.Set("Menu", std::to_string(i % 7), "entry");
      if (i % 500 == 0) hook.Clear();
      if (i % 3 == 0) hook.Remove("Menu", "1");
    }
    done = true;
  });
  std::string out;
  while (!done) {
    if (hook.Translate("x#Menu#1", out)) {
      EXPECT_EQ(out, "entry");
    }
    hook.GetTableCopy();
  }
  editor.join();
  EXPECT_LE(hook.Count(), 7u);
}

using TranslationHookTest = TempDirectoryTest;

TEST_F(TranslationHookTest, ArchivesWithTheHookTranslateStringsTheyRead) {
  CTranslationHook hook;
  hook.Set("Menu", "File", "Datei");
  for (bool asText : {true, false}) {
    CDataBag bag;
    bag.Set("-label", "Open#Menu#File");
    bag.Set("-other", "Save#Menu#Save");
    {
      CLanguage holder;
      holder.GetTable() = bag;
      ASSERT_TRUE(holder.Save(Path("gui"), asText));
    }
    CDataBag read;
    CAutoArchive archive(Path("gui"), false, "Q47LANGUAGE", 1, &hook);
    ASSERT_TRUE(read.Read(archive));
    std::string label, other;
    // Keys are strings read through the archive too; only values that name an
    // entry change.
    EXPECT_TRUE(read.Get("-label", label));
    EXPECT_EQ(label, "Datei");
    EXPECT_TRUE(read.Get("-other", other));
    EXPECT_EQ(other, "Save#Menu#Save");
  }
}

TEST_F(TranslationHookTest, LoadsFilesLastToFirstAndKeepsNothingOfAFailedRead) {
  CLanguage first, second;
  first.Set("Menu", "File", "first");
  second.Set("Menu", "File", "second");
  second.Set("Menu", "Open", "only second");
  ASSERT_TRUE(first.Save(Path("first.q47language"), true));
  ASSERT_TRUE(second.Save(Path("second.q47language"), false));

  CTranslationHook hook;
  ASSERT_TRUE(hook.LoadFiles({Path("first.q47language"), Path("second.q47language")}));
  std::string out;
  EXPECT_TRUE(hook.Lookup("Menu", "File", out));
  EXPECT_EQ(out, "first");
  EXPECT_TRUE(hook.Lookup("Menu", "Open", out));
  EXPECT_EQ(out, "only second");

  // A file whose record breaks off with a number where a key belongs: the
  // load fails with the archive's error, and the entries before it are not
  // taken, nor is anything the table held changed.
  std::string broken = BinaryFile("Q47LANGUAGE", {"-[A][B]", "not kept", "-[Menu][File]", "not kept"});
  broken.resize(broken.size() - 6);  // the closing "}"
  WriteFile("broken.q47language", broken + std::string("\x08\x01\x00\x00\x00", 5));
  EXPECT_THROW(hook.LoadFile(Path("broken.q47language")), CQ47Error);
  EXPECT_FALSE(hook.Lookup("A", "B", out));
  EXPECT_TRUE(hook.Lookup("Menu", "File", out));
  EXPECT_EQ(out, "first");
}

TEST(TranslationHookFixture, ReadsAHandWrittenFile) {
  CTranslationHook hook;
  ASSERT_TRUE(hook.LoadFile(TestSupport::DataPath("host/fixtures/english")));
  std::string out;
  EXPECT_TRUE(hook.Translate("x#Dialog#Title", out));
  EXPECT_EQ(out, "Choose a world");
  EXPECT_TRUE(hook.Lookup("Menu", "Open", out));
  EXPECT_EQ(out, "Open...");
  EXPECT_EQ(hook.Count(), 3u);
}
