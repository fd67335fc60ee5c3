// The sound part of world entities: its list of sound names, the sounds
// following the entity, the "Sounds{" record in both file forms and the
// older record that carried the sounds themselves.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "SonicEntityTestSupport.h"
#include "SoundTestSupport.h"
#include "core/Q47Error.h"
#include "core/archive/AutoArchive.h"
#include "core/archive/BinaryArchive.h"
#include "core/archive/TextArchive.h"
#include "sound/Sound.h"
#include "sound/SoundEngine.h"

using namespace SoundFixtures;

namespace {

// Joins the names in list order with a space after each, so a list of b and a gives "b a " and an
// empty list gives "". A name containing a space is not marked in any way.
std::string Names(const CSonicEntity& entity) {
  std::string out;
  for (const std::string& name : entity.GetSoundNames()) out += name + " ";
  return out;
}

// Gives each test the shared engine with two sounds, "a" and "b", loaded from the same short wave
// file.
class SonicEntityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = GetSoundEngineInstance();
    ASSERT_TRUE(engine->Init("", false));
    wave = SoundFile("sonic.wav", PcmWave(Ramp(400), 1, 8000));
    for (const char* name : {"a", "b"}) ASSERT_TRUE(Load(name, wave));
  }
  bool Load(std::string name, const std::string& path) { return engine->LoadSound(name, nullptr, path, false); }
  // The engine is one shared instance, so it is emptied here to keep sounds of one test out of the
  // next.
  void TearDown() override { engine->Destroy(); }

  // A missing name is recorded as a failure but does not stop the test, so the pointer may still
  // be null. The sound stays the engine's; callers do not free it.
  CSound* Sound(const std::string& name) {
    CSound* sound = nullptr;
    EXPECT_TRUE(engine->GetSound(name, &sound)) << name;
    return sound;
  }

  CSoundEngine* engine = nullptr;
  std::string wave;
};

}  // namespace

// Runs a table of short scenarios. Each yields a string with one digit per step, 1 for true and 0
// for false, which is compared with the expected answers before the remaining names are checked.
TEST_F(SonicEntityTest, ListOperationsAnswerAsTheEntityIsAttached) {
  struct Case {
    const char* what;
    bool attached;
    std::function<std::string(CSonicEntity&, CSoundEngine&)> steps;
    const char* answers;
    const char* names;
  };
  // Each step's answer in the order the steps run.
  auto answer = [](std::initializer_list<std::function<bool()>> steps) {
    std::string out;
    // A step that answers false does not end the run, so the digits always match the steps by
    // position.
    for (const auto& step : steps) out += step() ? "1" : "0";
    return out;
  };
  const Case cases[] = {
      {"the same sound twice, detached once", true,
       [&](CSonicEntity& e, CSoundEngine&) {
         // The list keeps duplicates: a, b, a loses its first a and becomes "b a ". A list without
         // duplicates would end as "b ".
         return answer({[&] { return e.AttachSound("a"); }, [&] { return e.AttachSound("b"); },
                        [&] { return e.AttachSound("a"); }, [&] { return e.DetachSound("a"); }});
       },
       "1111", "b a "},
      {"a name the engine lacks", true,
       [&](CSonicEntity& e, CSoundEngine&) { return answer({[&] { return e.AttachSound("zz"); }}); }, "0", ""},
      {"detaching a name not listed", true,
       [&](CSonicEntity& e, CSoundEngine&) {
         return answer({[&] { return e.AttachSound("a"); }, [&] { return e.DetachSound("b"); }});
       },
       "10", "a "},
      {"an unloaded sound leaves at the next refresh", true,
       [&](CSonicEntity& e, CSoundEngine& engine) {
         // Unloading does not touch the entity's list, so it still counts two names; Refresh is
         // what drops the one the engine no longer has.
         return answer({[&] { return e.AttachSound("a"); }, [&] { return e.AttachSound("b"); },
                        [&] { return engine.UnloadSound("a"); }, [&] { return e.GetSoundCount() == 2; },
                        [&] { return e.Refresh(); }});
       },
       "11111", "b "},
      {"detached: nothing attaches or detaches", false,
       [&](CSonicEntity& e, CSoundEngine&) {
         // Both sounds are loaded, so the refusals come from the entity having no engine.
         return answer({[&] { return e.AttachSound("a"); }, [&] { return e.DetachSound("a"); }});
       },
       "00", ""},
      {"detach all, attached", true,
       [&](CSonicEntity& e, CSoundEngine&) {
         return answer({[&] { return e.AttachSound("a"); }, [&] { return e.AttachSound("b"); },
                        [&] { return e.DetachAllSounds(); }});
       },
       "111", ""},
      {"detaching the entity keeps the list, its clear empties it", true,
       [&](CSonicEntity& e, CSoundEngine& engine) {
         // After the engine lets the entity go, DetachSound answers 0 and the name stays listed,
         // which gives 1011. Clear then empties the list even without an engine.
         return answer({[&] { return e.AttachSound("a"); },
                        [&] {
                          engine.DetachSonicEntity(&e);
                          return e.DetachSound("a");
                        },
                        [&] { return Names(e) == "a "; },
                        [&] {
                          e.Clear();
                          return e.GetEngine() == nullptr;
                        }});
       },
       "1011", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The engine outlives the cases and one of them unloads "a", so both names are loaded again
    // before each case.
    for (const char* name : {"a", "b"}) Load(name, wave);
    CTestSonicEntity entity("e");
    if (c.attached) engine->AttachSonicEntity(&entity);
    EXPECT_EQ(c.steps(entity, *engine), c.answers);
    EXPECT_EQ(Names(entity), c.names);
  }
}

namespace {
// Compares with a tolerance because directions are computed from angles, where a quarter turn need
// not give exact zeros.
void ExpectNear(const CVector3f& actual, const CVector3f& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5);
  EXPECT_NEAR(actual.y, expected.y, 1e-5);
  EXPECT_NEAR(actual.z, expected.z, 1e-5);
}
}  // namespace

