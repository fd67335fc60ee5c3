/*
 * Exercises the sound engine on a real OpenAL device, from choosing a driver to refilling streams.
 * A typical test writes a sound file to the scratch folder, loads it under a name and works on the
 * CSound pointer handed back. Results are checked twice where it matters: through the engine's own
 * getters and through raw OpenAL queries, which need the context that Init opened. Playback goes
 * on while a test waits, so states that depend on it are polled with WaitUntil.
 */
#include <gtest/gtest.h>

#include <AL/al.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "SoundTestSupport.h"
#include "core/Q47Error.h"
#include "sound/Sound.h"
#include "sound/SoundEngine.h"
#include "support/Wait.h"

using namespace SoundFixtures;

namespace {

// Each test starts from an open null device and leaves the engine closed.
class SoundEngineTest : public ::testing::Test {
 protected:
  // A failed assertion here makes GoogleTest skip the test body but still run TearDown, so Destroy
  // is also called after an Init that failed.
  void SetUp() override {
    engine = GetSoundEngineInstance();
    ASSERT_TRUE(engine->Init("", false));
  }
  // Some tests have closed the engine themselves by now, so Destroy has to bear a second call.
  void TearDown() override {
    engine->Destroy();
    // The variable belongs to the process: left set, it would make Init fail in each test that
    // follows.
    unsetenv("Q47_VORBISFILE_LIBRARY");
  }

