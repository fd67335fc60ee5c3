#pragma once

#include <cstdint>
#include <vector>

#include <IGUIElement.h>

#include "events/EventKinds.h"
#include "graphics/GraphicsEngine.h"

// Small pieces the GUI manager's files share.
namespace GuiSupport {

inline CCriticalSection& GuiLock() { return GetGraphicsEngineInstance()->GetLock(); }

// The element's children as they are now, for walks during which listeners
// may change the element's child list.
inline std::vector<irr::gui::IGUIElement*> ChildrenOf(irr::gui::IGUIElement* element) {
  std::vector<irr::gui::IGUIElement*> children;
  for (irr::gui::IGUIElement* child : element->getChildren()) children.push_back(child);
  return children;
}

inline void PublishGui(int32_t id, int32_t type) {
  CGuiEvent event;
  event.elementId = id;
  event.eventType = type;
  CEventPublisher<CGuiEvent>::Publish(event, false);
}

}  // namespace GuiSupport
