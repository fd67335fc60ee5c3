#include "core/threads/StateLocks.h"

#include <condition_variable>
#include <mutex>

#include "core/threads/CriticalSection.h"

namespace StateLocks {

// A thread waiting in TakeAll, woken by its own condition.
struct Waiter {
  std::condition_variable wake;
  bool woken = false;
  // Every waiter, for WakeWaiters.
  Waiter* next = nullptr;
  Waiter* previous = nullptr;
};

namespace {

// Guards every state lock's list of waiters, every waiter's flag and the list
// of all waiters. Held only for a few steps, calling out to nothing. Never
// destroyed: state locks are still let go while the process ends.
struct Waits {
  std::mutex mutex;
  Waiter* first = nullptr;
};

Waits& GetWaits() {
  static Waits* waits = new Waits;
  return *waits;
}

// The waiter of the calling thread while it takes its locks: letting go of a
// lock it waits longest for wakes nobody (its turn is not over).
thread_local Waiter* t_waiter = nullptr;

// Where a thread lists the locks it lets go of: plain data, so that it is
// there for as long as the thread runs. Grows, onto the heap, only as the
// thread enters states, and only while no release uses it.
const int kReservedInPlace = 32;
struct Reserve {
  Entered inPlace[kReservedInPlace];
  Entered* heap = nullptr;
  int heapCapacity = 0;
  int used = 0;

  Entered* Base() { return heap != nullptr ? heap : inPlace; }
  int Capacity() const { return heap != nullptr ? heapCapacity : kReservedInPlace; }
};
thread_local Reserve t_reserve;

struct ReserveOwner {
  ~ReserveOwner() {
    delete[] t_reserve.heap;
    t_reserve.heap = nullptr;
    t_reserve.heapCapacity = 0;
  }
};

// Room for `wanted` entries (the locks the thread will hold, and one more).
void Grow(int wanted) {
  Reserve& reserve = t_reserve;
  if (wanted <= reserve.Capacity() || reserve.used != 0) return;
  static thread_local ReserveOwner owner;
  Entered* bigger = new Entered[static_cast<size_t>(wanted) * 2];
  delete[] reserve.heap;
  reserve.heap = bigger;
  reserve.heapCapacity = wanted * 2;
}

void Wake(Waiter& waiter) {
  waiter.woken = true;
  waiter.wake.notify_one();
}

// With the waits' mutex held.
void Append(Entered& entry) {
  CStateLockWaiters& list = entry.section->GetWaiters();
  entry.next = nullptr;
  entry.previous = list.last;
  (list.last != nullptr ? list.last->next : list.first) = &entry;
  list.last = &entry;
  list.count.fetch_add(1);
}

void Unlink(Entered& entry) {
  CStateLockWaiters& list = entry.section->GetWaiters();
  (entry.previous != nullptr ? entry.previous->next : list.first) = entry.next;
  (entry.next != nullptr ? entry.next->previous : list.last) = entry.previous;
  entry.next = entry.previous = nullptr;
  list.count.fetch_sub(1);
}

// Takes every lock or none, trying each without waiting: a thread that
// finds one taken lets go of those it took and so never waits while it holds
// one.
bool TryTakeAll(Entered* locks, int count) {
  int taken = 0;
  for (; taken < count; ++taken)
    if (!locks[taken].section->TryEnter()) break;
  if (taken == count) {
    for (int i = 0; i < count; ++i) locks[i].section->EnterAgain(locks[i].times - 1);
    return true;
  }
  while (taken-- > 0) locks[taken].section->Leave();
  return false;
}

// Takes every lock, as often as wanted, once the thread has waited longest
// for each of them and they are free; false, with none taken, once `giveUp`
// answers true.
bool TakeAll(Entered* locks, int count, const std::function<bool()>& giveUp) {
  Waits& waits = GetWaits();
  Waiter self;
  Waiter* const outer = t_waiter;
  t_waiter = &self;
  {
    std::lock_guard<std::mutex> guard(waits.mutex);
    for (int i = 0; i < count; ++i) {
      locks[i].waiter = &self;
      Append(locks[i]);
    }
    self.next = waits.first;
    if (waits.first != nullptr) waits.first->previous = &self;
    waits.first = &self;
  }
  bool taken = false;
  for (;;) {
    bool longest = true;
    {
      std::lock_guard<std::mutex> guard(waits.mutex);
      self.woken = false;
      for (int i = 0; i < count; ++i) longest = longest && locks[i].section->GetWaiters().first == &locks[i];
    }
    // Locks let go from here on wake this thread: none is missed.
    if (longest && TryTakeAll(locks, count)) {
      taken = true;
      break;
    }
    if (giveUp && giveUp()) break;
    std::unique_lock<std::mutex> lock(waits.mutex);
    self.wake.wait(lock, [&self] { return self.woken; });
  }
  {
    std::lock_guard<std::mutex> guard(waits.mutex);
    for (int i = 0; i < count; ++i) {
      CStateLockWaiters& list = locks[i].section->GetWaiters();
      const bool wasFirst = list.first == &locks[i];
      Unlink(locks[i]);
      // Its turn passes on; a lock taken is let go later, which wakes the next.
      if (!taken && wasFirst && list.first != nullptr) Wake(*list.first->waiter);
    }
    (self.previous != nullptr ? self.previous->next : waits.first) = self.next;
    if (self.next != nullptr) self.next->previous = self.previous;
  }
  t_waiter = outer;
  return taken;
}

}  // namespace

void LetGo(CCriticalSection& section) {
  Waits& waits = GetWaits();
  // Held until the end: the section is read no more once a thread may enter
  // it (and end its state), and its destruction waits for this mutex.
  std::lock_guard<std::mutex> guard(waits.mutex);
  Entered* const first = section.m_waiters.first;
  section.m_section.unlock();
  if (first != nullptr && first->waiter != t_waiter) Wake(*first->waiter);
}

void WaitForLettingGo() { std::lock_guard<std::mutex> guard(GetWaits().mutex); }

void WakeWaiters() {
  Waits& waits = GetWaits();
  std::lock_guard<std::mutex> guard(waits.mutex);
  for (Waiter* waiter = waits.first; waiter != nullptr; waiter = waiter->next) Wake(*waiter);
}

bool Enter(CCriticalSection& section, const std::function<bool()>& giveUp) {
  if (section.IsHeldByCurrentThread()) {
    section.Enter();
    return true;
  }
  // It may wait: no lock ranked after the states' may be held.
  section.CheckOrder();
  // The room a later wait needs to let go of every state held then.
  Grow(CCriticalSection::CountHeldStateLocks() + 2);
  if (section.GetWaiters().count.load() == 0 && section.TryEnter()) return true;
  CStateLocksReleased released;
  return released.TakeBackWith(section, giveUp);
}

}  // namespace StateLocks

