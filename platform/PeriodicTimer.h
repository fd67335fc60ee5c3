#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Platform {

// Stands in for the Win32 auto-resetting waitable timer, on the monotonic
// clock: it becomes signalled at its due time and then once per period; a
// successful wait takes the signal away again. Periods that pass while nobody
// waits leave one signal, not one per period.
class PeriodicTimer {
 public:
  PeriodicTimer() = default;
  PeriodicTimer(const PeriodicTimer&) = delete;
  PeriodicTimer& operator=(const PeriodicTimer&) = delete;

  // Due after `delayMs` from now, then every `periodMs` (0: once). Replaces
  // any earlier setting and takes back a signal not yet waited for.
  void Set(uint64_t delayMs, uint32_t periodMs);
  // Due at once, without period: wakes a waiting thread.
  void Fire();
  // Waits for the signal at most `timeoutMs` (kWaitForever: no limit).
  // True when the timer was signalled.
  bool Wait(uint64_t timeoutMs);

  static constexpr uint64_t kWaitForever = UINT64_MAX;

 private:
  // With m_mutex held: takes the signal when the due time has come.
  bool TakeSignal(uint64_t now);

  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_armed = false;
  uint64_t m_due = 0;
  uint32_t m_period = 0;
};

}  // namespace Platform
