/*
 * Slides the children of one GUI element at a set speed for as long as the scroller lives. The
 * constructor subscribes to ticks; a tick at or after the due time shifts the children by elapsed
 * seconds times speed, removes those past the edge they move toward, and sets the next due time.
 * Positions and sizes are compared as fractions of the screen, not as pixels.
 */
#include "gui/manager/GuiScroller.h"

#include <irrlicht.h>

#include <vector>

#include "gui/GuiHost.h"
#include "gui/GuiManager.h"
#include "gui/manager/GuiSupport.h"

using namespace irr;

namespace {
// Speeds this close to zero count as no motion on that axis, so they cause no removal there.
const float kStill = 0.001f;
}

CGuiScroller::CGuiScroller(CGuiManager* manager, gui::IGUIElement* parent, float speedX, float speedY,
                           int32_t period, uint32_t now)
    : speedX(speedX), speedY(speedY), period(period), m_manager(manager), m_parent(parent), m_nextDue(now) {
  m_parent->grab();
  CEventPublisher<CTickEvent>::Add(this, 0);
}

CGuiScroller::~CGuiScroller() {
  // Listening ends before the parent's reference is given up, because OnEvent uses the parent.
  Detach();
  m_parent->drop();
}

void CGuiScroller::Set(float x, float y, int32_t p) {
  speedX = x;
  speedY = y;
  period = p;
}

bool CGuiScroller::OnEvent(const CTickEvent& event) {
  CScopedLock lock(m_manager->GetHost()->GetLock());
  const uint32_t now = event.time;
  if (now < m_nextDue) return false;
  const float w = static_cast<float>(m_manager->ScreenWidth());
  const float h = static_cast<float>(m_manager->ScreenHeight());
  const float parentW = m_parent->getRelativePosition().getWidth() / w;
  const float parentH = m_parent->getRelativePosition().getHeight() / h;
  // With period 50, due time 1000 and a tick at 1020, this gives 70 ms, or 0.07 seconds: a late
  // tick moves the children further and loses no distance.
  const float dt = static_cast<float>(static_cast<int64_t>(period) - m_nextDue + now) * 0.001f;
  const CPoint2f offset(dt * speedX, dt * speedY);
  // Removal listeners may take siblings with them: walk a held snapshot and
  // skip children that have left the parent meanwhile.
  std::vector<gui::IGUIElement*> children = GuiSupport::ChildrenOf(m_parent);
  for (gui::IGUIElement* child : children) child->grab();
  for (gui::IGUIElement* child : children) {
    // The parent's own parts (a list's scroll bar) are not among what scrolls.
    if (child->getParent() != m_parent || child->isSubElement()) continue;
    m_manager->MoveControlPos(child, offset);
    CPoint2f pos, size;
    m_manager->GetControlPos(child, pos);
    m_manager->GetControlSize(child, size);
    if ((speedX > kStill && pos.x > parentW) || (speedX < -kStill && pos.x + size.x < 0) ||
        (speedY > kStill && pos.y > parentH) || (speedY < -kStill && pos.y + size.y < 0))
      m_manager->RemoveElement(child);
  }
  for (gui::IGUIElement* child : children) child->drop();
  m_nextDue = now + static_cast<uint32_t>(period);
  return false;
}
