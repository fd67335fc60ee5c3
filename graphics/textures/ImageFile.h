#pragma once

#include <string>

namespace irr::video {
class IImage;
class IVideoDriver;
}  // namespace irr::video

// Writes the image to the file in the format its extension names, as the 3D
// engine's writers make it, but into a new file beside it that is renamed
// over it once every byte reached the disk: a write that fails (a full disk)
// answers false and leaves an older file as it was, and nothing beside it.
// False too for an extension no writer takes. The caller holds the graphics
// lock.
bool WriteImageFile(irr::video::IVideoDriver* driver, irr::video::IImage* image, const std::string& fileName);
