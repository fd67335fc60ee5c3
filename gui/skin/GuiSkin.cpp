/*
 * Draws GUI controls in a shaded style and stores the colours, sizes, labels, fonts and icons that
 * go with it. The setters fill the tables and the draw methods read them at each call, so a change
 * shows the next time a control is drawn. A control whose id has an image gets that texture tiled
 * over its area in place of the gradient. Fonts, sprite bank and textures are shared objects, held
 * by references taken with grab and given back with drop. Without a video driver the panes, tabs
 * and rectangles are not drawn.
 */
#include "gui/skin/GuiSkin.h"

#include <irrlicht.h>

#include <algorithm>

#include "gui/GuiManager.h"
#include "gui/ScreenUnits.h"

using namespace irr;
using namespace irr::gui;
using video::SColor;
typedef core::rect<s32> Rect;

namespace {

// Channel by channel, each product truncated.
SColor Blend(SColor a, float weightA, SColor b, float weightB) {
  // Truncating each product by itself can lose one step: 101 and 51 at weights 0.6 and 0.4 give 60
  // + 20 = 80, not 81. Weights that add up to 1 keep the result within 0 to 255.
  auto channel = [&](u32 x, u32 y) { return static_cast<u32>(static_cast<s32>(x * weightA) + static_cast<s32>(y * weightB)); };
  return SColor(channel(a.getAlpha(), b.getAlpha()), channel(a.getRed(), b.getRed()),
                channel(a.getGreen(), b.getGreen()), channel(a.getBlue(), b.getBlue()));
}

// Mixes a fifth of the colour with four fifths of opaque black. Red 100 becomes 20, while alpha
// 255 stays 255 and alpha 0 rises to 204, so the result is never fainter than that.
SColor Darkened(SColor c) {
  return SColor(static_cast<u32>(static_cast<s32>(0.2f * c.getAlpha() + 204)), static_cast<u32>(0.2f * c.getRed()),
                static_cast<u32>(0.2f * c.getGreen()), static_cast<u32>(0.2f * c.getBlue()));
}

// Reflects rectangles top to bottom inside an area, or leaves them.
struct Mirror {
  // Keeps only the area's top and bottom, since the reflection leaves x alone.
  Mirror(const Rect& area, bool flip) : top(area.UpperLeftCorner.Y), bottom(area.LowerRightCorner.Y), flipped(flip) {}
  Rect operator()(const Rect& r) const {
    if (!flipped) return r;
    // The old bottom edge gives the new top and the old top the new bottom, so the rectangle stays
    // upright. In an area from 10 to 40, a strip from 10 to 15 lands at 35 to 40.
    return Rect(r.UpperLeftCorner.X, top + bottom - r.LowerRightCorner.Y, r.LowerRightCorner.X,
                top + bottom - r.UpperLeftCorner.Y);
  }
  s32 top, bottom;
  bool flipped;
};

template <class T>
bool InRange(T index, int count) {
  // The enum is compared as an int so that a negative value is caught as well. Table accesses by a
  // caller's index rely on this test.
  return static_cast<int>(index) >= 0 && static_cast<int>(index) < count;
}

}  // namespace

// Starts with transparent black, zero sizes and no fonts. A usable look comes from outside,
// through the setters.
CGuiSkin::CGuiSkin(CGuiManager* manager, video::IVideoDriver* driver) : m_manager(manager), m_driver(driver) {
  for (SColor& colour : m_colours) colour = SColor(0);
  for (s32& size : m_sizes) size = 0;
  for (IGUIFont*& font : m_fonts) font = nullptr;
  for (u32& icon : m_icons) icon = 0;
}

// Gives back the references that SetImage, setFont, getFont and setSpriteBank took.
CGuiSkin::~CGuiSkin() {
  ClearAllImages();
  for (IGUIFont* font : m_fonts)
    if (font != nullptr) font->drop();
  if (m_spriteBank != nullptr) m_spriteBank->drop();
}

SColor CGuiSkin::getColor(EGUI_DEFAULT_COLOR color) const {
  return InRange(color, EGDC_COUNT) ? m_colours[color] : SColor(0);
}

