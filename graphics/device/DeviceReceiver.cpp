#include "graphics/device/DeviceReceiver.h"

#include <cstdio>

#include "gui/input/EventReceiver.h"

bool CDeviceReceiver::OnEvent(const irr::SEvent& event) {
  if (event.EventType == irr::EET_LOG_TEXT_EVENT) {
    std::fprintf(stderr, "%s\n", event.LogEvent.Text ? event.LogEvent.Text : "");
    return true;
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
  Queue(std::move(queued));
  // A GUI event's answer only matters for a focus change, which stays the
  // engine's own.
  return input;
}

bool CDeviceReceiver::Queue(CQueued queued) {
  if (m_runs.load() <= 0) return false;
  CScopedLock lock(m_lock);
  m_queue.push_back(std::move(queued));
  return true;
}

void CDeviceReceiver::EndRun() {
  if (--m_runs > 0) return;
  CScopedLock lock(m_lock);
  m_queue.clear();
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
