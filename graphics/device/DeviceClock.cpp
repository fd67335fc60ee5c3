/*
 * Each method wraps one call on irr::ITimer in a lambda and hands it to WithTimer, which takes the
 * graphics lock, looks up the device and runs the lambda before the lock is let go. The result
 * only says whether there was a device. The getters pass their value out through the reference,
 * which is left untouched when the result is false.
 */
#include "graphics/device/DeviceClock.h"

#include <irrlicht.h>

#include "graphics/GraphicsEngine.h"

namespace {

// Runs `use` on the device's timer with the graphics lock held; false
// without a device.
template <class Use>
bool WithTimer(CGraphicsEngine& engine, Use use) {
  CScopedLock lock(engine.GetLock());
  // Looked up anew under the lock on each call, so no timer pointer is kept from one call to the
  // next.
  irr::IrrlichtDevice* device = engine.GetDevice();
  if (device == nullptr) return false;
  use(*device->getTimer());
  return true;
}

}  // namespace

bool CDeviceClock::GetRealTime(uint32_t& milliseconds) {
  return WithTimer(m_engine, [&](irr::ITimer& timer) { milliseconds = timer.getRealTime(); });
}

bool CDeviceClock::GetTime(uint32_t& milliseconds) {
  return WithTimer(m_engine, [&](irr::ITimer& timer) { milliseconds = timer.getTime(); });
}

bool CDeviceClock::SetTime(uint32_t milliseconds) {
  return WithTimer(m_engine, [&](irr::ITimer& timer) { timer.setTime(milliseconds); });
}

bool CDeviceClock::Stop() {
  return WithTimer(m_engine, [](irr::ITimer& timer) { timer.stop(); });
}

bool CDeviceClock::Start() {
  return WithTimer(m_engine, [](irr::ITimer& timer) { timer.start(); });
}

bool CDeviceClock::SetSpeed(float speed) {
  return WithTimer(m_engine, [&](irr::ITimer& timer) { timer.setSpeed(speed); });
}

bool CDeviceClock::GetSpeed(float& speed) {
  return WithTimer(m_engine, [&](irr::ITimer& timer) { speed = timer.getSpeed(); });
}

bool CDeviceClock::IsStopped(bool& stopped) {
  return WithTimer(m_engine, [&](irr::ITimer& timer) { stopped = timer.isStopped(); });
}
