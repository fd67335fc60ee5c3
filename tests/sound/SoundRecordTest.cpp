/*
 * Checks how the engine's sounds are written to a world file and read back. Save writes the
 * registry through a text or binary archive, the test empties the engine, and Load fills it again
 * through an archive class that accepts either form. The tests then compare the sounds, the bytes
 * or the text. Emptying between the two steps is essential, as sounds still loaded would hide what
 * the file failed to restore.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "SoundTestSupport.h"
#include "core/archive/AutoArchive.h"
#include "core/archive/BinaryArchive.h"
#include "core/archive/TextArchive.h"
#include "sound/Sound.h"
#include "sound/SoundEngine.h"

using namespace SoundFixtures;

namespace {

class SoundRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = GetSoundEngineInstance();
    ASSERT_TRUE(engine->Init("", false));
  }
  void TearDown() override { engine->Destroy(); }

  // The archive is destroyed on return, so the caller can read the file straight away. A failed
  // assertion in this helper ends only the helper; the test that called it runs on.
  void Save(const std::string& path, bool binary, unsigned version = 1010) {
    std::unique_ptr<CArchive> archive;
    if (binary)
      archive = std::make_unique<CBinaryArchive>(path, true, "Q47WORLDDATA", version, nullptr);
    else
      archive = std::make_unique<CTextArchive>(path, true, "Q47WORLDDATA", version, nullptr);
    ASSERT_TRUE(engine->Write(*archive));
  }

  // Demands that the read as a whole succeeds, even in tests where no sound comes out of it.
  void Load(const std::string& path) {
    CAutoArchive archive(path, false, "Q47WORLDDATA", 1, nullptr);
    ASSERT_TRUE(engine->Read(archive));
  }

  CSoundEngine* engine = nullptr;
};

TEST_F(SoundRecordTest, SoundTypesRoundTripByteForByteAsTextAndBinary) {
  const std::string whole = SoundFile("whole.wav", PcmWave(Ramp(400), 1, 8000));
  const std::string streamed = SoundFile("streamed.wav", PcmWave(Ramp(88200), 2, 44100));
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    // Loaded before "a-whole" although it sorts after it, so load order and name order differ and
    // the byte comparison also covers the order of the records.
    std::string name = "b-stream";
    CSound* sound = nullptr;
    ASSERT_TRUE(engine->LoadSound(name, &sound, streamed, true));
    sound->SetLooping(true);
    // These settings differ from OpenAL's defaults, so a value that was written but not read back
    // would change the second file.
    sound->SetVolume(0.5f);
    sound->SetPitch(1.5f);
    sound->SetRolloffFactor(2);
    sound->SetMinDistance(3);
    sound->SetMaxDistance(30);
    sound->SetPosition(CVector3f(1, 2, 3));
    sound->SetDirection(CVector3f(0, 0, 1));
    sound->SetConeAngles(30, 90);
    sound->SetConeOuterVolume(0.25f);
    sound->SetVelocity(CVector3f(-1, 0, 2));
    name = "a-whole";
    ASSERT_TRUE(engine->LoadSound(name, nullptr, whole, false));

    const std::string first = SoundTempPath("first.q47world");
    const std::string second = SoundTempPath("second.q47world");
    Save(first, binary);
    engine->UnloadAllSounds();
    Load(first);
    ASSERT_EQ(engine->GetSoundCount(), 2);
    ASSERT_TRUE(engine->GetSound("b-stream", &sound));
    EXPECT_TRUE(sound->IsStreamed());
    EXPECT_TRUE(sound->IsLooping());
    EXPECT_EQ(sound->GetPosition().ToString(), "1.000 2.000 3.000");
    Save(second, binary);
    // Equal bytes cover each stored setting at once, including those without a getter check above.
    EXPECT_EQ(ReadBytes(second), ReadBytes(first));
    EXPECT_NE(ReadBytes(first).find(binary ? "\xD2\xB6\x9B" : "-Id"), std::string::npos) << "-Id in either form";
    engine->UnloadAllSounds();
  }
}

// Each search starts one character past the previous hit, so the keys must follow one another.
// "-Direction" also matches inside "-DirectionConeAngles", but if the shorter key were absent it
// would use up that match and the next search would fail. The two closing braces need two separate
// hits, for the sound and for the list.
TEST_F(SoundRecordTest, TextRecordListsTheKeysInOrder) {
  const std::string path = SoundFile("whole.wav", PcmWave(Ramp(400), 1, 8000));
  std::string name = "tone";
  ASSERT_TRUE(engine->LoadSound(name, nullptr, path, false));
  const std::string file = SoundTempPath("keys.q47world");
  Save(file, false);
  const std::string text = ReadBytes(file);
  size_t at = text.find("SoundTypes{");
  ASSERT_NE(at, std::string::npos);
  for (const char* key : {"Sound{", "-Id tone", "-Filename", "-Streaming", "-Looping", "-Volume", "-Pitch",
                          "-RollOff", "-MinDistance", "-MaxDistance", "-Position", "-Direction",
                          "-DirectionConeAngles", "-Velocity", "}", "}"}) {
    SCOPED_TRACE(key);
    const size_t next = text.find(key, at + 1);
    ASSERT_NE(next, std::string::npos);
    at = next;
  }
}

TEST_F(SoundRecordTest, EmptyRegistryAndOldFiles) {
  const std::string empty = SoundTempPath("empty.q47world");
  Save(empty, false);
  const std::string text = ReadBytes(empty);
  const size_t open = text.find("SoundTypes{");
  ASSERT_NE(open, std::string::npos);
  // The opening text is 11 characters long. What lies between it and the last brace of the file
  // may be white space and nothing else.
  const std::string between = text.substr(open + 11, text.rfind('}') - open - 11);
  EXPECT_EQ(between.find_first_not_of(" \t\r\n"), std::string::npos) << between;

  // Files older than the record hold no sounds, whatever follows.
  const std::string path = SoundFile("whole.wav", PcmWave(Ramp(400), 1, 8000));
  std::string name = "tone";
  ASSERT_TRUE(engine->LoadSound(name, nullptr, path, false));
  const std::string old = SoundTempPath("old.q47world");
  // One version below the default of Save, with a sound loaded at the time, so the count of 0
  // after loading is due to the version.
  Save(old, false, 1009);
  engine->UnloadAllSounds();
  Load(old);
  EXPECT_EQ(engine->GetSoundCount(), 0);
}

// A missing sound file costs that one sound, not the read: Load still asserts success.
TEST_F(SoundRecordTest, ASoundThatNoLongerLoadsIsDropped) {
  const std::string path = SoundFile("gone.wav", PcmWave(Ramp(400), 1, 8000));
  std::string name = "gone";
  ASSERT_TRUE(engine->LoadSound(name, nullptr, path, false));
  const std::string file = SoundTempPath("dropped.q47world");
  Save(file, false);
  engine->UnloadAllSounds();
  // Removed after saving, so the record names a file that existed when it was written.
  std::filesystem::remove(path);
  Load(file);
  EXPECT_EQ(engine->GetSoundCount(), 0);
}

}  // namespace