  CSoundEngine* engine = nullptr;
};

using ArchiveTest::ErrorOf;

// The list puts the accepted names first, so each refusal meets an engine that an earlier round
// had opened. Case and a trailing space both count: "AUTO_DETECT_SOUND " is refused.
TEST_F(SoundEngineTest, OpensTheDefaultDeviceOnlyForTheExactAutoDetectWord) {
  struct DriverCase {
    const char* driver;
    bool opens;
  };
  const DriverCase cases[] = {{"", true}, {"AUTO_DETECT_SOUND", true}, {"OpenAL Soft", true},
                              {"auto_detect_sound", false}, {"AUTO_DETECT_SOUND ", false}};
  for (const DriverCase& c : cases) {
    SCOPED_TRACE(c.driver);
    EXPECT_EQ(engine->Init(c.driver, false), c.opens);
    // After a refused name the engine is closed, so a failed Init does not keep the device that
    // was open before it.
    EXPECT_EQ(engine->IsInitialised(), c.opens);
  }
  // With true as the second argument, the failure arrives as an error text instead of a false
  // result.
  EXPECT_EQ(ErrorOf([&] { engine->Init("no such device", true); }),
            "[CSoundEngine::Init] Failed to create and initialise the sound device.");
}

// Init reads the variable on each call and needs the library before it counts as started. Both a
// library that does not exist and one that is incomplete must undo the opening of the device.
TEST_F(SoundEngineTest, DoesNotStartWithoutACompleteOggVorbisLibrary) {
  // The file itself is valid, so a refused load below can only come from the state of the engine.
  const std::string wave = SoundFile("tone.wav", PcmWave(Ramp(100), 1, 8000));
  for (const char* library : {"libq47-no-such-library.so", Q47_PARTIAL_LIBRARY}) {
    SCOPED_TRACE(library);
    setenv("Q47_VORBISFILE_LIBRARY", library, 1);
    EXPECT_FALSE(engine->Init("", false));
    EXPECT_FALSE(engine->IsInitialised());
    EXPECT_EQ(engine->GetCurrentDriverName(), nullptr) << "the device is closed again";
    std::string name = "tone";
    EXPECT_FALSE(engine->LoadSound(name, nullptr, wave, false)) << "even WAVE files need the library";
    EXPECT_EQ(ErrorOf([&] { engine->Init("", true); }),
              "[CSoundEngine::Init] Failed to create and initialise the sound device.");
  }
  // Back on the default library, Init succeeds in the same process: an earlier failure is not
  // remembered.
  unsetenv("Q47_VORBISFILE_LIBRARY");
  EXPECT_TRUE(engine->Init("", false));
}

// The list holds one driver, at index 0. An index past it is treated differently by each getter:
// the name falls back to the last driver, the version leaves its outputs alone, and the source
// count is 0.
TEST_F(SoundEngineTest, ListsTheNullDriver) {
  ASSERT_EQ(engine->GetDriverCount(), 1);
  EXPECT_STREQ(engine->GetDriverName(0), "OpenAL Soft");
  EXPECT_STREQ(engine->GetDriverName(5), "OpenAL Soft") << "past the end names the last driver";
  // Starting from -1 makes an unwritten result visible: version 1.1 gives 1 * 10 + 1 = 11,
  // untouched values give -11.
  int major = -1, minor = -1;
  engine->GetDriverVersion(0, major, minor);
  EXPECT_EQ(major * 10 + minor, 11);
  engine->GetDriverVersion(99, major, minor);
  EXPECT_EQ(major * 10 + minor, 11) << "nothing written outside the list";
  EXPECT_EQ(engine->GetDriverMaxSources(0), 256);
  EXPECT_EQ(engine->GetDriverMaxSources(1), 0);
  EXPECT_EQ(engine->GetDefaultDriver(), 0);
  EXPECT_STREQ(engine->GetCurrentDriverName(), "OpenAL Soft");

  EXPECT_TRUE(engine->IsExtensionSupported(0, 1)) << "ALC_EXT_EFX";
  EXPECT_TRUE(engine->IsExtensionSupported(0, 3)) << "AL_EXT_OFFSET";
  EXPECT_FALSE(engine->IsExtensionSupported(0, 0)) << "EAX-RAM";
  EXPECT_FALSE(engine->IsExtensionSupported(1, 1)) << "no such driver";
  // An unknown feature number is an error, while an unknown driver index above just answers false.
  for (int feature : {10, -1}) {
    SCOPED_TRACE(feature);
    EXPECT_EQ(ErrorOf([&] { engine->IsExtensionSupported(0, feature); }),
              "[CSoundEngine::IsExtensionSupported] Feature unknown:");
  }
}

TEST_F(SoundEngineTest, GlobalSettingsReachOpenALWithZNegated) {
  // OpenAL's listener gain starts at 1, so reading 0 shows that a negative volume is clamped, not
  // ignored. A sound's own SetVolume refuses a negative value instead.
  engine->SetGlobalVolume(-0.5f);
  EXPECT_EQ(engine->GetGlobalVolume(), 0.0f);
  engine->SetGlobalVolume(0.5f);
  EXPECT_EQ(engine->GetGlobalVolume(), 0.5f);
  engine->SetDistanceModel(AL_LINEAR_DISTANCE);
  EXPECT_EQ(engine->GetDistanceModel(), AL_LINEAR_DISTANCE);
  engine->SetSpeedOfSound(300.0f);
  EXPECT_EQ(engine->GetSpeedOfSound(), 300.0f);
  engine->SetDopplerFactor(2.0f);
  EXPECT_EQ(engine->GetDopplerFactor(), 2.0f);

  engine->SetListener(CVector3f(1, 2, 3), CVector3f(0, 0, 1), CVector3f(0, 1, 0), CVector3f(4, 5, 6));
  // Read straight from OpenAL, because a getter that negates z again would hide a missing negation
  // in the setter.
  ALfloat position[3], velocity[3], orientation[6];
  alGetListenerfv(AL_POSITION, position);
  alGetListenerfv(AL_VELOCITY, velocity);
  alGetListenerfv(AL_ORIENTATION, orientation);
  EXPECT_EQ(CVector3f(position[0], position[1], position[2]).ToString(), "1.000 2.000 -3.000");
  EXPECT_EQ(CVector3f(velocity[0], velocity[1], velocity[2]).ToString(), "4.000 5.000 -6.000");
  // OpenAL returns the forward vector in elements 0 to 2 and the up vector in 3 to 5. Forward z of
  // 1 has become -1, while up y in element 4 keeps its sign.
  EXPECT_EQ(orientation[2], -1.0f);
  EXPECT_EQ(orientation[4], 1.0f);

  engine->Destroy();
  // Without a context OpenAL writes nothing back.
  EXPECT_EQ(engine->GetGlobalVolume(), 0.0f);
  EXPECT_EQ(engine->GetDistanceModel(), 0);
  EXPECT_EQ(engine->GetSpeedOfSound(), 0.0f);
  EXPECT_EQ(engine->GetDopplerFactor(), 0.0f);
}

// An empty name is filled in through the reference with a generated one of 36 characters. A name
// in use is taken over by the newer load.
TEST_F(SoundEngineTest, LoadsNamedSoundsAndReplacesOnesOfTheSameName) {
  const std::string first = SoundFile("first.wav", PcmWave(Ramp(400), 1, 8000));
  const std::string second = SoundFile("second.wav", PcmWave(Ramp(800), 1, 8000));
  std::string name;
  CSound* sound = nullptr;
  ASSERT_TRUE(engine->LoadSound(name, &sound, first, false));
  EXPECT_EQ(name.size(), 36u);
  EXPECT_TRUE(engine->SoundExists(name));
  EXPECT_EQ(sound->GetFileName(), first);

  std::string named = "voice";
  ASSERT_TRUE(engine->LoadSound(named, nullptr, first, false));
  ASSERT_TRUE(engine->LoadSound(named, &sound, second, false));
  // Three loads leave two sounds: the generated name and "voice", whose second load replaced the
  // first.
  EXPECT_EQ(engine->GetSoundCount(), 2);
  EXPECT_EQ(sound->GetFileName(), second);

  // A failed load under a taken name leaves neither sound.
  EXPECT_FALSE(engine->LoadSound(named, nullptr, SoundTempPath("missing.wav"), false));
  EXPECT_FALSE(engine->SoundExists(named));
  EXPECT_EQ(engine->GetSoundCount(), 1);
  EXPECT_TRUE(engine->UnloadSound(name));
  EXPECT_FALSE(engine->UnloadSound(name));
  EXPECT_EQ(engine->GetSoundCount(), 0);
}

// A stream request is a wish. An Ogg file is streamed even when not asked for, and a WAVE file of
// one buffer's length or less is loaded whole even when asked.
TEST_F(SoundEngineTest, ChoosesWholeOrStreamedPlaybackByExtensionAndSize) {
  const std::string wave = PcmWave(Ramp(88200), 2, 44100);  // 1 s of stereo
  const std::string shortWave = PcmWave(Ramp(2000), 1, 8000);
  // The data chunk claims a second; the file ends after 0.8 s of it.
  const std::string cutWave = PcmWave(Ramp(8000), 1, 8000).substr(0, 44 + 13000);
  ASSERT_TRUE(WriteOgg(SoundTempPath("mono.ogg"), 1, 22050, 1.0));
  ASSERT_TRUE(WriteOgg(SoundTempPath("stereo.ogg"), 2, 44100, 1.0));
  ASSERT_TRUE(WriteOgg(SoundTempPath("three.ogg"), 3, 22050, 1.0));
  ASSERT_TRUE(WriteOgg(SoundTempPath("six.ogg"), 6, 22050, 1.0));
  // The bytes are those of mono.ogg, which loads, so a refusal of this copy can only be due to its
  // upper-case extension.
  std::filesystem::copy_file(SoundTempPath("mono.ogg"), SoundTempPath("upper.OGG"),
                             std::filesystem::copy_options::overwrite_existing);
  struct LoadCase {
    std::string path;
    bool askStream;
    bool loads;
    bool streamed;
    size_t bufferSize;  // for streams
  };
  // A stream buffer holds a quarter second, rounded down to whole frames. Mono at 22050 Hz gives
  // 44100 / 4 = 11025 bytes, cut to 11024 for 2-byte frames; six channels give 264600 / 4 = 66150,
  // cut to 66144 for 12-byte frames. The short WAVE file holds 4000 bytes, exactly one such buffer
  // at 8000 Hz.
  const LoadCase cases[] = {
      {SoundFile("long.wav", wave), true, true, true, 44100},
      {SoundFile("long.wav", wave), false, true, false, 0},
      {SoundFile("short.wav", shortWave), true, true, false, 0},
      {SoundFile("upper.WAV", shortWave), false, false, false, 0},
      {SoundFile("cut.wav", cutWave), false, false, false, 0},
      {SoundFile("cut.wav", cutWave), true, true, true, 4000},
      {SoundFile("noextension", shortWave), false, false, false, 0},
      {SoundTempPath("mono.ogg"), false, true, true, 11024},
      {SoundTempPath("stereo.ogg"), true, true, true, 44100},
      {SoundTempPath("six.ogg"), true, true, true, 66144},
      {SoundTempPath("three.ogg"), true, false, false, 0},
      {SoundTempPath("upper.OGG"), true, false, false, 0},
      {SoundFile("garbage.ogg", std::string(5000, 'x')), true, false, false, 0},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.path);
    // One name serves all rounds, so each load also replaces the sound before it, and a refused
    // one must leave the name free.
    std::string name = "case";
    CSound* sound = nullptr;
    ASSERT_EQ(engine->LoadSound(name, &sound, c.path, c.askStream), c.loads);
    if (!c.loads) {
      EXPECT_FALSE(engine->SoundExists(name));
      continue;
    }
    EXPECT_EQ(sound->IsStreamed(), c.streamed);
    if (c.streamed) EXPECT_EQ(sound->GetBufferSize(), c.bufferSize);
    ALint queued = 0;
    alGetSourcei(sound->GetSource(), AL_BUFFERS_QUEUED, &queued);
    // Loading already fills the queue: three buffers for a stream, the single complete buffer for
    // a whole sound.
    EXPECT_EQ(queued, c.streamed ? 3 : 1);
    EXPECT_FALSE(sound->IsPlaying() || sound->IsPaused() || sound->IsStopped()) << "never played";
  }
}

