#pragma once

#include <irrlicht.h>

// The video driver's table of texture names is the scripts' space of names:
// every name a script gives is looked up there (textureLock, createTexture,
// materials ...). A texture the host makes for itself (a render target's, a
// level's lightmaps) leaves that table as it is made, and the one reference
// left is its maker's, which drops it while the driver lives.
inline irr::video::ITexture* KeepOutOfTextureNames(irr::video::IVideoDriver* driver,
                                                    irr::video::ITexture* texture) {
  if (texture == nullptr) return nullptr;
  texture->grab();
  driver->removeTexture(texture);
  return texture;
}
