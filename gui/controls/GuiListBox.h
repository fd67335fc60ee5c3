#pragma once

#include <IGUIListBox.h>
#include <irrString.h>
#include <irrArray.h>

#include <cstdint>
#include <map>
#include <string>

#include "gui/manager/GuiItemsRef.h"

class CGuiManager;
namespace irr {
namespace gui {
class IGUIFont;
class IGUIScrollBar;
}  // namespace gui
}  // namespace irr

// The system's list box: rows of text with an optional icon text drawn in
// its own icon font, a vertical scroll bar (the system's, with the list's
// id; the environment's for a list without a manager), a data
// string per item for scripts, and keys acted on when released. Mouse,
// wheel and typing behave as the engine's own list box does; a click that
// the list takes moves the focus through the manager.
class CGuiListBox : public irr::gui::IGUIListBox {
 public:
  // Without a manager the list box serves alone (a drop-down, a benchmark).
  CGuiListBox(CGuiManager* manager, irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent,
              irr::s32 id, const irr::core::rect<irr::s32>& rectangle, bool clip, bool drawBackground,
              bool moveOverSelect);
  ~CGuiListBox() override;

  // --- the engine's list box interface ---
  irr::u32 getItemCount() const override { return m_items.size(); }
  const wchar_t* getListItem(irr::u32 id) const override;
  irr::u32 addItem(const wchar_t* text) override { return addItem(text, -1); }
  irr::u32 addItem(const wchar_t* text, irr::s32 icon) override;
  void removeItem(irr::u32 index) override;
  irr::s32 getItemAt(irr::s32 xpos, irr::s32 ypos) const override;
  irr::s32 getIcon(irr::u32 index) const override;
  void setSpriteBank(irr::gui::IGUISpriteBank* bank) override;
  void clear() override;
  irr::s32 getSelected() const override { return m_selected; }
  void setSelected(irr::s32 index) override;
  void setSelected(const wchar_t* item) override;
  void setAutoScrollEnabled(bool scroll) override { m_autoScroll = scroll; }
  bool isAutoScrollEnabled() const override { return m_autoScroll; }
  void setItemOverrideColor(irr::u32 index, irr::video::SColor color) override;
  void setItemOverrideColor(irr::u32 index, irr::gui::EGUI_LISTBOX_COLOR colorType,
                            irr::video::SColor color) override;
  void clearItemOverrideColor(irr::u32 index) override;
  void clearItemOverrideColor(irr::u32 index, irr::gui::EGUI_LISTBOX_COLOR colorType) override;
  bool hasItemOverrideColor(irr::u32 index, irr::gui::EGUI_LISTBOX_COLOR colorType) const override;
  irr::video::SColor getItemOverrideColor(irr::u32 index, irr::gui::EGUI_LISTBOX_COLOR colorType) const override;
  irr::video::SColor getItemDefaultColor(irr::gui::EGUI_LISTBOX_COLOR colorType) const override;
  void setItem(irr::u32 index, const wchar_t* text, irr::s32 icon) override;
  irr::s32 insertItem(irr::u32 index, const wchar_t* text, irr::s32 icon) override;
  void swapItems(irr::u32 index1, irr::u32 index2) override;
  void setItemHeight(irr::s32 height) override;
  void setDrawBackground(bool draw) override { m_drawBackground = draw; }

  bool OnEvent(const irr::SEvent& event) override;
  void draw() override;
  void updateAbsolutePosition() override;

  // --- the system's additions ---
  irr::u32 AddItemWithIcon(const wchar_t* text, const wchar_t* iconText);
  const wchar_t* GetIconText(irr::u32 index) const;
  // The font icon texts are drawn in; the list box holds a reference.
  void SetIconFont(irr::gui::IGUIFont* font);
  irr::gui::IGUIFont* GetIconFont() const { return m_iconFont; }
  bool GetDrawBackground() const { return m_drawBackground; }
  // Clamped selection that scrolls the row into view and reports a list
  // change up the parent chain, even when nothing changed; nothing at all on
  // an empty list. False, doing nothing, once the list has left the GUI.
  bool SetSelected(int32_t index);
  // Moves the scroll bar until the row lies inside the list box, or the
  // bar can move no further.
  void MakeItemVisible(int32_t index);
  void FillFromDirectory(const std::string& location, const std::string& filter, bool includeDirectories,
                         bool includeDots, bool showExtension, bool recursive, bool fullPaths);
  std::map<int32_t, std::string>& ItemData() { return m_itemData; }
  irr::gui::IGUIScrollBar* GetScrollBar() const { return m_scrollBar; }
  // Row height: the skin font's "A" plus 4 pixels, unless set.
  irr::s32 GetItemHeight();

 private:
  struct Item {
    irr::core::stringw text;
    irr::core::stringw iconText;
    irr::s32 icon = -1;
    struct Override {
      bool use = false;
      irr::video::SColor color;
    } colors[irr::gui::EGUI_LBC_COUNT];
  };

  bool HandleEngineEvent(const irr::SEvent& event);
  bool HandleKeyRelease(irr::EKEY_CODE key);
  bool IsOurKey(irr::EKEY_CODE key) const;
  void RecalculateItemHeight();
  void RecalculateScrollPos();
  void SelectNew(irr::s32 ypos, bool onlyHover);
  void MeasureIcon(const Item& item);

  CGuiManager* m_manager;
  irr::core::array<Item> m_items;
  std::map<int32_t, std::string> m_itemData;
  irr::s32 m_selected = -1;
  irr::s32 m_itemHeight = 0;
  irr::s32 m_itemHeightOverride = 0;
  irr::s32 m_totalItemHeight = 0;
  irr::s32 m_iconWidth = 0;
  irr::gui::IGUIFont* m_measuredFont = nullptr;
  irr::gui::IGUIFont* m_iconFont = nullptr;
  irr::gui::IGUISpriteBank* m_spriteBank = nullptr;
  irr::gui::IGUIScrollBar* m_scrollBar = nullptr;
  uint64_t m_selectTime = 0;
  uint64_t m_lastKeyTime = 0;
  irr::core::stringw m_keyBuffer;
  bool m_selecting = false;
  bool m_drawBackground;
  bool m_moveOverSelect;
  bool m_autoScroll = true;
};

// A handle on one list box, made after its kind was checked.
class CGuiListBoxRef : public CGuiItemsRef<CGuiListBox> {
 public:
  using CGuiItemsRef::CGuiItemsRef;
  int32_t AddItem(const std::string& text, const std::string& icon);
  void Clear();
  std::string GetItemText(int32_t index);
  void SetSelected(int32_t index);
  void SetSelectedText(const std::string& text);
  void SetSelectedData(const std::string& data);
  void MakeItemVisible(int32_t index);
  void SetIconFont(irr::gui::IGUIFont* font);
};
