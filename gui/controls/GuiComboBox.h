#pragma once

#include <IGUIComboBox.h>
#include <irrArray.h>
#include <irrString.h>

#include <cstdint>
#include <map>
#include <string>

#include "gui/manager/GuiItemsRef.h"

class CGuiManager;
namespace irr {
namespace gui {
class IGUIButton;
class IGUIListBox;
}  // namespace gui
}  // namespace irr

// The system's combo box: the selected item's text, a drop-down button and,
// while open, a drop-down list box from the environment. Beside the
// engine's wide items it keeps each item's narrow text and a data string for
// scripts. Mouse and keys behave as the engine's own combo box does, except
// the selection keys, which act once when released and always report.
class CGuiComboBox : public irr::gui::IGUIComboBox {
 public:
  // Without a manager the combo box serves alone (a benchmark).
  CGuiComboBox(CGuiManager* manager, irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent,
               irr::s32 id, const irr::core::rect<irr::s32>& rectangle);
  ~CGuiComboBox() override;

  // --- the engine's combo box interface ---
  irr::u32 getItemCount() const override { return m_items.size(); }
  const wchar_t* getItem(irr::u32 idx) const override;
  irr::u32 getItemData(irr::u32 idx) const override;
  irr::s32 getIndexForItemData(irr::u32 data) const override;
  irr::u32 addItem(const wchar_t* text, irr::u32 data = 0) override;
  void removeItem(irr::u32 idx) override;
  void clear() override;
  irr::s32 getSelected() const override { return m_selected; }
  void setSelected(irr::s32 idx) override;
  void setTextAlignment(irr::gui::EGUI_ALIGNMENT horizontal, irr::gui::EGUI_ALIGNMENT vertical) override;
  void setMaxSelectionRows(irr::u32 max) override;
  irr::u32 getMaxSelectionRows() const override { return m_maxRows; }
  const wchar_t* getText() const override;

  bool OnEvent(const irr::SEvent& event) override;
  void draw() override;

  // --- the system's additions ---
  // Clamped selection, shown in the open drop-down too; reports a change
  // on every call, even on an empty combo box.
  void SetSelected(int32_t index);
  // The selection as SetSelected makes it, without the report.
  void SelectClamped(int32_t index);
  irr::gui::IGUIListBox* GetDropDown() const { return m_listBox; }
  bool IsOpen() const { return m_listBox != nullptr; }
  void OpenClose();
  std::map<int32_t, std::string>& ItemTexts() { return m_itemTexts; }
  std::map<int32_t, std::string>& ItemData() { return m_itemData; }

 private:
  struct Item {
    irr::core::stringw text;
    irr::u32 data = 0;
  };

  bool HandleEngineEvent(const irr::SEvent& event);
  bool HandleKeyRelease(irr::EKEY_CODE key);
  void ScrollDropDownTo(int32_t index);

  CGuiManager* m_manager;
  irr::core::array<Item> m_items;
  std::map<int32_t, std::string> m_itemTexts;
  std::map<int32_t, std::string> m_itemData;
  irr::gui::IGUIButton* m_button = nullptr;
  irr::gui::IGUIListBox* m_listBox = nullptr;
  irr::gui::IGUIElement* m_lastFocus = nullptr;
  irr::s32 m_selected = -1;
  irr::u32 m_maxRows = 5;
  bool m_hasFocus = false;
  irr::gui::EGUI_ALIGNMENT m_horizontal = irr::gui::EGUIA_UPPERLEFT;
  irr::gui::EGUI_ALIGNMENT m_vertical = irr::gui::EGUIA_CENTER;
};

// A handle on one combo box, made after its kind was checked.
class CGuiComboBoxRef : public CGuiItemsRef<CGuiComboBox> {
 public:
  using CGuiItemsRef::CGuiItemsRef;
  int32_t AddItem(const std::string& text);
  void Clear();
  std::string GetItemText(int32_t index);
  void SetSelected(int32_t index);
  void SetSelectedText(const std::string& text);
  void SetSelectedData(const std::string& data);

 private:
  // Selects the first item whose text (or data) is the value.
  void SelectFirst(bool byText, const std::string& value);
};
