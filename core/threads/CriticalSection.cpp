#include "core/threads/CriticalSection.h"

#include "core/threads/AfterEngineLocks.h"
#include "core/threads/LockOrder.h"
#include "core/threads/StateLocks.h"
#include "platform/AddressWait.h"

namespace {
// The calling thread's held state locks, linked through m_nextHeldState.
thread_local CCriticalSection* t_heldStates = nullptr;
thread_local int t_heldStateCount = 0;
}  // namespace

CCriticalSection::CCriticalSection(ELockRank rank) : m_rank(rank) {}

CCriticalSection::~CCriticalSection() {
  // A thread handing this lock on may still be in there.
  if (StateLocks::IsStateRank(m_rank)) StateLocks::WaitForLettingGo();
}

void CCriticalSection::Enter() {
  CheckOrder();
  if (StateLocks::IsStateRank(m_rank)) {
    if (IsHeldByCurrentThread())
      ++m_depth;
    else
      StateLocks::Take(*this);
    return;
  }
  if (!m_section.try_lock()) {
    m_waiting.fetch_add(1);
    m_section.lock();
    m_waiting.fetch_sub(1);
    m_waitersServed.fetch_add(1);
    if (m_behind.load() != 0) Platform::WakeAll(&m_waitersServed);
  }
  if (m_depth++ == 0) Taken();
}

// A waiter counted here that has not yet taken the section when it is let go
// is served before this thread; one that comes later is not waited for. No
// thread waits for ever here: the threads counted wait only for the section,
// which its holders let go.
void CCriticalSection::EnterBehindWaiters() {
  if (StateLocks::IsStateRank(m_rank) || IsHeldByCurrentThread()) return Enter();
  CheckOrder();
  const int served = m_waitersServed.load();
  const int waiting = m_waiting.load();
  for (;;) {
    const int now = m_waitersServed.load();
    // Counted on a circle: the word wraps around.
    if (static_cast<unsigned>(now) - static_cast<unsigned>(served) >= static_cast<unsigned>(waiting) ||
        m_waiting.load() == 0)
      break;
    m_behind.fetch_add(1);
    // A waiter that takes the section after the test wakes this thread (it
    // sees m_behind), or changed the word before the sleep began.
    if (m_waitersServed.load() == now && m_waiting.load() != 0) Platform::WaitWhileEqual(&m_waitersServed, now);
    m_behind.fetch_sub(1);
  }
  Enter();
}

void CCriticalSection::Leave() {
  const bool last = --m_depth == 0;
  if (StateLocks::IsStateRank(m_rank)) {
    if (!last) return;
    m_owner.store(std::thread::id());
    if (LockOrder::IsChecking()) LockOrder::Released(this);
    CCriticalSection** link = &t_heldStates;
    while (*link != this) link = &(*link)->m_nextHeldState;
    *link = m_nextHeldState;
    --t_heldStateCount;
    // Hands it to the thread that waits longest, if one does. Nothing of the
    // section is read after: the thread that enters it next may free it (a
    // script thread's state ending).
    StateLocks::LetGo(*this);
    return;
  }
  // Read before the section is let go, as above.
  const bool engine = AfterEngineLocks::IsEngineRank(m_rank);
  if (last) {
    m_owner.store(std::thread::id());
    if (LockOrder::IsChecking()) LockOrder::Released(this);
  }
  m_section.unlock();
  // After the section is free: what waited for the last engine lock to go
  // may call scripts, which take any lock.
  if (last && engine) AfterEngineLocks::Left();
}

CCriticalSection* CCriticalSection::FirstHeldStateLock() { return t_heldStates; }

int CCriticalSection::CountHeldStateLocks() { return t_heldStateCount; }

void CCriticalSection::Taken() {
  m_owner.store(std::this_thread::get_id());
  if (StateLocks::IsStateRank(m_rank)) {
    m_nextHeldState = t_heldStates;
    t_heldStates = this;
    ++t_heldStateCount;
  }
  if (LockOrder::IsChecking()) LockOrder::Acquired(this, m_rank);
  if (AfterEngineLocks::IsEngineRank(m_rank)) AfterEngineLocks::Entered();
}

// A try never waits, so it breaks no order; what is taken after it is checked
// against it.
bool CCriticalSection::TryEnter() {
  if (StateLocks::IsStateRank(m_rank)) {
    if (!IsHeldByCurrentThread()) return StateLocks::TryTake(*this);
    ++m_depth;
    return true;
  }
  if (!m_section.try_lock()) return false;
  if (m_depth++ == 0) Taken();
  return true;
}

void CCriticalSection::CheckOrder() const {
  if (LockOrder::IsChecking() && m_owner.load() != std::this_thread::get_id()) LockOrder::CheckAcquire(this, m_rank);
}

int CCriticalSection::LeaveAll() {
  if (m_owner.load() != std::this_thread::get_id()) return 0;
  const int times = m_depth;
  for (int i = 0; i < times; ++i) Leave();
  return times;
}

void CCriticalSection::EnterAgain(int times) {
  for (int i = 0; i < times; ++i) Enter();
}

CScopedLock::CScopedLock(CCriticalSection& section) : m_section(&section), m_held(false) {
  Lock();
}

CScopedLock::CScopedLock(CCriticalSection& section, EBehindWaiters) : m_section(&section), m_held(true) {
  section.EnterBehindWaiters();
}

CScopedLock::~CScopedLock() { Unlock(); }

void CScopedLock::Lock() {
  if (m_held) return;
  m_section->Enter();
  m_held = true;
}

void CScopedLock::Unlock() {
  if (!m_held) return;
  m_section->Leave();
  m_held = false;
}
