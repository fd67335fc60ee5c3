/*
 * Decodes small Ogg files, written by the tests themselves, and checks the sample data, the
 * channel order and the file handling. The fixture loads the Vorbis library before each test and
 * frees it afterwards; in between, a file goes through OpenVorbisFile, CSound::DecodeOgg and
 * ov_clear, in that order. Channels are told apart by loudness, since each is encoded at a
 * different level. The callback test needs no library and works on a plain FILE.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "SoundTestSupport.h"
#include "sound/Sound.h"
#include "sound/VorbisLibrary.h"

namespace {

// The decoder through the real library, without a device.
class OggDecodeTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without the library.
  void SetUp() override { ASSERT_NE(library = LoadVorbisLibrary(), nullptr); }
  void TearDown() override { FreeVorbisLibrary(library); }
  void* library = nullptr;
};

// Root mean square of each channel position over whole frames.
std::vector<double> ChannelLevels(const std::vector<char>& pcm, size_t bytes, int channels) {
  std::vector<double> sums(channels, 0.0);
  const int16_t* samples = reinterpret_cast<const int16_t*>(pcm.data());
  // Counts the decoded bytes, not the buffer size, because the unwritten tail would lower the
  // levels. Six 16-bit channels make a frame of 12 bytes.
  const size_t frames = bytes / 2 / channels;
  for (size_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) sums[c] += std::pow(samples[f * channels + c], 2.0);
  for (double& sum : sums) sum = std::sqrt(sum / frames);
  return sums;
}

TEST_F(OggDecodeTest, FiveOneComesOutInOpenALOrder) {
  const std::string path = SoundTempPath("six.ogg");
  ASSERT_TRUE(SoundFixtures::WriteOgg(path, 6, 22050, 0.5));
  OggVorbis_File file;
  ASSERT_TRUE(OpenVorbisFile(path.c_str(), &file));
  // Room for one second, twice the length of the sound.
  std::vector<char> pcm(22050 * 12);
  const size_t bytes = CSound::DecodeOgg(&file, pcm.data(), pcm.size(), 6);
  g_vorbis.ov_clear(&file);
  // Also keeps ChannelLevels from dividing by zero frames.
  ASSERT_GT(bytes, 12000u);
  // Channel c was encoded at level c + 1: Vorbis order (FL, C, FR, RL, RR,
  // LFE) becomes (FL, FR, C, LFE, RL, RR).
  const std::vector<double> levels = ChannelLevels(pcm, bytes, 6);
  // Gives the encoded channel expected at each output position: position 1 takes channel 2 and so
  // has level 3, position 3 takes channel 5 and has level 6.
  const int expectedSource[6] = {0, 2, 1, 5, 3, 4};
  // Position 0 was encoded at level 1, so dividing by it removes the absolute scale; the tolerance
  // leaves room for lossy coding.
  const double unit = levels[0];
  for (int position = 0; position < 6; ++position) {
    SCOPED_TRACE(position);
    EXPECT_NEAR(levels[position] / unit, expectedSource[position] + 1, 0.25);
  }
}

TEST_F(OggDecodeTest, StereoStaysAsDecodedAndTheEndAnswersZero) {
  const std::string path = SoundTempPath("stereo.ogg");
  ASSERT_TRUE(SoundFixtures::WriteOgg(path, 2, 22050, 0.2));
  OggVorbis_File file;
  ASSERT_TRUE(OpenVorbisFile(path.c_str(), &file));
  std::vector<char> pcm(22050 * 4);
  const size_t bytes = CSound::DecodeOgg(&file, pcm.data(), pcm.size(), 2);
  // 0.2 seconds at 22050 Hz are 4410 frames of 4 bytes.
  EXPECT_EQ(bytes, 4410u * 4) << "the whole sound, in one call";
  const std::vector<double> levels = ChannelLevels(pcm, bytes, 2);
  EXPECT_NEAR(levels[1] / levels[0], 2.0, 0.2);
  // The file stands at its end after the first call, so nothing is left to decode.
  EXPECT_EQ(CSound::DecodeOgg(&file, pcm.data(), pcm.size(), 2), 0u);
  g_vorbis.ov_clear(&file);
}

TEST_F(OggDecodeTest, RefusedFilesAreClosed) {
  // Each refusal must give its file back: a leak would show as descriptors
  // running out long before the loop ends.
  const std::string path = SoundFile("not.ogg", std::string(300, 'x'));
  for (int i = 0; i < 5000; ++i) {
    OggVorbis_File file;
    ASSERT_FALSE(OpenVorbisFile(path.c_str(), &file));
  }
  OggVorbis_File file;
  EXPECT_FALSE(OpenVorbisFile(SoundTempPath("missing.ogg").c_str(), &file));
  const std::string good = SoundTempPath("good.ogg");
  ASSERT_TRUE(SoundFixtures::WriteOgg(good, 1, 8000, 0.1));
  ASSERT_TRUE(OpenVorbisFile(good.c_str(), &file));
  g_vorbis.ov_clear(&file);
}

TEST(VorbisCallbacksTest, OffsetsBeyondFourGigabytesAreNotCut) {
  const std::string path = SoundFile("seek.bin", "0123456789");
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  // Cut to 32 bits this offset would be 5. Seeking past the end is allowed and does not lengthen
  // the ten-byte file.
  const ogg_int64_t far = (ogg_int64_t(1) << 32) + 5;
  EXPECT_EQ(VorbisSeekCallback(file, far, SEEK_SET), 0);
  EXPECT_EQ(VorbisTellCallback(file), far);
  EXPECT_EQ(VorbisSeekCallback(file, 3, SEEK_SET), 0);
  char bytes[4] = {};
  // Like fread, the answer counts items, not bytes: two items of two bytes, read from offset 3.
  EXPECT_EQ(VorbisReadCallback(bytes, 2, 2, file), 2u) << "whole items";
  EXPECT_EQ(std::string(bytes, 4), "3456");
  // The callback closes the FILE itself, so no fclose follows.
  EXPECT_EQ(VorbisCloseCallback(file), 0);
}

}  // namespace
