/*
 * Builds small AVI files in memory with BuildAvi, writes them to a temporary folder and opens them
 * with CAVIStreamReader to check size, timing, audio properties, frame bytes and error messages.
 * Pictures start top row first and tightly packed; Stored turns them into the padded bottom-up
 * rows a file holds, and BottomUp gives what the reader should hand back, bottom row first without
 * padding. A spec needs its width, height and bit count before Stored is called, because the rows
 * are cut by them. Errors are compared as whole strings, with "" standing for no throw.
 */
#include <gtest/gtest.h>

#include <memory>

#include "AviWriter.h"
#include "FakeTexture.h"
#include "graphics/video/AVIStreamReader.h"
#include "graphics/textures/TextureWriter.h"
#include "core/Q47Error.h"
#include "support/TempDirectoryTest.h"

namespace {

// Both prefixes are compared to the letter, trailing space included, so a changed wording in the
// reader has to be changed here too.
const char kOpen[] = "[CAVIStreamReaderWin32::CAVIStreamReaderWin32] ";
const char kFrame[] = "[CAVIStreamReaderWin32::getFrameData] Cannot get AVI frame because ";

// The seed runs from 1 to count, which shifts each byte by 31 from one picture to the next, so a
// reader that returns a neighbouring frame is caught.
std::vector<std::string> Pictures(uint32_t width, uint32_t height, int bytesPerPixel, int count) {
  std::vector<std::string> pictures;
  for (int i = 0; i < count; ++i) pictures.push_back(MakePicture(width, height, bytesPerPixel, i + 1));
  return pictures;
}

// Takes the row length from spec and not from the pictures, so both must agree on size and depth;
// 24 bits give 3 bytes a pixel.
std::vector<std::string> Stored(const std::vector<std::string>& pictures, const AviSpec& spec) {
  std::vector<std::string> frames;
  for (const std::string& p : pictures) frames.push_back(StoreFrame(p, spec.width, spec.height, spec.bitCount / 8));
  return frames;
}

class AviReaderTest : public TempDirectoryTest {
 protected:
  // Returns the full path, so a call can stand directly in the reader's constructor. Writing the
  // same name again replaces the file.
  std::string Write(const std::string& name, const std::string& bytes) {
    WriteFile(name, bytes);
    return Path(name);
  }

  // The message the reader throws for a file, or "" when it opens.
  std::string OpenError(const std::string& path) {
    try {
      CAVIStreamReader reader(path);
    } catch (const CQ47Error& e) {
      return e.what();
    }
    return "";
  }

  // Catches CQ47Error alone; an exception of another type escapes and fails the test.
  static std::string FrameError(CAVIStreamReader& reader, uint32_t time) {
    try {
      reader.getFrameData(time);
    } catch (const CQ47Error& e) {
      return e.what();
    }
    return "";
  }

