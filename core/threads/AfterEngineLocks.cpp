#include "core/threads/AfterEngineLocks.h"

#include <utility>
#include <vector>

namespace AfterEngineLocks {
namespace {

thread_local int t_held = 0;
thread_local std::vector<std::function<void()>>* t_queued = nullptr;

void RunQueued() {
  // Work run here may take engine locks and queue more: each round takes what
  // is queued so far.
  while (t_held == 0 && t_queued != nullptr && !t_queued->empty()) {
    std::vector<std::function<void()>> round;
    round.swap(*t_queued);
    for (std::function<void()>& work : round) {
      try {
        work();
      } catch (...) {
      }
    }
  }
}

}  // namespace

bool IsHoldingEngineLock() { return t_held > 0; }

void Run(std::function<void()> work) {
  if (t_held == 0) {
    work();
    return;
  }
  if (t_queued == nullptr) t_queued = new std::vector<std::function<void()>>;
  t_queued->push_back(std::move(work));
}

void Entered() { ++t_held; }

void Left() {
  if (--t_held == 0 && t_queued != nullptr && !t_queued->empty()) RunQueued();
}

}  // namespace AfterEngineLocks
