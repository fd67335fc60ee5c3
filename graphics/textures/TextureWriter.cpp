/*
 * Converts raw pictures pixel by pixel into texture memory that the caller has already locked.
 * WriteTexture checks its arguments through TextureWriteProblem, then copies one to one in mode 0,
 * or turns modes 1 to 3 into two factors for WriteTextureWithScale. That function enters the
 * graphics lock a second time on the same thread, so the lock must allow this.
 */
#include "graphics/textures/TextureWriter.h"

#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/GraphicsEngine.h"
#include "graphics/video/VideoStreamReader.h"
#include "core/Q47Error.h"

using irr::video::ITexture;

namespace {

enum : int32_t { kA1R5G5B5 = 0, kR8G8B8 = 2, kA8R8G8B8 = 3 };

// Every conversion goes through A8R8G8B8, which loses nothing of the others.
uint32_t ReadPixel(const uint8_t* p, int32_t format) {
  switch (format) {
    case kA1R5G5B5: {
      uint16_t c;
      std::memcpy(&c, p, 2);
      // Each five-bit colour moves to the top of its byte and the low three bits stay 0, so white
      // comes out slightly darker: 0xFFFF gives 0xFFF8F8F8. The single alpha bit becomes 0 or 255.
      return ((c & 0x8000) ? 0xFF000000u : 0u) | uint32_t(c & 0x7C00) << 9 | uint32_t(c & 0x03E0) << 6 |
             uint32_t(c & 0x1F) << 3;
    }
    case kR8G8B8:
      // The bytes are taken as blue, green, red: 0x10, 0x20, 0x30 give 0xFF302010, opaque since
      // the format has no alpha.
      return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    default: {
      uint32_t c;
      std::memcpy(&c, p, 4);
      return c;
    }
  }
}

void WritePixel(uint8_t* p, int32_t format, uint32_t c) {
  if (format == kA1R5G5B5) {
    // Keeps the top bit of alpha, so 128 and above is opaque, and the top five bits of each
    // colour: 0xFF302010 becomes 0x9882.
    uint16_t v = uint16_t((c >> 16 & 0x8000) | (c >> 9 & 0x7C00) | (c >> 6 & 0x03E0) | (c >> 3 & 0x1F));
    std::memcpy(p, &v, 2);
  } else {
    std::memcpy(p, &c, 4);
  }
}

// Texels are stepped by the texture format's own size, so that rows padded
// beyond width × texel size keep their pixels in place.
int TexelSize(int32_t format) { return format == kA1R5G5B5 ? 2 : 4; }

CCriticalSection& WriterGraphicsLock() { return GetGraphicsEngineInstance()->GetLock(); }

}  // namespace

bool ClearTexture(ITexture* texture) {
  const irr::core::dimension2d<irr::u32>& size = texture->getSize();
  if (size.Width == 0 || size.Height == 0) return true;
  void* memory = texture->lock(irr::video::ETLM_WRITE_ONLY);
  if (memory == nullptr) return false;
  // Clears by pitch rather than by width, so any padding at the row ends is cleared too.
  std::memset(memory, 0, static_cast<size_t>(texture->getPitch()) * size.Height);
  texture->unlock();
  texture->regenerateMipMapLevels();
  return true;
}

int GetBytesPerPixel(int32_t format) {
  switch (format) {
    case 0:
    case 1:
      return 2;
    case 2:
      return 3;
    case 3:
      return 4;
    default:
      throw CQ47Error("[CGraphicsEngine::GetBytesPerPixel] Unknown color format", true);
  }
}

// The order of the tests decides which message is given. Format 1 has a byte size but no
// conversion, so it passes the range test and is refused by the one after it. An unknown mode
// returns null before its formats are looked at, as nothing would be written.
const char* TextureWriteProblem(const void* buffer, int32_t format, int32_t textureFormat, int32_t mode) {
  if (!buffer) return "[CGraphicsEngine::WriteTexture] Raw image data not specified";
  const bool targetKnown = textureFormat == kA1R5G5B5 || textureFormat == kA8R8G8B8;
  if (mode >= 1 && mode <= 3) {
    if (format < 0 || format > 3) return "[CGraphicsEngine::GetBytesPerPixel] Unknown color format";
    if (format != kR8G8B8 || !targetKnown)
      return "[CVideoStreamReader::writeToTextureWithScale] Unknown color format";
    return nullptr;
  }
  if (mode != 0) return nullptr;
  if (format < 0 || format > 3) return "[CGraphicsEngine::GetBytesPerPixel] Unknown color format";
  if ((format != kA1R5G5B5 && format != kR8G8B8 && format != kA8R8G8B8) || !targetKnown)
    return "[CVideoStreamReader::writeTexture] Unknown color format";
  return nullptr;
}

