#include "core/threads/AfterEngineLocks.h"

#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/ThreadSlot.h"

namespace AfterEngineLocks {
namespace {

using Work = std::vector<std::function<void()>>;

thread_local int t_held = 0;
// Made by the thread's first deferral, freed as the thread ends.
thread_local Work* t_queued = nullptr;
// The thread is ending and its queue has been freed: a destructor that runs
// after that and defers work has its list freed once the list has run.
thread_local bool t_ended = false;
// The innermost keeper of the errors of deferred runs on this thread.
thread_local CHeldBackErrors* t_keeper = nullptr;

void ReleaseQueue(void* queue) {
  t_ended = true;
  delete static_cast<Work*>(queue);
  t_queued = nullptr;
}

Work& Queue() {
  if (t_queued == nullptr) {
    std::unique_ptr<Work> made(new Work);
    if (!t_ended) {
      // Freed as the thread ends through a thread slot, not a thread_local
      // destructor, whose registration aborts the process when memory has
      // run out: a slot that cannot take it leaves the work to the caller.
      static Platform::ThreadSlot owners(ReleaseQueue);
      if (!owners.Set(made.get())) throw std::bad_alloc();
    }
    t_queued = made.release();
  }
  return *t_queued;
}

void RunQueued() {
  // Work run here may take engine locks and queue more: each round takes what
  // is queued so far.
  while (t_held == 0 && t_queued != nullptr && !t_queued->empty()) {
    Work round;
    round.swap(*t_queued);
    for (std::function<void()>& work : round) {
      try {
        work();
      } catch (...) {
        if (t_keeper != nullptr) t_keeper->KeepCurrent();
      }
    }
  }
  if (t_ended && t_held == 0) {
    delete t_queued;
    t_queued = nullptr;
  }
}

}  // namespace

bool IsHoldingEngineLock() { return t_held > 0; }

void Run(std::function<void()> work) {
  if (t_held == 0) {
    work();
    return;
  }
  Queue().push_back(std::move(work));
}

void Entered() { ++t_held; }

void Left() {
  if (--t_held == 0 && t_queued != nullptr && !t_queued->empty()) RunQueued();
}

CHeldBackErrors::CHeldBackErrors() : m_outer(t_keeper) { t_keeper = this; }

CHeldBackErrors::~CHeldBackErrors() { t_keeper = m_outer; }

void CHeldBackErrors::Rethrow() {
  if (!m_error) return;
  std::exception_ptr error;
  error.swap(m_error);
  std::rethrow_exception(error);
}

}  // namespace AfterEngineLocks
