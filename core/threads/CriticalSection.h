#pragma once

#include <atomic>
#include <thread>

#include "core/threads/LockRank.h"
#include "platform/RecursiveMutex.h"

class CCriticalSection;
namespace StateLocks {
struct Entered;
class Owner;
}  // namespace StateLocks

// A script state's lock: whether a thread holds it and whether threads wait
// for it, in one word, and the threads waiting to take it, the longest
// waiting first. While nobody waits a thread takes and lets go of the lock
// with one exchange of the word; while anyone does, the word refuses a
// newcomer, which queues behind them, and only StateLocks changes it, under
// its own mutex, which also keeps the lists. Apart from the others wait the
// threads that hold other state locks meanwhile (a plain Enter). The count
// tells how many wait.
struct CStateLockWaiters {
  std::atomic<int> word{0};
  StateLocks::Entered* first = nullptr;
  StateLocks::Entered* last = nullptr;
  StateLocks::Entered* firstHolding = nullptr;
  StateLocks::Entered* lastHolding = nullptr;
  std::atomic<int> count{0};
  // How often a newcomer took it ahead of the thread that has waited longest
  // for it since that thread last had it handed over (StateLocks).
  int overtaken = 0;
};

// The system's one locking primitive: every subsystem's lock and every event
// kind's lock is one of these. Re-entrant: the holding thread may enter again
// and must leave as often. Each has its rank in the one lock order
// (LockRank.h), which checked builds hold threads to.
class CCriticalSection {
 public:
  explicit CCriticalSection(ELockRank rank);
  virtual ~CCriticalSection();
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;

  // A script state's lock (rank kScriptState) is taken, and let go of,
  // through StateLocks: a thread that has to wait for it queues behind the
  // threads already waiting.
  void Enter();
  void Leave();
  // Enters only when no other thread holds the section (nor, for a script
  // state's lock, waits for it).
  bool TryEnter();
  // Enters as Enter does, but only once every thread that waits for the
  // section now has had it: for a thread that takes the section again as
  // soon as it has let it go, in a loop (the physics steps), which a plain
  // mutex lets take it before a waiting thread has even woken up, again and
  // again. Entered again at once by the thread that holds it; a script
  // state's lock is entered as Enter enters it (StateLocks hands it on).
  void EnterBehindWaiters();
  // How many threads wait in Enter for the section, held by another.
  int CountWaiters() const { return m_waiting.load(); }
  // Leaves as often as the calling thread has entered, and tells how often
  // that was (0 when it does not hold the section).
  int LeaveAll();
  // Enters `times` times, as LeaveAll left.
  void EnterAgain(int times);
  // For a thread about to wait for the section by other means than Enter
  // (polling TryEnter): reports the wait when it breaks the lock order.
  void CheckOrder() const;
  ELockRank GetRank() const { return m_rank; }
  bool IsHeldByCurrentThread() const { return m_owner.load() == std::this_thread::get_id(); }
  // The script states' locks (rank kScriptState) that the calling thread
  // holds, the last taken first (StateLocks.h): the first, then each one's
  // next, until null. How many there are.
  static CCriticalSection* FirstHeldStateLock();
  CCriticalSection* NextHeldStateLock() const { return m_nextHeldState; }
  static int CountHeldStateLocks();
  // For a script state's lock.
  CStateLockWaiters& GetWaiters() { return m_waiters; }

  // So that standard lock helpers and condition variables accept it.
  void lock() { Enter(); }
  void unlock() { Leave(); }
  bool try_lock() { return TryEnter(); }

 private:
  // The calling thread has just entered for the first time.
  void Taken();
  // Makes a script state's lock, taken or handed over to the calling thread,
  // its own.
  friend class StateLocks::Owner;

  // Not used by a script state's lock, whose word is its lock.
  Platform::RecursiveMutex m_section;
  // The threads waiting in Enter for m_section; how often one of them has
  // taken it (the word EnterBehindWaiters sleeps on), and the threads
  // sleeping there.
  std::atomic<int> m_waiting{0};
  std::atomic<int> m_waitersServed{0};
  std::atomic<int> m_behind{0};
  const ELockRank m_rank;
  std::atomic<std::thread::id> m_owner;
  int m_depth = 0;  // read and written only by the owner
  // The next of the owner's held state locks, for a lock of that rank.
  CCriticalSection* m_nextHeldState = nullptr;
  CStateLockWaiters m_waiters;
};

// Leaves a critical section for its own lifetime, as often as the calling
// thread had entered it, and enters it again as often at the end: for code
// that must not hold it across a call that takes it on other threads. (A
// thread's script states' locks go all together: CStateLocksReleased.)
class CScopedRelease {
 public:
  explicit CScopedRelease(CCriticalSection& section) : m_section(section), m_times(section.LeaveAll()) {}
  ~CScopedRelease() { m_section.EnterAgain(m_times); }
  CScopedRelease(const CScopedRelease&) = delete;
  CScopedRelease& operator=(const CScopedRelease&) = delete;

 private:
  CCriticalSection& m_section;
  int m_times;
};

// Holds a critical section for its own lifetime, and may release and retake
// it in between any number of times; it belongs to the thread that made it.
class CScopedLock {
 public:
  explicit CScopedLock(CCriticalSection& section);
  // Takes the section with EnterBehindWaiters.
  enum EBehindWaiters { kBehindWaiters };
  CScopedLock(CCriticalSection& section, EBehindWaiters);
  ~CScopedLock();
  CScopedLock(const CScopedLock&) = delete;
  CScopedLock& operator=(const CScopedLock&) = delete;

  void Lock();
  void Unlock();
  bool IsHeld() const { return m_held; }

 private:
  CCriticalSection* m_section;
  bool m_held;
};