// Callers see the z they set, while OpenAL holds its negative. The raw queries check this for
// position and direction; velocity is compared through the getter.
TEST_F(SoundEngineTest, SourceSettingsRoundTripWithZNegatedAtOpenAL) {
  const std::string path = SoundFile("tone.wav", PcmWave(Ramp(400), 1, 8000));
  std::string name = "tone";
  CSound* sound = nullptr;
  ASSERT_TRUE(engine->LoadSound(name, &sound, path, false));
  sound->SetPosition(CVector3f(1, 2, 3));
  EXPECT_EQ(sound->GetPosition().ToString(), "1.000 2.000 3.000");
  ALfloat raw[3];
  alGetSourcefv(sound->GetSource(), AL_POSITION, raw);
  EXPECT_EQ(raw[2], -3.0f);
  sound->SetDirection(CVector3f(0, 0, 1));
  alGetSourcefv(sound->GetSource(), AL_DIRECTION, raw);
  EXPECT_EQ(raw[2], -1.0f);
  EXPECT_EQ(sound->GetDirection().ToString(), "0.000 0.000 1.000");
  sound->SetVelocity(CVector3f(0, 0, -2));
  EXPECT_EQ(sound->GetVelocity().ToString(), "0.000 0.000 -2.000");

  sound->SetConeAngles(30, 90);
  sound->SetConeOuterVolume(0.5f);
  float inner = 0, outer = 0;
  sound->GetConeAngles(inner, outer);
  EXPECT_EQ(inner, 30.0f);
  EXPECT_EQ(outer, 90.0f);
  EXPECT_EQ(sound->GetConeOuterVolume(), 0.5f);
  EXPECT_TRUE(sound->SetVolume(0.25f));
  EXPECT_EQ(sound->GetVolume(), 0.25f);
  // The setter passes on OpenAL's refusal as false, so callers can tell that the volume was not
  // taken.
  EXPECT_FALSE(sound->SetVolume(-1.0f)) << "OpenAL refuses a negative gain";
  EXPECT_TRUE(sound->SetPitch(2.0f));
  EXPECT_EQ(sound->GetPitch(), 2.0f);
  sound->SetMinDistance(2);
  sound->SetMaxDistance(20);
  sound->SetRolloffFactor(0.5f);
  EXPECT_EQ(sound->GetMinDistance(), 2.0f);
  EXPECT_EQ(sound->GetMaxDistance(), 20.0f);
  EXPECT_EQ(sound->GetRolloffFactor(), 0.5f);
}

