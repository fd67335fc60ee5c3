#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/Q47Error.h"
#include "gui/manager/GuiSupport.h"

// What the script's handles on list boxes and combo boxes share: the item
// count, the selection and a data string per item index, each read under
// the graphics lock. `Element` keeps the data map and the engine's count and
// selection.
//
// Another thread, or a listener, may remove the control while a handle lives:
// the handle holds a reference on the element, and each call fails as a
// lookup of the control's id would once the control has left the GUI.
template <class Element>
class CGuiItemsRef {
 public:
  // Made under the graphics lock.
  explicit CGuiItemsRef(Element* element) : m_element(element) { m_element->grab(); }
  CGuiItemsRef(const CGuiItemsRef& other) : m_element(other.m_element) {
    CScopedLock lock(GuiSupport::GuiLock());
    m_element->grab();
  }
  CGuiItemsRef& operator=(const CGuiItemsRef&) = delete;
  ~CGuiItemsRef() {
    CScopedLock lock(GuiSupport::GuiLock());
    m_element->drop();
  }

  int32_t GetItemCount() {
    CScopedLock lock(GuiSupport::GuiLock());
    return static_cast<int32_t>(Live()->getItemCount());
  }
  int32_t GetSelected() {
    CScopedLock lock(GuiSupport::GuiLock());
    return Live()->getSelected();
  }
  // "" for an index without data, whatever the index.
  std::string GetItemData(int32_t index) {
    CScopedLock lock(GuiSupport::GuiLock());
    auto found = Live()->ItemData().find(index);
    return found != m_element->ItemData().end() ? found->second : std::string();
  }
  // The index is not checked against the items.
  void SetItemData(int32_t index, const std::string& data) {
    CScopedLock lock(GuiSupport::GuiLock());
    Live()->ItemData()[index] = data;
  }

 protected:
  // The element while the control is in the GUI (a removed control has no
  // parent); called under the graphics lock.
  Element* Live() const {
    if (m_element->getParent() == nullptr)
      throw CQ47Error("[CGuiManager::GetElement] Cannot find selected element:%i", m_element->getID());
    return m_element;
  }

  Element* m_element;
};
