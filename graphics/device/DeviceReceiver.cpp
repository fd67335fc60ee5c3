#include "graphics/device/DeviceReceiver.h"

#include <cstdio>

#include "gui/input/EventReceiver.h"
#include "gui/manager/GuiEventTypes.h"
#include "gui/manager/GuiSupport.h"

namespace {

thread_local int t_handingOver = 0;

}  // namespace

CDeviceReceiver::CHandOver::CHandOver() { ++t_handingOver; }
CDeviceReceiver::CHandOver::~CHandOver() { --t_handingOver; }

bool CDeviceReceiver::OnEvent(const irr::SEvent& event) {
  if (event.EventType == irr::EET_LOG_TEXT_EVENT) {
    std::fprintf(stderr, "%s\n", event.LogEvent.Text ? event.LogEvent.Text : "");
    return true;
  }
  if (event.EventType == irr::EET_GUI_EVENT && t_handingOver == 0) {
    CGuiEvent record;
    if (!m_input->ToGuiRecord(event, record)) return false;
    // Published like the system's own Gui events: kept by the calling
    // operation until it lets the lock go, or at once, and then to script
    // listeners once this thread holds no engine lock. Nothing unwinds into
    // the 3D engine that sent it.
    try {
      GuiSupport::PublishGui(record);
    } catch (...) {
    }
    return false;
  }
  if (m_runs.load() <= 0) return false;
  CQueued queued;
  switch (event.EventType) {
    case irr::EET_GUI_EVENT:
      if (!m_input->ToGuiRecord(event, queued.gui)) return false;
      queued.kind = CQueued::EKind::kGui;
      break;
    case irr::EET_MOUSE_INPUT_EVENT:
    case irr::EET_KEY_INPUT_EVENT:
      queued.input = event;
      break;
    default:
      return false;
  }
  const bool input = queued.kind == CQueued::EKind::kInput;
  PushBack(std::move(queued));
  // A GUI event's answer only matters for a focus change, which stays the
  // engine's own.
  return input;
}

bool CDeviceReceiver::Queue(CQueued queued) {
  if (m_runs.load() <= 0 || t_handingOver == 0) return false;
  PushBack(std::move(queued));
  return true;
}

void CDeviceReceiver::PushBack(CQueued queued) {
  CScopedLock lock(m_lock);
  m_queue.push_back(std::move(queued));
}

void CDeviceReceiver::EndRun() {
  if (--m_runs > 0) return;
  CScopedLock lock(m_lock);
  m_queue.clear();
}

void CDeviceReceiver::DropGui(int32_t elementId) {
  CScopedLock lock(m_lock);
  for (CQueued& queued : m_queue)
    if (queued.kind == CQueued::EKind::kGui && queued.gui.elementId == elementId &&
        queued.gui.eventType != ToScriptGuiEventType(irr::gui::EGET_MENU_ITEM_SELECTED))
      queued.kind = CQueued::EKind::kDropped;
}

bool CDeviceReceiver::TakeNext(CQueued& next) {
  CScopedLock lock(m_lock);
  if (m_queue.empty()) return false;
  next = std::move(m_queue.front());
  m_queue.pop_front();
  return true;
}

size_t CDeviceReceiver::GetQueuedCount() {
  CScopedLock lock(m_lock);
  return m_queue.size();
}

void CDeviceReceiver::MoveNewerToFront(size_t olderCount) {
  CScopedLock lock(m_lock);
  if (m_queue.size() <= olderCount) return;
  std::deque<CQueued> newer(std::make_move_iterator(m_queue.begin() + static_cast<std::ptrdiff_t>(olderCount)),
                            std::make_move_iterator(m_queue.end()));
  m_queue.resize(olderCount);
  m_queue.insert(m_queue.begin(), std::make_move_iterator(newer.begin()), std::make_move_iterator(newer.end()));
}
