/*
 * Runs one timed fade at a time through an engine element that lives only as long as the fade.
 * Start needs the values stored by Set; it replaces any running element and subscribes to ticks.
 * The tick handler later takes the element down and raises the shared finished flag.
 */
#include "gui/controls/GuiFader.h"

#include <irrlicht.h>

#include "gui/GuiHost.h"
#include "gui/ScreenUnits.h"
#include "gui/manager/GuiSupport.h"

using namespace irr;
using namespace irr::gui;
using GuiSupport::GuiLock;

CGuiFader::CGuiFader(std::atomic<bool>& finished) : m_finished(finished) {}

CGuiFader::~CGuiFader() {
  Detach();
  if (m_element) m_element->drop();
  if (m_parent) m_parent->drop();
}

void CGuiFader::Set(IGUIEnvironment* environment, IGUIElement* parent, int32_t id, const CColor& colour,
                    int32_t fadeInTime, int32_t fadeOutTime) {
  CScopedLock lock(GuiLock());
  // The new parent is grabbed before the old one is dropped, so passing the same parent again
  // cannot free it in between.
  if (parent) parent->grab();
  if (m_parent) m_parent->drop();
  m_parent = parent;
  m_environment = environment;
  m_id = id;
  m_colour = colour;
  m_fadeInTime = fadeInTime;
  m_fadeOutTime = fadeOutTime;
}

void CGuiFader::RemoveElement() {
  if (m_element == nullptr) return;
  CEventPublisher<CTickEvent>::Remove(this);
  m_element->remove();
  m_element->drop();
  m_element = nullptr;
}

bool CGuiFader::Start(int32_t time, bool in) {
  CScopedLock lock(GuiLock());
  // A refused start returns before RemoveElement, so a fade already running goes on.
  if (time < 1 || m_environment == nullptr) return false;
  RemoveElement();
  m_element = m_environment->addInOutFader(nullptr, m_parent, m_id);
  // This reference is held beside the tree's own, which is why RemoveElement both removes and
  // drops.
  m_element->grab();
  m_element->setColor(video::SColor(ToSColor(m_colour)));
  if (in) m_element->fadeIn(static_cast<u32>(time));
  else m_element->fadeOut(static_cast<u32>(time));
  CEventPublisher<CTickEvent>::Add(this, 0);
  return true;
}

void CGuiFader::FadeIn() { Start(m_fadeInTime, true); }

bool CGuiFader::FadeOut() { return Start(m_fadeOutTime, false); }

bool CGuiFader::OnEvent(const CTickEvent&) {
  CScopedLock lock(GuiLock());
  if (m_element != nullptr && m_element->isReady()) {
    RemoveElement();
    // Raised after a fade-in as well as after a fade-out.
    m_finished = true;
  }
  return true;
}

void CGuiFader::Reset() {
  CScopedLock lock(GuiLock());
  RemoveElement();
  if (m_parent) m_parent->drop();
  m_parent = nullptr;
  m_environment = nullptr;
  m_fadeInTime = 0;
  m_fadeOutTime = 0;
  m_id = -1;
  m_finished = true;
}
