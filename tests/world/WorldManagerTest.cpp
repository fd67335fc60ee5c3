/*
 * Exercises loading, saving and unloading a world through the shared world manager, working on
 * real files in a temporary directory. A current-layout empty world, in text and binary form, and
 * a hand-written older world supply the input. The tests load them, look at the resulting data,
 * save them elsewhere and compare bytes or folder listings. The fixture unloads the shared manager
 * before and after each test, since a world left in it would reach the next one. An event log
 * notes what the manager announces and whether the world lock was free at that moment.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/EventKinds.h"
#include "host/app/Application.h"
#include "host/ArchiveTestSupport.h"
#include "core/Q47Error.h"
#include "support/TempDirectoryTest.h"
#include "world/WorldLock.h"
#include "world/WorldManager.h"

namespace {

// Tabs, blank lines and six-decimal floats all count here, because a text save is compared with
// this string byte for byte. The truncation case in LoadFailures also depends on its length: the
// first 300 characters end right after "Cursor", so a change ahead of the Cursors record moves
// that cut.
const char kEmptyWorldText[] =
    "Q47WORLDDATA\nVersion{\n\t-Version 1010\n\t\n}\n"
    "-Script world\n"
    "\nGraphicsTypes{\n\t\n}\n"
    "\nPhysicsTypes{\n\t\n}\n"
    "\nSoundTypes{\n\t\n}\n"
    "\nFog{\n\t-Start 0.000000\n\t-End 0.000000\n\t-Color 0.000000 0.000000 0.000000 0.000000\n\t\n}\n"
    "\nSky{\n\t-Enabled 1\n\t-Front \"\"\n\t-Back \"\"\n\t-Left \"\"\n\t-Right \"\"\n\t-Top \"\"\n\t-Bottom \"\"\n\t\n}\n"
    "\nData{\n\t\n}\n"
    "\nCursors{\n\t\n}\n\nCameras{\n\t\n}\n\nLights{\n\t\n}\n\nParticleSystems{\n\t\n}\n\nUnits{\n\t\n}\n"
    "\nBillboards{\n\t\n}\n\nWaters{\n\t\n}\n\nTerrains{\n\t\n}\n\nWaypoints{\n\t\n}\n\nTriggers{\n\t\n}\n"
    "\nAgents{\n\t\n}\n";

// The same world's binary form: the tokens in the same order, "0" a float
// zero and "1" the sky's enabled flag.
std::string EmptyWorldBinary() {
  using ArchiveTest::BinaryString;
  // The explicit length keeps the zero bytes. Built from the bare literal, the string would end
  // after its first byte.
  const std::string zero("\x09\0\0\0\0", 5);
  std::string out = "Q47BIN" + BinaryString("Q47WORLDDATA") + BinaryString("Version{") + BinaryString("-Version");
  // The bytes after the leading 07 are the version with its low byte first: F2 03 00 00 is 0x3F2,
  // or 1010, the same number as in the text form.
  out += std::string("\x07\xF2\x03\x00\x00", 5) + BinaryString("}");
  // The empty strings are the six sky face names. They must stay in the list, as an empty name is
  // still written as a string token.
  for (const char* token : {"-Script", "world", "GraphicsTypes{", "}", "PhysicsTypes{", "}", "SoundTypes{", "}",
                            "Fog{", "-Start", "0", "-End", "0", "-Color", "0", "0", "0", "0", "}", "Sky{",
                            "-Enabled", "1", "-Front", "", "-Back", "", "-Left", "", "-Right", "", "-Top", "",
                            "-Bottom", "", "}", "Data{", "}"}) {
    const std::string t = token;
    // "0" and "1" are markers in this list and not strings to be written, so a real string token
    // with either text could not be expressed here. The flag needs an explicit length as well,
    // because its first byte is zero.
    out += t == "0" ? zero : t == "1" ? std::string("\x00\x01", 2) : BinaryString(t);
  }
  // An empty map is just its opening token followed by the closing brace, in the order of the text
  // form.
  for (const char* map : {"Cursors{", "Cameras{", "Lights{", "ParticleSystems{", "Units{", "Billboards{", "Waters{",
                          "Terrains{", "Waypoints{", "Triggers{", "Agents{"})
    out += BinaryString(map) + BinaryString("}");
  return out;
}

// A world of the older layout: no graphics or sound record, the physics
// record after the sky, a camera with its offset, a unit whose material has
// no parameter and whose sounds use the older record, and two connected
// waypoints.
const char kVersion1005World[] =
    "Q47WORLDDATA\nVersion{\n\t-Version 1005\n}\n"
    "-Script old\n"
    "Fog{ -Start 1 -End 9 -Color 0.5 0.5 0.5 0 }\n"
    "Sky{ -Enabled 0 -Front f -Back b -Left l -Right r -Top t -Bottom d }\n"
    "PhysicsTypes{ }\n"
    "Data{ -level 3 }\n"
    "Cursors{ }\n"
    "Cameras{ Camera{ -Id c0000000-0000-0000-0000-000000000001 -Name eye -Position 1 2 3 -Rotation 0 0 0"
    " -Scale 1 1 1 -Script \"\" Data{ } -FogEnabled 0 -LightingEnabled 0 -Visible 1 Materials{ } -Model \"\""
    " -Near 1 -Far 100 -FOV 2.5 -LookAt 0 0 0 -Up 0 1 0 -Offset 0 4 0 -Type fps"
    " Physics{ -Mass -1 -PhysicsDetailLevel 5 -PhysicsType \"\" -CollisionType 0 }"
    " Sounds{ -MinDist 1 -MaxDist 50 -Volume 1 } } }\n"
    "Lights{ }\nParticleSystems{ }\n"
    "Units{ Unit{ -Id d0000000-0000-0000-0000-000000000001 -Name box -Position 0 0 0 -Rotation 0 0 0"
    " -Scale 1 1 1 -Script \"\" Data{ } -FogEnabled 0 -LightingEnabled 0 -Visible 1"
    " Materials{ Material{ -Type 0 -Texture0 \"\" -Texture1 \"\" -Ambient 0 0 0 0 -Diffuse 1 1 1 0"
    " -Emissive 0 0 0 0 -Specular 0 0 0 0 -Shininess 0 } } -Model box.obj -OctTree 0"
    " Physics{ -Mass 1 -PhysicsDetailLevel 5 -PhysicsType \"\" -CollisionType 0 }"
    " Sounds{ -MinDist 1 -MaxDist 50 -Volume 1 Sound{ -Id hum -File hum.wav -Stream 0 -Loop 1 } } } }\n"
    "Billboards{ }\nWaters{ }\nTerrains{ }\n"
    "Waypoints{"
    " Waypoint{ -Id a0000000-0000-0000-0000-000000000001 -Name A -Position 0 0 0 -Rotation 0 0 0 -Scale 1 1 1"
    " -Script \"\" Data{ } -FogEnabled 0 -LightingEnabled 0 -Visible 1 Materials{ } -Model \"\""
    " Physics{ -Mass -1 -PhysicsDetailLevel 5 -PhysicsType \"\" -CollisionType 0 }"
    " Sounds{ -MinDist 1 -MaxDist 50 -Volume 1 } -WaypointType \"\""
    " Connections{ Connection{ -Id 10000000-0000-0000-0000-000000000001"
    " -Waypoint b0000000-0000-0000-0000-000000000001 -Cost 2 } } }"
    " Waypoint{ -Id b0000000-0000-0000-0000-000000000001 -Name B -Position 0 0 5 -Rotation 0 0 0 -Scale 1 1 1"
    " -Script \"\" Data{ } -FogEnabled 0 -LightingEnabled 0 -Visible 1 Materials{ } -Model \"\""
    " Physics{ -Mass -1 -PhysicsDetailLevel 5 -PhysicsType \"\" -CollisionType 0 }"
    " Sounds{ -MinDist 1 -MaxDist 50 -Volume 1 } -WaypointType \"\" Connections{ } } }\n"
    "Triggers{ }\nAgents{ }\n";

// Records every world event as "kind:name" and whether another thread could
// take the world lock meanwhile.
struct WorldEventLog : CEventListener<CWorldDataLoadEvent>,
                       CEventListener<CWorldGraphicsLoadEvent>,
                       CEventListener<CWorldPhysicsLoadEvent>,
                       CEventListener<CWorldSoundLoadEvent>,
                       CEventListener<CWorldLoadEvent>,
                       CEventListener<CWorldSaveEvent>,
                       CEventListener<CWorldUnloadEvent> {
  WorldEventLog()
      : CEventListener<CWorldDataLoadEvent>(true),
        CEventListener<CWorldGraphicsLoadEvent>(true),
        CEventListener<CWorldPhysicsLoadEvent>(true),
        CEventListener<CWorldSoundLoadEvent>(true),
        CEventListener<CWorldLoadEvent>(true),
        CEventListener<CWorldSaveEvent>(true),
        CEventListener<CWorldUnloadEvent>(true) {}
  // The calls are qualified because the seven bases each bring their own Detach, and a plain call
  // would be ambiguous. Detaching in the destructor body means the events vector still exists
  // until the last listener is off.
  ~WorldEventLog() override {
    CEventListener<CWorldDataLoadEvent>::Detach();
    CEventListener<CWorldGraphicsLoadEvent>::Detach();
    CEventListener<CWorldPhysicsLoadEvent>::Detach();
    CEventListener<CWorldSoundLoadEvent>::Detach();
    CEventListener<CWorldLoadEvent>::Detach();
    CEventListener<CWorldSaveEvent>::Detach();
    CEventListener<CWorldUnloadEvent>::Detach();
  }
  // The seven overloads differ just in the word they pass on, so the log keeps one sequence across
  // all event types and their relative order can be checked.
  bool OnEvent(const CWorldDataLoadEvent& e) override { return Note("data", e.name); }
  bool OnEvent(const CWorldGraphicsLoadEvent& e) override { return Note("graphics", e.name); }
  bool OnEvent(const CWorldPhysicsLoadEvent& e) override { return Note("physics", e.name); }
  bool OnEvent(const CWorldSoundLoadEvent& e) override { return Note("sound", e.name); }
  bool OnEvent(const CWorldLoadEvent& e) override { return Note("load", e.name); }
  bool OnEvent(const CWorldSaveEvent& e) override { return Note("save", e.name); }
  bool OnEvent(const CWorldUnloadEvent& e) override { return Note("unload", e.name); }
  // Appends for example "load:w1", or "load:w1 (locked)" when the probe could not get the lock. An
  // expected list without that suffix therefore also asserts that listeners run while the world
  // lock is free.
  bool Note(const std::string& kind, const std::string& name) {
    bool free = false;
    // The probe must use TryEnter: a blocking enter would hang if the dispatching thread held the
    // lock, as that thread is waiting in join. Leave runs only after a successful TryEnter, and
    // the comma expression then yields true.
    std::thread other([&] { free = GetWorldLock().TryEnter() && (GetWorldLock().Leave(), true); });
    other.join();
    events.push_back(kind + ":" + name + (free ? "" : " (locked)"));
    return false;
  }
  std::vector<std::string> events;
};

// Gives each test an unloaded shared manager and an own directory. The manager outlives the single
// test, so state is reset here and not by construction.
class WorldManagerTest : public TempDirectoryTest {
 protected:
  void SetUp() override {
    TempDirectoryTest::SetUp();
    // Also needed on the way in, as code outside this fixture may have left a world in the shared
    // manager.
    Manager().Unload();
  }
  void TearDown() override {
    // Unloads while the test's directory is still set up, before the base class tears it down.
    Manager().Unload();
    TempDirectoryTest::TearDown();
  }
  static CWorldManager& Manager() { return *GetWorldManagerInstance(); }
  static CWorldData& Data() { return Manager().GetData(); }
  // Lists directories as well as files, relative to the given folder. With out/w2/w2.dat on disk,
  // FilesBelow("out") gives "w2" and "w2/w2.dat".
  std::vector<std::string> FilesBelow(const std::string& relative) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Path(relative)))
      files.push_back(entry.path().lexically_relative(Path(relative)).string());
    // Directory iteration has no specified order, so the list is sorted to be comparable with a
    // literal one.
    std::sort(files.begin(), files.end());
    return files;
  }
};

}  // namespace

// Backslashes become slashes and the two parts are joined by exactly one, however many end the
// first: "worlds//" and "w1" give "worlds/w1". Two empty parts give "/", which is also the path of
// a world that was never loaded.
TEST(WorldPaths, JoinWithUniformSeparators) {
  EXPECT_EQ(CWorldData::MakePath("", ""), "/");
  EXPECT_EQ(CWorldData::MakePath("a\\b\\", "c"), "a/b/c");
  EXPECT_EQ(CWorldData::MakePath("worlds//", "w1"), "worlds/w1");
  CWorldData fresh;
  EXPECT_EQ(fresh.GetPath(), "/");
  EXPECT_EQ(fresh.GetScriptName(), "world");
}

// Both forms of the empty world load alike and are written byte for byte.
TEST_F(WorldManagerTest, EmptyWorldFormsRoundTripByteForByte) {
  const struct {
    bool text;
    std::string bytes;
  } forms[] = {{true, kEmptyWorldText}, {false, EmptyWorldBinary()}};
  for (const auto& form : forms) {
    SCOPED_TRACE(form.text ? "text" : "binary");
    WriteFile("in/w1/w1.dat", form.bytes);
    // Load is not told which form the file has and must recognise it from the contents. In the
    // second round it also replaces the world of the first without an unload between them.
    ASSERT_TRUE(Manager().Load(Path("in"), "w1", "w1.dat"));
    EXPECT_EQ(Data().GetPath(), Path("in/w1"));
    // Saving into the folder the world came from, under another file name, leaves the input in
    // place and gives a separate file to compare.
    ASSERT_TRUE(Manager().Save(Path("in"), "w1", "copy.dat", form.text));
    EXPECT_EQ(ReadFile("in/w1/copy.dat"), form.bytes);
  }
}

// Picks one value from each part where the older layout differs or where a record could be skipped
// unnoticed, so a reader that loses its place shows up in a later check.
TEST_F(WorldManagerTest, OlderLayoutReadsCompletely) {
  WriteFile("in/old/old.dat", kVersion1005World);
  ASSERT_TRUE(Manager().Load(Path("in"), "old", "old.dat"));
  EXPECT_EQ(Data().GetScriptName(), "old");
  EXPECT_EQ(Manager().GetFog().end, 9.0f);
  EXPECT_FALSE(Manager().GetSky().enabled);
  EXPECT_EQ(Manager().GetSky().GetFaceName(CGraphicalSky::Bottom), "d");
  std::string level;
  // The bag's key is stored without the dash it has in the file: "-level 3" is found as "level"
  // with the string "3".
  EXPECT_TRUE(Data().GetData().Get("level", level));
  EXPECT_EQ(level, "3");
  CCamera* camera = nullptr;
  Manager().GetCameras().GetUnit("c0000000-0000-0000-0000-000000000001", camera);
  EXPECT_EQ(camera->GetCameraType(), "fps");
  EXPECT_EQ(camera->GetOffset().ToString(), CVector3f(0, 4, 0).ToString());
  CUnit* unit = nullptr;
  Manager().GetUnits().GetUnit("d0000000-0000-0000-0000-000000000001", unit);
  EXPECT_EQ(unit->GetSoundNames(), std::vector<std::string>{"hum"});
  CWaypoint* a = nullptr;
  Manager().GetWaypoints().GetUnit("a0000000-0000-0000-0000-000000000001", a);
  // Asserted and not just expected, because the next line indexes the first connection.
  ASSERT_EQ(a->GetConnections().size(), 1u);
  // Waypoint A is read before B exists, so the connection holds its destination as an id and not
  // as a pointer.
  EXPECT_EQ(a->GetConnections()[0].m_destination, "b0000000-0000-0000-0000-000000000001");
  EXPECT_EQ(Manager().GetWaypoints().Count(), 2u);
}

// A world saved and loaded again holds the same entities and bag.
TEST_F(WorldManagerTest, SavedWorldLoadsBack) {
  WriteFile("in/old/old.dat", kVersion1005World);
  ASSERT_TRUE(Manager().Load(Path("in"), "old", "old.dat"));
  // The rounds build on each other: the binary save writes the world that was read back from the
  // text file, over that same file.
  for (bool text : {true, false}) {
    SCOPED_TRACE(text ? "text" : "binary");
    ASSERT_TRUE(Manager().Save(Path("out"), "again", "w.dat", text));
    ASSERT_TRUE(Manager().Load(Path("out"), "again", "w.dat"));
    EXPECT_EQ(Data().GetScriptName(), "old");
    // The world in memory already held these entities when the file was loaded, so an unchanged
    // count also shows that loading replaces them and does not add to them.
    EXPECT_EQ(Manager().GetWaypoints().Count(), 2u);
    EXPECT_EQ(Manager().GetUnits().Count(), 1u);
    EXPECT_EQ(Manager().GetCameras().Count(), 1u);
    EXPECT_TRUE(Manager().FindEntity("a0000000-0000-0000-0000-000000000001") != nullptr);
    EXPECT_EQ(Manager().GetFog().start, 1.0f);
  }
}

// With no engines running, the graphics, physics and sound events stay out and just the data event
// precedes the load event. The save gives the world its new name, which is why the unload reports
// w2 and not w1.
TEST_F(WorldManagerTest, EventsInOrderWithoutEngines) {
  WriteFile("in/w1/w1.dat", kEmptyWorldText);
  WorldEventLog log;
  ASSERT_TRUE(Manager().Load(Path("in"), "w1", "w1.dat"));
  ASSERT_TRUE(Manager().Save(Path("out"), "w2", "w2.dat", true));
  Manager().Unload();
  EXPECT_EQ(log.events, (std::vector<std::string>{"data:w1", "load:w1", "save:w2", "unload:w2"}));
  EXPECT_EQ(Data().GetName(), "");
}

// Covers two ways to fail. A missing file makes Load return false, while malformed contents raise
// an error whose text names the expected token.
TEST_F(WorldManagerTest, LoadFailures) {
  WriteFile("in/wrongtag/w.dat", "Q47OPTIONS\nVersion{\n\t-Version 1010\n}\n");
  // 300 characters reach into the first map's opening token, leaving "Cursor" where "Cursors{" is
  // due.
  WriteFile("in/cut/w.dat", std::string(kEmptyWorldText).substr(0, 300));
  WriteFile("in/badtoken/w.dat", "Q47WORLDDATA\nVersion{\n\t-Version 1010\n}\n-Skript world\n");
  // Creates the folder of w1 without a world file, so the load below fails on the file and not on
  // the folder.
  WriteFile("in/w1/assets/tree.txt");
  WorldEventLog log;

  EXPECT_FALSE(Manager().Load(Path("in"), "w1", "missing.dat"));
  // The failed load still leaves the requested name, directory and file name in the world data.
  EXPECT_EQ(Data().GetName(), "w1");
  EXPECT_EQ(Data().GetDirectory(), Path("in"));
  EXPECT_EQ(Data().GetFileName(), "missing.dat");
  // The folder stays searched until the next unload.
  EXPECT_EQ(GetApplicationInstance()->FindFile("tree.txt"), Path("in/w1/assets/tree.txt"));

  const struct {
    const char* name;
    const char* error;
  } malformed[] = {
      {"wrongtag", "Expected:Q47WORLDDATA"},
      {"cut", "Expected:Cursors{, Received:Cursor"},
      {"badtoken", "Expected:-Script, Received:-Skript"},
  };
  for (const auto& c : malformed) {
    SCOPED_TRACE(c.name);
    std::string error = ArchiveTest::ErrorOf([&] { Manager().Load(Path("in"), c.name, "w.dat"); });
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // The lock was released on the way out.
    bool free = false;
    // Asked from a second thread, because a lock left behind would belong to the thread that
    // loaded.
    std::thread other([&] { free = GetWorldLock().TryEnter() && (GetWorldLock().Leave(), true); });
    other.join();
    EXPECT_TRUE(free);
  }
  // Checked ahead of the unload below, so it speaks for the four failed loads alone.
  EXPECT_TRUE(log.events.empty());
  Manager().Unload();
  EXPECT_EQ(GetApplicationInstance()->FindFile("tree.txt"), "");
}

// Without a world folder of its own (fresh, or after an unload) the world has
// nothing to carry over: the new folder receives only the world file.
TEST_F(WorldManagerTest, SaveCopiesOnlyAPreviousWorldFolder) {
  // Lies in what becomes the current directory. If a world without a folder were taken to live
  // there, this file would turn up in the saved folder.
  WriteFile("stray.txt");
  std::filesystem::current_path(m_root);
  for (const char* how : {"fresh", "after unload"}) {
    SCOPED_TRACE(how);
    // A local manager is used because the shared one has already been unloaded by SetUp and could
    // not stand for the fresh case.
    CWorldManager manager;
    if (std::string(how) == "after unload") {
      WriteFile("in/w1/w1.dat", kEmptyWorldText);
      ASSERT_TRUE(manager.Load("in", "w1", "w1.dat"));
      manager.Unload();
    }
    // Clears the first round's output, which would otherwise hide or imitate a copy made in the
    // second.
    std::filesystem::remove_all(Path("out"));
    ASSERT_TRUE(manager.Save("out", "w2", "w2.dat", true));
    EXPECT_EQ(FilesBelow("out"), (std::vector<std::string>{"w2", "w2/w2.dat"}));
  }
}

// Saving under a new name carries the old folder over once; saving again to
// the same place copies nothing.
TEST_F(WorldManagerTest, SaveUnderANewNameCopiesTheFolderOnce) {
  WriteFile("in/w1/w1.dat", kEmptyWorldText);
  WriteFile("in/w1/maps/map.txt", "old map");
  ASSERT_TRUE(Manager().Load(Path("in"), "w1", "w1.dat"));
  ASSERT_TRUE(Manager().Save(Path("out"), "w2", "w2.dat", false));
  // The old world file comes along with the folder under its old name, beside the newly written
  // w2.dat.
  EXPECT_EQ(FilesBelow("out/w2"), (std::vector<std::string>{"maps", "maps/map.txt", "w1.dat", "w2.dat"}));
  // Added to the old folder after the first save. The world now lives in out/w2, so a second save
  // that still copied from in/w1 would bring this file over.
  WriteFile("in/w1/late.txt");
  ASSERT_TRUE(Manager().Save(Path("out"), "w2", "w2.dat", false));
  EXPECT_FALSE(std::filesystem::exists(Path("out/w2/late.txt")));
}

// Blocks each save in a different place: a plain file sits where the world folder should go, then
// a directory sits where the world file should go.
TEST_F(WorldManagerTest, SaveAnswersFalseWhenNothingWasWritten) {
  WriteFile("blocker");
  MakeDirectory("out/w1/taken.dat");
  EXPECT_FALSE(Manager().Save(Path(""), "blocker", "w.dat", true));
  EXPECT_FALSE(Manager().Save(Path("out"), "w1", "taken.dat", false));
}

TEST_F(WorldManagerTest, RemoveInvalidWaypointConnectionsKeepsLiveOnes) {
  auto& waypoints = Manager().GetWaypoints();
  CEntity *a = nullptr, *b = nullptr, *c = nullptr;
  waypoints.Create(a);
  waypoints.Create(b);
  waypoints.Create(c);
  auto& links = dynamic_cast<CWaypoint&>(*a);
  // The links to c surround the one to b, so the clean-up must drop entries on both sides of a
  // live one without losing or skipping any.
  for (CEntity* to : {c, b, c}) {
    CWaypointConnection link;
    link.m_destination = to->GetId();
    links.AddConnection(link);
  }
  const std::string bId = b->GetId();
  // The pointer c is not used after this call, as its entity has been removed from the map.
  waypoints.Remove(c->GetId());
  Data().RemoveInvalidWaypointConnections();
  ASSERT_EQ(links.GetConnections().size(), 1u);
  EXPECT_EQ(links.GetConnections()[0].m_destination, bId);
}
