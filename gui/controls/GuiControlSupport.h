#pragma once

#include <irrlicht.h>

#include "gui/GuiHost.h"
#include "gui/GuiManager.h"

// Pieces the system's own element classes share.
namespace GuiControlSupport {

// The manager's focus change from inside an element's input handler: a
// script error raised by a focus listener must not unwind through the 3D
// engine's frames, and the handler's answer stands either way.
inline void Focus(CGuiManager* manager, irr::gui::IGUIElement* element, bool showTooltip, bool publish) {
  try {
    manager->SetFocus(element, showTooltip, nullptr, publish);
  } catch (...) {
  }
}

// The device's clock in milliseconds, as the engine's own elements time
// their animated icons; 0 without a device.
inline irr::u32 Now() {
  irr::IrrlichtDevice* device = GetGuiHostInstance()->GetDevice();
  return device != nullptr ? device->getTimer()->getTime() : 0;
}

// Sends a GUI event of the type from `caller` to the element's parent, as
// the engine's elements report what the user did.
inline bool SendToParent(irr::gui::IGUIElement* caller, irr::gui::IGUIElement* parent,
                         irr::gui::EGUI_EVENT_TYPE type) {
  if (parent == nullptr) return false;
  irr::SEvent event;
  event.EventType = irr::EET_GUI_EVENT;
  event.GUIEvent.Caller = caller;
  event.GUIEvent.Element = nullptr;
  event.GUIEvent.EventType = type;
  return parent->OnEvent(event);
}

// Holds a reference on an element while its handler runs.
class CHold {
 public:
  explicit CHold(irr::gui::IGUIElement* element) : m_element(element) { m_element->grab(); }
  ~CHold() { m_element->drop(); }
  CHold(const CHold&) = delete;
  CHold& operator=(const CHold&) = delete;

 private:
  irr::gui::IGUIElement* m_element;
};

}  // namespace GuiControlSupport
