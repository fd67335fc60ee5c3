/*
 * Wraps a shared, reference-counted periodic timer whose handle may be replaced or closed while
 * another thread waits on it. The methods take their own reference through GetTimer under the lock
 * and use the timer after letting the lock go, so a long Wait never blocks Fire or Close. Delay
 * and period are atomics outside that lock.
 */
#include "core/threads/WaitableTimer.h"

CWaitableTimer::CWaitableTimer() : m_delay(0), m_period(0) {}

CWaitableTimer::CWaitableTimer(const CWaitableTimer& other)
    : m_timer(other.GetTimer()), m_delay(other.m_delay.load()), m_period(other.m_period.load()) {}

CWaitableTimer& CWaitableTimer::operator=(const CWaitableTimer& other) {
  if (this == &other) return *this;
  // Fetched before this object's lock is taken: the two locks are never held together, so opposite
  // assignments on two threads cannot deadlock.
  std::shared_ptr<Platform::PeriodicTimer> timer = other.GetTimer();
  {
    std::lock_guard<std::mutex> lock(m_handleLock);
    m_timer = std::move(timer);
  }
  m_delay = other.m_delay.load();
  m_period = other.m_period.load();
  return *this;
}

CWaitableTimer::~CWaitableTimer() = default;

std::shared_ptr<Platform::PeriodicTimer> CWaitableTimer::GetTimer() const {
  std::lock_guard<std::mutex> lock(m_handleLock);
  return m_timer;
}

bool CWaitableTimer::Arm(int delayMs, int periodMs) {
  m_delay = delayMs;
  m_period = periodMs;
  {
    std::lock_guard<std::mutex> lock(m_handleLock);
    if (!m_timer) m_timer = std::make_shared<Platform::PeriodicTimer>();
  }
  // Comes last, as it reads the delay, the period and the timer set above.
  SetDue();
  return true;
}

void CWaitableTimer::SetDue() {
  std::shared_ptr<Platform::PeriodicTimer> timer = GetTimer();
  if (!timer) return;
  // Negative values have no meaning on the monotonic clock: due at once, or
  // no period.
  int delay = m_delay, period = m_period;
  // Arm(-5, 20) becomes Set(0, 20), while GetDelay still answers -5.
  timer->Set(delay > 0 ? static_cast<uint64_t>(delay) : 0,
             period > 0 ? static_cast<uint32_t>(period) : 0);
}

bool CWaitableTimer::Wait(unsigned milliseconds) {
  std::shared_ptr<Platform::PeriodicTimer> timer = GetTimer();
  if (!timer) return false;
  return timer->Wait(milliseconds == 0 ? Platform::PeriodicTimer::kWaitForever : milliseconds);
}

void CWaitableTimer::Fire() {
  std::shared_ptr<Platform::PeriodicTimer> timer = GetTimer();
  if (timer) timer->Fire();
}

bool CWaitableTimer::Close() {
  std::shared_ptr<Platform::PeriodicTimer> timer;
  {
    std::lock_guard<std::mutex> lock(m_handleLock);
    // The swap lets just one of several closing threads get the timer and answer true; a later
    // Wait here returns false at once.
    timer.swap(m_timer);
  }
  if (!timer) return false;
  // A thread still waiting holds its own reference and wakes up.
  timer->Fire();
  return true;
}