// Errors are made before the graphics lock is taken: making one offers it to
// the Error listeners.
void WriteTexture(const void* buffer, uint32_t width, uint32_t height, int32_t format, ITexture* texture,
                  void* memory, int32_t mode, bool flip) {
  if (const char* problem = TextureWriteProblem(buffer, format, texture->getColorFormat(), mode))
    throw CQ47Error(problem, true);
  CScopedLock lock(WriterGraphicsLock());
  const irr::core::dimension2d<irr::u32>& size = texture->getSize();
  if (mode >= 1 && mode <= 3) {
    // For a 100×50 buffer and a 200×200 texture, mode 1 gives 2 and 2 and fills 100 rows; mode 2
    // gives 4 and 4, so only the buffer's left half fits; mode 3 gives 2 and 4. A zero width or
    // height makes no usable factor, but WriteTextureWithScale returns before using it.
    float across = mode == 2 ? float(size.Height) / height : float(size.Width) / width;
    float down = mode == 1 ? float(size.Width) / width : float(size.Height) / height;
    WriteTextureWithScale(buffer, width, height, format, texture, memory, across, down, flip);
    return;
  }
  if (mode != 0) return;

  size_t sourceRow = size_t(width) * GetBytesPerPixel(format);
  int32_t target = texture->getColorFormat();
  int texel = TexelSize(target);
  size_t pitch = texture->getPitch();
  // A row never runs past the pitch, whatever the texture claims as width.
  uint32_t columns = std::min<uint32_t>(std::min<uint32_t>(width, size.Width), uint32_t(pitch / texel));
  uint32_t rows = std::min<uint32_t>(height, size.Height);
  int sourcePixel = GetBytesPerPixel(format);
  const uint8_t* source = static_cast<const uint8_t*>(buffer);
  uint8_t* destination = static_cast<uint8_t*>(memory);
  for (uint32_t y = 0; y < rows; ++y) {
    // Flipping counts from the buffer's last row, not from the last row copied: with 10 rows going
    // into a texture of 4, rows 9, 8, 7 and 6 are read.
    const uint8_t* in = source + (flip ? height - 1 - y : y) * sourceRow;
    uint8_t* out = destination + y * pitch;
    for (uint32_t x = 0; x < columns; ++x) WritePixel(out + x * texel, target, ReadPixel(in + x * sourcePixel, format));
  }
}

void WriteTextureWithScale(const void* buffer, uint32_t width, uint32_t height, int32_t format, ITexture* texture,
                           void* memory, float scaleX, float scaleY, bool flip) {
  // Called only for its throw: a format outside 0 to 3 gets this message, not the one below.
  GetBytesPerPixel(format);
  int32_t target = texture->getColorFormat();
  if (format != kR8G8B8 || (target != kA1R5G5B5 && target != kA8R8G8B8)) {
    throw CQ47Error("[CVideoStreamReader::writeToTextureWithScale] Unknown color format", true);
  }
  if (!buffer) throw CQ47Error("[CGraphicsEngine::WriteTexture] Raw image data not specified", true);
  CScopedLock lock(WriterGraphicsLock());
  // Written as a negated comparison so that NaN is refused along with 0 and negative factors; the
  // divisions below need both factors positive.
  if (!(scaleX > 0) || !(scaleY > 0) || width == 0 || height == 0) return;
  const irr::core::dimension2d<irr::u32>& size = texture->getSize();
  // Limited while still a double, because converting a value too large for uint32_t is undefined.
  // A part column is dropped: 10 pixels at 1.25 give 12.
  uint32_t columns = uint32_t(std::min<double>(std::trunc(double(scaleX) * width), size.Width));
  uint32_t rows = uint32_t(std::min<double>(std::trunc(double(scaleY) * height), size.Height));
  float stepX = 1.0f / scaleX;
  float stepY = 1.0f / scaleY;
  int texel = TexelSize(target);
  size_t pitch = texture->getPitch();
  // The pitch bounds the columns as well, so that a row cannot spill into the next.
  columns = std::min<uint32_t>(columns, uint32_t(pitch / texel));
  size_t sourceRow = size_t(width) * 3;
  const uint8_t* source = static_cast<const uint8_t*>(buffer);
  uint8_t* destination = static_cast<uint8_t*>(memory);
  for (uint32_t i = 0; i < rows; ++i) {
    // Steps back through the inverse factor and truncates: at factor 2, rows 0 to 3 read source
    // rows 0, 0, 1, 1. The limit catches a float product that rounds up to the height.
    uint32_t row = std::min<uint32_t>(uint32_t(i * stepY), height - 1);
    const uint8_t* in = source + (flip ? height - 1 - row : row) * sourceRow;
    uint8_t* out = destination + i * pitch;
    for (uint32_t j = 0; j < columns; ++j) {
      uint32_t column = std::min<uint32_t>(uint32_t(j * stepX), width - 1);
      WritePixel(out + j * texel, target, ReadPixel(in + column * 3, kR8G8B8));
    }
  }
}

void CVideoStreamReader::writeToTextureWithScale(const void* buffer, uint32_t width, uint32_t height, int32_t format,
                                                 ITexture* texture, void* memory, float scaleX, float scaleY,
                                                 bool flip) {
  WriteTextureWithScale(buffer, width, height, format, texture, memory, scaleX, scaleY, flip);
}
