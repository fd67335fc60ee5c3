// Textures and meshes by name, texture descriptions, locks and single pixels.
#include <irrlicht.h>

#include <cstring>

#include "graphics/GraphicsEngine.h"
#include "graphics/levels/LevelMeshes.h"
#include "graphics/textures/TextureLocks.h"
#include "graphics/textures/TextureWriter.h"
#include "host/app/Application.h"
#include "host/app/MissingFileWarning.h"

using namespace irr;

namespace {

// The device's logger says nothing while one lives: for attempts that are
// expected to fail.
class CQuietLogger {
 public:
  explicit CQuietLogger(IrrlichtDevice* device) : m_logger(device->getLogger()), m_level(m_logger->getLogLevel()) {
    m_logger->setLogLevel(ELL_NONE);
  }
  // Puts back the level that was found, not a fixed one, on each way out of the scope. Uses can
  // nest: the inner one finds and restores ELL_NONE, the outer one the original level.
  ~CQuietLogger() { m_logger->setLogLevel(m_level); }
  CQuietLogger(const CQuietLogger&) = delete;
  CQuietLogger& operator=(const CQuietLogger&) = delete;

 private:
  ILogger* m_logger;
  ELOG_LEVEL m_level;
};

}  // namespace

video::ITexture* CGraphicsEngine::GetTexture(const std::string& name) {
  CScopedLock lock(m_lock);
  IrrlichtDevice* device = m_device.load();
  if (device == nullptr) return nullptr;
  video::IVideoDriver* driver = device->getVideoDriver();
  CQuietLogger quiet(device);
  // The driver answers from its table or loads the file, and keeps the reference, so callers must
  // not drop the texture. The name is tried as given before FindFile searches for it.
  video::ITexture* texture = driver->getTexture(name.c_str());
  if (texture == nullptr) {
    const std::string path = GetApplicationInstance()->FindFile(name);
    if (!path.empty()) texture = driver->getTexture(path.c_str());
    // A render target's id is asked here first and is no file.
    else if (m_renderTargets.count(name) == 0) WarnFileNotFound("Texture", name);
  }
  return texture;
}

scene::IAnimatedMesh* CGraphicsEngine::GetMesh(const std::string& name) {
  CScopedLock lock(m_lock);
  IrrlichtDevice* device = m_device.load();
  return device ? GetSceneMesh(device, m_modelFiles, name) : nullptr;
}

bool CGraphicsEngine::CreateTexture(const std::string& name, const CPoint2f& size, int format) {
  CScopedLock lock(m_lock);
  IrrlichtDevice* device = m_device.load();
  // Only the four formats scripts know; others would make textures no pixel
  // function can read.
  if (device == nullptr || format < 0 || format > 3) return false;
  video::IVideoDriver* driver = device->getVideoDriver();
  const float screenWidth = static_cast<float>(GetScreenWidth());
  const float screenHeight = static_cast<float>(GetScreenHeight());
  // Below 1 a component is a share of the screen: 0.5 on a screen 800 wide asks for 400 pixels,
  // while 1 asks for a single pixel.
  float width = size.x < 1 ? size.x * screenWidth : size.x;
  float height = size.y < 1 ? size.y * screenHeight : size.y;
  // Written as !(width > 0) so that NaN is caught along with zero and negatives. Those, and
  // anything wider than the screen, become the full screen width.
  if (!(width > 0) || width > screenWidth) width = screenWidth;
  if (!(height > 0) || height > screenHeight) height = screenHeight;
  const core::dimension2d<u32> asked(static_cast<u32>(width), static_cast<u32>(height));
  // A name that already finds a texture would go on finding that one, and
  // the new texture could never be reached. Looked up as the driver looks
  // names up: as a path, then as given.
  const io::path path = device->getFileSystem()->getAbsolutePath(name.c_str());
  // findTexture searches only textures the driver already has, so a mere file of this name on disk
  // does not stop the creation.
  if (driver->findTexture(path) != nullptr || driver->findTexture(name.c_str()) != nullptr) return false;
  video::ITexture* texture = driver->addTexture(asked, name.c_str(), static_cast<video::ECOLOR_FORMAT>(format));
  if (texture == nullptr) return false;
  // Removing the texture frees its name again; otherwise the check above would refuse later
  // attempts at it.
  if (!ClearTexture(texture)) {
    driver->removeTexture(texture);
    return false;
  }
  if (CTextureFileSizes::FitsTextures(driver))
    m_textureFileSizes.RememberMade(texture, CPoint2i(static_cast<int>(asked.Width), static_cast<int>(asked.Height)));
  return true;
}

