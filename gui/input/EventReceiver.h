#pragma once

#include <IEventReceiver.h>

#include <exception>

#include "core/EventKinds.h"

class IGuiHost;

// Turns the device's window, mouse and key input into Gui, Mouse,
// MouseButton and Key publications while a run loop runs, and fires the GUI
// manager's key shortcuts. An error thrown by a listener never unwinds
// through the 3D engine: it is kept and rethrown by `RethrowPending` once the
// engine call that delivered the event has returned.
class CEventReceiver : public irr::IEventReceiver {
 public:
  explicit CEventReceiver(IGuiHost* host);
  bool OnEvent(const irr::SEvent& event) override;

  // The two halves of a GUI event's publication, for events that are kept
  // until no lock is held: the record scripts get (false for an engine type
  // they never see), read while the calling element still lives, and its
  // publication, whose errors are kept like those of OnEvent.
  bool ToGuiRecord(const irr::SEvent& event, CGuiEvent& record) const;
  bool PublishGui(const CGuiEvent& record);

  // Rethrows the first error kept since the last call, if any.
  void RethrowPending();

 private:
  bool OnGuiEvent(const irr::SEvent& event);
  bool PublishGuiRecord(const CGuiEvent& record);
  bool OnMouseEvent(const irr::SEvent& event);
  bool OnKeyEvent(const irr::SEvent& event);

  CGuiEvent m_gui;
  CMouseEvent m_mouse;
  CKeyEvent m_key;
  IGuiHost* m_host;
  std::exception_ptr m_pending;
};
