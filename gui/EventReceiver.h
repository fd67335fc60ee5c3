#pragma once

#include <IEventReceiver.h>

class CGraphicsEngine;

// Turns the device's window, mouse and key input into event publications
// while a run loop runs. Nothing is published yet: every event is left to the
// device.
class CEventReceiver : public irr::IEventReceiver {
 public:
  explicit CEventReceiver(CGraphicsEngine* engine) : m_engine(engine) {}
  bool OnEvent(const irr::SEvent& event) override { return false; }

 private:
  CGraphicsEngine* m_engine;
};
