/*
 * Runs WriteTexture on small pictures and checks which source pixel lands in each texel, what
 * stays unwritten and which errors are thrown. FakeTexture stands in for a driver's texture, so no
 * device is needed. Its memory reads 0xEE until written, and the tests rely on that to spot
 * untouched texels.
 */
#include <gtest/gtest.h>

#include <string>

#include "FakeTexture.h"
#include "graphics/textures/TextureWriter.h"
#include "graphics/video/VideoStreamReader.h"
#include "core/Q47Error.h"

namespace {

// Gives the message of the error thrown, or an empty string when the write goes through. The 64
// bytes leave 16 for each of the 2 × 2 pixels, enough for every format tried.
std::string WriteError(int32_t format, irr::video::ECOLOR_FORMAT target, int32_t mode) {
  FakeTexture texture(4, 4, target, 16);
  std::string buffer(64, '\x10');
  try {
    WriteTexture(buffer.data(), 2, 2, format, &texture, texture.Memory(), mode, false);
  } catch (const CQ47Error& e) {
    return e.what();
  }
  return "";
}

TEST(TextureWriter, CopiesClipToTheSmallerOfBufferAndTexture) {
  // 6 × 3 R8G8B8 into a 4 × 4 texture: columns 0-3 of rows 0-2.
  std::string buffer;
  // Bytes run blue, green, red. Pixel 8 (row 1, column 2) holds 8, 108, 208 and must become
  // 0xFFD06C08.
  for (int i = 0; i < 6 * 3; ++i) buffer += std::string{char(i), char(i + 100), char(i + 200)};
  for (bool flip : {false, true}) {
    FakeTexture texture(4, 4, irr::video::ECF_A8R8G8B8, 16);
    WriteTexture(buffer.data(), 6, 3, 2, &texture, texture.Memory(), 0, flip);
    for (int y = 0; y < 3; ++y) {
      // Flipping mirrors the three copied rows, not the texture's four: source row 2 goes to row
      // 0, and row 3 stays untouched either way.
      int row = flip ? 2 - y : y;
      for (int x = 0; x < 4; ++x) {
        int i = row * 6 + x;
        EXPECT_EQ(texture.Pixel32(x, y), 0xFF000000u | uint32_t(uint8_t(i + 200)) << 16 | uint32_t(i + 100) << 8 | i);
      }
    }
    EXPECT_EQ(texture.Pixel32(0, 3), 0xEEEEEEEEu);
  }
}

TEST(TextureWriter, ScaleModesStretchByTheTexturesSize) {
  std::string buffer;
  // Blue and green hold the low 16 bits of the pixel's index, so a texel tells where it was read
  // from.
  for (int i = 0; i < 320 * 240; ++i) buffer += std::string{char(i), char(i >> 8), char(1)};
  FakeTexture texture(512, 512, irr::video::ECF_A8R8G8B8, 512 * 4);
  WriteTexture(buffer.data(), 320, 240, 2, &texture, texture.Memory(), 1, false);
  // 1.6 on both axes: 512 columns, 384 rows.
  EXPECT_NE(texture.Pixel32(511, 383), 0xEEEEEEEEu);
  EXPECT_EQ(texture.Pixel32(0, 384), 0xEEEEEEEEu);
  // 511 / 1.6 and 383 / 1.6 give column 319 and row 239, which is pixel 76799 (0x12BFF), so the
  // texel is 0xFF012BFF.
  int source = 239 * 320 + 319;  // nearest pixel of the last texel
  EXPECT_EQ(texture.Pixel32(511, 383), 0xFF010000u | uint32_t(uint8_t(source >> 8)) << 8 | uint8_t(source));

  // Mode 3 fits each axis by itself: 4 × 4 is widened to 8 columns and squeezed to 2 rows, so the
  // last texel is written.
  FakeTexture fit(8, 2, irr::video::ECF_A1R5G5B5, 16);
  WriteTexture(buffer.data(), 4, 4, 2, &fit, fit.Memory(), 3, false);
  EXPECT_NE(fit.Pixel16(7, 1), 0xEEEE);
}

TEST(TextureWriter, FormatsItCannotConvertAreRefused) {
  struct Case {
    int32_t format;
    irr::video::ECOLOR_FORMAT target;
    int32_t mode;
    const char* message;
  };
  // Source format, target format and mode each matter: format 2 is refused for an R8G8B8 target,
  // and the messages differ by the step that refuses. Mode 9 throws nothing.
  const Case cases[] = {
      {1, irr::video::ECF_A8R8G8B8, 0, "[CVideoStreamReader::writeTexture] Unknown color format"},
      {7, irr::video::ECF_A8R8G8B8, 0, "[CGraphicsEngine::GetBytesPerPixel] Unknown color format"},
      {2, irr::video::ECF_R8G8B8, 0, "[CVideoStreamReader::writeTexture] Unknown color format"},
      {3, irr::video::ECF_A8R8G8B8, 1, "[CVideoStreamReader::writeToTextureWithScale] Unknown color format"},
      {2, irr::video::ECF_A8R8G8B8, 0, ""},
      {0, irr::video::ECF_A8R8G8B8, 9, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WriteError(c.format, c.target, c.mode), c.message) << c.format;

  FakeTexture texture(4, 4, irr::video::ECF_A8R8G8B8, 16);
  EXPECT_THROW(WriteTexture(nullptr, 2, 2, 2, &texture, texture.Memory(), 0, false), CQ47Error);
}

// Degenerate sizes write nothing, and no row runs past the texture's pitch.
TEST(TextureWriter, EmptyPicturesAndNarrowPitchesStayInsideTheMemory) {
  struct Case {
    irr::u32 width, height, pitch;
    uint32_t sourceWidth, sourceHeight;
    int32_t mode;
    size_t changed;  // bytes of the texture's memory written
  };
  // A pitch of 8 bytes holds two texels, so two rows take 16 bytes though the texture is 4 wide.
  // With a pitch of 20, each row gets 16 bytes and its last 4 stay untouched.
  const Case cases[] = {
      {0, 4, 0, 4, 4, 0, 0},   {0, 4, 0, 4, 4, 1, 0},   {4, 4, 16, 0, 4, 0, 0}, {4, 4, 16, 4, 0, 3, 0},
      {4, 4, 16, 0, 0, 2, 0},  {4, 2, 8, 4, 2, 0, 16},  {4, 2, 8, 2, 2, 1, 16}, {4, 2, 20, 4, 2, 0, 32},
  };
  // Written bytes are 0x01 or the alpha 0xFF, never 0xEE, so counting bytes that differ from 0xEE
  // counts the writes exactly.
  const std::string buffer(4 * 4 * 3, '\x01');
  for (const Case& c : cases) {
    FakeTexture texture(c.width, c.height, irr::video::ECF_A8R8G8B8, c.pitch);
    WriteTexture(buffer.data(), c.sourceWidth, c.sourceHeight, 2, &texture, texture.Memory(), c.mode, false);
    size_t changed = 0;
    for (size_t i = 0; i < size_t(c.pitch) * c.height; ++i) changed += texture.Memory()[i] != 0xEE;
    EXPECT_EQ(c.changed, changed) << c.width << "x" << c.height << " pitch " << c.pitch << " mode " << c.mode;
  }
}

TEST(TextureWriter, ScreenPictureIntoASmallerSquareTexture) {
  std::string buffer(640 * 480 * 3, '\0');
  // The mark wraps at 256: row 479 holds 223, and the first texel must be 0xFF0000DF.
  for (size_t row = 0; row < 480; ++row) buffer[row * 640 * 3] = char(row);  // blue of column 0 marks the row
  FakeTexture texture(512, 512, irr::video::ECF_A8R8G8B8, 512 * 4);
  WriteTexture(buffer.data(), 640, 480, 2, &texture, texture.Memory(), 0, true);
  EXPECT_EQ(0xFF000000u | uint8_t(479), texture.Pixel32(0, 0)) << "the last row lands in row 0";
  EXPECT_EQ(0xFF000000u, texture.Pixel32(511, 479));
  EXPECT_EQ(0xEEEEEEEEu, texture.Pixel32(0, 480));
}

}  // namespace