// OpenAL never reports the buffers of a looping source as processed, so a stream with AL_LOOPING
// set could not be refilled. The sound remembers the wish itself and leaves the flag off.
TEST_F(SoundEngineTest, LoopingReachesTheSourceOnlyForWholeSounds) {
  const std::string path = SoundFile("long.wav", PcmWave(Ramp(88200), 2, 44100));
  for (bool stream : {false, true}) {
    SCOPED_TRACE(stream ? "streamed" : "whole");
    std::string name = "loop";
    CSound* sound = nullptr;
    ASSERT_TRUE(engine->LoadSound(name, &sound, path, stream));
    EXPECT_TRUE(sound->SetLooping(true));
    EXPECT_TRUE(sound->IsLooping());
    // Neither AL_TRUE nor AL_FALSE, so a query that writes nothing fails in both rounds.
    ALint looping = -1;
    alGetSourcei(sound->GetSource(), AL_LOOPING, &looping);
    EXPECT_EQ(looping, stream ? AL_FALSE : AL_TRUE);
  }
}

// A stream's queued buffers hold old positions of the file, so Stop lets go of them and Rewind
// queues the beginning afresh. A whole sound keeps its one buffer and can play again from it.
TEST_F(SoundEngineTest, StopDetachesAStreamsQueueButKeepsAWholeSoundsBuffer) {
  const std::string path = SoundFile("long.wav", PcmWave(Ramp(88200), 2, 44100));
  for (bool stream : {false, true}) {
    SCOPED_TRACE(stream ? "streamed" : "whole");
    std::string name = "stop";
    CSound* sound = nullptr;
    ASSERT_TRUE(engine->LoadSound(name, &sound, path, stream));
    // Looping, it plays on however long a busy machine holds this thread
    // between its calls; a stream held up before its refills began, run dry,
    // is started again by its first refill.
    ASSERT_TRUE(sound->SetLooping(true));
    ASSERT_TRUE(sound->Play());
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return sound->IsPlaying(); }));
    ASSERT_TRUE(sound->Pause());
    EXPECT_TRUE(sound->IsPaused());
    ASSERT_TRUE(sound->Stop());
    EXPECT_TRUE(sound->IsStopped());
    ALint buffer = -1;
    alGetSourcei(sound->GetSource(), AL_BUFFER, &buffer);
    // AL_BUFFER reads 0 once nothing is attached, which is expected for the stream alone.
    EXPECT_EQ(buffer != 0, !stream);
    ASSERT_TRUE(sound->Rewind());
    ALint queued = 0;
    alGetSourcei(sound->GetSource(), AL_BUFFERS_QUEUED, &queued);
    EXPECT_EQ(queued, stream ? 3 : 1) << "a rewound stream queues its start again";
    EXPECT_TRUE(sound->Play());
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return sound->IsPlaying(); }));
  }
}