void CGuiSkin::setColor(EGUI_DEFAULT_COLOR which, SColor newColor) {
  if (InRange(which, EGDC_COUNT)) m_colours[which] = newColor;
}

s32 CGuiSkin::getSize(EGUI_DEFAULT_SIZE size) const { return InRange(size, EGDS_COUNT) ? m_sizes[size] : 0; }

// A size is held within the screen's pixel range, like control positions:
// controls and the renderers add and double sizes in their integers.
void CGuiSkin::setSize(EGUI_DEFAULT_SIZE which, s32 size) {
  if (InRange(which, EGDS_COUNT)) m_sizes[which] = std::clamp(size, -kMaxScreenPixel, kMaxScreenPixel);
}

// The pointer leads into the stored label and holds until that label is set again or the skin is
// destroyed.
const wchar_t* CGuiSkin::getDefaultText(EGUI_DEFAULT_TEXT text) const {
  return InRange(text, EGDT_COUNT) ? m_texts[text].c_str() : L"";
}

void CGuiSkin::setDefaultText(EGUI_DEFAULT_TEXT which, const wchar_t* newText) {
  // A null text is turned into an empty label, because a wide string cannot be assigned from null.
  if (InRange(which, EGDT_COUNT)) m_texts[which] = newText != nullptr ? newText : L"";
}

// A font that is not set falls back to the default one, and a missing default is fetched from the
// manager on first use and kept. The result is null when the manager is missing or has no font to
// give.
IGUIFont* CGuiSkin::getFont(EGUI_DEFAULT_FONT which) const {
  if (InRange(which, EGDF_COUNT) && which != EGDF_DEFAULT && m_fonts[which] != nullptr) return m_fonts[which];
  if (m_fonts[EGDF_DEFAULT] == nullptr && m_manager != nullptr) {
    m_fonts[EGDF_DEFAULT] = m_manager->GetFont(std::string());
    // The destructor and setFont drop whatever stands in the table, so the fetched font needs a
    // reference of its own.
    if (m_fonts[EGDF_DEFAULT] != nullptr) m_fonts[EGDF_DEFAULT]->grab();
  }
  return m_fonts[EGDF_DEFAULT];
}

void CGuiSkin::setFont(IGUIFont* font, EGUI_DEFAULT_FONT which) {
  if (!InRange(which, EGDF_COUNT)) return;
  // Grab comes before drop so that setting the font already in place cannot destroy it when the
  // skin holds the last reference. A null font clears the entry.
  if (font != nullptr) font->grab();
  if (m_fonts[which] != nullptr) m_fonts[which]->drop();
  m_fonts[which] = font;
}

void CGuiSkin::setSpriteBank(IGUISpriteBank* bank) {
  // Same order as in setFont, for the same reason: the new bank may be the old one.
  if (bank != nullptr) bank->grab();
  if (m_spriteBank != nullptr) m_spriteBank->drop();
  m_spriteBank = bank;
}

u32 CGuiSkin::getIcon(EGUI_DEFAULT_ICON icon) const { return InRange(icon, EGDI_COUNT) ? m_icons[icon] : 0; }

void CGuiSkin::setIcon(EGUI_DEFAULT_ICON icon, u32 index) {
  if (InRange(icon, EGDI_COUNT)) m_icons[icon] = index;
}

// --- images -------------------------------------------------------------------

void CGuiSkin::SetImage(int32_t id, video::ITexture* texture) {
  // A null texture leaves the present image in place; removing one is the work of ClearImage.
  if (texture == nullptr) return;
  // Taken before ClearImage, which could otherwise destroy the texture when the same one is set
  // again.
  texture->grab();
  ClearImage(id);
  m_images[id] = texture;
}

void CGuiSkin::ClearImage(int32_t id) {
  auto found = m_images.find(id);
  if (found == m_images.end()) return;
  // Dropped while the entry still exists, since erasing it invalidates the iterator.
  found->second->drop();
  m_images.erase(found);
}

