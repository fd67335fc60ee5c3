#pragma once

#include <IGUIContextMenu.h>
#include <irrArray.h>
#include <irrString.h>
#include <IGUIFont.h>

// The 3D engine's context menu behaviour on its public interface: items
// with command ids, separators, check marks and sub-menus, highlighted by
// the pointer, chosen by a release, closed when the menu loses the focus,
// drawn by the skin. Sub-menus of the system's menus are of this class.
class CGuiContextMenu : public irr::gui::IGUIContextMenu {
 public:
  CGuiContextMenu(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent, irr::s32 id,
                  const irr::core::rect<irr::s32>& rectangle, bool getFocus = true, bool allowFocus = true);
  ~CGuiContextMenu() override;

  bool OnEvent(const irr::SEvent& event) override;
  void draw() override;

  void setCloseHandling(irr::gui::ECONTEXT_MENU_CLOSE onClose) override { m_closeHandling = onClose; }
  irr::gui::ECONTEXT_MENU_CLOSE getCloseHandling() const override { return m_closeHandling; }
  irr::u32 getItemCount() const override { return m_items.size(); }
  irr::u32 addItem(const wchar_t* text, irr::s32 commandId = -1, bool enabled = true, bool hasSubMenu = false,
                   bool checked = false, bool autoChecking = false) override;
  irr::u32 insertItem(irr::u32 idx, const wchar_t* text, irr::s32 commandId = -1, bool enabled = true,
                      bool hasSubMenu = false, bool checked = false, bool autoChecking = false) override;
  irr::s32 findItemWithCommandId(irr::s32 commandId, irr::u32 idxStartSearch = 0) const override;
  void addSeparator() override;
  const wchar_t* getItemText(irr::u32 idx) const override;
  void setItemText(irr::u32 idx, const wchar_t* text) override;
  bool isItemEnabled(irr::u32 idx) const override;
  void setItemEnabled(irr::u32 idx, bool enabled) override;
  void setItemChecked(irr::u32 idx, bool enabled) override;
  bool isItemChecked(irr::u32 idx) const override;
  void removeItem(irr::u32 idx) override;
  void removeAllItems() override;
  irr::s32 getSelectedItem() const override { return m_highlighted; }
  irr::s32 getItemCommandId(irr::u32 idx) const override;
  void setItemCommandId(irr::u32 idx, irr::s32 id) override;
  irr::gui::IGUIContextMenu* getSubMenu(irr::u32 idx) const override;
  void setItemAutoChecking(irr::u32 idx, bool autoChecking) override;
  bool getItemAutoChecking(irr::u32 idx) const override;
  void setEventParent(irr::gui::IGUIElement* parent) override;

  bool IsSeparator(irr::u32 idx) const { return idx < m_items.size() && m_items[idx].separator; }

 protected:
  // What the engine's own context menu does with the event.
  bool HandleEngineEvent(const irr::SEvent& event);

 private:
  struct Item {
    irr::core::stringw text;
    irr::s32 commandId = -1;
    bool enabled = true;
    bool separator = false;
    bool checked = false;
    bool autoChecking = false;
    irr::core::dimension2d<irr::u32> size;
    irr::s32 top = 0;
    CGuiContextMenu* subMenu = nullptr;
  };

  // 0 nothing chosen, 1 an item chosen, 2 a click on an item that cannot be
  // chosen (disabled, separator, sub-menu).
  irr::u32 SendClick(const irr::core::position2d<irr::s32>& at);
  bool Highlight(const irr::core::position2d<irr::s32>& at, bool openSubMenu);
  void RecalculateSize();
  void CloseAllSubMenus();
  irr::core::rect<irr::s32> RowRect(const Item& item) const;
  static void ReleaseSubMenu(Item& item);

  irr::core::array<Item> m_items;
  irr::gui::IGUIElement* m_eventParent = nullptr;
  irr::gui::IGUIFont* m_lastFont = nullptr;
  irr::gui::ECONTEXT_MENU_CLOSE m_closeHandling = irr::gui::ECMC_REMOVE;
  irr::s32 m_highlighted = -1;
  irr::u32 m_changeTime = 0;
  bool m_allowFocus;
};