TEST_F(SonicEntityTest, AttachedSoundsFollowTheEntityUntilItLeaves) {
  CTestSonicEntity entity("e");
  entity.SetPosition(CVector3f(1, 2, 3));
  entity.SetRotation(CVector3f(0, 90, 0));
  // Assigned directly, as the test entity has no velocity setter; the sound receives it when it is
  // attached.
  entity.m_velocity = CVector3f(0, 0, -4);
  engine->AttachSonicEntity(&entity);
  // Attaching a sound refreshes the whole entity, which places the sound.
  ASSERT_TRUE(entity.AttachSound("a"));
  // The count is 1 after both calls, so attaching the entity while its list was empty did not go
  // through Refresh.
  EXPECT_EQ(entity.m_refreshes, 1);
  EXPECT_EQ(Sound("a")->GetPosition().ToString(), "1.000 2.000 3.000");
  // With no rotation a sound faces (0, 0, 1), as checked below; 90 degrees about the y axis turns
  // that to (1, 0, 0).
  ExpectNear(Sound("a")->GetDirection(), CVector3f(1, 0, 0));
  EXPECT_EQ(Sound("a")->GetVelocity().ToString(), "0.000 0.000 -4.000");

  // From here on the setters alone carry the move to the sound, without another attach or refresh.
  entity.SetPosition(CVector3f(-5, 0, 7));
  entity.SetRotation(CVector3f());
  EXPECT_EQ(Sound("a")->GetPosition().ToString(), "-5.000 0.000 7.000");
  ExpectNear(Sound("a")->GetDirection(), CVector3f(0, 0, 1));

  // Attaching the entity again pushes everything to a sound listed while it
  // was away.
  engine->DetachSonicEntity(&entity);
  // While detached, the entity stores the new position but the sound stays where it was, until
  // attaching again hands it over.
  entity.SetPosition(CVector3f(9, 9, 9));
  EXPECT_EQ(Sound("a")->GetPosition().ToString(), "-5.000 0.000 7.000");
  engine->AttachSonicEntity(&entity);
  EXPECT_EQ(Sound("a")->GetPosition().ToString(), "9.000 9.000 9.000");
}