// The source is stopped behind the engine's back, so the sound still counts as playing. Its next
// refill has to notice the stopped source and start it again.
TEST_F(SoundEngineTest, AStreamStoppedByAStallPlaysOn) {
  const std::string path = SoundFile("long.wav", PcmWave(Ramp(88200), 2, 44100));  // 1 s
  std::string name = "stall";
  CSound* sound = nullptr;
  ASSERT_TRUE(engine->LoadSound(name, &sound, path, true));
  // Looping keeps data coming, so the stream cannot reach its end before the restart is seen.
  ASSERT_TRUE(sound->SetLooping(true));
  ASSERT_TRUE(sound->Play());
  // What a refill too late for the queue leaves behind: the source stopped.
  alSourceStop(sound->GetSource());
  EXPECT_TRUE(TestSupport::WaitUntil([&] { return sound->IsPlaying(); }));
}

// The counterpart of the stall: with nothing left to read, a stopped source has to stay stopped.
// The 1600 bytes do not even fill one buffer of 4000.
TEST_F(SoundEngineTest, AStreamCutShortPlaysWhatTheFileHoldsAndStops) {
  // The data chunk claims a second; the file holds a tenth of it.
  const std::string path = SoundFile("cut.wav", PcmWave(Ramp(8000), 1, 8000).substr(0, 44 + 1600));
  std::string name = "cut";
  CSound* sound = nullptr;
  ASSERT_TRUE(engine->LoadSound(name, &sound, path, true));
  EXPECT_TRUE(sound->IsStreamed()) << "the claimed size, not what is there, chooses the stream";
  ASSERT_TRUE(sound->Play());
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return sound->IsStopped(); }));
  EXPECT_FALSE(sound->IsPlaying());
}

// Whether a damaged file loads is left open. What must hold is that the result of LoadSound agrees
// with the registry, and that a sound which did load can be played and unloaded.
TEST_F(SoundEngineTest, DamagedOggFilesLoadAndPlayOrHoldNothing) {
  ASSERT_TRUE(WriteOgg(SoundTempPath("good.ogg"), 2, 22050, 1.0));
  const std::string bytes = ReadBytes(SoundTempPath("good.ogg"));
  std::string damaged = bytes;
  // Flips bits in one byte out of 97 from offset 200 on, leaving the start of the file intact. XOR
  // with a non-zero value changes each byte it touches.
  for (size_t i = 200; i < damaged.size(); i += 97) damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
  const std::string paths[] = {SoundFile("truncated.ogg", bytes.substr(0, bytes.size() / 3)),
                               SoundFile("headers.ogg", bytes.substr(0, 120)), SoundFile("damaged.ogg", damaged)};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    std::string name = "broken";
    CSound* sound = nullptr;
    const bool loaded = engine->LoadSound(name, &sound, path, true);
    EXPECT_EQ(engine->SoundExists(name), loaded);
    if (loaded) {
      EXPECT_TRUE(sound->Play());
      // Leaves playback some time on the damaged data, then unloads the sound without stopping it
      // first.
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      engine->UnloadSound(name);
    }
  }
}

}  // namespace
