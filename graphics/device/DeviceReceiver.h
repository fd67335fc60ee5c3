#pragma once

#include <IEventReceiver.h>

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>

#include "core/EventKinds.h"
#include "core/threads/CriticalSection.h"

class CEventReceiver;

// The device's one event receiver for its whole life. The device's log text
// goes to standard error, never to the script's standard output. Window,
// mouse, key and GUI events are taken only while a run loop runs, and only
// queued: the device hands them over inside its own calls, all made under the
// graphics lock, and listeners must run with no engine lock held. The run
// loop delivers the queue once it has let the lock go.
class CDeviceReceiver : public irr::IEventReceiver {
 public:
  // One queued event: input as the device made it, a GUI event already
  // turned into the record scripts get (its element may not outlive the
  // call), or work that must follow the events queued before it.
  struct CQueued {
    enum class EKind { kInput, kGui, kAction } kind = EKind::kInput;
    irr::SEvent input{};
    CGuiEvent gui;
    std::function<void()> action;
  };

  explicit CDeviceReceiver(CEventReceiver* input) : m_input(input) {}
  // Input is taken (true), so that the device hands it to its GUI and scene
  // only after the scripts have seen it.
  bool OnEvent(const irr::SEvent& event) override;

  // Run loops nest (a listener may run one): events flow while any runs. The
  // last one to end drops what was not delivered.
  void BeginRun() { ++m_runs; }
  void EndRun();

  // Queues a GUI record or an action the system makes itself while a run
  // loop runs; false (nothing queued) when none runs.
  bool Queue(CQueued queued);
  // The oldest queued event; false when there is none.
  bool TakeNext(CQueued& next);
  // How many events wait; events queued since (caused by the one just
  // delivered) move before those that already waited, so they come next.
  size_t GetQueuedCount();
  void MoveNewerToFront(size_t olderCount);

 private:
  CEventReceiver* m_input;
  std::atomic<int> m_runs{0};
  CCriticalSection m_lock{ELockRank::kInputQueue};
  std::deque<CQueued> m_queue;
};