void CGuiSkin::ClearAllImages() {
  for (auto& image : m_images) image.second->drop();
  m_images.clear();
}

// Controls that share an id share the image. The texture is returned without a new reference, so
// callers use it at once and do not drop it.
video::ITexture* CGuiSkin::ImageOf(IGUIElement* element) const {
  if (element == nullptr || m_images.empty()) return nullptr;
  auto found = m_images.find(element->getID());
  return found != m_images.end() ? found->second : nullptr;
}

// --- drawing pieces -----------------------------------------------------------

void CGuiSkin::Tile(video::ITexture* texture, const Rect& area, const Rect* clip, s32 offsetY) {
  // The original size is the image file's, which can differ from the size the driver stores the
  // texture in.
  const core::dimension2d<u32> size = texture->getOriginalSize();
  // A texture without pixels would never advance.
  if (size.Width == 0 || size.Height == 0) return;
  const s32 w = static_cast<s32>(size.Width), h = static_cast<s32>(size.Height);
  const Rect source(0, 0, w, h);
  // Whole tiles are laid from the upper left corner: an area 100 wide with a 64 wide texture gets
  // tiles at 0 and 64. The last one reaches to 128 and is cut only by the clip rectangle.
  for (s32 y = 0; y < area.getHeight(); y += h)
    for (s32 x = 0; x < area.getWidth(); x += w)
      m_driver->draw2DImage(texture, core::position2di(area.UpperLeftCorner.X + x, area.UpperLeftCorner.Y + y + offsetY),
                            source, clip, SColor(0xFFFFFFFF), false);
}

void CGuiSkin::Bar(const Rect& bar, SColor colour, const Rect* clip) { m_driver->draw2DRectangle(colour, bar, clip); }

void CGuiSkin::Gradient(const Rect& area, SColor upperLeft, SColor upperRight, SColor lowerLeft, SColor lowerRight,
                        const Rect* clip) {
  m_driver->draw2DRectangle(area, upperLeft, upperRight, lowerLeft, lowerRight, clip);
}

// Draws a one-pixel frame and returns false when nothing of it is left after the inset and the
// clipping.
bool CGuiSkin::Frame(const Rect& rect, const Rect* clip, SColor topLeft, SColor bottomRight, bool bottomLine,
                     s32 rightInset) {
  Rect frame = rect;
  frame.LowerRightCorner.X -= rightInset;
  if (clip != nullptr) {
    // draw2DLine takes no clip rectangle, so the frame itself is cut first. The lines then follow
    // the edges of the visible part.
    frame.clipAgainst(*clip);
  }
  if (frame.getWidth() <= 0 || frame.getHeight() <= 0) return false;
  // The lines join the corner pixels: the frame's right and bottom edges
  // are outside it.
  const core::position2di upperLeft = frame.UpperLeftCorner;
  // A frame from 0 to 100 across has its last pixel column at 99, hence the - 1.
  const core::position2di upperRight(frame.LowerRightCorner.X - 1, frame.UpperLeftCorner.Y);
  const core::position2di lowerLeft(frame.UpperLeftCorner.X, frame.LowerRightCorner.Y - 1);
  const core::position2di lowerRight(frame.LowerRightCorner.X - 1, frame.LowerRightCorner.Y - 1);
  m_driver->draw2DLine(upperLeft, upperRight, topLeft);
  m_driver->draw2DLine(upperLeft, lowerLeft, topLeft);
  m_driver->draw2DLine(upperRight, lowerRight, bottomRight);
  // Tabs leave this line out so that they stay open towards their page.
  if (bottomLine) m_driver->draw2DLine(lowerLeft, lowerRight, bottomRight);
  return true;
}

