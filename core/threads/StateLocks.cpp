#include "core/threads/StateLocks.h"

#include <mutex>
#include <new>

#include "core/threads/CriticalSection.h"
#include "platform/AddressWait.h"
#include "platform/ThreadSlot.h"

namespace StateLocks {

namespace {

// A state lock's word (CStateLockWaiters).
constexpr int kHeld = 1;
// Set while its list of waiters is not empty: neither a newcomer's nor the
// holder's exchange then succeeds, and only the waits' mutex changes the word.
constexpr int kQueued = 2;

// A waiter's word: kWaiting, kHandedOver, or flags of things to do.
constexpr int kWaiting = 0;
// Its locks are its own: the thread that handed them over left it nothing
// to do but to wake.
constexpr int kHandedOver = 1;
// WakeWaiters asks it to ask its giveUp again.
constexpr int kAskAgain = 2;
// A lock it waits for longest was let go free: it may take its locks, unless
// a newcomer took that one first.
constexpr int kTryAgain = 4;

}  // namespace

// A thread waiting in TakeAll or Take, sleeping on its own word.
struct Waiter {
  std::atomic<int> word{kWaiting};
  Entered* locks = nullptr;
  int count = 0;
  // It holds its other state locks while it waits (Take).
  bool holding = false;
  // Every waiter, for WakeWaiters.
  Waiter* next = nullptr;
  Waiter* previous = nullptr;
};

class Owner {
 public:
  // The calling thread holds `section` `times` over from now on.
  static void Become(CCriticalSection& section, int times) {
    section.m_depth = times;
    section.Taken();
  }
};

namespace {

// Guards every state lock's list of waiters, the words of the locks that
// have some, and the list of all waiters. Held only for a few steps, calling
// out to nothing. Never destroyed: state locks are still let go while the
// process ends.
struct Waits {
  std::mutex mutex;
  Waiter* first = nullptr;
};

// Never destroyed, and made in the program's own storage: its first use may
// be a release (a script thread's end wakes the waiters) with no memory left.
Waits& GetWaits() {
  alignas(Waits) static unsigned char storage[sizeof(Waits)];
  static Waits* waits = new (storage) Waits;
  return *waits;
}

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

void ReleaseReserve(void* heap) {
  delete[] static_cast<Entered*>(heap);
  t_reserve.heap = nullptr;
  t_reserve.heapCapacity = 0;
}

// Room for `wanted` entries (the locks the thread will hold, and one more).
// Freed as the thread ends through a thread slot, not a thread_local
// destructor, whose registration aborts the process when memory has run out.
void Grow(int wanted) {
  Reserve& reserve = t_reserve;
  if (wanted <= reserve.Capacity() || reserve.used != 0) return;
  static Platform::ThreadSlot owners(ReleaseReserve);
  Entered* bigger = new Entered[static_cast<size_t>(wanted) * 2];
  if (!owners.Set(bigger)) {
    delete[] bigger;
    throw std::bad_alloc();
  }
  delete[] reserve.heap;
  reserve.heap = bigger;
  reserve.heapCapacity = wanted * 2;
}

// Only while nobody waits for the lock.
bool TakeWord(CStateLockWaiters& lock) {
  int free = 0;
  return lock.word.compare_exchange_strong(free, kHeld);
}

// The rest, with the waits' mutex held.

// The list of a lock's waiters that an entry waits in.
struct Ends {
  Entered*& first;
  Entered*& last;
};
Ends ListOf(const Entered& entry) {
  CStateLockWaiters& lock = entry.section->GetWaiters();
  return entry.waiter->holding ? Ends{lock.firstHolding, lock.lastHolding} : Ends{lock.first, lock.last};
}

void Append(Entered& entry) {
  const Ends list = ListOf(entry);
  entry.next = nullptr;
  entry.previous = list.last;
  (list.last != nullptr ? list.last->next : list.first) = &entry;
  list.last = &entry;
  CStateLockWaiters& lock = entry.section->GetWaiters();
  lock.count.fetch_add(1);
  // The holder may let go, or a newcomer take it, at the same time.
  lock.word.fetch_or(kQueued);
}

void Unlink(Entered& entry) {
  const Ends list = ListOf(entry);
  (entry.previous != nullptr ? entry.previous->next : list.first) = entry.next;
  (entry.next != nullptr ? entry.next->previous : list.last) = entry.previous;
  entry.next = entry.previous = nullptr;
  CStateLockWaiters& lock = entry.section->GetWaiters();
  lock.count.fetch_sub(1);
  if (lock.first == nullptr && lock.firstHolding == nullptr) lock.word.fetch_and(~kQueued);
}

void Forget(Waiter& waiter) {
  (waiter.previous != nullptr ? waiter.previous->next : GetWaits().first) = waiter.next;
  if (waiter.next != nullptr) waiter.next->previous = waiter.previous;
}

// The waiter has waited longest for each of its locks, and each is free but
// for `lettingGo`, which the calling thread is letting go of.
bool CanHandOver(const Waiter& waiter, const CStateLockWaiters* lettingGo) {
  for (int i = 0; i < waiter.count; ++i) {
    const CStateLockWaiters& list = waiter.locks[i].section->GetWaiters();
    if (list.first != &waiter.locks[i]) return false;
    if (&list != lettingGo && (list.word.load() & kHeld) != 0) return false;
  }
  return true;
}

// Its locks become the waiter's, which is told so last: from then on it may
// end and free everything it waited with.
void HandOver(Waiter& waiter) {
  for (int i = 0; i < waiter.count; ++i) {
    CStateLockWaiters& lock = waiter.locks[i].section->GetWaiters();
    // Held before its waiters may run out: a word with neither flag lets a
    // newcomer in.
    lock.word.fetch_or(kHeld);
    Unlink(waiter.locks[i]);
    // Its longest waiter has it: the next one may be overtaken afresh. (One
    // that holds other locks goes before the queue, and resets nothing.)
    if (!waiter.holding) lock.overtaken = 0;
  }
  if (!waiter.holding) Forget(waiter);
  waiter.word.store(kHandedOver);
}

// The waiter stops waiting, and whoever waits longest for a free lock now
// may get its locks (a free lock has no waiter that holds other locks).
void GiveUp(Waiter& waiter) {
  for (int i = 0; i < waiter.count; ++i) {
    CStateLockWaiters& list = waiter.locks[i].section->GetWaiters();
    const bool wasFirst = list.first == &waiter.locks[i];
    Unlink(waiter.locks[i]);
    if (!wasFirst || list.first == nullptr || (list.word.load() & kHeld) != 0) continue;
    Waiter& next = *list.first->waiter;
    if (!CanHandOver(next, nullptr)) continue;
    HandOver(next);
    Platform::WakeOne(&next.word);
  }
  Forget(waiter);
}

// A thread that comes for these locks takes them ahead of their waiters, and
// answers true, when each is free, no thread that holds other locks waits
// for it, and its longest waiter has been overtaken less than
// kMostOvertaken times; else it takes none.
bool Overtake(Entered* locks, int count) {
  for (int i = 0; i < count; ++i) {
    const CStateLockWaiters& lock = locks[i].section->GetWaiters();
    if (lock.firstHolding != nullptr) return false;
    if (lock.first != nullptr && lock.overtaken >= kMostOvertaken) return false;
  }
  for (int i = 0; i < count; ++i) {
    CStateLockWaiters& lock = locks[i].section->GetWaiters();
    // A word with neither flag may be taken by a thread that does not wait
    // (TryTake, Take) at the same moment: taken by exchange, as they take it.
    int word = lock.word.load();
    if ((word & kHeld) != 0 || !lock.word.compare_exchange_strong(word, word | kHeld)) {
      // Nobody else changes a word this thread holds: as it was.
      while (i-- > 0) locks[i].section->GetWaiters().word.fetch_and(~kHeld);
      return false;
    }
  }
  for (int i = 0; i < count; ++i) {
    CStateLockWaiters& lock = locks[i].section->GetWaiters();
    if (lock.first != nullptr) ++lock.overtaken;
  }
  return true;
}

// Takes every lock, as often as wanted: at once when it may overtake their
// waiters, or else once the thread has waited longest for each of them and
// they are free; false, with none taken, once `giveUp` answers true. Whoever
// lets go of the last of them wakes the thread to take them, or hands them
// over, when they were overtaken often enough: the thread wakes holding them.
bool TakeAll(Entered* locks, int count, const std::function<bool()>& giveUp) {
  Waits& waits = GetWaits();
  Waiter self;
  self.locks = locks;
  self.count = count;
  {
    std::lock_guard<std::mutex> guard(waits.mutex);
    if (Overtake(locks, count)) {
      self.word.store(kHandedOver);
    } else {
      for (int i = 0; i < count; ++i) {
        locks[i].waiter = &self;
        Append(locks[i]);
      }
      self.next = waits.first;
      if (waits.first != nullptr) waits.first->previous = &self;
      waits.first = &self;
      if (CanHandOver(self, nullptr)) HandOver(self);
    }
  }
  // Asked as the thread starts to wait, and again when WakeWaiters asks it.
  bool ask = giveUp != nullptr && self.word.load() != kHandedOver;
  for (;;) {
    int word = self.word.load();
    if (word == kHandedOver) break;
    bool tryAgain = false;
    if (word != kWaiting) {
      if (!self.word.compare_exchange_strong(word, kWaiting)) continue;
      if ((word & kAskAgain) != 0) ask = giveUp != nullptr;
      tryAgain = (word & kTryAgain) != 0;
    }
    // Asked before it tries: a wait told to give up as its locks went free
    // (its subscription ended, its thread stopped) does not take them.
    if (ask) {
      ask = false;
      if (giveUp()) {
        std::lock_guard<std::mutex> guard(waits.mutex);
        // Handed over meanwhile: the wait is over already.
        if (self.word.load() == kHandedOver) break;
        GiveUp(self);
        return false;
      }
    }
    if (tryAgain) {
      std::lock_guard<std::mutex> guard(waits.mutex);
      if (self.word.load() != kHandedOver && CanHandOver(self, nullptr)) HandOver(self);
      if (self.word.load() == kHandedOver) break;
    }
    Platform::WaitWhileEqual(&self.word, kWaiting);
  }
  for (int i = 0; i < count; ++i) Owner::Become(*locks[i].section, locks[i].times);
  return true;
}

}  // namespace

void Take(CCriticalSection& section) {
  CStateLockWaiters& lock = section.GetWaiters();
  if (!TakeWord(lock)) {
    Waiter self;
    Entered entry{&section, 1, &self, nullptr, nullptr};
    self.locks = &entry;
    self.count = 1;
    self.holding = true;
    Waiter* first = nullptr;
    {
      std::lock_guard<std::mutex> guard(GetWaits().mutex);
      Append(entry);
      // Free, but for threads whose turn has not come: they may wait for a
      // lock this thread holds. It goes before them as any newcomer does,
      // only so often: then their longest waiter has the lock first when it
      // can have every lock it waits for (so none this thread holds), and
      // lets it go to this thread, before the others.
      if ((lock.word.load() & kHeld) == 0) {
        if (lock.first != nullptr) first = lock.first->waiter;
        if (first != nullptr && lock.overtaken >= kMostOvertaken && CanHandOver(*first, nullptr)) {
          HandOver(*first);
        } else {
          if (first != nullptr) ++lock.overtaken;
          first = nullptr;
          HandOver(self);
        }
      }
    }
    if (first != nullptr) Platform::WakeOne(&first->word);
    while (self.word.load() != kHandedOver) Platform::WaitWhileEqual(&self.word, kWaiting);
  }
  Owner::Become(section, 1);
}

bool TryTake(CCriticalSection& section) {
  if (!TakeWord(section.GetWaiters())) return false;
  Owner::Become(section, 1);
  return true;
}

void LetGo(CCriticalSection& section) {
  CStateLockWaiters& list = section.GetWaiters();
  int held = kHeld;
  if (list.word.compare_exchange_strong(held, 0)) return;
  Waits& waits = GetWaits();
  Waiter* next = nullptr;
  {
    // The section is read only under the mutex from here on: a thread that
    // enters it may end its state, and its destruction waits for the mutex.
    std::lock_guard<std::mutex> guard(waits.mutex);
    // A thread that holds other locks while it waits goes first: others may
    // wait for those.
    if (list.firstHolding != nullptr)
      next = list.firstHolding->waiter;
    else if (list.first != nullptr && CanHandOver(*list.first->waiter, &list))
      next = list.first->waiter;
    if (next != nullptr && (next->holding || list.overtaken >= kMostOvertaken)) {
      HandOver(*next);
    } else {
      // Free, for the longest waiter to take when it wakes, or for a thread
      // that comes first (the one letting go, back for more, is still warm).
      list.word.fetch_and(~kHeld);
      // A waiter told so before and not yet awake to try needs no second
      // wake-up: the thread letting go may take the lock again meanwhile.
      if (next != nullptr && (next->word.fetch_or(kTryAgain) & kTryAgain) != 0) next = nullptr;
    }
  }
  // The waiter may be gone already, having seen its word: a wake-up at an
  // address nobody waits on, or a spurious one of a later sleeper there,
  // which tests its word again, does no harm.
  if (next != nullptr) Platform::WakeOne(&next->word);
}

void WaitForLettingGo() { std::lock_guard<std::mutex> guard(GetWaits().mutex); }

void WakeWaiters() {
  Waits& waits = GetWaits();
  std::lock_guard<std::mutex> guard(waits.mutex);
  for (Waiter* waiter = waits.first; waiter != nullptr; waiter = waiter->next) {
    // Not handed over (that happens only under the mutex, and takes it off
    // the list); one told something before is awake, or woken, already.
    if (waiter->word.fetch_or(kAskAgain) == kWaiting) Platform::WakeOne(&waiter->word);
  }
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
  if (TryTake(section)) return true;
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
