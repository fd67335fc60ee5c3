/*
 * Passes clock calls to the device timer and falls back to the clock's own atomic fields when
 * there is none or it answers false; real time falls back to 0. Methods load m_device once and use
 * that copy, so the pointer cannot become null between test and call.
 */
#include "core/EngineClock.h"

uint32_t CEngineClock::GetRealTime() {
  uint32_t milliseconds = 0;
  if (CDeviceTimer* device = m_device.load()) device->GetRealTime(milliseconds);
  return milliseconds;
}

uint32_t CEngineClock::GetTime() {
  uint32_t milliseconds;
  CDeviceTimer* device = m_device.load();
  // The local is uninitialised until the device answers true, so it is read only in that case.
  return device != nullptr && device->GetTime(milliseconds) ? milliseconds : m_time.load();
}

void CEngineClock::SetTime(uint32_t milliseconds) {
  CDeviceTimer* device = m_device.load();
  // A time the device accepts is not stored in m_time, which keeps its earlier value.
  if (device == nullptr || !device->SetTime(milliseconds)) m_time = milliseconds;
}

void CEngineClock::Stop() {
  CDeviceTimer* device = m_device.load();
  if (device == nullptr || !device->Stop()) m_stopped = true;
}

void CEngineClock::Start() {
  CDeviceTimer* device = m_device.load();
  if (device == nullptr || !device->Start()) m_stopped = false;
}

void CEngineClock::SetSpeed(float speed) {
  CDeviceTimer* device = m_device.load();
  if (device == nullptr || !device->SetSpeed(speed)) m_speed = speed;
}

float CEngineClock::GetSpeed() {
  float speed;
  CDeviceTimer* device = m_device.load();
  return device != nullptr && device->GetSpeed(speed) ? speed : m_speed.load();
}

bool CEngineClock::IsStopped() {
  bool stopped;
  CDeviceTimer* device = m_device.load();
  return device != nullptr && device->IsStopped(stopped) ? stopped : m_stopped.load();
}

CEngineClock& GetEngineClock() {
  static CEngineClock clock;
  return clock;
}
