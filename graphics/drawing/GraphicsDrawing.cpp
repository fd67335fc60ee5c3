// Immediate drawing in screen fractions, texts in the GUI's fonts, the mouse
// cursor, frame statistics and the clipboard.
#include <irrlicht.h>

#include <cmath>
#include <cstdint>

#include "graphics/GraphicsEngine.h"
#include "core/WideString.h"

using namespace irr;

namespace {

int32_t ToPixel(float fraction, int32_t size) { return FractionToPixel(fraction, size); }

// All four sides must be 0, which the clipped rectangle calls take to mean no clipping. An empty
// rectangle anywhere else still counts as a clip.
bool IsZero(const CRect4f& rect) { return rect.x1 == 0 && rect.y1 == 0 && rect.x2 == 0 && rect.y2 == 0; }

}  // namespace

int32_t FractionToPixel(double fraction, int32_t size) {
  // In single precision, as the screen's size times the fraction always was.
  const float pixel = static_cast<float>(size) * static_cast<float>(fraction);
  // Only NaN differs from itself. It is caught here because both range checks below are false for
  // it, and converting it to an integer is undefined.
  if (pixel != pixel) return 0;
  // The limits are applied before the cast, since converting a float that int32_t cannot hold,
  // infinity included, is undefined.
  if (pixel <= -static_cast<float>(kMaxScreenPixel)) return -kMaxScreenPixel;
  if (pixel >= static_cast<float>(kMaxScreenPixel)) return kMaxScreenPixel;
  // The cast cuts toward zero: 0.3 of 1024 is 307.2 and gives 307, and -0.3 gives -307.
  return static_cast<int32_t>(pixel);
}

// Null while there is no device, so one test of the result covers both steps. The drawing methods
// call it with m_lock already held.
video::IVideoDriver* CGraphicsEngine::GetDriver() const {
  IrrlichtDevice* device = m_device.load();
  return device ? device->getVideoDriver() : nullptr;
}

namespace {

core::position2d<s32> Pixel(const CPoint2f& point, int32_t width, int32_t height) {
  return core::position2d<s32>(ToPixel(point.x, width), ToPixel(point.y, height));
}

// Each edge is converted on its own, x by the width and y by the height, so two rectangles that
// share an edge fraction also share its pixel. The corners are not sorted.
core::rect<s32> Pixels(const CRect4f& rect, int32_t width, int32_t height) {
  return core::rect<s32>(ToPixel(rect.x1, width), ToPixel(rect.y1, height), ToPixel(rect.x2, width),
                         ToPixel(rect.y2, height));
}

video::SColor Packed(const CColor& color) { return video::SColor(ToSColor(color)); }

}  // namespace

void CGraphicsEngine::Draw2DLine(const CPoint2f& start, const CPoint2f& end, const CColor& color) {
  CScopedLock lock(m_lock);
  if (video::IVideoDriver* driver = GetDriver())
    driver->draw2DLine(Pixel(start, GetScreenWidth(), GetScreenHeight()),
                       Pixel(end, GetScreenWidth(), GetScreenHeight()), Packed(color));
}

void CGraphicsEngine::Draw2DRectangle(const CRect4f& rect, const CColor& color) {
  CScopedLock lock(m_lock);
  if (video::IVideoDriver* driver = GetDriver())
    driver->draw2DRectangle(Packed(color), Pixels(rect, GetScreenWidth(), GetScreenHeight()));
}

void CGraphicsEngine::Draw2DRectangleClipped(const CRect4f& rect, const CRect4f& clip, const CColor& color) {
  // This branch comes before the lock because Draw2DRectangle takes the lock itself.
  if (IsZero(clip)) return Draw2DRectangle(rect, color);
  CScopedLock lock(m_lock);
  if (video::IVideoDriver* driver = GetDriver()) {
    const core::rect<s32> clipping = Pixels(clip, GetScreenWidth(), GetScreenHeight());
    driver->draw2DRectangle(Packed(color), Pixels(rect, GetScreenWidth(), GetScreenHeight()), &clipping);
  }
}

void CGraphicsEngine::Draw2DRectangleGradient(const CRect4f& rect, const CColor& upperLeft,
                                              const CColor& upperRight, const CColor& lowerLeft,
                                              const CColor& lowerRight) {
  // The clipped version takes the lock and looks up the driver, so neither is done here.
  Draw2DRectangleGradientClipped(rect, CRect4f(), upperLeft, upperRight, lowerLeft, lowerRight);
}

