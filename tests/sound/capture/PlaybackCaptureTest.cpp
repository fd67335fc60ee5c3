// Playback heard through OpenAL Soft's wave writer: the device writes what it
// mixes to a file, which the tests read back sample by sample. The output is
// mono 16-bit at the sounds' own rate, undithered, so a sound played at the
// listener's position comes back bit for bit.
#include <gtest/gtest.h>

#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "sound/SoundFixtures.h"
#include "sound/Sound.h"
#include "sound/SoundEngine.h"
#include "sound/VorbisLibrary.h"
#include "support/ScratchFolder.h"
#include "support/TestFiles.h"
#include "support/Wait.h"

using namespace SoundFixtures;

namespace {

// The library reads its configuration once per process: one capture file for
// the whole program, rewritten each time the device opens.
struct CaptureSetup {
  CaptureSetup() : output(TestSupport::ScratchPath("out.wav")) {
    const std::string config = TestSupport::ScratchPath("alsoft.conf");
    TestSupport::WriteFile(config,
                           "[general]\ndrivers = wave\nchannels = mono\nsample-type = int16\n"
                           "frequency = 44100\ndither = false\n[wave]\nfile = " + output + "\n");
    setenv("ALSOFT_CONF", config.c_str(), 1);
    unsetenv("ALSOFT_DRIVERS");
    setenv("ALSOFT_LOGLEVEL", "0", 1);
  }
  std::string output;
};

const CaptureSetup& Capture() {
  static const CaptureSetup setup;
  return setup;
}

// The samples of the capture file; its header uses the extensible format
// record, which the sound engine's own reader refuses.
std::vector<int16_t> Captured() {
  const std::string bytes = TestSupport::ReadFile(Capture().output);
  std::vector<int16_t> samples;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    if (bytes.compare(at, 4, "data") == 0) {
      const size_t count = std::min<size_t>(size, bytes.size() - at - 8) / 2;
      samples.resize(count);
      std::memcpy(samples.data(), bytes.data() + at + 8, count * 2);
      break;
    }
    at += 8 + size + (size & 1);
  }
  return samples;
}

// Where a whole unbroken copy of the sound starts, at or after `from`, each
// sample within `tolerance` of the original.
size_t FindCopy(const std::vector<int16_t>& captured, const std::vector<int16_t>& sound, size_t from = 0,
                int tolerance = 0) {
  auto near = [tolerance](int16_t a, int16_t b) { return std::abs(a - b) <= tolerance; };
  for (size_t p = from; p + sound.size() <= captured.size(); ++p)
    if (near(captured[p], sound[0]) && std::equal(sound.begin(), sound.end(), captured.begin() + p, near)) return p;
  return std::string::npos;
}

class PlaybackCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Capture();
    engine = GetSoundEngineInstance();
    ASSERT_TRUE(engine->Init("", false));
  }
  void TearDown() override { engine->Destroy(); }

  CSound* Load(const std::vector<int16_t>& samples, bool stream) {
    const std::string path = TestSupport::ScratchPath("tone.wav");
    WriteFile(path, PcmWave(samples, 1, 44100));
    std::string name = "tone";
    CSound* sound = nullptr;
    EXPECT_TRUE(engine->LoadSound(name, &sound, path, stream));
    return sound;
  }

  static bool PlaysOut(CSound* sound) {
    return TestSupport::WaitUntil([&] { return sound->IsStopped(); });
  }

  // Waits until the device has mixed `seconds` more of its output, however
  // late its mixing thread runs: what it has mixed is in the capture file.
  static bool Mixes(double seconds) {
    ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
    auto getInteger64 = reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
    EXPECT_NE(getInteger64, nullptr) << "the device has no clock";
    if (getInteger64 == nullptr) return false;
    // The device's clock: the time of the output it has mixed since it opened.
    auto mixed = [&] {
      ALCint64SOFT nanoseconds = 0;
      getInteger64(device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
      return nanoseconds;
    };
    const ALCint64SOFT until = mixed() + static_cast<ALCint64SOFT>(seconds * 1e9);
    return TestSupport::WaitUntil([&] { return mixed() >= until; });
  }

  // Closing the device completes the capture file.
  std::vector<int16_t> Finish() {
    engine->Destroy();
    return Captured();
  }

  CSoundEngine* engine = nullptr;
};

TEST_F(PlaybackCaptureTest, AWholeSoundPlaysFromItsFirstSampleAgainAfterAStop) {
  const std::vector<int16_t> tone = Ramp(8820);  // 0.2 s
  CSound* sound = Load(tone, false);
  ASSERT_NE(sound, nullptr);
  ASSERT_FALSE(sound->IsStreamed());
  ASSERT_TRUE(sound->Play());
  ASSERT_TRUE(PlaysOut(sound));
  ASSERT_TRUE(sound->Stop());
  ASSERT_TRUE(sound->Play());
  ASSERT_TRUE(PlaysOut(sound));
  const std::vector<int16_t> captured = Finish();
  const size_t first = FindCopy(captured, tone);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(FindCopy(captured, tone, first + tone.size()), std::string::npos) << "silent after the stop";
}

TEST_F(PlaybackCaptureTest, AStreamPlaysInOrderFromItsFirstSampleAfterARewind) {
  const std::vector<int16_t> tone = Ramp(44100);  // 1 s, four buffers
  CSound* sound = Load(tone, true);
  ASSERT_NE(sound, nullptr);
  ASSERT_TRUE(sound->IsStreamed());
  ASSERT_TRUE(sound->Play());
  // Rewound once its first buffer has been mixed whole and the refill reads on.
  ASSERT_TRUE(Mixes(0.3)) << "the device stopped mixing";
  ASSERT_TRUE(sound->Rewind());
  ASSERT_TRUE(sound->Play());
  ASSERT_TRUE(PlaysOut(sound));
  // The first play was cut short, so a whole copy can only come after the rewind.
  EXPECT_NE(FindCopy(Finish(), tone), std::string::npos);
}