  // Copies the bytes out, so the result doesn't depend on the reader's buffer after the call. The
  // length is explicit because pixel bytes may be zero, and it must not exceed the packed frame.
  static std::string Frame(CAVIStreamReader& reader, uint32_t time, size_t size) {
    return std::string(static_cast<const char*>(reader.getFrameData(time)), size);
  }
};

// Every pixel depth, with odd widths whose rows AVI pads, read through each
// way of finding the frames.
TEST_F(AviReaderTest, FramesComePackedBottomRowFirstWhateverTheIndex) {
  struct Case {
    uint32_t width, height;
    uint16_t bitCount;
    int32_t colorFormat;
    AviSpec::Index index;
    bool recordLists;
  };
  // Width 5 at 24 bits makes rows of 15 bytes padded to 16, width 3 at 16 bits pads 6 to 8, and
  // width 4 at 32 bits needs no padding.
  const Case cases[] = {
      {5, 3, 24, 2, AviSpec::kRelativeIndex, false}, {5, 3, 24, 2, AviSpec::kAbsoluteIndex, false},
      {5, 3, 24, 2, AviSpec::kNoIndex, false},       {5, 3, 24, 2, AviSpec::kNoIndex, true},
      {5, 3, 24, 2, AviSpec::kRelativeIndex, true},  {3, 2, 16, 0, AviSpec::kRelativeIndex, false},
      {3, 2, 16, 0, AviSpec::kNoIndex, false},       {4, 2, 32, 3, AviSpec::kAbsoluteIndex, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bitCount << " bits, index " << c.index << ", rec " << c.recordLists);
    AviSpec spec;
    spec.width = c.width;
    spec.height = c.height;
    spec.bitCount = c.bitCount;
    spec.index = c.index;
    spec.recordLists = c.recordLists;
    // Puts an audio chunk behind each frame, so the reader has to pick the video chunks out of a
    // mixed list.
    spec.audio = true;
    int bpp = c.bitCount / 8;
    std::vector<std::string> pictures = Pictures(c.width, c.height, bpp, 3);
    spec.frames = Stored(pictures, spec);
    CAVIStreamReader reader(Write("v.avi", BuildAvi(spec)));

    uint32_t width, height;
    reader.GetDimensions(width, height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(reader.GetColorFormat(), c.colorFormat);
    // The size without padding: 5 x 3 pixels of 3 bytes are 45 bytes, though the file stores 48.
    size_t size = size_t(c.width) * c.height * bpp;
    for (int i = 0; i < 3; ++i) {
      // Asks at the last millisecond of each 40 ms frame: 39, 79 and 119 must still give frames 0,
      // 1 and 2.
      EXPECT_EQ(Frame(reader, i * 40 + 39, size), BottomUp(pictures[i], c.width, c.height, bpp)) << "frame " << i;
    }
  }
}

TEST_F(AviReaderTest, FrameTimeAndDurationFollowTheVideoStreamsRate) {
  struct Case {
    uint32_t rate, scale;
    uint32_t frameTime, framesPerSecond, totalTime;
  };
  // Ten frames each; 30000/1001 is just below 30 frames per second.
  const Case cases[] = {{25, 1, 40, 25, 400}, {30000, 1001, 34, 29, 334}, {1000, 1, 1, 1000, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << "/" << c.scale);
    AviSpec spec;
    std::vector<std::string> pictures = Pictures(4, 2, 3, 10);
    spec.frames = Stored(pictures, spec);
    spec.rate = c.rate;
    spec.scale = c.scale;
    // Makes video the second stream, with chunks named 01db, so the reader can't take stream 0 for
    // granted.
    spec.audioFirst = true;
    CAVIStreamReader reader(Write("v.avi", BuildAvi(spec)));
    EXPECT_EQ(reader.GetFrameTime(), c.frameTime);
    EXPECT_EQ(reader.GetFramesPerSecond(), c.framesPerSecond);
    EXPECT_EQ(reader.GetTotalTime(), c.totalTime);
    // The last valid millisecond gives the tenth frame, and the next line jumps back to the first,
    // so reading must work in either direction. The total time itself is already past the end.
    EXPECT_EQ(Frame(reader, c.totalTime - 1, 24), BottomUp(pictures[9], 4, 2, 3));
    EXPECT_EQ(Frame(reader, 0, 24), BottomUp(pictures[0], 4, 2, 3));
    EXPECT_EQ(FrameError(reader, c.totalTime), std::string(kFrame) + "time is greater than video duration");
  }
}

TEST_F(AviReaderTest, SizeComesFromTheVideoFormatNotTheMainHeader) {
  AviSpec spec;
  spec.width = 6;
  spec.height = 2;
  spec.formatHeight = -2;  // stored top-down: the size is the magnitude
  // The main header disagrees with the stream format on both sides, so a size taken from it would
  // fail the checks below.
  spec.mainHeaderWidth = 0;
  spec.mainHeaderHeight = 999;
  spec.frames = Stored(Pictures(6, 2, 3, 1), spec);
  CAVIStreamReader reader(Write("v.avi", BuildAvi(spec)));
  uint32_t width, height;
  reader.GetDimensions(width, height);
  EXPECT_EQ(width, 6u);
  EXPECT_EQ(height, 2u);
}

TEST_F(AviReaderTest, PcmAudioGivesItsPropertiesOtherAudioIsRefused) {
  AviSpec spec;
  spec.frames = Stored(Pictures(4, 2, 3, 2), spec);
  spec.audio = true;
  CAVIStreamReader reader(Write("pcm.avi", BuildAvi(spec)));
  EXPECT_EQ(reader.GetAudioChannels(), 2);
  EXPECT_EQ(reader.GetAudioSampleRate(), 22050u);
  EXPECT_EQ(reader.GetAudioBlockAlign(), 4u);
  EXPECT_EQ(reader.GetAudioLength(), 44100u);

  // Only the format tag differs from the file accepted above, so the refusal can have no other
  // cause.
  spec.audioFormatTag = 0x55;  // MP3
  EXPECT_EQ(OpenError(Write("mp3.avi", BuildAvi(spec))),
            std::string(kOpen) + "Cannot read AVI audio data because format is not PCM");
  // The tag stays at 0x55, but without audio BuildAvi writes no audio stream, so nothing is left
  // to refuse.
  spec.audio = false;
  EXPECT_EQ(OpenError(Write("silent.avi", BuildAvi(spec))), "");
}

TEST_F(AviReaderTest, FilesThatCannotBeReadAreRefusedWithTheirCause) {
  AviSpec good;
  good.frames = Stored(Pictures(4, 2, 3, 2), good);
  std::string avi = BuildAvi(good);
  // Each change is made to a fresh copy of good, so the defects don't add up from case to case.
  auto with = [&](auto change) {
    AviSpec spec = good;
    change(spec);
    return BuildAvi(spec);
  };
  std::string form = avi;
  // Bytes 8 to 11 hold the form type, after the four letters "RIFF" and the four-byte size. The
  // replacement has the same length, so no size field changes.
  form.replace(8, 4, "WAVE");
  // Declares 20000 x 20000 pixels, about 1.2 GB at 3 bytes each, while the stored frames stay
  // small. The refusal therefore has to come from the declared size.
  std::string huge = with([](AviSpec& s) {
    s.width = 20000;
    s.height = 20000;
  });
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;  // after the class prefix; %s is the path
  };
  // The cut file loses its last 30 bytes while its RIFF size still counts them. A rate of 1000
  // over a scale of 1001 is less than one frame per second, and a scale of 0 gives no rate at all.
  const Case cases[] = {
      {"notriff.avi", "RIFX" + avi.substr(4), "AVI %s has bad format"},
      {"tiny.avi", "RIFF", "AVI %s file i/o error"},
      {"cut.avi", avi.substr(0, avi.size() - 30), "AVI %s file i/o error"},
      {"form.avi", form, "AVI %s no handler"},
      {"huge.avi", huge, "AVI %s memory error"},
      {"mjpg.avi", with([](AviSpec& s) { s.compression = 0x47504A4D; }), "AVI getframeopen %s "},
      {"8bit.avi", with([](AviSpec& s) { s.bitCount = 8; }), "Unsupported bit depth for streaming AVI file %s "},
      {"slow.avi", with([](AviSpec& s) { s.rate = 1000, s.scale = 1001; }),
       "Unsupported frame rate for streaming AVI file %s"},
      {"fast.avi", with([](AviSpec& s) { s.rate = 2000; }), "Unsupported frame rate for streaming AVI file %s"},
      {"noscale.avi", with([](AviSpec& s) { s.scale = 0; }), "Unsupported frame rate for streaming AVI file %s"},
  };
  for (const Case& c : cases) {
    std::string path = Write(c.name, c.bytes);
    EXPECT_EQ(OpenError(path), kOpen + CQ47Error::Format(c.message.c_str(), path.c_str())) << c.name;
  }
  // Nothing was written under this name, and the message must repeat the path just as it was
  // passed.
  EXPECT_EQ(OpenError("missing.avi"), std::string(kOpen) + "AVI missing.avi file could not be opened");

  // A stream of another kind only.
  std::string audioOnly = avi;
  // The first "vids" is the type in the video stream's header. A replacement of four letters keeps
  // the chunk sizes valid, so only the kind of stream changes.
  audioOnly.replace(audioOnly.find("vids"), 4, "txts");
  std::string path = Write("text.avi", audioOnly);
  EXPECT_EQ(OpenError(path), std::string(kOpen) + "Video stream not found in AVI file " + path);
}

TEST_F(AviReaderTest, DamagedFramesThrowInsteadOfPointingIntoNothing) {
  AviSpec spec;
  std::vector<std::string> pictures = Pictures(5, 3, 3, 4);
  spec.frames = Stored(pictures, spec);
  spec.width = 5;
  spec.height = 3;
  // Has to follow the width and height above, since Stored cuts the rows by them.
  spec.frames = Stored(pictures, spec);
  spec.frames[1] = "";                              // a dropped frame
  // A whole frame is three rows of 16 bytes, 48 in all, so 40 bytes end inside the last row.
  spec.frames[2] = spec.frames[2].substr(0, 40);    // shorter than its padded rows
  spec.length = 6;                                  // two samples without chunks
  for (AviSpec::Index index : {AviSpec::kRelativeIndex, AviSpec::kNoIndex}) {
    spec.index = index;
    CAVIStreamReader reader(Write("damaged.avi", BuildAvi(spec)));
    // At 40 ms a frame, 45 falls in the dropped frame 1, 85 in the short frame 2, 125 in frame 3
    // and 165 in sample 4, which has no chunk. Frame 3 must still be readable after the throw for
    // frame 2.
    EXPECT_EQ(Frame(reader, 45, 45), BottomUp(pictures[0], 5, 3, 3));  // repeats the frame before
    EXPECT_EQ(FrameError(reader, 85), std::string(kFrame) + "frame data is shorter than the frame");
    EXPECT_EQ(Frame(reader, 125, 45), BottomUp(pictures[3], 5, 3, 3));
    EXPECT_EQ(FrameError(reader, 165), std::string(kFrame) + "frame data is missing");
    // A closed reader must answer with an error, even for time 0, which was valid before.
    reader.Close();
    EXPECT_EQ(FrameError(reader, 0), std::string(kFrame) + "avi file object is invalid");
  }
  // An empty first frame has no earlier one to repeat, so it counts as missing.
  spec.frames[0] = "";
  CAVIStreamReader reader(Write("first.avi", BuildAvi(spec)));
  EXPECT_EQ(FrameError(reader, 0), std::string(kFrame) + "frame data is missing");
}

// A decoded frame written into a texture reads back as the picture, upright.
TEST_F(AviReaderTest, FramesWrittenIntoATextureReadBackPixelForPixel) {
  struct Case {
    uint16_t bitCount;
    irr::video::ECOLOR_FORMAT texture;
  };
  for (Case c : {Case{24, irr::video::ECF_A8R8G8B8}, Case{32, irr::video::ECF_A8R8G8B8},
                 Case{16, irr::video::ECF_A1R5G5B5}}) {
    SCOPED_TRACE(c.bitCount);
    AviSpec spec;
    spec.width = 7;
    spec.height = 3;
    spec.bitCount = c.bitCount;
    int bpp = c.bitCount / 8;
    std::vector<std::string> pictures = Pictures(7, 3, bpp, 2);
    spec.frames = Stored(pictures, spec);
    CAVIStreamReader reader(Write("v.avi", BuildAvi(spec)));
    int texel = c.texture == irr::video::ECF_A1R5G5B5 ? 2 : 4;
    // Makes 36 bytes a row for four-byte texels and 20 for two-byte ones, so a writer that steps
    // by width instead of pitch slants the picture.
    irr::u32 pitch = 8 * texel + 4;  // rows longer than the texture's width
    FakeTexture texture(8, 4, c.texture, pitch);
    uint32_t width, height;
    reader.GetDimensions(width, height);
    // Time 41 falls in the second frame, hence the comparison with pictures[1] below.
    WriteTexture(reader.getFrameData(41), width, height, reader.GetColorFormat(), &texture, texture.Memory(), 0, true);

    const std::string& p = pictures[1];
    for (uint32_t y = 0; y < 3; ++y) {
      for (uint32_t x = 0; x < 7; ++x) {
        // The source picture is packed and top row first, so texture row y must equal picture row
        // y.
        const uint8_t* s = reinterpret_cast<const uint8_t*>(&p[(y * 7 + x) * bpp]);
        if (c.bitCount == 16) {
          EXPECT_EQ(texture.Pixel16(x, y), uint16_t(s[0] | s[1] << 8)) << x << "," << y;
        } else if (c.bitCount == 24) {
          // Bytes lie as blue, green, red. 24-bit pixels carry no alpha and must come out opaque,
          // while 32-bit ones keep their fourth byte as alpha.
          EXPECT_EQ(texture.Pixel32(x, y), 0xFF000000u | s[2] << 16 | s[1] << 8 | s[0]) << x << "," << y;
        } else {
          EXPECT_EQ(texture.Pixel32(x, y), uint32_t(s[3]) << 24 | s[2] << 16 | s[1] << 8 | s[0]) << x << "," << y;
        }
      }
      // The frame is 7 pixels wide in a texture of 8, so the first byte of column 7 must still
      // hold 0xEE.
      EXPECT_EQ(texture.Memory()[y * pitch + 7 * texel], 0xEE) << "column 7 stays";
    }
    EXPECT_EQ(texture.Memory()[3 * pitch], 0xEE) << "row 3 stays";
  }
}

}  // namespace
