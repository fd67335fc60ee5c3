#pragma once

#include <exception>
#include <functional>

#include "core/threads/LockRank.h"

// Work that must not run while its thread holds an engine lock: a script
// listener takes its script state's lock, which ranks before every engine
// lock. An event published from inside a world or engine operation (a camera
// activated by a world load, a body woken by the load pass's step) reaches
// scripts once the publishing thread has let go of its last engine lock.
namespace AfterEngineLocks {

// The locks that count: from the modules' locks to the sound engine's. Named
// locks and script states rank before them; leaves call out to nothing.
constexpr bool IsEngineRank(ELockRank rank) { return rank >= ELockRank::kModule && rank <= ELockRank::kSound; }

// Whether the calling thread holds an engine lock now.
bool IsHoldingEngineLock();
// Runs `work` at once when the calling thread holds no engine lock, else when
// it lets go of the last one, in the order queued. Exceptions `work` lets out
// of a deferred run are dropped.
void Run(std::function<void()> work);

// While one lives on a thread, the first exception a deferred run lets out
// there is kept instead of dropped, for the code that made it to throw once
// its operation is over: a thread that publishes on its own account (the
// network's worker) learns of a listener's error that way.
class CHeldBackErrors {
 public:
  CHeldBackErrors();
  ~CHeldBackErrors();
  CHeldBackErrors(const CHeldBackErrors&) = delete;
  CHeldBackErrors& operator=(const CHeldBackErrors&) = delete;
  // Throws the kept exception, if there is one.
  void Rethrow();
  // Keeps the exception being handled, unless one is kept already. The
  // exception's own object is kept, by reference: nothing is allocated.
  void KeepCurrent() noexcept {
    if (!m_error) m_error = std::current_exception();
  }

 private:
  CHeldBackErrors* m_outer;
  std::exception_ptr m_error;
};

// Kept by CCriticalSection: the calling thread took or let go of a lock of an
// engine rank for the first or last time.
void Entered();
void Left();

}  // namespace AfterEngineLocks