void CGraphicsEngine::Draw2DRectangleGradientClipped(const CRect4f& rect, const CRect4f& clip,
                                                     const CColor& upperLeft, const CColor& upperRight,
                                                     const CColor& lowerLeft, const CColor& lowerRight) {
  CScopedLock lock(m_lock);
  video::IVideoDriver* driver = GetDriver();
  if (driver == nullptr) return;
  // Converted even for an all-zero clip. The pointer passed below is then null, so the driver does
  // not clip at all instead of clipping to an empty rectangle at the origin.
  const core::rect<s32> clipping = Pixels(clip, GetScreenWidth(), GetScreenHeight());
  driver->draw2DRectangle(Pixels(rect, GetScreenWidth(), GetScreenHeight()), Packed(upperLeft),
                          Packed(upperRight), Packed(lowerLeft), Packed(lowerRight),
                          IsZero(clip) ? nullptr : &clipping);
}

void CGraphicsEngine::Draw2DImage(const std::string& textureName, const CPoint2f& position, bool useAlpha) {
  CScopedLock lock(m_lock);
  video::IVideoDriver* driver = GetDriver();
  if (driver == nullptr) return;
  video::ITexture* texture = GetTexture(textureName);
  if (texture == nullptr) return;
  // The source rectangle covers the whole texture, so the image keeps the texture's size in pixels
  // on every screen; only its position scales with the screen. The white colour leaves the
  // texture's own colours as they are.
  const core::dimension2d<u32>& size = texture->getSize();
  driver->draw2DImage(texture, Pixel(position, GetScreenWidth(), GetScreenHeight()),
                      core::rect<s32>(0, 0, static_cast<s32>(size.Width), static_cast<s32>(size.Height)), nullptr,
                      video::SColor(255, 255, 255, 255), useAlpha);
}

void CGraphicsEngine::Draw3DLine(const CVector3f& start, const CVector3f& end, const CColor& color) {
  CScopedLock lock(m_lock);
  video::IVideoDriver* driver = GetDriver();
  if (driver == nullptr) return;
  video::SMaterial material;
  material.AmbientColor = Packed(color);
  material.DiffuseColor = Packed(color);
  // Lighting and fog are turned off so that the scene's lights and fog do not change the colour
  // asked for.
  material.Lighting = false;
  material.FogEnable = false;
  driver->setMaterial(material);
  // The driver may still hold the world transform of the last node drawn, which would move the
  // line. With the identity, the points are taken as world coordinates.
  driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
  driver->draw3DLine(core::vector3df(start.x, start.y, start.z), core::vector3df(end.x, end.y, end.z),
                     Packed(color));
}

void CGraphicsEngine::Draw3DBox(const CVector3f& min, const CVector3f& max, const CColor& color) {
  CScopedLock lock(m_lock);
  video::IVideoDriver* driver = GetDriver();
  if (driver == nullptr) return;
  // Only the transform is set here; the material stays the one the driver already holds.
  driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
  // Not repaired: the corners reach the driver as given.
  core::aabbox3df box;
  box.MinEdge.set(min.x, min.y, min.z);
  box.MaxEdge.set(max.x, max.y, max.z);
  driver->draw3DBox(box, Packed(color));
}

void CGraphicsEngine::Draw3DTriangle(const CVector3f& a, const CVector3f& b, const CVector3f& c,
                                     const CColor& color) {
  CScopedLock lock(m_lock);
  video::IVideoDriver* driver = GetDriver();
  if (driver == nullptr) return;
  // As for the box, the corners are world coordinates and the driver's current material stays in
  // force.
  driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
  driver->draw3DTriangle(core::triangle3df(core::vector3df(a.x, a.y, a.z), core::vector3df(b.x, b.y, b.z),
                                           core::vector3df(c.x, c.y, c.z)),
                         Packed(color));
}

// The one place fonts are taken from the GUI manager.
gui::IGUIFont* CGraphicsEngine::FindAliasedFont(const std::string& alias) {
  // An unknown alias gives null here without reaching GetFont. DrawText and GetTextDimensions call
  // this with m_lock held and use the font before they let it go.
  if (m_device.load() == nullptr || !m_guiManager.HasFontAlias(alias)) return nullptr;
  return m_guiManager.GetFont(alias);
}

