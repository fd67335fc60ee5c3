#pragma once

#include "gui/controls/GuiContextMenu.h"

class CGuiManager;

// The system's menu: a context menu whose left press takes the focus
// through the manager, comes to the front and reaches the menu as a
// movement of the pointer, so the item under it lights up at once.
class CGuiMenu : public CGuiContextMenu {
 public:
  CGuiMenu(CGuiManager* manager, irr::gui::IGUIElement* parent, irr::s32 id,
           const irr::core::rect<irr::s32>& rectangle);

  bool OnEvent(const irr::SEvent& event) override;

 private:
  CGuiManager* m_manager;
};