CPoint2i CGraphicsEngine::GetTextureOriginalSize(video::ITexture* texture) {
  CScopedLock lock(m_lock);
  IrrlichtDevice* device = m_device.load();
  if (device == nullptr) return m_textureFileSizes.OriginalSize(nullptr, texture);
  // A texture without file is no error.
  CQuietLogger quiet(device);
  return m_textureFileSizes.OriginalSize(device->getVideoDriver(), texture);
}

CPoint2i CGraphicsEngine::GetTextureSize(video::ITexture* texture) {
  const core::dimension2d<u32>& size = texture->getSize();
  return CPoint2i(static_cast<int>(size.Width), static_cast<int>(size.Height));
}

int CGraphicsEngine::GetTexturePitch(video::ITexture* texture) { return static_cast<int>(texture->getPitch()); }
int CGraphicsEngine::GetTextureColorFormat(video::ITexture* texture) { return texture->getColorFormat(); }
bool CGraphicsEngine::GetTextureMipMapsExist(video::ITexture* texture) { return texture->hasMipMaps(); }

bool CGraphicsEngine::RegenerateTextureMipMaps(video::ITexture* texture) {
  CScopedLock lock(m_lock);
  if (!texture->hasMipMaps()) return false;
  texture->regenerateMipMapLevels();
  return true;
}

void* CGraphicsEngine::LockTexture(video::ITexture* texture) {
  // The engine lock covers only this call, while the texture stays locked until UnlockTexture. The
  // pointer returned is what the pixel functions take as memory.
  CScopedLock lock(m_lock);
  return texture->lock();
}

void CGraphicsEngine::UnlockTexture(video::ITexture* texture) {
  CScopedLock lock(m_lock);
  texture->unlock();
  // Comes after the unlock because the smaller levels are computed from the finished top level;
  // without it they would go on showing the old pixels.
  texture->regenerateMipMapLevels();
}

namespace {

// Where the pixel starts in locked memory, or null when it lies outside the
// texture or beyond a row of its pitch.
uint8_t* PixelAddress(video::ITexture* texture, void* memory, const CPoint2i& pixel, int bytes) {
  // Signs are tested before the casts, as -1 would turn into a huge unsigned number. With 4 pixels
  // of 3 bytes and a pitch of 12, pixel (3, 0) ends at byte 12 and passes, and pixel (2, 1) starts
  // at 12 + 6 = 18.
  const core::dimension2d<u32>& size = texture->getSize();
  const uint64_t pitch = texture->getPitch();
  if (memory == nullptr || pixel.x < 0 || pixel.y < 0 || static_cast<uint64_t>(pixel.x) >= size.Width ||
      static_cast<uint64_t>(pixel.y) >= size.Height || (static_cast<uint64_t>(pixel.x) + 1) * bytes > pitch)
    return nullptr;
  return static_cast<uint8_t*>(memory) + static_cast<uint64_t>(pixel.y) * pitch +
         static_cast<uint64_t>(pixel.x) * bytes;
}

int PixelBytes(int format) { return format == 2 ? 3 : format == 3 ? 4 : 2; }

// Truncates: 0.5 gives 127.5 and so 127. The step through int32_t matters because converting a
// float too large for uint8_t straight to it is undefined.
uint8_t Byte(float channel) { return static_cast<uint8_t>(static_cast<int32_t>(channel * 255.0f)); }

}  // namespace

bool CGraphicsEngine::GetTexturePixel(video::ITexture* texture, void* memory, const CPoint2i& pixel,
                                      CColor& color) {
  CScopedLock lock(m_lock);
  const int format = texture->getColorFormat();
  // Other formats must stop here, since PixelBytes would count them as 2 bytes.
  if (format < 0 || format > 3) return false;
  const uint8_t* p = PixelAddress(texture, memory, pixel, PixelBytes(format));
  if (p == nullptr) return false;
  uint32_t c = 0;
  if (format == 0 || format == 1) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    // Moves each field to the top of its byte and leaves the low bits zero: full red in format 0
    // is 0x7C00, shifted by 9 to 0xF80000, which reads as 248 rather than 255. The single alpha
    // bit becomes 0 or 255; format 1 has none and reads 255.
    c = format == 0 ? ((v & 0x8000) ? 0xFF000000u : 0u) | uint32_t(v & 0x7C00) << 9 | uint32_t(v & 0x03E0) << 6 |
                          uint32_t(v & 0x1F) << 3
                    : 0xFF000000u | uint32_t(v & 0xF800) << 8 | uint32_t(v & 0x07E0) << 5 | uint32_t(v & 0x1F) << 3;
  } else if (format == 2) {
    c = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  } else {
    std::memcpy(&c, p, 4);
  }
  color = CColor(static_cast<float>(c >> 16 & 0xFF), static_cast<float>(c >> 8 & 0xFF),
                 static_cast<float>(c & 0xFF), static_cast<float>(c >> 24 & 0xFF));
  return true;
}

