#pragma once

#include <functional>
#include <vector>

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
namespace StateLocks {

constexpr bool IsStateRank(ELockRank rank) { return rank == ELockRank::kScriptState; }

// A state lock and how often a thread has entered it.
struct Entered {
  CCriticalSection* section;
  int times;
};

// Enters a script state's lock. When another thread holds it, the calling
// thread lets go of the state locks it holds while it waits, and has them
// all again when this returns. False, with the state not entered, when
// `giveUp` answers true while it waits (it is asked every millisecond).
bool Enter(CCriticalSection& section, const std::function<bool()>& giveUp = nullptr);

// Kept by CCriticalSection: the calling thread let go of a state lock for
// the last time.
void Left();

}  // namespace StateLocks

// While one lives, the calling thread holds none of the script states' locks
// it held: other threads may enter those states. At its end the thread has
// them again, as often as before, taken all at once: it never waits for one
// while it holds another. For a thread that waits for another thread
// (sleeping, a named lock, a worker to end, a call of a listener to return),
// which may need one of those states to get on.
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
  std::vector<StateLocks::Entered> m_released;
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
