#pragma once

#include <cstdint>

#include "core/EventKinds.h"
#include "core/EventPublisher.h"

class CGuiManager;
namespace irr {
namespace gui {
class IGUIElement;
}
}  // namespace irr

// Moves every child of one parent element at a constant speed on each Tick
// that is due, removing children that have left the parent in the direction
// of travel. It holds a reference to its parent, so a parent removed from
// the GUI stays valid until the manager drops the scroller with it.
class CGuiScroller : public CEventListener<CTickEvent> {
 public:
  CGuiScroller(CGuiManager* manager, irr::gui::IGUIElement* parent, float speedX, float speedY, int32_t period,
               uint32_t now);
  ~CGuiScroller() override;
  CGuiScroller(const CGuiScroller&) = delete;
  CGuiScroller& operator=(const CGuiScroller&) = delete;

  void Set(float speedX, float speedY, int32_t period);
  bool OnEvent(const CTickEvent& event) override;

  float speedX;
  float speedY;
  int32_t period;

 private:
  CGuiManager* m_manager;
  irr::gui::IGUIElement* m_parent;
  uint32_t m_nextDue;
};
