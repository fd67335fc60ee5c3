// The pixel writers and the single-pixel reads and writes over a texture in
// plain memory whose size, pitch and format come from the input, as do the
// source picture, its format, the scale mode and the flip. The source is
// always as long as its size says, as scripts' data is checked to be. Every
// outcome but pixels written or a CQ47Error is a fault.
#include <cstdint>
#include <cstring>
#include <string>

#include "../graphics/FakeTexture.h"
#include "graphics/GraphicsEngine.h"
#include "graphics/textures/TextureWriter.h"
#include "core/Q47Error.h"

namespace {

const irr::video::ECOLOR_FORMAT kFormats[] = {irr::video::ECF_A1R5G5B5, irr::video::ECF_R5G6B5,
                                              irr::video::ECF_R8G8B8, irr::video::ECF_A8R8G8B8,
                                              irr::video::ECF_R16F};

struct Reader {
  const uint8_t* data;
  size_t size;
  uint8_t Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const uint32_t width = in.Byte() % 40, height = in.Byte() % 40;
  const irr::video::ECOLOR_FORMAT format = kFormats[in.Byte() % 5];
  const uint32_t pitch = in.Byte() % 170;
  const uint32_t sourceWidth = in.Byte() % 50, sourceHeight = in.Byte() % 50;
  const int32_t sourceFormat = static_cast<int32_t>(in.Byte() % 6);
  const int32_t mode = static_cast<int32_t>(in.Byte() % 5);
  const bool flip = in.Byte() & 1;
  const int x = static_cast<int8_t>(in.Byte()), y = static_cast<int8_t>(in.Byte());
  const CColor color(in.Byte(), in.Byte(), in.Byte(), in.Byte());

  FakeTexture texture(width, height, format, pitch);
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CColor read;
  engine->SetTexturePixel(&texture, texture.Memory(), CPoint2i(x, y), color);
  engine->GetTexturePixel(&texture, texture.Memory(), CPoint2i(x, y), read);

  int bytes = 4;
  try {
    bytes = GetBytesPerPixel(sourceFormat);
  } catch (const CQ47Error&) {
  }
  const size_t needed = size_t(sourceWidth) * sourceHeight * bytes;
  if (in.size < needed) return 0;
  // A copy of exactly the needed length, so reading past it is caught.
  std::string source(reinterpret_cast<const char*>(in.data), needed);
  try {
    WriteTexture(source.data(), sourceWidth, sourceHeight, sourceFormat, &texture, texture.Memory(), mode, flip);
  } catch (const CQ47Error&) {
  }
  return 0;
}
