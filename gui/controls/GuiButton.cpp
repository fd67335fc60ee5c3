/*
 * Runs a clickable button as an Irrlicht GUI element: it turns key and mouse input into a pressed
 * state, sends a click towards the parent and draws itself from that state. Input enters at
 * OnEvent, which hands it to HandleEngineEvent for the press logic and then moves the focus after
 * certain releases. Input and drawing meet in m_pressed, which changes through setPressed so that
 * the sprite clock restarts with it. Pictures, font and sprite bank are reference-counted: the
 * setters take a reference and the destructor gives it back.
 */
#include "gui/controls/GuiButton.h"

#include <irrlicht.h>

#include "gui/controls/GuiControlSupport.h"
#include "gui/controls/GuiScrollBar.h"
#include "gui/GuiManager.h"

using namespace irr;
using namespace irr::gui;
using namespace GuiControlSupport;

CGuiButton::CGuiButton(CGuiManager* manager, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle,
                       bool noClip)
    : IGUIButton(manager->GetEnvironment(), parent, id, rectangle), m_manager(manager) {
  setNotClipped(noClip);
  setTabStop(true);
  // A negative order makes the engine pick the next free number in the tab group, which it finds
  // through the parent.
  setTabOrder(-1);
}

CGuiButton::~CGuiButton() {
  if (m_overrideFont) m_overrideFont->drop();
  if (m_image) m_image->drop();
  // Both slots may hold the same texture, but each took its own reference, so both are dropped.
  if (m_pressedImage) m_pressedImage->drop();
  if (m_spriteBank) m_spriteBank->drop();
}

// The slot owns one reference to its texture. Setting the same texture again leaves the count
// alone, and null just empties the slot.
void CGuiButton::SwapTexture(video::ITexture*& slot, video::ITexture* texture) {
  if (texture == slot) return;
  if (texture) texture->grab();
  if (slot) slot->drop();
  slot = texture;
}

void CGuiButton::setOverrideFont(IGUIFont* font) {
  if (font == m_overrideFont) return;
  if (font) font->grab();
  if (m_overrideFont) m_overrideFont->drop();
  m_overrideFont = font;
}

// The caller gets a borrowed pointer, null when there is neither an override nor a skin.
IGUIFont* CGuiButton::getActiveFont() const {
  if (m_overrideFont) return m_overrideFont;
  IGUISkin* skin = Environment->getSkin();
  return skin ? skin->getFont(EGDF_BUTTON) : nullptr;
}

void CGuiButton::setImage(video::ITexture* image) {
  SwapTexture(m_image, image);
  m_imageRect = image ? core::rect<s32>(core::position2d<s32>(0, 0), image->getOriginalSize()) : core::rect<s32>();
  // Without an image of its own the pressed state shows the same picture.
  if (!m_pressedImage) setPressedImage(m_image);
}

void CGuiButton::setImage(video::ITexture* image, const core::rect<s32>& pos) {
  setImage(image);
  // Must follow the call above, which resets the rectangle to the whole picture.
  m_imageRect = pos;
}

void CGuiButton::setPressedImage(video::ITexture* image) {
  SwapTexture(m_pressedImage, image);
  m_pressedImageRect =
      image ? core::rect<s32>(core::position2d<s32>(0, 0), image->getOriginalSize()) : core::rect<s32>();
}

void CGuiButton::setPressedImage(video::ITexture* image, const core::rect<s32>& pos) {
  setPressedImage(image);
  m_pressedImageRect = pos;
}

void CGuiButton::setSpriteBank(IGUISpriteBank* bank) {
  if (bank == m_spriteBank) return;
  if (bank) bank->grab();
  if (m_spriteBank) m_spriteBank->drop();
  m_spriteBank = bank;
}

void CGuiButton::setSprite(EGUI_BUTTON_STATE state, s32 index, video::SColor color, bool loop) {
  // The state indexes m_sprites, so a value outside the array is ignored.
  if (state < 0 || state >= EGBS_COUNT) return;
  m_sprites[state].index = index;
  m_sprites[state].colour = color;
  m_sprites[state].loop = loop;
}

