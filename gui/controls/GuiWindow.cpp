/*
 * Runs a framed window with a title bar: it places the three title buttons, tracks whether the
 * window is active, and moves it with the mouse. A press records the cursor, each move shifts the
 * window by the distance since the last one, and a release, a lost focus or a move without the
 * left button ends the drag. Closing is first offered to the parent. OnEvent wraps this handling
 * with the focus change on release, and drawing refreshes the buttons before the children are
 * painted.
 */
#include "gui/controls/GuiWindow.h"

#include <irrlicht.h>

#include "gui/GuiManager.h"

using namespace irr;
using namespace irr::gui;

namespace {

// Anchored to the upper right on all four sides, so the button keeps its size and follows the
// right edge when the window is resized.
IGUIButton* AddTitleButton(IGUIEnvironment* environment, IGUIElement* window, const wchar_t* tip) {
  IGUIButton* button = environment->addButton(core::rect<s32>(0, 0, 10, 10), window, -1, L"", tip);
  button->setSubElement(true);
  button->setTabStop(false);
  button->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
  return button;
}

}  // namespace

CGuiWindow::CGuiWindow(CGuiManager* manager, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                       const core::rect<s32>& rectangle)
    : IGUIWindow(environment, parent, id, rectangle), m_manager(manager) {
  m_closeButton = AddTitleButton(environment, this, L"Close");
  m_minButton = AddTitleButton(environment, this, L"Minimize");
  m_maxButton = AddTitleButton(environment, this, L"Restore");
  m_minButton->setVisible(false);
  m_maxButton->setVisible(false);
  // The window holds its own references, so the three pointers stay valid until the destructor
  // even if a button is taken out of the child list.
  m_closeButton->grab();
  m_minButton->grab();
  m_maxButton->grab();
  // Needs all three buttons, so it cannot come earlier.
  RefreshSprites();
  setTabGroup(true);
  setTabStop(true);
  setTabOrder(-1);
  UpdateClientRect();
}

CGuiWindow::~CGuiWindow() {
  m_closeButton->drop();
  m_minButton->drop();
  m_maxButton->drop();
}

// Places the buttons and sets their icons from the current skin. It also runs on every draw, which
// is how a changed skin or window width takes effect. Without a skin the buttons stay as they are.
void CGuiWindow::RefreshSprites() {
  IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
  if (skin == nullptr) return;
  const s32 size = skin->getSize(EGDS_WINDOW_BUTTON_WIDTH);
  const s32 right = RelativeRect.getWidth() - 3;
  // Right to left: close, maximize, minimize.
  m_closeButton->setRelativePosition(core::rect<s32>(right - size, 3, right, 3 + size));
  // With a window 300 wide and buttons of 18, close spans 279 to 297, maximize 259 to 277 and
  // minimize 239 to 257, so 2 pixels lie between them.
  m_maxButton->setRelativePosition(core::rect<s32>(right - 2 * size - 2, 3, right - size - 2, 3 + size));
  m_minButton->setRelativePosition(core::rect<s32>(right - 3 * size - 4, 3, right - 2 * size - 4, 3 + size));
  if (IGUISpriteBank* sprites = skin->getSpriteBank()) {
    const video::SColor colour = skin->getColor(EGDC_WINDOW_SYMBOL);
    struct {
      IGUIButton* button;
      EGUI_DEFAULT_ICON icon;
    } icons[] = {{m_closeButton, EGDI_WINDOW_CLOSE}, {m_maxButton, EGDI_WINDOW_RESTORE},
                 {m_minButton, EGDI_WINDOW_MINIMIZE}};
    for (auto& entry : icons) {
      entry.button->setSpriteBank(sprites);
      entry.button->setSprite(EGBS_BUTTON_UP, skin->getIcon(entry.icon), colour);
      entry.button->setSprite(EGBS_BUTTON_DOWN, skin->getIcon(entry.icon), colour);
    }
  }
}

// The result is relative to the window. At 300 by 200 with buttons of 18 it is (1, 24, 299, 199):
// the title bar takes 18 + 6 and the frame one pixel on the other sides. Without a background
// there is no frame, and the whole area counts.
void CGuiWindow::UpdateClientRect() {
  if (!m_drawBackground) {
    m_clientRect = core::rect<s32>(0, 0, AbsoluteRect.getWidth(), AbsoluteRect.getHeight());
    return;
  }
  IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
  const s32 title = skin ? skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) + 6 : 20;
  m_clientRect = core::rect<s32>(1, title, AbsoluteRect.getWidth() - 1, AbsoluteRect.getHeight() - 1);
}

void CGuiWindow::updateAbsolutePosition() {
  // Must come first, since the client area is computed from the absolute rectangle it updates.
  IGUIElement::updateAbsolutePosition();
  UpdateClientRect();
}