namespace {

// The bytes an archive of this form writes for the header alone.
std::string Header(const std::string& path, bool binary, unsigned version) {
  {
    // The archive must be destroyed before the file is read back, hence the inner block.
    std::unique_ptr<CArchive> archive;
    if (binary)
      archive = std::make_unique<CBinaryArchive>(path, true, "Q47ENTITY", version, nullptr);
    else
      archive = std::make_unique<CTextArchive>(path, true, "Q47ENTITY", version, nullptr);
  }
  return ReadBytes(path);
}

}  // namespace

TEST_F(SonicEntityTest, SoundsRecordIsExactAsTextAndBinaryAndReadsBack) {
  using ArchiveTest::BinaryString;
  // An identifier with a space is quoted in the text form, and the tabs and blank lines are part
  // of the expected bytes.
  const std::string text =
      "Sounds{\n\tSound{\n\t\t-Id a\n\t\t\n\t}\n\tSound{\n\t\t-Id \"with space\"\n\t\t\n\t}\n\t\n}\n";
  std::string binary;
  // The binary form is the same sequence of tokens without layout or quotes, each encoded by
  // BinaryString.
  for (const char* token : {"Sounds{", "Sound{", "-Id", "a", "}", "Sound{", "-Id", "with space", "}", "}"})
    binary += BinaryString(token);
  // AttachSound refuses names the engine lacks, so the sound has to exist before it can be listed.
  ASSERT_TRUE(Load("with space", wave));

  for (bool isBinary : {false, true}) {
    SCOPED_TRACE(isBinary ? "binary" : "text");
    const std::string path = SoundTempPath("sounds.q47entity");
    // Taken first, because it writes to the same path that the real archive then overwrites.
    // Version 1010 uses the record with names alone, while the tests below show 1005 and 1009
    // still taking the older one.
    const std::string header = Header(path, isBinary, 1010);
    CTestSonicEntity written("w");
    engine->AttachSonicEntity(&written);
    ASSERT_TRUE(written.AttachSound("a"));
    ASSERT_TRUE(written.AttachSound("with space"));
    {
      std::unique_ptr<CArchive> archive;
      if (isBinary)
        archive = std::make_unique<CBinaryArchive>(path, true, "Q47ENTITY", 1010, nullptr);
      else
        archive = std::make_unique<CTextArchive>(path, true, "Q47ENTITY", 1010, nullptr);
      ASSERT_TRUE(written.Write(*archive));
      // A token behind the record shows, when it is read back, that reading stopped exactly at the
      // closing brace.
      archive->Write("after");
    }
    EXPECT_EQ(ReadBytes(path), header + (isBinary ? binary : text) + (isBinary ? BinaryString("after") : "after"));

    // The names are read as they stand, whether or not the engine has them;
    // a list the entity had before is replaced.
    engine->UnloadSound("a");
    CTestSonicEntity read("r");
    // Gives the reading entity a list of its own, so that replacing can be told from appending:
    // "b" must be gone after Read.
    ASSERT_TRUE(Load("b", wave));
    engine->AttachSonicEntity(&read);
    ASSERT_TRUE(read.AttachSound("b"));
    // The same reader is used for both forms; nothing here tells it which one the file has.
    CAutoArchive archive(path, false, "Q47ENTITY", 1, nullptr);
    ASSERT_TRUE(read.Read(archive));
    EXPECT_EQ(Names(read), "a with space ");
    EXPECT_EQ(archive.ReadString(), "after");
    // Read kept "a" although it was unloaded; Refresh compares the list with the engine and drops
    // it.
    read.Refresh();
    EXPECT_EQ(Names(read), "with space ");
    // The second round attaches "a" again, which fails unless it is loaded.
    ASSERT_TRUE(Load("a", wave));
  }
}

namespace {

// An entity file of an older version holding only the sound record.
std::string OlderFile(unsigned version, const std::string& record) {
  // The path is the same for each call, so a new file replaces the previous one; an archive
  // reading the old one should be gone by then.
  const std::string path = SoundTempPath("older.q47entity");
  // The header is taken from a real text archive of the wanted version, so only the record behind
  // it is written by hand.
  const std::string header = Header(path, false, version);
  ArchiveTest::WriteFile(path, header + record);
  return path;
}

}  // namespace

