#pragma once

#include <IGUIWindow.h>

class CGuiManager;

// The system's window: a title bar with its caption and close, minimize and
// maximize buttons, dragged by the title bar, drawn by the current skin. A
// left click that the window takes moves the focus through the manager, so
// focus listeners follow clicks on windows as on any control.
class CGuiWindow : public irr::gui::IGUIWindow {
 public:
  CGuiWindow(CGuiManager* manager, irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent,
             irr::s32 id, const irr::core::rect<irr::s32>& rectangle);
  ~CGuiWindow() override;

  bool OnEvent(const irr::SEvent& event) override;
  void draw() override;
  void updateAbsolutePosition() override;

  irr::gui::IGUIButton* getCloseButton() const override { return m_closeButton; }
  irr::gui::IGUIButton* getMinimizeButton() const override { return m_minButton; }
  irr::gui::IGUIButton* getMaximizeButton() const override { return m_maxButton; }
  bool isDraggable() const override { return m_draggable; }
  void setDraggable(bool draggable) override { m_draggable = draggable; }
  void setDrawBackground(bool draw) override { m_drawBackground = draw; }
  bool getDrawBackground() const override { return m_drawBackground; }
  void setDrawTitlebar(bool draw) override { m_drawTitlebar = draw; }
  bool getDrawTitlebar() const override { return m_drawTitlebar; }
  irr::core::rect<irr::s32> getClientRect() const override { return m_clientRect; }

  bool IsDragging() const { return m_dragging; }

 private:
  // The engine's own handling: dragging, focus, the title bar buttons.
  bool HandleEngineEvent(const irr::SEvent& event);
  void RefreshSprites();
  void UpdateClientRect();

  CGuiManager* m_manager;
  irr::gui::IGUIButton* m_closeButton = nullptr;
  irr::gui::IGUIButton* m_minButton = nullptr;
  irr::gui::IGUIButton* m_maxButton = nullptr;
  irr::core::position2d<irr::s32> m_dragStart;
  bool m_dragging = false;
  bool m_draggable = true;
  bool m_drawBackground = true;
  bool m_drawTitlebar = true;
  bool m_active = false;
  irr::core::rect<irr::s32> m_clientRect;
};
