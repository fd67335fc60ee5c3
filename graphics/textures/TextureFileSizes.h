#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/ValueTypes.h"

namespace irr {
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr

// The sizes textures had before a video driver fitted them to sizes of its
// own (the software renderer keeps powers of two no larger than the image,
// and its textures report the fitted size as their original one): the size
// of the image file, read once when first asked, or the size a texture was
// made with. Entries carry the texture's name, so that a texture made where
// a removed one was is not taken for it. The caller holds the graphics lock.
class CTextureFileSizes {
 public:
  // Whether the driver's textures report a fitted size as their original one.
  static bool FitsTextures(irr::video::IVideoDriver* driver);
  // The size a texture was made with.
  void RememberMade(irr::video::ITexture* texture, const CPoint2i& size);
  // The texture's size before fitting: remembered, or read from the file it
  // was loaded from; the driver's original size for a texture of neither.
  CPoint2i OriginalSize(irr::video::IVideoDriver* driver, irr::video::ITexture* texture);
  // Forgets every texture, as the driver's textures go.
  void Clear() { m_sizes.clear(); }

 private:
  struct Entry {
    std::string name;
    CPoint2i size;
  };
  std::map<const irr::video::ITexture*, Entry> m_sizes;
};
