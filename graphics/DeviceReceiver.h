#pragma once

#include <IEventReceiver.h>

#include <atomic>

// The device's one event receiver for its whole life. The device's log text
// goes to standard error, never to the script's standard output; window,
// mouse and key input goes on to the engine's event receiver only while a run
// loop runs.
class CDeviceReceiver : public irr::IEventReceiver {
 public:
  explicit CDeviceReceiver(irr::IEventReceiver* input) : m_input(input) {}
  bool OnEvent(const irr::SEvent& event) override;

  // Run loops nest (a listener may run one): input flows while any runs.
  void BeginRun() { ++m_runs; }
  void EndRun() { --m_runs; }

 private:
  irr::IEventReceiver* m_input;
  std::atomic<int> m_runs{0};
};
