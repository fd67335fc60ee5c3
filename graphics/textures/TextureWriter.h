#pragma once

#include <cstdint>

namespace irr {
namespace video {
class ITexture;
}
}  // namespace irr

// Copying whole pictures (raw pixel buffers, decoded video frames) into
// locked texture memory, with conversion between the 3D engine's colour
// formats (source 0 A1R5G5B5, 2 R8G8B8 or 3 A8R8G8B8; texture 0 or 3), an
// optional vertical flip (the buffer's last row lands in the texture's first)
// and scaling. Source rows are packed: width × bytes per pixel. Both writers
// take the graphics lock; they keep no state of their own.

// Sets every byte of the texture to 0 (its mip-map levels follow): the
// driver hands a new texture memory it never cleared, which may still hold
// a freed texture's pixels. False when the texture has pixels but cannot be
// locked. The caller holds the graphics lock.
bool ClearTexture(irr::video::ITexture* texture);

// 2, 3 or 4 for the formats 0 and 1, 2, 3; throws CQ47Error otherwise.
int GetBytesPerPixel(int32_t format);

// The message WriteTexture would throw for these formats and mode, or null
// when it would write.
const char* TextureWriteProblem(const void* buffer, int32_t format, int32_t textureFormat, int32_t mode);

// Scale mode 0 copies as many columns and rows as both hold; 1 scales both
// axes by the texture's width over the buffer's, 2 by the heights, 3 each
// axis to fit; other modes write nothing. Throws CQ47Error for a missing
// buffer or formats it cannot convert; pixels already written stay.
void WriteTexture(const void* buffer, uint32_t width, uint32_t height, int32_t format, irr::video::ITexture* texture,
                  void* memory, int32_t mode, bool flip);

// Nearest-pixel scaling of an R8G8B8 buffer by the factors; throws CQ47Error
// for any other source format.
void WriteTextureWithScale(const void* buffer, uint32_t width, uint32_t height, int32_t format,
                           irr::video::ITexture* texture, void* memory, float scaleX, float scaleY, bool flip);