// Setting the state it already has returns early, so a repeated key-down on a held plain button
// doesn't restart the sprite's animation.
void CGuiButton::setPressed(bool pressed) {
  if (m_pressed == pressed) return;
  m_clickTime = Now();
  m_pressed = pressed;
}

void CGuiButton::SendClicked() { SendToParent(this, Parent, EGET_BUTTON_CLICKED); }

bool CGuiButton::HandleEngineEvent(const SEvent& event) {
  if (!isEnabled()) return IGUIElement::OnEvent(event);
  switch (event.EventType) {
    case EET_KEY_INPUT_EVENT: {
      const EKEY_CODE key = event.KeyInput.Key;
      const bool activates = key == KEY_RETURN || key == KEY_SPACE;
      if (event.KeyInput.PressedDown && activates) {
        // A push button flips on the key press itself; a plain one stays down until the release.
        setPressed(m_pushButton ? !m_pressed : true);
        return true;
      }
      // Escape calls off a held press: the later release finds m_pressed false and sends no click.
      if (event.KeyInput.PressedDown && key == KEY_ESCAPE && m_pressed && !m_pushButton) {
        setPressed(false);
        return true;
      }
      if (!event.KeyInput.PressedDown && activates && m_pressed) {
        if (!m_pushButton) setPressed(false);
        SendClicked();
        return true;
      }
      break;
    }
    case EET_GUI_EVENT:
      if (event.GUIEvent.Caller == this) {
        if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST) {
          // Losing the focus in mid-press lets a plain button up, so the release that follows
          // doesn't count as a click. A push button keeps its state.
          if (!m_pushButton) setPressed(false);
          m_focusTime = Now();
        } else if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUSED) {
          m_focusTime = Now();
        } else if (event.GUIEvent.EventType == EGET_ELEMENT_HOVERED ||
                   event.GUIEvent.EventType == EGET_ELEMENT_LEFT) {
          m_hoverTime = Now();
        }
      }
      // Leaves the switch unhandled, so the parent still hears of focus and hover changes.
      break;
    case EET_MOUSE_INPUT_EVENT: {
      const core::position2d<s32> at(event.MouseInput.X, event.MouseInput.Y);
      if (event.MouseInput.Event == EMIE_LMOUSE_PRESSED_DOWN) {
        // A press outside while focused (the environment routes presses to
        // the focused element) gives the focus away.
        if (Environment->hasFocus(this) && !AbsoluteClippingRect.isPointInside(at)) {
          Environment->removeFocus(this);
          return false;
        }
        // A push button waits for the mouse release before it flips.
        if (!m_pushButton) setPressed(true);
        Environment->setFocus(this);
        return true;
      }
      if (event.MouseInput.Event == EMIE_LMOUSE_LEFT_UP) {
        const bool wasPressed = m_pressed;
        if (!AbsoluteClippingRect.isPointInside(at)) {
          // Dragging off before letting go cancels the press without a click.
          if (!m_pushButton) setPressed(false);
          return true;
        }
        if (m_pushButton) setPressed(!m_pressed);
        else setPressed(false);
        // A plain button clicks only if it was down: pressing elsewhere and releasing here leaves
        // wasPressed false and sends nothing. A push button clicks on a flip either way, such as
        // from false to true.
        if ((!m_pushButton && wasPressed) || (m_pushButton && wasPressed != m_pressed)) SendClicked();
        return true;
      }
      break;
    }
    default:
      break;
  }
  return Parent ? Parent->OnEvent(event) : false;
}

bool CGuiButton::OnEvent(const SEvent& event) {
  // Stays in scope until the return, because the Focus calls below still use this button after a
  // click has run outside code.
  CHold hold(this);
  if (event.EventType == EET_KEY_INPUT_EVENT && !event.KeyInput.PressedDown && isEnabled() &&
      (event.KeyInput.Key == KEY_RETURN || event.KeyInput.Key == KEY_SPACE)) {
    // The click goes out before the focus moves, here and in the mouse branch.
    const bool handled = HandleEngineEvent(event);
    if (handled) Focus(m_manager, this, false, true);
    return handled;
  }
  if (event.EventType == EET_MOUSE_INPUT_EVENT && event.MouseInput.Event == EMIE_LMOUSE_LEFT_UP) {
    const bool handled = HandleEngineEvent(event);
    // An arrow hands the focus to where a press on its bar would leave it.
    if (auto* bar = dynamic_cast<CGuiScrollBar*>(Parent)) Focus(m_manager, bar->FocusAfterPress(), false, true);
    else Focus(m_manager, this, false, false);
    return handled;
  }
  return HandleEngineEvent(event);
}