bool CGraphicsEngine::SetTexturePixel(video::ITexture* texture, void* memory, const CPoint2i& pixel,
                                      const CColor& color) {
  CScopedLock lock(m_lock);
  const int format = texture->getColorFormat();
  if (format < 0 || format > 3) return false;
  uint8_t* p = PixelAddress(texture, memory, pixel, PixelBytes(format));
  if (p == nullptr) return false;
  const uint8_t r = Byte(color.GetR()), g = Byte(color.GetG()), b = Byte(color.GetB()), a = Byte(color.GetA());
  if (format == 0 || format == 1) {
    // Keeps the top five bits of each colour and the top bit of alpha: opaque red (255, 0, 0, 255)
    // packs to 0xFC00.
    uint16_t v = uint16_t((a & 0x80) << 8 | (r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3);
    // Turns 1-5-5-5 into 5-6-5 by moving red and green up one bit; the alpha bit falls off the
    // 16-bit value. 0xFC00 becomes 0xF800, and green 255 becomes 62 of 63, as its lowest bit stays
    // 0.
    if (format == 1) v = uint16_t(((v & 0xFFE0) << 1) | (v & 0x1F));
    std::memcpy(p, &v, 2);
  } else {
    p[0] = b;
    p[1] = g;
    p[2] = r;
    // Format 2 has three bytes a pixel, so a fourth would overwrite the start of the next one.
    if (format == 3) p[3] = a;
  }
  return true;
}

// The leading :: picks the free function; without it this member would call itself endlessly.
void CGraphicsEngine::WriteTexture(const void* buffer, uint32_t width, uint32_t height, int32_t format,
                                   video::ITexture* texture, void* memory, int32_t mode, bool flip) {
  ::WriteTexture(buffer, width, height, format, texture, memory, mode, flip);
}

int CGraphicsEngine::GetBytesPerPixel(int32_t format) { return ::GetBytesPerPixel(format); }

namespace {

// Without a driver the setting is dropped, and GetFlag then answers false.
void SetFlag(video::IVideoDriver* driver, video::E_TEXTURE_CREATION_FLAG flag, bool on) {
  if (driver != nullptr) driver->setTextureCreationFlag(flag, on);
}

bool GetFlag(video::IVideoDriver* driver, video::E_TEXTURE_CREATION_FLAG flag) {
  return driver != nullptr && driver->getTextureCreationFlag(flag);
}

}  // namespace

void CGraphicsEngine::SetTextureQualityOptimized(bool on) {
  CScopedLock lock(m_lock);
  SetFlag(GetDriver(), video::ETCF_OPTIMIZED_FOR_QUALITY, on);
}
// The driver treats the quality and speed flags as alternatives: turning one on turns the other
// off. Either affects only textures created afterwards.
void CGraphicsEngine::SetTextureSpeedOptimized(bool on) {
  CScopedLock lock(m_lock);
  SetFlag(GetDriver(), video::ETCF_OPTIMIZED_FOR_SPEED, on);
}
void CGraphicsEngine::SetTextureMipMapping(bool on) {
  CScopedLock lock(m_lock);
  SetFlag(GetDriver(), video::ETCF_CREATE_MIP_MAPS, on);
}
bool CGraphicsEngine::GetTextureQualityOptimized() {
  CScopedLock lock(m_lock);
  return GetFlag(GetDriver(), video::ETCF_OPTIMIZED_FOR_QUALITY);
}
bool CGraphicsEngine::GetTextureSpeedOptimized() {
  CScopedLock lock(m_lock);
  return GetFlag(GetDriver(), video::ETCF_OPTIMIZED_FOR_SPEED);
}
bool CGraphicsEngine::GetTextureMipMapping() {
  CScopedLock lock(m_lock);
  return GetFlag(GetDriver(), video::ETCF_CREATE_MIP_MAPS);
}
