#include "gui/input/EventReceiver.h"

#include <irrlicht.h>

#include "gui/GuiHost.h"
#include "gui/manager/GuiEventTypes.h"
#include "gui/GuiManager.h"

using namespace irr;

namespace {

const int32_t kReceivedShiftKey = 16;
const int32_t kReceivedControlKey = 17;
const int32_t kUnnamedKey = 0;

}  // namespace

CEventReceiver::CEventReceiver(IGuiHost* host) : m_host(host) {
  m_gui.eventType = 3;
}

void CEventReceiver::RethrowPending() {
  if (!m_pending) return;
  std::exception_ptr pending = m_pending;
  m_pending = nullptr;
  std::rethrow_exception(pending);
}

bool CEventReceiver::OnEvent(const SEvent& event) {
  try {
    switch (event.EventType) {
      case EET_GUI_EVENT:
        return OnGuiEvent(event);
      case EET_MOUSE_INPUT_EVENT:
        return OnMouseEvent(event);
      case EET_KEY_INPUT_EVENT:
        return OnKeyEvent(event);
      default:
        return false;
    }
  } catch (...) {
    // Kept for the run loop; the engine takes the event as handled and goes
    // no further with it.
    if (!m_pending) m_pending = std::current_exception();
    return true;
  }
}

bool CEventReceiver::ToGuiRecord(const SEvent& event, CGuiEvent& record) const {
  const int32_t type = ToScriptGuiEventType(event.GUIEvent.EventType);
  if (type < 0) return false;
  gui::IGUIElement* caller = event.GUIEvent.Caller;
  record = CGuiEvent();
  record.eventType = type;
  record.elementId = caller != nullptr ? caller->getID() : -1;
  if (event.GUIEvent.EventType == gui::EGET_MENU_ITEM_SELECTED && caller != nullptr &&
      (caller->getType() == gui::EGUIET_CONTEXT_MENU || caller->getType() == gui::EGUIET_MENU)) {
    gui::IGUIContextMenu* menu = static_cast<gui::IGUIContextMenu*>(caller);
    const s32 selected = menu->getSelectedItem();
    record.elementId = selected >= 0 ? menu->getItemCommandId(static_cast<u32>(selected)) : -1;
  }
  return true;
}

bool CEventReceiver::PublishGui(const CGuiEvent& record) {
  try {
    return PublishGuiRecord(record);
  } catch (...) {
    if (!m_pending) m_pending = std::current_exception();
    return true;
  }
}

bool CEventReceiver::PublishGuiRecord(const CGuiEvent& record) {
  m_gui = record;
  if (!CEventPublisher<CGuiEvent>::IsEnabled()) return false;
  return CEventPublisher<CGuiEvent>::Publish(m_gui, false);
}

bool CEventReceiver::OnGuiEvent(const SEvent& event) {
  CGuiEvent record;
  if (!ToGuiRecord(event, record)) return false;
  const bool handled = PublishGuiRecord(record);
  // A handled focus loss would cancel the engine's focus change, and the
  // manager's tooltip rules handle every Gui event.
  if (event.GUIEvent.EventType == gui::EGET_ELEMENT_FOCUS_LOST) return false;
  return handled;
}

bool CEventReceiver::OnMouseEvent(const SEvent& event) {
  const int32_t type = event.MouseInput.Event;
  // Double and triple clicks follow their plain clicks, which scripts get.
  if (type > kMouseWheel) return false;
  m_mouse.previousX = m_mouse.x;
  m_mouse.previousY = m_mouse.y;
  m_mouse.x = event.MouseInput.X;
  m_mouse.y = event.MouseInput.Y;
  // The engine leaves the wheel value of other mouse events undefined.
  m_mouse.wheel = type == kMouseWheel ? event.MouseInput.Wheel : 0.0f;
  m_mouse.screenWidth = m_host->GetScreenWidth();
  m_mouse.screenHeight = m_host->GetScreenHeight();
  m_mouse.eventType = type;
  bool handled = false;
  if (CEventPublisher<CMouseEvent>::IsEnabled()) handled = CEventPublisher<CMouseEvent>::Publish(m_mouse, false);
  if (type <= kMouseMiddleUp && CEventPublisher<CMouseButtonEvent>::IsEnabled()) {
    if (CEventPublisher<CMouseButtonEvent>::Publish(CMouseButtonEvent(m_mouse), false)) return true;
  }
  return handled;
}

bool CEventReceiver::OnKeyEvent(const SEvent& event) {
  // The 3D engine's X11 window names a key whose symbol it does not know by
  // the X server's own number for the key. xdotool types a character missing
  // from the keymap on a spare number, 8, which is Backspace's code, and the
  // engine's edit box would delete the character before. A real Backspace
  // always carries character 8: any other such key is no key scripts know
  // (code 0) and goes no further.
  const bool unnamed = event.KeyInput.Key == KEY_BACK && event.KeyInput.Char != L'\b';
  int32_t code = unnamed ? kUnnamedKey : event.KeyInput.Key;
  bool shift = event.KeyInput.Shift;
  bool control = event.KeyInput.Control;
  // X11 reports the left and right modifier keys by their own codes, with the
  // modifier state of before the event: scripts get the plain codes and the
  // state after it.
  if (code == KEY_LSHIFT || code == KEY_RSHIFT || code == KEY_SHIFT) {
    code = kReceivedShiftKey;
    shift = event.KeyInput.PressedDown;
  } else if (code == KEY_LCONTROL || code == KEY_RCONTROL || code == KEY_CONTROL) {
    code = kReceivedControlKey;
    control = event.KeyInput.PressedDown;
  }
  m_key.keyCode = code;
  m_key.pressed = event.KeyInput.PressedDown;
  m_key.shift = shift;
  m_key.control = control;
  const CKeyEvent key = m_key;
  bool handled = CEventPublisher<CKeyEvent>::Publish(key, false);

  // No shortcut names a key that has no code (one stored for code 0 is no key).
  const CShortcutMap shortcuts = unnamed ? CShortcutMap() : m_host->GetGuiManager().GetShortcutsCopy();
  auto hit = shortcuts.find(key);
  if (hit != shortcuts.end()) {
    CGuiEvent gui = hit->second;
    gui.flag = true;
    if (CEventPublisher<CGuiEvent>::Publish(gui, false)) handled = true;
  }

  // The null driver has no clipboard to give the engine's edit boxes: they
  // would crash on cut, copy and paste.
  if (control && (code == KEY_KEY_C || code == KEY_KEY_X || code == KEY_KEY_V)) {
    CScopedLock lock(m_host->GetLock());
    IrrlichtDevice* device = m_host->GetDevice();
    if (device != nullptr && device->getVideoDriver()->getDriverType() == video::EDT_NULL) {
      gui::IGUIElement* focus = device->getGUIEnvironment()->getFocus();
      if (focus != nullptr && focus->getType() == gui::EGUIET_EDIT_BOX) return true;
    }
  }
  return handled || unnamed;
}
