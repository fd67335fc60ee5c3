#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "gui/manager/GuiSupport.h"

// What the script's handles on list boxes and combo boxes share: the item
// count, the selection and a data string per item index, each read under
// the graphics lock. `Element` keeps the data map and the engine's count and
// selection.
template <class Element>
class CGuiItemsRef {
 public:
  explicit CGuiItemsRef(Element* element) : m_element(element) {}

  int32_t GetItemCount() {
    CScopedLock lock(GuiSupport::GuiLock());
    return static_cast<int32_t>(m_element->getItemCount());
  }
  int32_t GetSelected() {
    CScopedLock lock(GuiSupport::GuiLock());
    return m_element->getSelected();
  }
  // "" for an index without data, whatever the index.
  std::string GetItemData(int32_t index) {
    CScopedLock lock(GuiSupport::GuiLock());
    auto found = m_element->ItemData().find(index);
    return found != m_element->ItemData().end() ? found->second : std::string();
  }
  // The index is not checked against the items.
  void SetItemData(int32_t index, const std::string& data) {
    CScopedLock lock(GuiSupport::GuiLock());
    m_element->ItemData()[index] = data;
  }

 protected:
  Element* m_element;
};
