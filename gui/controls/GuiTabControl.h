#pragma once

#include <IGUITabControl.h>
#include <irrArray.h>

class CGuiManager;
namespace irr {
namespace gui {
class IGUIButton;
}
}  // namespace irr

// The system's tab control: a row of tab buttons over the pages, which are
// the environment's own tabs, one visible at a time; scroll buttons appear
// when the row is wider than the control. A click on a tab button activates
// its page; the arrow, home and end keys, acted on when released while the
// control has the focus, step through the pages.
class CGuiTabControl : public irr::gui::IGUITabControl {
 public:
  // Without a manager the tab control serves alone (a benchmark).
  CGuiTabControl(CGuiManager* manager, irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent,
                 const irr::core::rect<irr::s32>& rectangle, bool fillBackground, bool border, irr::s32 id);
  ~CGuiTabControl() override;

  irr::gui::IGUITab* addTab(const wchar_t* caption, irr::s32 id = -1) override;
  irr::gui::IGUITab* insertTab(irr::s32 idx, const wchar_t* caption, irr::s32 id = -1) override;
  void removeTab(irr::s32 idx) override;
  void clear() override;
  irr::s32 getTabCount() const override { return static_cast<irr::s32>(m_tabs.size()); }
  irr::gui::IGUITab* getTab(irr::s32 idx) const override;
  bool setActiveTab(irr::s32 idx) override;
  bool setActiveTab(irr::gui::IGUITab* tab) override;
  irr::s32 getActiveTab() const override { return m_active; }
  irr::s32 getTabAt(irr::s32 xpos, irr::s32 ypos) const override;
  void setTabHeight(irr::s32 height) override;
  irr::s32 getTabHeight() const override { return m_tabHeight; }
  void setTabMaxWidth(irr::s32 width) override;
  irr::s32 getTabMaxWidth() const override { return m_tabMaxWidth; }
  void setTabVerticalAlignment(irr::gui::EGUI_ALIGNMENT alignment) override;
  irr::gui::EGUI_ALIGNMENT getTabVerticalAlignment() const override { return m_alignment; }
  void setTabExtraWidth(irr::s32 extraWidth) override;
  irr::s32 getTabExtraWidth() const override { return m_tabExtraWidth; }

  bool OnEvent(const irr::SEvent& event) override;
  void draw() override;
  void removeChild(irr::gui::IGUIElement* child) override;
  void updateAbsolutePosition() override;

  bool GetFillBackground() const { return m_fillBackground; }
  bool GetBorder() const { return m_border; }

 private:
  bool HandleEngineEvent(const irr::SEvent& event);
  irr::core::rect<irr::s32> PageRect() const;
  // The band of tab buttons, in absolute pixels.
  irr::core::rect<irr::s32> TabRow() const;
  irr::s32 TabWidth(irr::s32 index) const;
  // Whether the tab buttons from `first` on reach past `limit`.
  bool RowOverflows(irr::s32 first, irr::s32 limit) const;
  void LayOutScrollButtons();
  void ShowOnly(irr::s32 index);
  void Scroll(int direction);

  CGuiManager* m_manager;
  irr::core::array<irr::gui::IGUITab*> m_tabs;
  irr::gui::IGUIButton* m_leftButton = nullptr;
  irr::gui::IGUIButton* m_rightButton = nullptr;
  irr::s32 m_active = -1;
  irr::s32 m_firstShown = 0;
  irr::s32 m_tabHeight = 32;
  irr::s32 m_tabMaxWidth = 0;
  irr::s32 m_tabExtraWidth = 20;
  irr::gui::EGUI_ALIGNMENT m_alignment = irr::gui::EGUIA_UPPERLEFT;
  bool m_fillBackground;
  bool m_border;
  bool m_scrolling = false;
};
