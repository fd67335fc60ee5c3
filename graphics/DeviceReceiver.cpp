/*
 * Log text is consumed once printed; other events outside a run are reported unhandled without
 * reaching m_input.
 */
#include "graphics/DeviceReceiver.h"

#include <cstdio>

bool CDeviceReceiver::OnEvent(const irr::SEvent& event) {
  if (event.EventType == irr::EET_LOG_TEXT_EVENT) {
    std::fprintf(stderr, "%s\n", event.LogEvent.Text ? event.LogEvent.Text : "");
    return true;
  }
  return m_runs.load() > 0 && m_input->OnEvent(event);
}