// Needs m_spriteBank set, which draw checks first. A negative index, the default, means the state
// has no sprite.
void CGuiButton::DrawSprite(EGUI_BUTTON_STATE state, u32 startTime, const core::position2d<s32>& centre) {
  const Sprite& sprite = m_sprites[state];
  if (sprite.index < 0) return;
  m_spriteBank->draw2DSprite(static_cast<u32>(sprite.index), centre, &AbsoluteClippingRect, sprite.colour, startTime,
                             Now(), sprite.loop, true);
}

void CGuiButton::draw() {
  if (!IsVisible) return;
  IGUISkin* skin = Environment->getSkin();
  video::IVideoDriver* driver = Environment->getVideoDriver();
  if (skin != nullptr && m_drawBorder) {
    if (m_pressed) skin->draw3DButtonPanePressed(this, AbsoluteRect, &AbsoluteClippingRect);
    else skin->draw3DButtonPaneStandard(this, AbsoluteRect, &AbsoluteClippingRect);
  }
  const core::position2d<s32> centre = AbsoluteRect.getCenter();
  video::ITexture* picture = m_pressed ? m_pressedImage : m_image;
  const core::rect<s32>& source = m_pressed ? m_pressedImageRect : m_imageRect;
  if (picture != nullptr && driver != nullptr) {
    // Centres the source area on the button: a centre of (50, 20) and a 32 by 16 source give the
    // corner (34, 12).
    core::position2d<s32> corner(centre.X - source.getWidth() / 2, centre.Y - source.getHeight() / 2);
    // The same picture for both states sinks by a pixel when pressed.
    if (m_pressed && m_image == m_pressedImage && m_imageRect == m_pressedImageRect && skin != nullptr) {
      corner.X += skin->getSize(EGDS_BUTTON_PRESSED_IMAGE_OFFSET_X);
      corner.Y += skin->getSize(EGDS_BUTTON_PRESSED_IMAGE_OFFSET_Y);
    }
    // Scaling fills the whole button and ignores the corner, so a scaled picture doesn't shift
    // when pressed.
    const core::rect<s32> target = m_scaleImage ? AbsoluteRect : core::rect<s32>(corner, source.getSize());
    driver->draw2DImage(picture, target, source, &AbsoluteClippingRect, nullptr, m_useAlpha);
  }
  if (m_spriteBank != nullptr) {
    const bool focused = Environment->hasFocus(this);
    const bool hovered = Environment->getHovered() == this;
    // Three sprites can lie on top of one another, one per pair of states, and each pair runs on
    // its own start time.
    DrawSprite(m_pressed ? EGBS_BUTTON_DOWN : EGBS_BUTTON_UP, m_clickTime, centre);
    DrawSprite(focused ? EGBS_BUTTON_FOCUSED : EGBS_BUTTON_NOT_FOCUSED, m_focusTime, centre);
    DrawSprite(hovered ? EGBS_BUTTON_MOUSE_OVER : EGBS_BUTTON_MOUSE_OFF, m_hoverTime, centre);
  }
  if (Text.size() && skin != nullptr) {
    if (IGUIFont* font = getActiveFont()) {
      core::rect<s32> rect = AbsoluteRect;
      if (m_pressed) {
        // Only the upper left corner moves, and the text is centred in what remains, so an offset
        // of 4 shifts it by about 2.
        rect.UpperLeftCorner.X += skin->getSize(EGDS_BUTTON_PRESSED_TEXT_OFFSET_X);
        rect.UpperLeftCorner.Y += skin->getSize(EGDS_BUTTON_PRESSED_TEXT_OFFSET_Y);
      }
      font->draw(Text.c_str(), rect, skin->getColor(isEnabled() ? EGDC_BUTTON_TEXT : EGDC_GRAY_TEXT), true, true,
                 &AbsoluteClippingRect);
    }
  }
  // The base class draws the children, last so that they lie over the button's own picture and
  // text.
  IGUIElement::draw();
}
