#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/PeriodicTimer.h"

// A timer that becomes signalled after a first delay and then once per
// period: the pace of timer threads and of the frame loop.
//
// Copies share one system timer with the original, as a copied handle value
// would; each copy's Close gives up only its own reference, so a copy never
// waits on a timer that is gone.
class CWaitableTimer {
 public:
  CWaitableTimer();
  CWaitableTimer(const CWaitableTimer& other);
  CWaitableTimer& operator=(const CWaitableTimer& other);
  // Leaves the timer open, as the owner may still be waiting on it.
  virtual ~CWaitableTimer();

  // Stores delay and period (0: fire once), creates the timer on first use
  // and sets it due. Whether a timer exists.
  bool Arm(int delayMs, int periodMs);
  // Sets the timer due after the stored delay, with the stored period.
  void SetDue();
  // Waits for the signal at most `milliseconds`; 0 waits without limit.
  bool Wait(unsigned milliseconds);
  // Makes the timer due at once, without period, to wake a waiting thread.
  void Fire();
  // Fires, then gives the timer up. False when there was none.
  bool Close();

  int GetDelay() const { return m_delay; }
  int GetPeriod() const { return m_period; }

 private:
  std::shared_ptr<Platform::PeriodicTimer> GetTimer() const;

  // The handle is read by the waiting worker while its owner closes it.
  mutable std::mutex m_handleLock;
  std::shared_ptr<Platform::PeriodicTimer> m_timer;
  std::atomic<int> m_delay;
  std::atomic<int> m_period;
};
