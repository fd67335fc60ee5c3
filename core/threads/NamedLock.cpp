#include "core/threads/NamedLock.h"

#include <chrono>

#include "core/threads/LockOrder.h"
#include "core/threads/TimerThread.h"

CNamedLock::EnterResult CNamedLock::Enter() {
  // Named locks rank before every lock of the system, so a script takes them
  // before anything else: checked for every grab, which may wait.
  if (LockOrder::IsChecking()) LockOrder::CheckAcquire(this, ELockRank::kNamedLock);
  std::unique_lock<std::mutex> lock(m_mutex);
  const std::thread::id self = std::this_thread::get_id();
  CTimerThread* worker = CTimerThread::GetCurrent();
  while (!m_destroyed && m_count > 0 && m_holder != self) {
    // A stop fires the worker's timer, not this lock: look now and then.
    if (worker && worker->IsStopping()) return EnterResult::kInterrupted;
    if (worker)
      m_freed.wait_for(lock, std::chrono::milliseconds(20));
    else
      m_freed.wait(lock);
  }
  if (m_destroyed) return EnterResult::kDestroyed;
  m_holder = self;
  if (m_count++ == 0 && LockOrder::IsChecking()) LockOrder::Acquired(this, ELockRank::kNamedLock);
  return EnterResult::kEntered;
}

bool CNamedLock::Leave() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_count == 0 || m_holder != std::this_thread::get_id()) return false;
  if (--m_count == 0) {
    if (LockOrder::IsChecking()) LockOrder::Released(this);
    m_holder = std::thread::id();
    m_freed.notify_all();
  }
  return true;
}

bool CNamedLock::IsHeldByOtherThread() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_count > 0 && m_holder != std::this_thread::get_id();
}

void CNamedLock::Destroy() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_destroyed = true;
  m_count = 0;
  m_holder = std::thread::id();
  m_freed.notify_all();
}
