/*
 * Finds the size a texture had before the driver fitted it. Only the two software drivers go
 * through the map, which RememberMade or a first read of the file fills; for the others the
 * texture's own original size is the answer.
 */
#include "graphics/textures/TextureFileSizes.h"

#include <irrlicht.h>

using namespace irr;

namespace {

CPoint2i ToPoint(const core::dimension2d<u32>& size) {
  return CPoint2i(static_cast<int>(size.Width), static_cast<int>(size.Height));
}

}  // namespace

bool CTextureFileSizes::FitsTextures(video::IVideoDriver* driver) {
  const video::E_DRIVER_TYPE type = driver->getDriverType();
  return type == video::EDT_BURNINGSVIDEO || type == video::EDT_SOFTWARE;
}

void CTextureFileSizes::RememberMade(video::ITexture* texture, const CPoint2i& size) {
  m_sizes[texture] = Entry{texture->getName().getPath().c_str(), size};
}

CPoint2i CTextureFileSizes::OriginalSize(video::IVideoDriver* driver, video::ITexture* texture) {
  if (driver == nullptr || !FitsTextures(driver)) return ToPoint(texture->getOriginalSize());
  const std::string name = texture->getName().getPath().c_str();
  const auto found = m_sizes.find(texture);
  // An entry whose name differs is passed over, then overwritten below if the file can be read.
  if (found != m_sizes.end() && found->second.name == name) return found->second.size;
  // Render targets, fonts and textures made from images have no file; the
  // driver's size is all there is.
  video::IImage* image = driver->createImageFromFile(texture->getName().getPath());
  // Nothing is stored here, so the next call tries the file again.
  if (image == nullptr) return ToPoint(texture->getOriginalSize());
  const CPoint2i size = ToPoint(image->getDimension());
  image->drop();
  m_sizes[texture] = Entry{name, size};
  return size;
}
