#pragma once

#include <functional>
#include <memory>

#include "core/threads/LockRank.h"

class CCriticalSection;

// The script states' locks (rank kScriptState), which every call into a
// state takes. The states call into each other from their own threads: a
// listener of the main state publishes into a script thread's state while a
// listener of that state publishes into the main one. A thread that has to
// wait to enter a state, or waits for another thread that may have to, lets
// go of every state it is inside meanwhile, and takes them back together
// with the new one without ever waiting while it holds one: two threads
// each inside one state and entering the other's never wait for each other.
//
// The waiting is quiet and nobody starves: a waiting thread sleeps until a
// lock it waits for is let go, and waiters get their locks in the order they
// came, each only when it has waited longest for every one of them. The
// thread that lets go of the last lock such a waiter waits for wakes it, and
// nobody else, to take them. A thread that comes for a free lock while
// others wait (as the one that let it go does, publishing in a loop) may
// take it first, as a plain mutex lets it, so that it goes on while still
// warm rather than sleeping at once; but only kMostOvertaken times before
// the lock is handed over to its longest waiter, which then wakes holding
// it. (A plain CCriticalSection::Enter, which holds the thread's other
// states while it waits, goes before the queue: see Take.)
namespace StateLocks {

constexpr bool IsStateRank(ELockRank rank) { return rank == ELockRank::kScriptState; }

struct Waiter;

// How often threads that come for a free state lock may take it ahead of
// the thread that has waited longest for it, before it is handed over to
// that one.
constexpr int kMostOvertaken = 16;

// A state lock and how often a thread has entered it; while the thread waits
// for it, one of the lock's waiters.
struct Entered {
  CCriticalSection* section;
  int times;
  Waiter* waiter;
  Entered* next;
  Entered* previous;
};

// Enters a script state's lock. When another thread holds it, or others
// wait for it, the calling thread lets go of the state locks it holds while
// it waits, and has them all again when this returns. False, with the state
// not entered, when `giveUp` answers true while it waits: it is asked when
// the thread starts to wait and after each WakeWaiters.
bool Enter(CCriticalSection& section, const std::function<bool()>& giveUp = nullptr);

// Every waiting thread asks its `giveUp` again: for whoever makes one answer
// true (a subscription that ends, a script thread asked to stop).
void WakeWaiters();

// Kept by CCriticalSection for a state lock the calling thread does not hold.
// Takes it, waiting while another thread holds it, and holding the thread's
// other state locks meanwhile: so it does not queue behind the threads that
// let go of theirs to wait (they may wait for one it holds), but takes the
// lock as soon as it is let go, before them. Taking a free lock ahead of
// them counts as a newcomer's overtaking does: once that has gone on long
// enough, their longest waiter, when it can have every lock it waits for,
// has the lock first, and this thread next.
void Take(CCriticalSection& section);
// Takes it only when nobody holds it or waits for it.
bool TryTake(CCriticalSection& section);
// The calling thread lets go of a state lock for the last time, handing it
// over to a thread waiting in Take; or else, when the thread waiting longest
// for it can have every lock it waits for, handing it over to that one once
// it has been overtaken kMostOvertaken times, and leaving it free and waking
// that one to take it before.
void LetGo(CCriticalSection& section);
// Returns once no thread is still letting a state lock go: for a lock about
// to be destroyed.
void WaitForLettingGo();

}  // namespace StateLocks

// While one lives, the calling thread holds none of the script states' locks
// it held: other threads may enter those states. At its end the thread has
// them again, as often as before, taken all at once: it never waits for one
// while it holds another. For a thread that waits for another thread
// (sleeping, a named lock, a worker to end, a call of a listener to return),
// which may need one of those states to get on.
//
// Neither it nor its end allocates (it may end a subscription, or a state):
// the room to list the locks let go comes from the thread's reserve, which
// grows as the thread enters states, not as it lets go of them.
class CStateLocksReleased {
 public:
  CStateLocksReleased();
  ~CStateLocksReleased();
  CStateLocksReleased(const CStateLocksReleased&) = delete;
  CStateLocksReleased& operator=(const CStateLocksReleased&) = delete;

  // Takes `section` (which the thread does not hold) together with the
  // released locks, ending the release early; false, with only the released
  // ones taken back, when `giveUp` answers true first.
  bool TakeBackWith(CCriticalSection& section, const std::function<bool()>& giveUp);

 private:
  // Room for the locks let go and the one TakeBackWith adds.
  StateLocks::Entered* m_released;
  int m_count = 0;
  int m_fromReserve = 0;
  // Only when the reserve is taken by another release that this one lives in.
  std::unique_ptr<StateLocks::Entered[]> m_own;
};

// Holds a script state's lock for its own lifetime, entered as
// StateLocks::Enter enters it.
class CScopedStateLock {
 public:
  explicit CScopedStateLock(CCriticalSection& section);
  ~CScopedStateLock();
  CScopedStateLock(const CScopedStateLock&) = delete;
  CScopedStateLock& operator=(const CScopedStateLock&) = delete;

 private:
  CCriticalSection& m_section;
};