TEST_F(SonicEntityTest, OlderRecordLoadsItsSoundsThroughWhicheverEngineThereIs) {
  // A different file from the one "a" is loaded from, so that the file name shows whether the
  // record loaded it a second time.
  const std::string streamed = SoundFile("sonic-stream.wav", PcmWave(Ramp(44100), 2, 22050));
  // The three settings ahead of the sounds apply to both of them. The unknown key with its value
  // must be skipped without losing the sound that follows.
  const std::string record = "Sounds{ -MinDist 2.5 -MaxDist 40 -Volume 0.5\n"
                             "  Sound{ -Id door -File \"" + wave + "\" -Stream 0 -Loop 1 }\n"
                             "  -Unknown 7\n"
                             "  Sound{ -Id a -File \"" + streamed + "\" -Stream 1 -Loop 0 }\n"
                             "} after";
  struct Case {
    const char* what;
    bool attached;
    bool initialised;
  };
  for (const Case& c : {Case{"attached", true, true}, Case{"not yet attached", false, true},
                        Case{"no device", false, false}}) {
    SCOPED_TRACE(c.what);
    if (c.initialised) {
      ASSERT_TRUE(engine->Init("", false));
      // Puts "a" into the engine before the record names it with another file and with streaming
      // on.
      ASSERT_TRUE(Load("a", wave));
    } else {
      engine->Destroy();
    }
    CTestSonicEntity entity("old");
    if (c.attached) engine->AttachSonicEntity(&entity);
    CAutoArchive archive(OlderFile(1005, record), false, "Q47ENTITY", 1, nullptr);
    ASSERT_TRUE(entity.Read(archive));
    EXPECT_EQ(archive.ReadString(), "after");
    // The names are listed in the record's order in all three cases, even when no sound could be
    // loaded.
    EXPECT_EQ(Names(entity), "door a ");
    if (!c.initialised) {
      // Nothing was loaded, and the checks below would have no sounds to look at.
      EXPECT_EQ(engine->GetSoundCount(), 0);
      continue;
    }
    // The sound the engine had already is kept, not loaded again; both take
    // the record's settings.
    EXPECT_EQ(Sound("a")->GetFileName(), wave);
    // The record asks for streaming, but the sound already present keeps the way it was loaded.
    // Its loop flag and distances do follow the record.
    EXPECT_FALSE(Sound("a")->IsStreamed());
    EXPECT_EQ(Sound("door")->GetFileName(), wave);
    EXPECT_TRUE(Sound("door")->IsLooping());
    EXPECT_FALSE(Sound("a")->IsLooping());
    for (const char* name : {"door", "a"}) {
      EXPECT_FLOAT_EQ(Sound(name)->GetMinDistance(), 2.5f);
      EXPECT_FLOAT_EQ(Sound(name)->GetMaxDistance(), 40);
      EXPECT_FLOAT_EQ(Sound(name)->GetVolume(), 0.5f);
    }
  }
}

TEST_F(SonicEntityTest, OlderRecordsCutShortOrOlderStill) {
  CTestSonicEntity entity("old");
  // A record that never closes is the archive's read error, not an endless read.
  {
    // The text ends right after a key, inside the open record. The block also closes this archive
    // before OlderFile writes the same path again.
    CAutoArchive archive(OlderFile(1009, "Sounds{ -MinDist 1 -MaxDist 2 -Volume 1 Sound{ -Id door -File x.wav "
                                         "-Stream 0 -Loop 0 } -Unknown"),
                         false, "Q47ENTITY", 1, nullptr);
    EXPECT_NE(ArchiveTest::ErrorOf([&] { entity.Read(archive); }).find("Expected:}"), std::string::npos);
  }
  // Before version 1000 entities had no sounds: nothing is read.
  CAutoArchive archive(OlderFile(999, "Sounds{ }"), false, "Q47ENTITY", 1, nullptr);
  ASSERT_TRUE(entity.Read(archive));
  // The entity is the one whose read was cut short above, and its list is empty at this point.
  EXPECT_EQ(Names(entity), "");
  // The record's opening is still the next token, so Read consumed nothing.
  EXPECT_EQ(archive.ReadString(), "Sounds{");
}