// A stream's buffers hold a quarter second each, three of them queued. A
// looped stream keeps all three full however short it is, starting over inside
// a buffer: one shorter than its queue would otherwise have only its own
// length queued, and need each refill within the last buffer's length. Full,
// a refill may come half a second late, as it may on a busy machine, before
// the queue runs dry.
TEST_F(PlaybackCaptureTest, ALoopedStreamStartsOverWithoutAGap) {
  const struct {
    size_t samples;
    const char* what;
  } cases[] = {
      {44100, "longer than its queue"},
      {22050, "two buffers long"},
      {15000, "ending early in its second buffer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<int16_t> tone = Ramp(c.samples);
    CSound* sound = Load(tone, true);
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(sound->IsStreamed());
    ASSERT_TRUE(sound->SetLooping(true));
    ASSERT_TRUE(sound->Play());
    ASSERT_TRUE(TestSupport::WaitUntil([&] {
      ALint queued = 0;
      alGetSourcei(sound->GetSource(), AL_BUFFERS_QUEUED, &queued);
      return queued == 3;
    })) << "the looped stream's queue is never full";
    // At least two rounds whole after the first, which the mixer may ease in,
    // wherever in the device's next update the source starts.
    const double seconds = static_cast<double>(c.samples) / 44100.0;
    ASSERT_TRUE(Mixes(3 * seconds + 0.3)) << "the device stopped mixing";
    ASSERT_TRUE(sound->Stop());
    const std::vector<int16_t> captured = Finish();
    size_t at = FindCopy(captured, tone);
    ASSERT_NE(at, std::string::npos);
    size_t rounds = 1;
    for (size_t next = FindCopy(captured, tone, at + 1); next != std::string::npos;
         next = FindCopy(captured, tone, at + 1), ++rounds) {
      ASSERT_EQ(next, at + tone.size()) << "a gap after round " << rounds;
      at = next;
    }
    EXPECT_GE(rounds, 2u);
    // The capture file starts afresh with the device.
    ASSERT_TRUE(engine->Init("", false));
  }
}

// Every playing stream is refilled, not only one: a looping hum under a tone
// that outlasts both their queues is heard, unbroken, under the whole tone.
TEST_F(PlaybackCaptureTest, StreamsPlayingTogetherAreAllKeptFilled) {
  const std::vector<int16_t> tone = Ramp(44100);  // 1 s, four buffers
  const std::vector<int16_t> hum(22050, 1000);    // 0.5 s, looped
  auto load = [&](const char* name, const std::vector<int16_t>& samples) {
    const std::string path = TestSupport::ScratchPath(std::string(name) + ".wav");
    WriteFile(path, PcmWave(samples, 1, 44100));
    std::string soundName = name;
    CSound* sound = nullptr;
    EXPECT_TRUE(engine->LoadSound(soundName, &sound, path, true));
    return sound;
  };
  CSound* under = load("hum", hum);
  CSound* over = load("tone", tone);
  ASSERT_NE(under, nullptr);
  ASSERT_NE(over, nullptr);
  ASSERT_TRUE(under->IsStreamed() && over->IsStreamed());
  ASSERT_TRUE(under->SetLooping(true));
  ASSERT_TRUE(under->Play());
  // The mixer eases a source in over its first samples: the tone starts only
  // once the hum has been mixed well past them, so both mix at full gain. The
  // hum's position counts its mixed samples until the refill takes its first
  // buffer back, and restarts in each buffer after that, so a position this
  // far in is reached only once the hum is under way, however late.
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return under->GetPlayPosition() >= 0.1f; }))
      << "the hum was never mixed";
  ASSERT_TRUE(over->Play());
  ASSERT_TRUE(PlaysOut(over));
  ASSERT_TRUE(under->Stop());
  std::vector<int16_t> mixed = tone;
  for (int16_t& sample : mixed) sample = static_cast<int16_t>(sample + 1000);
  EXPECT_NE(FindCopy(Finish(), mixed), std::string::npos);
}

TEST_F(PlaybackCaptureTest, AnOggStreamPlaysWhatTheDecoderGivesInOrder) {
  const std::string path = TestSupport::ScratchPath("tone.ogg");
  ASSERT_TRUE(WriteOgg(path, 1, 44100, 1.0));
  // Decoding is exact: the same file decoded here is what the device must get.
  OggVorbis_File file;
  ASSERT_TRUE(OpenVorbisFile(path.c_str(), &file));
  std::vector<int16_t> decoded(44100 * 2);
  const size_t bytes = CSound::DecodeOgg(&file, reinterpret_cast<char*>(decoded.data()), decoded.size() * 2, 1);
  g_vorbis.ov_clear(&file);
  decoded.resize(bytes / 2);
  ASSERT_EQ(decoded.size(), 44100u);

  std::string name = "tone";
  CSound* sound = nullptr;
  ASSERT_TRUE(engine->LoadSound(name, &sound, path, false));
  ASSERT_TRUE(sound->IsStreamed());
  ASSERT_TRUE(sound->Play());
  ASSERT_TRUE(PlaysOut(sound));
  // The mixer may ease the source's gain in over its first samples, which
  // moves them by one step at most; a shifted or broken copy differs by far
  // more.
  EXPECT_NE(FindCopy(Finish(), decoded, 0, 1), std::string::npos);
}

}  // namespace