// Light falls from the upper left: bright bars on the top and left, two dark ones on the right and
// bottom. For a window 100 wide the dark shadow takes column 99 and the softer shadow column 98.
// The order matters at the corners, where later bars paint over earlier ones.
void CGuiSkin::WindowBars(const Rect& r, const Rect* clip) {
  const s32 l = r.UpperLeftCorner.X, t = r.UpperLeftCorner.Y, rr = r.LowerRightCorner.X, b = r.LowerRightCorner.Y;
  Bar(Rect(l, t, rr, t + 1), Colour(EGDC_3D_HIGH_LIGHT), clip);
  Bar(Rect(l, t, l + 1, b), Colour(EGDC_3D_HIGH_LIGHT), clip);
  Bar(Rect(rr - 1, t, rr, b), Colour(EGDC_3D_DARK_SHADOW), clip);
  Bar(Rect(rr - 2, t + 1, rr - 1, b - 1), Colour(EGDC_3D_SHADOW), clip);
  Bar(Rect(l, b - 1, rr, b), Colour(EGDC_3D_DARK_SHADOW), clip);
  Bar(Rect(l + 1, b - 2, rr - 1, b - 1), Colour(EGDC_3D_SHADOW), clip);
}

// --- the engine's drawing operations ------------------------------------------

void CGuiSkin::draw3DButtonPaneStandard(IGUIElement* element, const Rect& rect, const Rect* clip) {
  if (m_driver == nullptr) return;
  if (video::ITexture* image = ImageOf(element)) {
    Tile(image, rect, clip);
  } else {
    const SColor face = Colour(EGDC_3D_FACE);
    Gradient(rect, face, face, face, Blend(Colour(EGDC_3D_DARK_SHADOW), 0.6f, face, 0.4f), clip);
  }
  Frame(rect, clip, Colour(EGDC_3D_LIGHT), Colour(EGDC_3D_SHADOW));
}

// Keeps the gradient of the standard pane; the pressed look comes from exchanging the two frame
// colours.
void CGuiSkin::draw3DButtonPanePressed(IGUIElement* element, const Rect& rect, const Rect* clip) {
  if (m_driver == nullptr) return;
  if (video::ITexture* image = ImageOf(element)) {
    // Moved down by one pixel, so the picture appears to sink with the button.
    Tile(image, rect, clip, 1);
  } else {
    const SColor face = Colour(EGDC_3D_FACE);
    Gradient(rect, face, face, face, Blend(Colour(EGDC_3D_DARK_SHADOW), 0.6f, face, 0.4f), clip);
  }
  Frame(rect, clip, Colour(EGDC_3D_SHADOW), Colour(EGDC_3D_LIGHT));
}

// The colour argument has no name and is ignored; the shades come from the skin's table. Without
// fillBackGround the inside stays untouched and just the frame is drawn.
void CGuiSkin::draw3DSunkenPane(IGUIElement* element, SColor, bool flat, bool fillBackGround, const Rect& rect,
                                const Rect* clip) {
  if (m_driver == nullptr) return;
  if (fillBackGround) {
    if (video::ITexture* image = ImageOf(element)) {
      Tile(image, rect, clip);
    } else {
      const SColor sunken = Blend(Colour(EGDC_3D_HIGH_LIGHT), 0.6f, Colour(EGDC_3D_DARK_SHADOW), 0.4f);
      const SColor highlight = Colour(EGDC_3D_HIGH_LIGHT);
      Gradient(rect, sunken, sunken, highlight, highlight, clip);
    }
  }
  // A flat pane gets the light colour on all four sides, a sunken one the shadow at the top and
  // left.
  Frame(rect, clip, Colour(flat ? EGDC_3D_LIGHT : EGDC_3D_SHADOW), Colour(EGDC_3D_LIGHT));
}

