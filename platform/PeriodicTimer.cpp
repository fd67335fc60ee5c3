/*
 * Keeps one due time under m_mutex and lets waiters sleep until it comes. Set and Fire rewrite it
 * and wake the waiters, which loop to work out their sleep again; TakeSignal lets one through and
 * disarms the timer or moves it on.
 */
#include "platform/PeriodicTimer.h"

#include <chrono>

#include "platform/Clock.h"

namespace Platform {

void PeriodicTimer::Set(uint64_t delayMs, uint32_t periodMs) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_armed = true;
  m_due = MonotonicMilliseconds() + delayMs;
  m_period = periodMs;
  m_changed.notify_all();
}

void PeriodicTimer::Fire() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_armed = true;
  m_due = 0;
  m_period = 0;
  m_changed.notify_all();
}

bool PeriodicTimer::TakeSignal(uint64_t now) {
  if (!m_armed || now < m_due) return false;
  if (m_period == 0) {
    m_armed = false;
  } else {
    // The next due time stays on the period grid, past the present.
    uint64_t late = now - m_due;
    // Due 1000, period 100, now 1250: late is 250, so 3 periods are added and the next is 1300.
    m_due += (late / m_period + 1) * m_period;
  }
  return true;
}

bool PeriodicTimer::Wait(uint64_t timeoutMs) {
  std::unique_lock<std::mutex> lock(m_mutex);
  uint64_t start = MonotonicMilliseconds();
  for (;;) {
    uint64_t now = MonotonicMilliseconds();
    if (TakeSignal(now)) return true;
    uint64_t waited = now - start;
    if (timeoutMs != kWaitForever && waited >= timeoutMs) return false;
    uint64_t sleep = timeoutMs == kWaitForever ? UINT64_MAX : timeoutMs - waited;
    // No wrap below zero: TakeSignal has just failed, so an armed timer has now < m_due.
    if (m_armed && m_due - now < sleep) sleep = m_due - now;
    if (sleep == UINT64_MAX)
      m_changed.wait(lock);
    else
      m_changed.wait_for(lock, std::chrono::milliseconds(sleep));
  }
}

}  // namespace Platform
