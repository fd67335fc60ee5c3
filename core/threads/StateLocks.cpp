#include "core/threads/StateLocks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "core/threads/CriticalSection.h"

namespace StateLocks {
namespace {

// Threads waiting for state locks sleep until one is let go. Never destroyed:
// state locks are still let go while the process ends.
struct Freed {
  std::mutex mutex;
  std::condition_variable letGo;
  uint64_t generation = 0;  // guarded by mutex: one more for every lock let go while one waits
  std::atomic<int> waiting{0};
};

Freed& GetFreed() {
  static Freed* freed = new Freed;
  return *freed;
}

uint64_t Generation() {
  Freed& freed = GetFreed();
  std::lock_guard<std::mutex> guard(freed.mutex);
  return freed.generation;
}

// Until a state lock is let go after `seen`, or a millisecond has passed.
void WaitForOneLetGo(uint64_t seen) {
  Freed& freed = GetFreed();
  std::unique_lock<std::mutex> lock(freed.mutex);
  freed.letGo.wait_for(lock, std::chrono::milliseconds(1), [&] { return freed.generation != seen; });
}

// Takes every lock or none, trying each without waiting: a thread that
// finds one taken lets go of those it took and so never waits while it holds
// one. `letGo` counts the locks taken and let go again.
bool TryTakeAll(std::vector<Entered>& locks, uint64_t& letGo) {
  size_t taken = 0;
  for (; taken < locks.size(); ++taken)
    if (!locks[taken].section->TryEnter()) break;
  if (taken == locks.size()) {
    for (Entered& lock : locks) lock.section->EnterAgain(lock.times - 1);
    return true;
  }
  letGo = taken;
  while (taken-- > 0) locks[taken].section->Leave();
  return false;
}

// Takes every lock, as often as wanted, trying again each time a state lock
// is let go; false, with none taken, once `giveUp` answers true. The locks
// are tried in one order for every thread (by address), so that two threads
// after the same pair do not keep taking one each.
bool TakeAll(std::vector<Entered> locks, const std::function<bool()>& giveUp) {
  std::sort(locks.begin(), locks.end(),
            [](const Entered& a, const Entered& b) { return std::less<CCriticalSection*>()(a.section, b.section); });
  Freed& freed = GetFreed();
  ++freed.waiting;
  bool taken;
  for (;;) {
    const uint64_t seen = Generation();
    uint64_t ownLetGo = 0;
    if ((taken = TryTakeAll(locks, ownLetGo))) break;
    if (giveUp && giveUp()) break;
    // The try's own letting go does not count.
    WaitForOneLetGo(seen + ownLetGo);
  }
  --freed.waiting;
  return taken;
}

}  // namespace

void Left() {
  Freed& freed = GetFreed();
  if (freed.waiting.load() == 0) return;
  {
    std::lock_guard<std::mutex> guard(freed.mutex);
    ++freed.generation;
  }
  freed.letGo.notify_all();
}

bool Enter(CCriticalSection& section, const std::function<bool()>& giveUp) {
  if (section.IsHeldByCurrentThread()) {
    section.Enter();
    return true;
  }
  // It may wait: no lock ranked after the states' may be held.
  section.CheckOrder();
  if (section.TryEnter()) return true;
  CStateLocksReleased released;
  return released.TakeBackWith(section, giveUp);
}

}  // namespace StateLocks

CStateLocksReleased::CStateLocksReleased() {
  for (CCriticalSection* section : CCriticalSection::HeldStateLocks())
    m_released.push_back(StateLocks::Entered{section, section->LeaveAll()});
}

CStateLocksReleased::~CStateLocksReleased() {
  if (!m_released.empty()) StateLocks::TakeAll(m_released, nullptr);
}

bool CStateLocksReleased::TakeBackWith(CCriticalSection& section, const std::function<bool()>& giveUp) {
  std::vector<StateLocks::Entered> locks = m_released;
  locks.push_back(StateLocks::Entered{&section, 1});
  if (!StateLocks::TakeAll(std::move(locks), giveUp)) return false;
  m_released.clear();
  return true;
}

CScopedStateLock::CScopedStateLock(CCriticalSection& section) : m_section(section) { StateLocks::Enter(section); }

CScopedStateLock::~CScopedStateLock() { m_section.Leave(); }