CStateLocksReleased::CStateLocksReleased() {
  const int room = CCriticalSection::CountHeldStateLocks() + 1;
  StateLocks::Reserve& reserve = StateLocks::t_reserve;
  if (reserve.used + room <= reserve.Capacity()) {
    m_released = reserve.Base() + reserve.used;
    reserve.used += room;
    m_fromReserve = room;
  } else {
    m_own.reset(new StateLocks::Entered[room]);
    m_released = m_own.get();
  }
  while (CCriticalSection* section = CCriticalSection::FirstHeldStateLock()) {
    const int times = section->LeaveAll();
    m_released[m_count++] = StateLocks::Entered{section, times, nullptr, nullptr, nullptr};
  }
}

CStateLocksReleased::~CStateLocksReleased() {
  if (m_count != 0) StateLocks::TakeAll(m_released, m_count, nullptr);
  StateLocks::t_reserve.used -= m_fromReserve;
}

bool CStateLocksReleased::TakeBackWith(CCriticalSection& section, const std::function<bool()>& giveUp) {
  m_released[m_count] = StateLocks::Entered{&section, 1, nullptr, nullptr, nullptr};
  if (!StateLocks::TakeAll(m_released, m_count + 1, giveUp)) return false;
  m_count = 0;
  return true;
}

CScopedStateLock::CScopedStateLock(CCriticalSection& section) : m_section(section) { StateLocks::Enter(section); }

CScopedStateLock::~CScopedStateLock() { m_section.Leave(); }