// Serves two purposes: with checkClientArea it measures and paints nothing, without it it paints.
// Both return the title bar's rectangle, also when there is no driver.
Rect CGuiSkin::draw3DWindowBackground(IGUIElement* element, bool drawTitleBar, SColor titleBarColor,
                                      const Rect& rect, const Rect* clip, Rect* checkClientArea) {
  const s32 l = rect.UpperLeftCorner.X, t = rect.UpperLeftCorner.Y, r = rect.LowerRightCorner.X,
            b = rect.LowerRightCorner.Y;
  // The bar has room for the window buttons plus two pixels: with a button width of 15 it runs
  // from t + 2 to t + 19.
  const Rect titleBar(l + 2, t + 2, r - 2, t + 2 + getSize(EGDS_WINDOW_BUTTON_WIDTH) + 2);
  if (checkClientArea != nullptr) {
    // Inside the frame's bars, below the title bar when there is one.
    *checkClientArea = Rect(l + 1, drawTitleBar ? titleBar.LowerRightCorner.Y : t + 1, r - 2, b - 2);
    return titleBar;
  }
  if (m_driver == nullptr) return titleBar;
  if (video::ITexture* image = ImageOf(element)) {
    Tile(image, rect, clip);
  } else {
    WindowBars(rect, clip);
    const SColor face = Colour(EGDC_3D_FACE);
    // Stays inside the bars just drawn, one pixel at the top and left and two at the right and
    // bottom.
    Gradient(Rect(l + 1, t + 1, r - 2, b - 2), face, face, face, Colour(EGDC_3D_SHADOW), clip);
  }
  if (drawTitleBar) {
    const SColor dark = Darkened(titleBarColor);
    // Left corners get the title colour and right corners the darkened one, so the bar shades from
    // left to right. It is laid over an image background as well.
    Gradient(titleBar, titleBarColor, dark, titleBarColor, dark, clip);
  }
  return titleBar;
}

// With an image the pane gets the simple frame, without one the double bars of a window.
void CGuiSkin::draw3DMenuPane(IGUIElement* element, const Rect& rect, const Rect* clip) {
  if (m_driver == nullptr) return;
  if (video::ITexture* image = ImageOf(element)) {
    Tile(image, rect, clip);
    Frame(rect, clip, Colour(EGDC_3D_LIGHT), Colour(EGDC_3D_SHADOW));
    return;
  }
  WindowBars(rect, clip);
  const SColor face = Colour(EGDC_3D_FACE), shadow = Colour(EGDC_3D_SHADOW);
  Gradient(Rect(rect.UpperLeftCorner.X + 1, rect.UpperLeftCorner.Y + 1, rect.LowerRightCorner.X - 2,
                rect.LowerRightCorner.Y - 2),
           face, face, shadow, shadow, clip);
}

void CGuiSkin::draw3DToolBar(IGUIElement* element, const Rect& rect, const Rect* clip) {
  if (m_driver == nullptr) return;
  if (video::ITexture* image = ImageOf(element)) {
    Tile(image, rect, clip);
    Frame(rect, clip, Colour(EGDC_3D_LIGHT), Colour(EGDC_3D_SHADOW));
    return;
  }
  const s32 l = rect.UpperLeftCorner.X, t = rect.UpperLeftCorner.Y, r = rect.LowerRightCorner.X,
            b = rect.LowerRightCorner.Y;
  const SColor face = Colour(EGDC_3D_FACE), shadow = Colour(EGDC_3D_SHADOW);
  // The bottom row is kept for this line, which is why the gradient below ends at b - 1.
  Bar(Rect(l, b - 1, r, b), shadow, clip);
  Gradient(Rect(l, t, r, b - 1), face, face, shadow, shadow, clip);
}