bool CGuiWindow::HandleEngineEvent(const SEvent& event) {
  if (isEnabled()) {
    switch (event.EventType) {
      case EET_GUI_EVENT:
        // Focus events only update the state here and then go on to the base class, so they are
        // not consumed.
        if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST) {
          m_dragging = false;
          m_active = false;
        } else if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUSED) {
          if (Parent && (event.GUIEvent.Caller == this || isMyChild(event.GUIEvent.Caller)))
            Parent->bringToFront(this);
          // Focus on an element inside the window keeps the window active too, so typing in one of
          // its fields does not grey the title.
          m_active = event.GUIEvent.Caller == this || isMyChild(event.GUIEvent.Caller);
        } else if (event.GUIEvent.EventType == EGET_BUTTON_CLICKED && event.GUIEvent.Caller == m_closeButton) {
          if (Parent) {
            // The parent may keep the window open by absorbing its closing.
            SEvent closing;
            closing.EventType = EET_GUI_EVENT;
            closing.GUIEvent.Caller = this;
            closing.GUIEvent.Element = nullptr;
            closing.GUIEvent.EventType = EGET_ELEMENT_CLOSED;
            // An answer of true from the parent means the window stays. Removal may release the
            // last reference, so nothing of the window is touched after it.
            if (!Parent->OnEvent(closing)) remove();
            return true;
          }
          remove();
          return true;
        }
        break;
      case EET_MOUSE_INPUT_EVENT: {
        const core::position2d<s32> at(event.MouseInput.X, event.MouseInput.Y);
        switch (event.MouseInput.Event) {
          case EMIE_LMOUSE_PRESSED_DOWN:
            m_dragStart = at;
            m_dragging = m_draggable;
            if (Parent) Parent->bringToFront(this);
            return true;
          case EMIE_LMOUSE_LEFT_UP:
            m_dragging = false;
            return true;
          case EMIE_MOUSE_MOVED:
            // The release may have happened where this window did not hear of it; without this
            // check the window would stick to the cursor.
            if (!event.MouseInput.isLeftPressed()) m_dragging = false;
            if (m_dragging) {
              // Outside the parent the window waits for the cursor to come back.
              if (Parent && !Parent->getAbsolutePosition().isPointInside(at)) return true;
              // Moves by the step since the last event: from (100, 50) to (110, 45) shifts the
              // window by (10, -5). The start point then advances, or the next step would count
              // this one again. While the cursor is outside the parent the start point stays put,
              // so on its return the window catches up in one step.
              move(at - m_dragStart);
              m_dragStart = at;
              return true;
            }
            break;
          default:
            break;
        }
        break;
      }
      default:
        break;
    }
  }
  return IGUIElement::OnEvent(event);
}

bool CGuiWindow::OnEvent(const SEvent& event) {
  if (event.EventType == EET_MOUSE_INPUT_EVENT && event.MouseInput.Event == EMIE_LMOUSE_PRESSED_DOWN) {
    const bool result = HandleEngineEvent(event);
    if (result) {
      m_dragging = m_draggable;
      if (Parent) Parent->bringToFront(this);
    }
    return result;
  }
  if (event.EventType == EET_MOUSE_INPUT_EVENT && event.MouseInput.Event == EMIE_LMOUSE_LEFT_UP) {
    // Handling the release or changing the focus can lead to the window's removal; this reference
    // keeps it alive until the last use of its members.
    grab();
    bool result = false;
    try {
      result = HandleEngineEvent(event);
      if (result) m_manager->SetFocus(this, false, nullptr, false);
    } catch (...) {
      // Never through the 3D engine's frames; SetFocus without publication
      // throws nothing of a script's.
    }
    // Reached after an exception as well, because the catch above swallows it. The result is then
    // whatever had been stored: false if the handling threw, true if only the focus change did.
    drop();
    return result;
  }
  return HandleEngineEvent(event);
}

void CGuiWindow::draw() {
  if (!IsVisible) return;
  IGUISkin* skin = Environment->getSkin();
  if (skin != nullptr) {
    // Has to precede the base class call at the end, which draws the buttons as children.
    RefreshSprites();
    core::rect<s32> rect = AbsoluteRect;
    if (m_drawBackground) {
      // The skin returns the area for the title, which is then narrowed for the caption.
      rect = skin->draw3DWindowBackground(this, m_drawTitlebar,
                                          skin->getColor(m_active ? EGDC_ACTIVE_BORDER : EGDC_INACTIVE_BORDER),
                                          AbsoluteRect, &AbsoluteClippingRect);
      if (m_drawTitlebar && Text.size()) {
        rect.UpperLeftCorner.X += skin->getSize(EGDS_TITLEBARTEXT_DISTANCE_X);
        rect.UpperLeftCorner.Y += skin->getSize(EGDS_TITLEBARTEXT_DISTANCE_Y);
        // Keeps the caption clear of the close button: with buttons of 18 it ends 23 pixels
        // earlier.
        rect.LowerRightCorner.X -= skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) + 5;
        if (IGUIFont* font = skin->getFont(EGDF_WINDOW))
          font->draw(Text.c_str(), rect,
                     skin->getColor(m_active ? EGDC_ACTIVE_CAPTION : EGDC_INACTIVE_CAPTION), false, true,
                     &AbsoluteClippingRect);
      }
    }
  }
  // Children are drawn even without a skin or a background.
  IGUIElement::draw();
}
