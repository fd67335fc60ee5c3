#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

// A lock that scripts name: re-entrant for the thread that holds it, which
// must release it as often as it grabbed it. Unlike a bare critical section
// it knows its holder, so a release from another thread is refused instead
// of corrupting it, and it can be destroyed while others wait for it: they
// wake up and look the name up again.
class CNamedLock {
 public:
  enum class EnterResult { kEntered, kDestroyed, kInterrupted };

  CNamedLock() = default;
  CNamedLock(const CNamedLock&) = delete;
  CNamedLock& operator=(const CNamedLock&) = delete;

  // Waits while another thread holds the lock. A timer thread's worker gives
  // up when its thread is being stopped, so that the stop can complete.
  EnterResult Enter();
  // False when the calling thread does not hold the lock.
  bool Leave();
  bool IsHeldByOtherThread() const;
  // Frees the lock for good and wakes every thread waiting for it.
  void Destroy();

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_freed;
  std::thread::id m_holder;
  unsigned m_count = 0;
  bool m_destroyed = false;
};