// Tabs below their pages are drawn as the tabs above, mirrored top to bottom
// inside the rectangle.
void CGuiSkin::draw3DTabButton(IGUIElement* element, bool, const Rect& rect, const Rect* clip,
                               EGUI_ALIGNMENT alignment) {
  // The active flag is unnamed and unused, so an active tab looks the same as the others here.
  if (m_driver == nullptr) return;
  if (video::ITexture* image = ImageOf(element)) {
    Tile(image, rect, clip);
    // The inset of 1 leaves the rightmost pixel column outside the frame, and the bottom line is
    // omitted. An image tab is not mirrored.
    Frame(rect, clip, Colour(EGDC_3D_LIGHT), Colour(EGDC_3D_SHADOW), false, 1);
    return;
  }
  // Bars below are worked out for a tab above its page; m moves them when the tab hangs below.
  const Mirror m(rect, alignment == EGUIA_LOWERRIGHT);
  const s32 l = rect.UpperLeftCorner.X, t = rect.UpperLeftCorner.Y, r = rect.LowerRightCorner.X,
            b = rect.LowerRightCorner.Y;
  Bar(m(Rect(l + 1, t, r - 2, t + 1)), Colour(EGDC_3D_HIGH_LIGHT), clip);
  Bar(m(Rect(l, t + 1, l + 1, b)), Colour(EGDC_3D_HIGH_LIGHT), clip);
  Bar(m(Rect(l + 1, t + 1, r - 2, b)), Colour(EGDC_3D_FACE), clip);
  Bar(m(Rect(r - 2, t + 1, r - 1, b)), Colour(EGDC_3D_SHADOW), clip);
  // Starts one pixel lower than the bar beside it, which takes the edge off the corner.
  Bar(m(Rect(r - 1, t + 2, r, b)), Colour(EGDC_3D_DARK_SHADOW), clip);
}

void CGuiSkin::draw3DTabBody(IGUIElement* element, bool border, bool background, const Rect& rect, const Rect* clip,
                             s32 tabHeight, EGUI_ALIGNMENT alignment) {
  if (m_driver == nullptr) return;
  const Mirror m(rect, alignment == EGUIA_LOWERRIGHT);
  // A height of -1 stands for the button height of the skin.
  const s32 h = tabHeight == -1 ? getSize(EGDS_BUTTON_HEIGHT) : tabHeight;
  // The body begins two pixels past the tabs: with a rectangle from 0 to 200 and tabs 30 high, t
  // is 32. Mirrored, the body then covers 0 to 168.
  const s32 l = rect.UpperLeftCorner.X, t = rect.UpperLeftCorner.Y + h + 2, r = rect.LowerRightCorner.X,
            b = rect.LowerRightCorner.Y;
  if (background) {
    if (video::ITexture* image = ImageOf(element)) {
      Tile(image, m(Rect(l + 1, t, r, b)), clip);
    } else {
      const SColor face = Colour(EGDC_3D_FACE), shadow = Colour(EGDC_3D_SHADOW);
      // Mirroring moves the rectangle but not its corner colours, so they are exchanged by hand.
      // The face colour thus lies next to the tabs in both layouts.
      if (m.flipped)
        Gradient(m(Rect(l + 1, t, r - 1, b - 1)), shadow, shadow, face, face, clip);
      else
        Gradient(Rect(l + 1, t, r - 1, b - 1), face, face, shadow, shadow, clip);
    }
  }
  // The side towards the tabs gets no line. The last bar lies on the far side, which is the top
  // when mirrored.
  if (border) {
    Bar(m(Rect(l, t, l + 1, b)), Colour(EGDC_3D_HIGH_LIGHT), clip);
    Bar(m(Rect(r - 1, t, r, b)), Colour(EGDC_3D_SHADOW), clip);
    Bar(m(Rect(l, b - 1, r, b)), Colour(EGDC_3D_SHADOW), clip);
  }
}

// The icon's number selects a sprite from the bank, so nothing is drawn until a bank is set. The
// final true centres the sprite on the position.
void CGuiSkin::drawIcon(IGUIElement* element, EGUI_DEFAULT_ICON icon, const core::position2di position, u32 starttime,
                        u32 currenttime, bool loop, const Rect* clip) {
  if (m_spriteBank == nullptr || !InRange(icon, EGDI_COUNT)) return;
  // No element counts as enabled; only a disabled one turns the symbol grey.
  const bool gray = element != nullptr && !element->isEnabled();
  m_spriteBank->draw2DSprite(m_icons[icon], position, clip,
                             Colour(gray ? EGDC_GRAY_WINDOW_SYMBOL : EGDC_WINDOW_SYMBOL), starttime, currenttime,
                             loop, true);
}

void CGuiSkin::draw2DRectangle(IGUIElement*, const SColor& color, const Rect& pos, const Rect* clip) {
  if (m_driver != nullptr) m_driver->draw2DRectangle(color, pos, clip);
}
