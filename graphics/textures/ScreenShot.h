#pragma once

namespace irr {
namespace video {
class IImage;
class IVideoDriver;
}  // namespace video
}  // namespace irr

// The frame the engine draws into, as the window shows it: an opaque image
// of red, green and blue (R8G8B8), whatever alpha the drawing left in the
// frame buffer, for the caller to drop. Outside a frame it is the last frame
// drawn; inside a draw phase, the frame as drawn so far. On OpenGL it is read
// from the back buffer, where the frame is drawn: the 3D engine reads the
// front buffer, which Mesa's software renderers leave black. None when the
// driver gives no image (the null driver). The caller holds the graphics lock
// on the thread that draws.
irr::video::IImage* CreateOpaqueScreenShot(irr::video::IVideoDriver* driver);
