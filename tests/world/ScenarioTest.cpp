/*
 * Drives a scenario manager over real files in a temporary directory and checks what loads, saves
 * and unloads leave in the bag, on disk and in the published events. A typical test writes an
 * input file, calls Load or Save, then compares values, names, bytes or recorded events. The text
 * and binary fixtures describe one record and serve both as input and as the expected output of a
 * save. The fixture class works on the process's one manager, so it unloads that before and after
 * each test. An EventLog records only while it lives, and it also adds an entry to the bag on each
 * save.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/EventKinds.h"
#include "host/app/Application.h"
#include "host/ArchiveTestSupport.h"
#include "host/LogCapture.h"
#include "core/Q47Error.h"
#include "support/TempDirectoryTest.h"
#include "world/ScenarioManager.h"

namespace {

// The scenario file of a scenario whose script is "level" and whose bag
// holds a = 1 and b = "x y", as the text archive writes it.
const char kTextFixture[] =
    "Q47SCENARIODATA\n"
    "Version{\n"
    "\t-Version 1010\n"
    "\t\n"
    "}\n"
    "-Script level\n"
    "\n"
    "Data{\n"
    "\t-a 1\n"
    "\t-b \"x y\"\n"
    "\t\n"
    "}\n";

// The same record in the binary form: the body's tokens in the same order.
std::string BinaryFixture() {
  using ArchiveTest::BinaryString;
  std::string out = "Q47BIN" + BinaryString("Q47SCENARIODATA") + BinaryString("Version{") + BinaryString("-Version");
  // The length 5 is given because a string built from the bare pointer would stop at the first
  // zero byte. F2 03 00 00, low byte first, is 0x03F2 = 1010, the version in the text form.
  out += std::string("\x07\xF2\x03\x00\x00", 5) + BinaryString("}");
  for (const char* token : {"-Script", "level", "Data{", "-a", "1", "-b", "x y", "}"}) out += BinaryString(token);
  return out;
}

// Records every scenario event as "kind:name", and whether a scenario lock
// could be taken by another thread meanwhile.
struct EventLog : CEventListener<CScenarioLoadEvent>,
                  CEventListener<CScenarioSaveEvent>,
                  CEventListener<CScenarioUnloadEvent> {
  EventLog()
      : CEventListener<CScenarioLoadEvent>(true),
        CEventListener<CScenarioSaveEvent>(true),
        CEventListener<CScenarioUnloadEvent>(true) {}
  // Detaches in the body, while the events vector still exists: members are destroyed once the
  // body ends. Each call names its base because all three have a Detach.
  ~EventLog() override {
    CEventListener<CScenarioLoadEvent>::Detach();
    CEventListener<CScenarioSaveEvent>::Detach();
    CEventListener<CScenarioUnloadEvent>::Detach();
  }

  bool OnEvent(const CScenarioLoadEvent& event) override { return Note("load", event.name); }
  bool OnEvent(const CScenarioSaveEvent& event) override {
    // Listeners fill the bag before it is written.
    GetScenarioManagerInstance()->GetData().WithData([](CDataBag& data) { data.Set("saved", "yes"); });
    return Note("save", event.name);
  }
  // Reads the script name from inside the event, so the recorded line also shows that the data is
  // not yet cleared when an unload is published.
  bool OnEvent(const CScenarioUnloadEvent& event) override {
    std::string script = GetScenarioManagerInstance()->GetData().GetScriptName();
    return Note("unload", event.name + " " + script);
  }

  // Tries both locks from a second thread, since a try by the publishing thread would prove
  // nothing if a lock lets its holder in again. Each lock is released as soon as it is taken, and
  // the second is tried only if the first was free. The join makes the answer readable here, and a
  // held lock shows up as " (locked)" in the expected list.
  bool Note(const std::string& kind, const std::string& name) {
    bool free = false;
    std::thread other([&] {
      free = CScenarioManager::GetLock().TryEnter() && (CScenarioManager::GetLock().Leave(), true) &&
             CScenarioData::GetLock().TryEnter() && (CScenarioData::GetLock().Leave(), true);
    });
    other.join();
    events.push_back(kind + ":" + name + (free ? "" : " (locked)"));
    return false;
  }

  std::vector<std::string> events;
};

class ScenarioTest : public TempDirectoryTest {
 protected:
  void SetUp() override {
    TempDirectoryTest::SetUp();
    // The manager outlives each test, so data left by an earlier one would otherwise change the
    // script name and the folder this one starts from.
    Manager().Unload();
  }
  void TearDown() override {
    Manager().Unload();
    TempDirectoryTest::TearDown();
  }

  static CScenarioManager& Manager() { return *GetScenarioManagerInstance(); }
  static CScenarioData& Data() { return Manager().GetData(); }
  // Answers "(absent)" for a key the bag lacks, because Get then leaves the preset text alone. The
  // value is copied out while WithData still has the bag.
  static std::string Value(const std::string& key) {
    return Data().WithData([&](CDataBag& data) {
      std::string value = "(absent)";
      data.Get(key, value);
      return value;
    });
  }
};

}  // namespace

TEST(ScenarioPaths, JoinWithUniformSeparators) {
  EXPECT_EQ(CScenarioData::MakePath("", ""), "/");
  EXPECT_EQ(CScenarioData::MakePath("scenarios", "level1"), "scenarios/level1");
  // The backslash turns into a slash and the doubled slash at the end gives one separator, not
  // three.
  EXPECT_EQ(CScenarioData::MakePath("a\\b//", "c"), "a/b/c");
  CScenarioData fresh;
  EXPECT_EQ(fresh.GetPath(), "/");
  EXPECT_EQ(fresh.GetScriptName(), "scenario");
}

// Both forms of the hand-written file load alike; saving writes them byte
// for byte.
TEST_F(ScenarioTest, FileFormsRoundTripByteForByte) {
  const struct {
    bool text;
    std::string bytes;
  } forms[] = {{true, kTextFixture}, {false, BinaryFixture()}};
  for (const auto& form : forms) {
    SCOPED_TRACE(form.text ? "text" : "binary");
    // Both forms go under the same file name and Load is not told which one it gets, so it must
    // find out from the content.
    WriteFile("in/level1/level1.dat", form.bytes);
    ASSERT_TRUE(Manager().Load(Path("in"), "level1", "level1.dat"));
    EXPECT_EQ(Data().GetScriptName(), "level");
    EXPECT_EQ(Value("a"), "1");
    EXPECT_EQ(Value("b"), "x y");
    // Saves into the folder just loaded, so only the data file is new. No EventLog is alive here:
    // its "saved" entry would break the byte comparison.
    ASSERT_TRUE(Manager().Save(Path("in"), "level1", "copy.dat", form.text));
    EXPECT_EQ(ReadFile("in/level1/copy.dat"), form.bytes);
  }
}

// The script named before the read runs ("scenario"), with the scenario's
// folder on the search paths; the entries it sets stay unless the file
// names them.
TEST_F(ScenarioTest, LoadRunsTheScriptBeforeReadingTheFile) {
  WriteFile("in/level1/level1.dat", kTextFixture);
  // The script sets two keys: "ran", which the data file does not name, and "a", which the file
  // sets to 1 after the script has run.
  WriteFile("in/level1/scenario.q47script",
            "q47scenario:setData('ran', q47scenario:getScriptName())\n"
            "q47scenario:setData('a', 'from script')\n");
  WriteFile("in/level1/assets/tree.txt");
  LogCapture log;
  ASSERT_TRUE(Manager().Load(Path("in"), "level1", "level1.dat"));
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_EQ(log.Lines().back(), "[CScenarioData::Load] Successfully loaded scenario script");
  EXPECT_EQ(Value("ran"), "scenario");
  EXPECT_EQ(Value("a"), "1");
  // The name changes only with the read: the script saw "scenario", and the file then put "level"
  // in its place.
  EXPECT_EQ(Data().GetScriptName(), "level");
  EXPECT_EQ(GetApplicationInstance()->FindFile("tree.txt"), Path("in/level1/assets/tree.txt"));
  Manager().Unload();
  EXPECT_EQ(GetApplicationInstance()->FindFile("tree.txt"), "");
}

TEST_F(ScenarioTest, LoadFailures) {
  WriteFile("in/wrongtag/s.dat", "Q47OPTIONS\nVersion{\n\t-Version 1010\n}\n");
  // sizeof counts the closing zero, so taking 12 off drops the last 11 characters. The text then
  // ends right after "-b", with the script name and a = 1 already behind it.
  WriteFile("in/cut/s.dat", std::string(kTextFixture).substr(0, sizeof kTextFixture - 12));
  WriteFile("in/nokey/s.dat", "Q47SCENARIODATA\nVersion{\n\t-Version 1010\n}\n-Skript level\nData{\n}\n");
  EventLog log;

  // Missing: false, the requested names kept, nothing published.
  EXPECT_FALSE(Manager().Load(Path("in"), "missing", "s.dat"));
  EXPECT_EQ(Data().GetName(), "missing");
  EXPECT_EQ(Data().GetDirectory(), Path("in"));
  EXPECT_EQ(Data().GetFileName(), "s.dat");

  const struct {
    const char* name;
    const char* error;
  } malformed[] = {
      {"wrongtag", "Expected:Q47SCENARIODATA"},
      {"cut", "Unexpected end of file"},
      {"nokey", "Expected:-Script, Received:-Skript"},
  };
  for (const auto& c : malformed) {
    SCOPED_TRACE(c.name);
    // A malformed file raises an error out of Load, where a missing one only makes it answer
    // false.
    std::string error = ArchiveTest::ErrorOf([&] { Manager().Load(Path("in"), c.name, "s.dat"); });
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // Nothing half read may stay: the "cut" file fails after its script name and first entry, yet
    // the script name is the default again and the bag is empty.
    EXPECT_EQ(Data().GetScriptName(), "scenario");
    EXPECT_EQ(Data().WithData([](CDataBag& data) { return data.GetEntries().size(); }), 0u);
  }
  EXPECT_TRUE(log.events.empty());
}

TEST_F(ScenarioTest, EventsInOrderWithNoScenarioLockHeld) {
  WriteFile("in/level1/level1.dat", kTextFixture);
  EventLog log;
  // Unloading with nothing loaded still publishes an event. Its name is empty and its script the
  // default, which gives "unload: scenario" below.
  Manager().Unload();
  ASSERT_TRUE(Manager().Load(Path("in"), "level1", "level1.dat"));
  ASSERT_TRUE(Manager().Save(Path("out"), "level2", "level2.dat", true));
  Manager().Unload();
  // The last entry says level2, so the save moved the scenario to its new name, while the script
  // is still the one read from the file.
  EXPECT_EQ(log.events, (std::vector<std::string>{"unload: scenario", "load:level1", "save:level2",
                                                  "unload:level2 level"}));
  EXPECT_NE(ReadFile("out/level2/level2.dat").find("-saved yes"), std::string::npos);
  EXPECT_EQ(Data().GetName(), "");
  EXPECT_EQ(Value("saved"), "(absent)");
}

// A scenario without a folder of its own (fresh, or after an unload) has
// nothing to carry over: the new folder receives only the data file.
TEST_F(ScenarioTest, SaveWithoutAPreviousFolderCopiesNothing) {
  // A bait: if an empty folder name were taken for the working directory, this file would turn up
  // in the saved folder.
  WriteFile("stray.txt");
  std::filesystem::current_path(m_root);
  for (const char* how : {"fresh", "after unload"}) {
    SCOPED_TRACE(how);
    CScenarioManager manager;
    if (std::string(how) == "after unload") {
      WriteFile("in/level1/level1.dat", kTextFixture);
      ASSERT_TRUE(manager.Load("in", "level1", "level1.dat"));
      manager.Unload();
    }
    // Clears what the round before saved, so that the listing below belongs to this save alone.
    std::filesystem::remove_all(Path("out"));
    ASSERT_TRUE(manager.Save("out", "s1", "s1.dat", true));
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Path("out")))
      files.push_back(entry.path().lexically_relative(Path("out")).string());
    EXPECT_EQ(files, (std::vector<std::string>{"s1", "s1/s1.dat"}));
  }
}

// Saving under a new folder carries the old one over without replacing
// what is there; saving again to the same place copies nothing.
TEST_F(ScenarioTest, SaveUnderANewNameCopiesTheFolderOnce) {
  WriteFile("in/level1/level1.dat", kTextFixture);
  WriteFile("in/level1/maps/map.txt", "old map");
  WriteFile("out/level2/maps/map.txt", "kept");
  ASSERT_TRUE(Manager().Load(Path("in"), "level1", "level1.dat"));
  ASSERT_TRUE(Manager().Save(Path("out"), "level2", "level2.dat", false));
  // The old data file comes along under its old name, beside the new level2.dat.
  EXPECT_EQ(ReadFile("out/level2/level1.dat"), kTextFixture);
  EXPECT_EQ(ReadFile("out/level2/maps/map.txt"), "kept");
  // Added to the old folder after the first save. The scenario's folder is out/level2 by then, so
  // a second save has no reason to look here.
  WriteFile("in/level1/late.txt");
  ASSERT_TRUE(Manager().Save(Path("out"), "level2", "level2.dat", false));
  EXPECT_FALSE(std::filesystem::exists(Path("out/level2/late.txt")));
  EXPECT_EQ(Data().GetPath(), Path("out/level2"));
}

TEST_F(ScenarioTest, SaveAnswersFalseWhenNothingWasWritten) {
  WriteFile("blocker");
  MakeDirectory("out/s1/taken.dat");
  const struct {
    const char* why;
    std::string directory, name, file;
  } cases[] = {
      {"folder is a file", Path(""), "blocker", "s.dat"},
      {"file is a folder", Path("out"), "s1", "taken.dat"},
      {"no file name", Path("out"), "s1", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    for (bool text : {true, false}) EXPECT_FALSE(Manager().Save(c.directory, c.name, c.file, text));
  }
  // The length 3 keeps the zero byte inside the value; without it the string would be just "a".
  // The text save must refuse such a value and leave no file.
  Data().WithData([](CDataBag& data) { data.Set("zero", std::string("a\0b", 3)); });
  EXPECT_FALSE(Manager().Save(Path("out"), "s1", "zero.dat", true));
  EXPECT_FALSE(std::filesystem::exists(Path("out/s1/zero.dat")));
}

// Script threads read the scenario while another thread loads and clears it:
// each read sees a whole value, before or after a change.
TEST_F(ScenarioTest, ScenarioThreadsReadWholeValuesWhileLoadsRun) {
  WriteFile("in/level1/level1.dat", kTextFixture);
  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (!done.load()) {
      // The name and the value are read in separate calls and may come from either side of a load,
      // so each is checked alone and never as a pair.
      std::string name = Data().GetName();
      EXPECT_TRUE(name.empty() || name == "level1") << name;
      std::string b = Value("b");
      EXPECT_TRUE(b == "(absent)" || b == "x y") << b;
      Data().WithData([](CDataBag& data) { data.Set("reader", "1"); });
    }
  });
  for (int i = 0; i < 20; ++i) {
    // EXPECT rather than ASSERT: a return from here would destroy the reader while it is still
    // joinable, which ends the process.
    EXPECT_TRUE(Manager().Load(Path("in"), "level1", "level1.dat"));
    Manager().Unload();
  }
  done.store(true);
  reader.join();
}
