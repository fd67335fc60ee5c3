#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <IGUIElement.h>
#include <IGUIScrollBar.h>

#include "core/EventKinds.h"
#include "gui/GuiHost.h"
#include "core/archive/Archive.h"
#include "core/Color.h"

// Small pieces the GUI manager's files share.
namespace GuiSupport {

inline CCriticalSection& GuiLock() { return GetGuiHostInstance()->GetLock(); }

// The element's children as they are now, for walks during which listeners
// may change the element's child list.
inline std::vector<irr::gui::IGUIElement*> ChildrenOf(irr::gui::IGUIElement* element) {
  std::vector<irr::gui::IGUIElement*> children;
  for (irr::gui::IGUIElement* child : element->getChildren()) children.push_back(child);
  return children;
}

// An element looked up and held under the graphics lock, and let go under it
// at the end: for the calls that publish, around which the lock is not held,
// while another thread may remove the element. Null when the lookup found
// nothing.
class CHeldElement {
 public:
  template <class Find>
  explicit CHeldElement(Find find) {
    CScopedLock lock(GuiLock());
    element = find();
    if (element != nullptr) element->grab();
  }
  ~CHeldElement() {
    if (element == nullptr) return;
    CScopedLock lock(GuiLock());
    element->drop();
  }
  CHeldElement(const CHeldElement&) = delete;
  CHeldElement& operator=(const CHeldElement&) = delete;

  irr::gui::IGUIElement* element;
};

// While one lives, the Gui events its thread publishes are kept, for an
// operation that holds the graphics lock throughout (reading a GUI file) to
// publish them once it has let the lock go.
class CDeferredGuiEvents {
 public:
  CDeferredGuiEvents() : m_outer(Current()) { Current() = this; }
  ~CDeferredGuiEvents() { End(); }
  CDeferredGuiEvents(const CDeferredGuiEvents&) = delete;
  CDeferredGuiEvents& operator=(const CDeferredGuiEvents&) = delete;

  // Ends the keeping and publishes what was kept, in order (into an outer
  // one, when this one lives inside it).
  void Publish();
  static CDeferredGuiEvents*& Current() {
    static thread_local CDeferredGuiEvents* current = nullptr;
    return current;
  }
  std::vector<CGuiEvent> events;

 private:
  void End() {
    if (Current() == this) Current() = m_outer;
  }
  CDeferredGuiEvents* m_outer;
};

// A Gui event of the system's own. Published at once, unless kept by a
// CDeferredGuiEvents, or unless the calling thread holds the graphics lock
// (an element answering input inside the 3D engine) while a run loop runs:
// then after the run loop's current event.
inline void PublishGui(const CGuiEvent& event) {
  if (CDeferredGuiEvents* deferred = CDeferredGuiEvents::Current()) return deferred->events.push_back(event);
  IGuiHost* host = GetGuiHostInstance();
  if (host->GetLock().IsHeldByCurrentThread() && host->QueueGuiEvent(event)) return;
  CEventPublisher<CGuiEvent>::Publish(event, false);
}

inline void PublishGui(int32_t id, int32_t type) {
  CGuiEvent event;
  event.elementId = id;
  event.eventType = type;
  PublishGui(event);
}

inline void CDeferredGuiEvents::Publish() {
  End();
  std::vector<CGuiEvent> kept;
  kept.swap(events);
  for (const CGuiEvent& event : kept) PublishGui(event);
}

// Hands a GUI event from `caller` to its parent, as the engine's elements
// report to the chain above them.
inline void SendToParent(irr::gui::IGUIElement* caller, irr::gui::EGUI_EVENT_TYPE type) {
  irr::gui::IGUIElement* parent = caller->getParent();
  if (parent == nullptr) return;
  irr::SEvent event;
  event.EventType = irr::EET_GUI_EVENT;
  event.GUIEvent.Caller = caller;
  event.GUIEvent.Element = nullptr;
  event.GUIEvent.EventType = type;
  parent->OnEvent(event);
}

// Runs an element's event handler with the element kept alive throughout
// and no exception leaving toward the 3D engine's frames.
template <class Handler>
bool GuardedHandler(irr::gui::IGUIElement* element, Handler handler) {
  element->grab();
  bool result = false;
  try {
    result = handler();
  } catch (...) {
    // Script errors inside focus publications end here.
  }
  element->drop();
  return result;
}

// Moves a list's scroll bar in steps of 10 pixels until row `index` (rows
// `rowHeight` high) lies inside `visible` pixels. A bar that stops moving, or
// a step back after a step forth (a row taller than the list), ends the walk.
inline void ScrollRowIntoView(irr::gui::IGUIScrollBar* bar, int64_t index, int64_t rowHeight, int64_t visible) {
  int lastStep = 0;
  for (;;) {
    const irr::s32 position = bar->getPos();
    int step;
    if (index * rowHeight - position < 0)
      step = -10;
    else if (visible >= rowHeight * (index + 1) - position)
      return;
    else
      step = 10;
    if (lastStep != 0 && step != lastStep) return;
    lastStep = step;
    bar->setPos(position + step);
    if (bar->getPos() == position) return;
  }
}

// The fraction `count` / `whole` as a file keeps it: nudged up by millionths
// where needed, so that both its float and its six-decimal text read back as
// `count` through `toCount`, which truncates. Without the nudge a pixel or
// colour channel would shrink by one on every save and load.
template <class ToCount>
float StableFraction(int32_t count, int32_t whole, ToCount toCount) {
  const double exact = static_cast<double>(count) / whole;
  for (int step = 0; step < 16; ++step) {
    const float value = static_cast<float>(exact + step * 1e-6);
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    if (toCount(value) == count && toCount(std::strtof(text, nullptr)) == count) return value;
  }
  return static_cast<float>(exact);
}

template <class T>
void WriteValue(CArchive& archive, const T& value) {
  archive.Write(value);
}
inline void WriteValue(CArchive& archive, const CColor& colour) { colour.Write(archive); }

// One keyed line of a record: the key, each value after one blank, then the
// line's end, so that a record's closing "}" stands on a line of its own.
template <class... Values>
void WriteKeyed(CArchive& archive, const std::string& key, const Values&... values) {
  archive.Write(key);
  ((archive.WriteSpaces(1), WriteValue(archive, values)), ...);
  archive.NewLine(0);
}

}  // namespace GuiSupport
