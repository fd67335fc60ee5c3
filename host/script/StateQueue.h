#pragma once

#include <string>

// One unit of work of the state queue.
class CState {
 public:
  virtual ~CState() = default;
  virtual const char* GetName() const = 0;
  virtual void Run() {}
};

// The process-wide queue of states, run one at a time on the main thread
// until it is empty. A state queued while another runs, by it or by any
// thread, goes right after the running one and after the states queued during
// the same run before it, ahead of the states that were waiting already: the
// states queued during one run run next, in the order queued. The queue owns
// its states and deletes each after it has run; any thread may queue.
class CStateQueue {
 public:
  // Deletes every queued state.
  static void Clear();
  // Takes ownership of the state; logs "Queueing [%s] state...".
  static void Queue(CState* state);
  // Runs states until the queue is empty. A CQ47Error from a state passes
  // through and leaves that state, and those after it, queued.
  static void RunAll();
  // The name of the state being run; empty when none runs.
  static std::string GetCurrentName();
};
