/*
 * Turns a left press into a focus change, a raise among the siblings and a pointer movement for
 * HandleEngineEvent, which gets every other event unchanged.
 */
#include "gui/controls/GuiMenu.h"

#include <irrlicht.h>

#include "gui/controls/GuiControlSupport.h"
#include "gui/GuiManager.h"

using namespace irr;
using namespace irr::gui;
using namespace GuiControlSupport;

CGuiMenu::CGuiMenu(CGuiManager* manager, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
    : CGuiContextMenu(manager->GetEnvironment(), parent, id, rectangle), m_manager(manager) {}

bool CGuiMenu::OnEvent(const SEvent& event) {
  if (event.EventType != EET_MOUSE_INPUT_EVENT || event.MouseInput.Event != EMIE_LMOUSE_PRESSED_DOWN)
    return HandleEngineEvent(event);
  CHold hold(this);
  Focus(m_manager, this, false, false);
  if (Parent != nullptr) Parent->bringToFront(this);
  // The copy keeps the pointer's place and button states; only the kind of event differs.
  SEvent moved = event;
  moved.MouseInput.Event = EMIE_MOUSE_MOVED;
  const bool handled = HandleEngineEvent(moved);
  if (handled) Focus(m_manager, this, false, false);
  return handled;
}
