/*
 * Tests the WAVE reader on files built in memory, most with one deliberate oddity. Opening a file
 * for streaming and loading it whole follow different rules: a stream accepts a data chunk that
 * claims more than the file holds, a whole load does not. The reader is also held to the limits of
 * the data chunk and to its choice of OpenAL format. Each case overwrites the same scratch file,
 * and its reader objects end with the round.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SoundTestSupport.h"
#include "sound/WaveFile.h"

using namespace SoundFixtures;

namespace {

// A non-zero filler, so real data can be told from a zeroed buffer.
std::string Samples(size_t bytes) { return std::string(bytes, '\x11'); }

struct WaveCase {
  const char* name;
  std::string bytes;
  bool opens;
  uint32_t dataSize;  // when it opens
  // Zero for honest files. Otherwise the claimed size less this is what a stream can deliver, as
  // in 10000 - 9600 = 400.
  uint32_t missing = 0;  // bytes the data chunk claims past the file's end
};

// The refused files are otherwise well formed where possible, so that one property decides. The
// 24-bit case has 300 bytes, a whole 100 frames, leaving the bit depth as the reason.
std::vector<WaveCase> WaveCases() {
  const std::string pcm = FormatChunk(1, 2, 22050, 16);
  // Tag, channels, rate, byte rate and alignment make 2 + 2 + 4 + 4 + 2 = 14 bytes; the bits per
  // sample are left out.
  std::string shortFormat;  // a PCM record cut to 14 bytes
  Append16(shortFormat, 1);
  Append16(shortFormat, 1);
  Append32(shortFormat, 8000);
  Append32(shortFormat, 16000);
  Append16(shortFormat, 2);
  std::string lying = Chunk("data", Samples(400));
  // The size field sits at offsets 4 to 7, low byte first: 0x2710 is 10000. The two upper bytes
  // are already zero.
  lying[4] = '\x10';  // the data chunk claims 10000 bytes
  lying[5] = '\x27';
  std::string huge = Chunk("data", Samples(400));
  // Gives 4294967294. Added to a 44-byte header in 32 bits this would wrap round to 42, so the
  // case catches size checks done in too narrow a type.
  huge.replace(4, 4, "\xFE\xFF\xFF\xFF");
  std::string zeroAlign = FormatChunk(1, 1, 8000, 16);
  // Eight bytes of chunk header, then 12 bytes of fields before the alignment.
  zeroAlign[8 + 12] = 0;
  zeroAlign[8 + 13] = 0;
  return {
      {"plain", Riff(pcm + Chunk("data", Samples(400))), true, 400},
      {"lower-case riff and wave", Riff(pcm + Chunk("data", Samples(400)), "riff", "wave"), true, 400},
      {"odd chunk with its pad byte before the format",
       Riff(Chunk("LIST", "odd") + pcm + Chunk("data", Samples(400))), true, 400},
      {"data before the format", Riff(Chunk("data", Samples(8)) + pcm), true, 8},
      {"compressed", Riff(FormatChunk(2, 2, 22050, 16) + Chunk("data", Samples(400))), false, 0},
      {"format chunk of 50 bytes", Riff(Chunk("fmt ", pcm.substr(8) + std::string(34, '\0')) + Chunk("data", Samples(400))),
       false, 0},
      {"format chunk under 16 bytes", Riff(Chunk("fmt ", shortFormat) + Chunk("data", Samples(400))), false, 0},
      {"data size beyond the file", Riff(pcm + lying), true, 10000, 9600},
      {"data size of 4 GB in a small file", Riff(pcm + huge), true, 0xFFFFFFFEu, 0xFFFFFFFEu - 400},
      {"zero block alignment", Riff(zeroAlign + Chunk("data", Samples(400))), false, 0},
      {"zero channels", Riff(FormatChunk(1, 0, 8000, 16) + Chunk("data", Samples(400))), false, 0},
      {"zero rate", Riff(FormatChunk(1, 1, 0, 16) + Chunk("data", Samples(400))), false, 0},
      {"24 bits", Riff(FormatChunk(1, 1, 8000, 24) + Chunk("data", Samples(300))), false, 0},
      {"no data chunk", Riff(pcm), false, 0},
      {"empty data chunk", Riff(pcm + Chunk("data", "")), false, 0},
      {"not RIFF", "RIFX" + Riff(pcm + Chunk("data", Samples(4))).substr(4), false, 0},
      {"truncated header", "RIFF\x04", false, 0},
  };
}

TEST(WaveFileTest, OpensOnlyPlayablePcmFilesAndHoldsNothingAfterARefusal) {
  for (const WaveCase& c : WaveCases()) {
    SCOPED_TRACE(c.name);
    const std::string path = SoundFile("case.wav", c.bytes);
    CWaveFile wave;
    EXPECT_EQ(wave.Open(path.c_str()), c.opens);
    EXPECT_EQ(wave.IsOpen(), c.opens);
    if (c.opens) {
      // The size is the one the chunk claims, even where the file holds less.
      EXPECT_EQ(wave.GetSize(), c.dataSize);
      // Streaming hands out what the file holds, then ends.
      ASSERT_TRUE(wave.Seek(0));
      std::vector<char> buffer(256);
      uint64_t streamed = 0;
      // Reads until nothing comes: 400 bytes arrive as 256, 144 and then 0.
      for (size_t got; (got = wave.Read(buffer.data(), buffer.size())) > 0;) streamed += got;
      EXPECT_EQ(streamed, c.dataSize - c.missing);
    }

    // A whole load needs every byte the data chunk claims.
    const bool loads = c.opens && c.missing == 0;
    // A second object, so the whole load does not lean on the file opened above.
    CWaveFile whole;
    EXPECT_EQ(whole.Load(path.c_str()), loads);
    if (loads) {
      ASSERT_NE(whole.GetData(), nullptr);
      EXPECT_EQ(whole.GetData()[0], c.dataSize > 0 ? 0x11 : 0);
    } else {
      // A cut file that opened as a stream is refused here, and the refusal must leave neither an
      // open file nor a partly filled buffer.
      EXPECT_FALSE(whole.IsOpen());
      EXPECT_EQ(whole.GetData(), nullptr);
    }
  }
}

TEST(WaveFileTest, ReadsStopAtTheEndOfTheDataChunk) {
  // A chunk after the data must never be handed out as samples.
  const std::string path =
      SoundFile("tail.wav", Riff(FormatChunk(1, 1, 8000, 8) + Chunk("data", Samples(300)) + Chunk("junk", "zzzz")));
  CWaveFile wave;
  ASSERT_TRUE(wave.OpenStream(path.c_str()));
  std::vector<char> buffer(1000);
  // Opening does not place the reader at the samples; a Seek has to come first.
  EXPECT_EQ(wave.Read(buffer.data(), 1000), 0u) << "not positioned in the data yet";
  ASSERT_TRUE(wave.Seek(0));
  EXPECT_EQ(wave.Read(buffer.data(), 1000), 300u);
  EXPECT_EQ(buffer[299], '\x11');
  EXPECT_EQ(wave.Read(buffer.data(), 1000), 0u);
  ASSERT_TRUE(wave.Seek(100));
  // Seek counts from the start of the data, so 300 - 100 = 200 bytes remain.
  EXPECT_EQ(wave.Read(buffer.data(), 1000), 200u);
  EXPECT_EQ(wave.Read(nullptr, 10), 0u);
  wave.Close();
  // A closed reader answers with false and 0, so a late call is harmless to the caller.
  EXPECT_FALSE(wave.Seek(0));
  EXPECT_EQ(wave.Read(buffer.data(), 10), 0u);
}

// The format is looked up by name through a function the caller passes in. Files with 3 or 6
// channels open without trouble but have no format, so Open alone does not promise one.
TEST(WaveFileTest, ChoosesTheOpenALFormatByChannelsAndBits) {
  struct FormatCase {
    uint16_t channels;
    uint16_t bits;
    const char* expected;  // null: no format
  };
  const FormatCase cases[] = {
      {1, 8, "AL_FORMAT_MONO8"},     {1, 16, "AL_FORMAT_MONO16"}, {2, 8, "AL_FORMAT_STEREO8"},
      {2, 16, "AL_FORMAT_STEREO16"}, {4, 16, "AL_FORMAT_QUAD16"}, {4, 8, nullptr},
      {3, 16, nullptr},              {6, 16, nullptr},
  };
  // Static, so that the lambda can use it without a capture and still convert to a plain function
  // pointer.
  static std::string asked;
  auto lookup = [](const char* name) -> int {
    asked = name;
    return 77;
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.bits << " bits");
    // Four frames of data whatever the layout: 6 channels of 16 bits take 48 bytes.
    const std::string path = SoundFile("format.wav", Riff(FormatChunk(1, c.channels, 8000, c.bits) +
                                                           Chunk("data", Samples(c.channels * c.bits / 8 * 4))));
    CWaveFile wave;
    ASSERT_TRUE(wave.Open(path.c_str()));
    // Emptied before the call, so for a layout without a format it shows that the lookup was never
    // asked.
    asked.clear();
    EXPECT_EQ(wave.GetALFormat(lookup), c.expected ? 77 : 0);
    EXPECT_EQ(asked, c.expected ? c.expected : "");
    EXPECT_EQ(wave.GetALFormat(nullptr), 0);
  }
}

}  // namespace
