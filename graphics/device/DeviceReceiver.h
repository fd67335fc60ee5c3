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
// mouse, key and GUI events that the device hands over inside the run loop's
// own calls into it (its run, the GUI's drawing, input passed on) are taken
// only while a run loop runs, and only queued: those calls hold the graphics
// lock, and listeners must run with no engine lock held. The run loop
// delivers the queue once it has let the lock go. A GUI event that reaches
// the receiver outside those calls was caused by a call of the system's own
// (a script selecting an item or a page, setting the focus): it is published
// as that call's, in order with the rest of what the call does, whether or
// not a run loop runs.
class CDeviceReceiver : public irr::IEventReceiver {
 public:
  // Marks the calling thread's calls into the device that hand over what
  // the device makes, for its own lifetime.
  class CHandOver {
   public:
    CHandOver();
    ~CHandOver();
    CHandOver(const CHandOver&) = delete;
    CHandOver& operator=(const CHandOver&) = delete;
  };

  // One queued event: input as the device made it, a GUI event already
  // turned into the record scripts get (its element may not outlive the
  // call), work that must follow the events queued before it, or a GUI
  // event dropped since, which keeps its place.
  struct CQueued {
    enum class EKind { kInput, kGui, kAction, kDropped } kind = EKind::kInput;
    irr::SEvent input{};
    CGuiEvent gui;
    std::function<void()> action;
  };

  explicit CDeviceReceiver(CEventReceiver* input) : m_input(input) {}
  // Input is taken (true), so that the device hands it to its GUI and scene
  // only after the scripts have seen it.
  bool OnEvent(const irr::SEvent& event) override;

  // Run loops nest (a listener may run one): events flow while any runs. A
  // run loop delivers what waits before it ends; the last one to end drops
  // only what was meant for a device that has gone since.
  void BeginRun() { ++m_runs; }
  void EndRun();

  // Queues a GUI record or an action the system makes itself while a run
  // loop runs and the calling thread hands over what the device makes;
  // false (nothing queued) otherwise, and the caller publishes or works at
  // once.
  bool Queue(CQueued queued);
  // The queued GUI records of the element id are dropped where they wait
  // (those of chosen menu items carry a command id, and stay), so that the
  // counts of GetQueuedCount still hold.
  void DropGui(int32_t elementId);
  // The oldest queued event; false when there is none.
  bool TakeNext(CQueued& next);
  // How many events wait; events queued since (caused by the one just
  // delivered) move before those that already waited, so they come next.
  size_t GetQueuedCount();
  void MoveNewerToFront(size_t olderCount);

 private:
  void PushBack(CQueued queued);

  CEventReceiver* m_input;
  std::atomic<int> m_runs{0};
  CCriticalSection m_lock{ELockRank::kInputQueue};
  std::deque<CQueued> m_queue;
};
