#include "host/script/StateQueue.h"

#include <list>

#include "core/threads/CriticalSection.h"
#include "core/LogManager.h"

namespace {

struct QueueData {
  std::list<CState*> states;
  // Queue inserts before this position: the end before the first run, and
  // right after the running state while one runs.
  std::list<CState*>::iterator cursor = states.end();
  CState* current = nullptr;
  CCriticalSection lock{ELockRank::kStateQueue};
};

// Made on first use and never destroyed, so that it outlives every thread
// that may still queue while the process ends.
QueueData& Data() {
  static QueueData* data = new QueueData;
  return *data;
}

}  // namespace

void CStateQueue::Clear() {
  QueueData& data = Data();
  CScopedLock lock(data.lock);
  for (CState* state : data.states) delete state;
  data.states.clear();
  data.cursor = data.states.end();
  data.current = nullptr;
}

void CStateQueue::Queue(CState* state) {
  QueueData& data = Data();
  CScopedLock lock(data.lock);
  GetLogManagerInstance()->Write("Queueing [%s] state...", state->GetName());
  data.states.insert(data.cursor, state);
}

void CStateQueue::RunAll() {
  QueueData& data = Data();
  CScopedLock lock(data.lock);
  while (!data.states.empty()) {
    CState* state = data.states.front();
    data.current = state;
    data.cursor = std::next(data.states.begin());
    lock.Unlock();

    const std::string name = state->GetName();
    GetLogManagerInstance()->Write("Entering [%s] state...", name.c_str());
    state->Run();
    GetLogManagerInstance()->Write("Exiting [%s] state", name.c_str());

    lock.Lock();
    data.current = nullptr;
    data.states.pop_front();
    delete state;
  }
}

std::string CStateQueue::GetCurrentName() {
  QueueData& data = Data();
  CScopedLock lock(data.lock);
  return data.current != nullptr ? data.current->GetName() : std::string();
}
