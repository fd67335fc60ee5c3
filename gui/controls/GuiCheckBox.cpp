/*
 * Draws a check box and turns key and mouse events into changes of its state. A press arms
 * m_pressed, and the matching release disarms it and may toggle the box. The state changes along
 * two paths: Toggle flips it and reports to the parent element, while SetChecked stores it and
 * publishes to scripts. OnEvent comes first and takes the release of space for the publishing path
 * before HandleEngineEvent can see it.
 */
#include "gui/controls/GuiCheckBox.h"

#include <irrlicht.h>

#include "gui/controls/GuiControlSupport.h"
#include "gui/manager/GuiEventTypes.h"
#include "gui/GuiManager.h"
#include "gui/manager/GuiSupport.h"

using namespace irr;
using namespace irr::gui;
using namespace GuiControlSupport;

CGuiCheckBox::CGuiCheckBox(CGuiManager* manager, bool checked, IGUIElement* parent, s32 id,
                           const core::rect<s32>& rectangle)
    : IGUICheckBox(manager->GetEnvironment(), parent, id, rectangle), m_manager(manager), m_checked(checked) {
  setTabStop(true);
  // A negative order asks the engine to number the element itself, after those already in the tab
  // group.
  setTabOrder(-1);
}

void CGuiCheckBox::SetChecked(bool checked) {
  int32_t id;
  {
    CScopedLock lock(GuiSupport::GuiLock());
    setChecked(checked);
    // The id is copied under the lock, so publishing needs neither the lock nor the element
    // itself.
    id = getID();
  }
  GuiSupport::PublishGui(id, ToScriptGuiEventType(EGET_CHECKBOX_CHANGED));
}

void CGuiCheckBox::Toggle() {
  // The flip comes before the report, so a receiver that asks isChecked gets the new state.
  m_checked = !m_checked;
  SendToParent(this, Parent, EGET_CHECKBOX_CHANGED);
}

bool CGuiCheckBox::HandleEngineEvent(const SEvent& event) {
  if (isEnabled()) {
    switch (event.EventType) {
      case EET_KEY_INPUT_EVENT: {
        const bool activates = event.KeyInput.Key == KEY_RETURN || event.KeyInput.Key == KEY_SPACE;
        if (event.KeyInput.PressedDown && activates) {
          m_pressed = true;
          return true;
        }
        if (event.KeyInput.PressedDown && m_pressed && event.KeyInput.Key == KEY_ESCAPE) {
          // Escape takes back an armed press: the later release of Enter finds m_pressed false and
          // toggles nothing.
          m_pressed = false;
          return true;
        }
        if (!event.KeyInput.PressedDown && m_pressed && activates) {
          m_pressed = false;
          if (Parent) Toggle();
          return true;
        }
        break;
      }
      case EET_GUI_EVENT:
        if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST && event.GUIEvent.Caller == this) m_pressed = false;
        break;
      case EET_MOUSE_INPUT_EVENT:
        if (event.MouseInput.Event == EMIE_LMOUSE_PRESSED_DOWN) {
          m_pressed = true;
          // Start time of the check mark's animation, which draw hands to drawIcon with the
          // current time.
          m_checkTime = Now();
          Environment->setFocus(this);
          return true;
        }
        if (event.MouseInput.Event == EMIE_LMOUSE_LEFT_UP) {
          // Saved first, because removeFocus sends a focus lost event back to this element, and
          // that clears m_pressed.
          const bool wasPressed = m_pressed;
          Environment->removeFocus(this);
          m_pressed = false;
          // Released outside: the press is taken back.
          if (wasPressed && Parent &&
              AbsoluteClippingRect.isPointInside(core::position2d<s32>(event.MouseInput.X, event.MouseInput.Y)))
            Toggle();
          return true;
        }
        break;
      default:
        break;
    }
  }
  return IGUIElement::OnEvent(event);
}

bool CGuiCheckBox::OnEvent(const SEvent& event) {
  // Taken before any handling, since Focus below still uses this object after listeners have run.
  CHold hold(this);
  if (event.EventType == EET_KEY_INPUT_EVENT && !event.KeyInput.PressedDown && isEnabled() &&
      event.KeyInput.Key == KEY_SPACE) {
    m_pressed = false;
    try {
      SetChecked(!IsChecked());
    } catch (...) {
      // A listener's script error stays out of the engine's frames.
    }
    return true;
  }
  if (event.EventType == EET_MOUSE_INPUT_EVENT && event.MouseInput.Event == EMIE_LMOUSE_LEFT_UP) {
    const bool handled = HandleEngineEvent(event);
    // The handler gave the focus up on this release, so the box takes it back here.
    if (handled) Focus(m_manager, this, false, false);
    return handled;
  }
  return HandleEngineEvent(event);
}

void CGuiCheckBox::draw() {
  if (!IsVisible) return;
  IGUISkin* skin = Environment->getSkin();
  if (skin != nullptr) {
    const s32 size = skin->getSize(EGDS_CHECK_BOX_WIDTH);
    // Centres the square vertically: with a height of 30 and a size of 18 it starts 6 pixels down.
    core::rect<s32> box(AbsoluteRect.UpperLeftCorner.X,
                        AbsoluteRect.UpperLeftCorner.Y + (AbsoluteRect.getHeight() - size) / 2, 0, 0);
    box.LowerRightCorner = box.UpperLeftCorner + core::position2d<s32>(size, size);
    const EGUI_DEFAULT_COLOR fill = !isEnabled() ? EGDC_3D_FACE : m_pressed ? EGDC_FOCUSED_EDITABLE : EGDC_EDITABLE;
    skin->draw3DSunkenPane(this, skin->getColor(fill), false, true, box, &AbsoluteClippingRect);
    if (m_checked)
      skin->drawIcon(this, EGDI_CHECK_BOX_CHECKED, box.getCenter(), m_checkTime, Now(), false, &AbsoluteClippingRect);
    if (Text.size()) {
      core::rect<s32> label = AbsoluteRect;
      label.UpperLeftCorner.X += size + 5;
      if (IGUIFont* font = skin->getFont())
        font->draw(Text.c_str(), label, skin->getColor(isEnabled() ? EGDC_BUTTON_TEXT : EGDC_GRAY_TEXT), false, true,
                   &AbsoluteClippingRect);
    }
  }
  IGUIElement::draw();
}
