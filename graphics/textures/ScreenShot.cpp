/*
 * Gets the drawn frame as an R8G8B8 image by one of two routes: straight from OpenGL's back
 * buffer, or through the driver's own screenshot, converted when its format differs. The finished
 * image carries one reference, which passes to the caller.
 */
#include "graphics/textures/ScreenShot.h"

#include <irrlicht.h>

#include <GL/gl.h>

#include <cstring>
#include <vector>

using namespace irr;

namespace {

// The back buffer's pixels, rows top to bottom as images hold them.
video::IImage* ReadOpenGlBackBuffer(video::IVideoDriver* driver) {
  const core::dimension2d<u32> size = driver->getScreenSize();
  if (size.Width == 0 || size.Height == 0) return nullptr;
  video::IImage* image = driver->createImage(video::ECF_R8G8B8, size);
  if (image == nullptr) return nullptr;
  GLint readBuffer = GL_BACK, alignment = 4;
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glReadBuffer(GL_BACK);
  // Packs rows without padding: at an alignment of 4, a row of 5 pixels (15 bytes) would be
  // written 16 bytes apart.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  auto* pixels = static_cast<u8*>(image->lock());
  glReadPixels(0, 0, static_cast<GLsizei>(size.Width), static_cast<GLsizei>(size.Height), GL_RGB, GL_UNSIGNED_BYTE,
               pixels);
  // Only noted here, so that the OpenGL state is restored and the image unlocked before a failure
  // returns.
  const bool failed = glGetError() != GL_NO_ERROR;
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  glReadBuffer(static_cast<GLenum>(readBuffer));
  // OpenGL gives the bottom row first.
  const u32 pitch = image->getPitch();
  std::vector<u8> row(pitch);
  // Swaps rows from both ends inwards: of 5 rows, 0 with 4, then 1 with 3, and the middle one
  // stays.
  for (u32 top = 0, bottom = size.Height - 1; top < bottom; ++top, --bottom) {
    std::memcpy(row.data(), pixels + top * pitch, pitch);
    std::memcpy(pixels + top * pitch, pixels + bottom * pitch, pitch);
    std::memcpy(pixels + bottom * pitch, row.data(), pitch);
  }
  image->unlock();
  if (failed) {
    image->drop();
    return nullptr;
  }
  return image;
}

}  // namespace

video::IImage* CreateOpaqueScreenShot(video::IVideoDriver* driver) {
  if (driver->getDriverType() == video::EDT_OPENGL) return ReadOpenGlBackBuffer(driver);
  video::IImage* shot = driver->createScreenShot();
  if (shot == nullptr || shot->getColorFormat() == video::ECF_R8G8B8) return shot;
  // Without its alpha: the window shows the colours whatever the alpha.
  video::IImage* opaque = driver->createImage(video::ECF_R8G8B8, shot->getDimension());
  if (opaque != nullptr) shot->copyTo(opaque);
  // Dropped even when no opaque image could be made, so a null result leaks nothing.
  shot->drop();
  return opaque;
}
