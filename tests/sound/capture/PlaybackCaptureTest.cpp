// Playback through OpenAL Soft's wave writer. A whole sound is heard in what
// the device writes to a file, read back sample by sample: the output is mono
// 16-bit at the sounds' own rate, undithered, so a sound played at the
// listener's position comes back bit for bit. A stream is read in what it
// queues on its source (QueueRecorder.h): its output would show a gap
// wherever a busy machine held a refill back past the queue's length, which
// no stream can prevent, while what it queues must follow on whatever the
// timing.
#include <gtest/gtest.h>

#include <AL/al.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "sound/SoundFixtures.h"
#include "sound/capture/QueueRecorder.h"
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

// Where a whole unbroken copy of the sound starts, at or after `from`.
size_t FindCopy(const std::vector<int16_t>& captured, const std::vector<int16_t>& sound, size_t from = 0) {
  for (size_t p = from; p + sound.size() <= captured.size(); ++p)
    if (captured[p] == sound[0] && std::equal(sound.begin(), sound.end(), captured.begin() + p)) return p;
  return std::string::npos;
}

class PlaybackCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Capture();
    QueueRecorder::Reset();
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

  static size_t BufferSamples(CSound* sound) { return sound->GetBufferSize() / 2; }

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

TEST_F(PlaybackCaptureTest, AStreamQueuesFromItsFirstSampleAgainAfterARewind) {
  const std::vector<int16_t> tone = Ramp(44100);  // 1 s, four buffers
  CSound* sound = Load(tone, true);
  ASSERT_NE(sound, nullptr);
  ASSERT_TRUE(sound->IsStreamed());
  ASSERT_TRUE(sound->Play());
  // Rewound once the refill has read on past the first fill.
  ASSERT_TRUE(QueueRecorder::WaitForSamples(sound->GetSource(), 3 * BufferSamples(sound) + 1))
      << "the stream was never refilled";
  ASSERT_TRUE(sound->Rewind());
  ASSERT_TRUE(sound->Play());
  ASSERT_TRUE(QueueRecorder::WaitForSamples(sound->GetSource(), tone.size())) << "the rewound stream stalled";
  EXPECT_EQ(QueueRecorder::Recorded(sound->GetSource()).samples, tone);
}

// A stream's buffers hold a quarter second each, three of them queued. A
// looped stream keeps all three full however short it is, starting over inside
// a buffer: one shorter than its queue would otherwise have only its own
// length queued, and need each refill within the last buffer's length.
TEST_F(PlaybackCaptureTest, ALoopedStreamStartsOverWithoutAGap) {
  const struct {
    size_t samples;
    const char* what;
  } cases[] = {
      {44100, "longer than its queue, ending with a buffer"},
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
    // Its end twice, and a whole buffer after.
    const size_t buffer = BufferSamples(sound);
    ASSERT_TRUE(QueueRecorder::WaitForSamples(sound->GetSource(), 2 * tone.size() + buffer))
        << "the looped stream stalled";
    const QueueRecorder::Record record = QueueRecorder::Recorded(sound->GetSource());
    ASSERT_TRUE(sound->Stop());
    size_t at = 0;
    while (at < record.samples.size() && record.samples[at] == tone[at % tone.size()]) ++at;
    EXPECT_EQ(at, record.samples.size()) << "round " << at / tone.size() + 1 << " breaks off at sample "
                                         << at % tone.size();
    // The first fill, made before the stream looped, stops at its end; every
    // buffer after is full.
    size_t start = 0;
    for (size_t size : record.bufferSamples) {
      if (start >= tone.size()) {
        EXPECT_EQ(size, buffer) << "the buffer at sample " << start;
      }
      start += size;
    }
    ASSERT_TRUE(engine->UnloadSound("tone"));
  }
}

// Every playing stream is refilled, not only one: a looping hum and a tone
// started after it both have their queues refilled while both play.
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
  ASSERT_TRUE(over->Play());
  const size_t humAtStart = QueueRecorder::Recorded(under->GetSource()).samples.size();
  ASSERT_TRUE(QueueRecorder::WaitForSamples(over->GetSource(), tone.size())) << "the tone was never refilled";
  ASSERT_TRUE(QueueRecorder::WaitForSamples(under->GetSource(), humAtStart + 2 * BufferSamples(under)))
      << "the hum was not refilled beside the tone";
  EXPECT_EQ(QueueRecorder::Recorded(over->GetSource()).samples, tone);
  const std::vector<int16_t> humQueued = QueueRecorder::Recorded(under->GetSource()).samples;
  EXPECT_EQ(std::count(humQueued.begin(), humQueued.end(), 1000), static_cast<std::ptrdiff_t>(humQueued.size()));
}

TEST_F(PlaybackCaptureTest, AnOggStreamQueuesWhatTheDecoderGivesInOrder) {
  const std::string path = TestSupport::ScratchPath("tone.ogg");
  ASSERT_TRUE(WriteOgg(path, 1, 44100, 1.0));
  // Decoding is exact: the same file decoded here is what the source must get.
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
  ASSERT_TRUE(QueueRecorder::WaitForSamples(sound->GetSource(), decoded.size())) << "the stream stalled";
  EXPECT_EQ(QueueRecorder::Recorded(sound->GetSource()).samples, decoded);
}

}  // namespace