void CGraphicsEngine::DrawText(const std::string& fontAlias, const std::string& text, const CColor& color,
                               const CRect4f& rect, bool centreHorizontally, bool centreVertically) {
  CScopedLock lock(m_lock);
  gui::IGUIFont* font = FindAliasedFont(fontAlias);
  if (font == nullptr) return;
  // The temporary CWideString lives until the end of the whole statement, so its pointer stays
  // valid during the draw. The text gets no clip rectangle.
  font->draw(CWideString(text.c_str()).c_str(), Pixels(rect, GetScreenWidth(), GetScreenHeight()), Packed(color),
             centreHorizontally, centreVertically, nullptr);
}

void CGraphicsEngine::GetTextDimensions(const std::string& fontAlias, const std::string& text, float& width,
                                        float& height) {
  CScopedLock lock(m_lock);
  // Set first, so that a missing device or font gives 0 by 0 and not the caller's old values.
  width = height = 0;
  gui::IGUIFont* font = FindAliasedFont(fontAlias);
  if (font == nullptr) return;
  const core::dimension2d<u32> size = font->getDimension(CWideString(text.c_str()).c_str());
  // Turns pixels back into screen fractions, the units DrawText takes: a text 256 pixels wide on a
  // screen of 1024 gives 0.25.
  width = static_cast<float>(size.Width) / static_cast<float>(GetScreenWidth());
  height = static_cast<float>(size.Height) / static_cast<float>(GetScreenHeight());
}

int CGraphicsEngine::GetFrameRate() {
  CScopedLock lock(m_lock);
  // The rate comes from the engine's own counter, not from the driver. The driver is only asked
  // for so that the answer is 0 without a device.
  return GetDriver() ? m_frameRate.GetRate() : 0;
}

int CGraphicsEngine::GetNumberOfTris() {
  CScopedLock lock(m_lock);
  video::IVideoDriver* driver = GetDriver();
  return driver ? static_cast<int>(driver->getPrimitiveCountDrawn()) : 0;
}

void CGraphicsEngine::SetMouseCursorVisible(bool visible) {
  CScopedLock lock(m_lock);
  if (IrrlichtDevice* device = m_device.load())
    if (gui::ICursorControl* cursor = device->getCursorControl()) cursor->setVisible(visible);
}

void CGraphicsEngine::GetMousePosition(float& x, float& y) {
  CScopedLock lock(m_lock);
  // Both stay 0 when there is no device or it has no cursor control.
  x = y = 0;
  if (IrrlichtDevice* device = m_device.load())
    if (gui::ICursorControl* cursor = device->getCursorControl()) {
      // Relative to the window, from 0 at the top left to 1 at the bottom right, so the result is
      // in the same units as the 2D drawing calls.
      const core::position2d<f32> position = cursor->getRelativePosition();
      x = position.X;
      y = position.Y;
    }
}

void CGraphicsEngine::GetMousePositionPixels(int32_t& x, int32_t& y) {
  CScopedLock lock(m_lock);
  x = y = 0;
  if (IrrlichtDevice* device = m_device.load())
    if (gui::ICursorControl* cursor = device->getCursorControl()) {
      const core::position2d<s32> position = cursor->getPosition();
      x = position.X;
      y = position.Y;
    }
}

namespace {

// The window's clipboard operator; the null driver's has no window to ask and
// the 3D engine's would crash on it.
IOSOperator* WindowClipboard(IrrlichtDevice* device) {
  // The null test has to come first, since the second test already calls through the device.
  if (device == nullptr || device->getVideoDriver()->getDriverType() == video::EDT_NULL) return nullptr;
  return device->getOSOperator();
}

}  // namespace

void CGraphicsEngine::WriteClipboard(const std::string& text) {
  CScopedLock lock(m_lock);
  // The text goes to one place only, the window's clipboard or m_clipboard. ReadClipboard chooses
  // in the same way, so text kept in m_clipboard is not seen once a device with a window is there.
  if (IOSOperator* clipboard = WindowClipboard(m_device.load()))
    clipboard->copyToClipboard(text.c_str());
  else
    m_clipboard = text;
}

bool CGraphicsEngine::ReadClipboard(std::string& text) {
  CScopedLock lock(m_lock);
  const c8* held = nullptr;
  if (IOSOperator* clipboard = WindowClipboard(m_device.load()))
    held = clipboard->getTextFromClipboard();
  else
    held = m_clipboard.c_str();
  // Empty text counts as nothing held: the result is false and the caller's string keeps its
  // value.
  if (held == nullptr || *held == '\0') return false;
  // Copied while the lock is held, because the pointer leads into storage of the operator or of
  // m_clipboard, which a later write may change.
  text = held;
  return true;
}
