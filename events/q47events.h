#pragma once

#include <functional>
#include <map>
#include <string>

#include "events/ScriptEventSubscriber.h"
#include "host/script/ScriptModule.h"
#include "script/LuaHandle.h"

namespace Q47 {

// The script module q47events: scripts subscribe their global functions to
// the event kinds, attach values and priorities to their subscriptions,
// publish named events of their own, inject GUI, key and mouse input, and
// switch the input kinds off and on. Subscriptions belong to this module's
// script manager; the registries and their switches are process-wide.
//
// The subscription table is changed by the state's own scripts and by its
// subscribed functions, which publishers on other threads run under the
// state's lock: every use of the table holds that lock as well. It is
// re-entrant, so a subscribed function may subscribe and unsubscribe (its
// own subscription too), and it is never held while an event is published.
class q47events : public CScriptModule {
 public:
  // Subscriptions by id, the text of a new UUID. Entries are built in place
  // and keep their address until erased: the registries point at them.
  using SubscriptionTable = std::map<std::string, CScriptEventSubscriber>;

  using CScriptModule::CScriptModule;
  // Empties the table, which takes every subscription out of its registry.
  ~q47events() override;
  // Ends every subscription: its calls waiting to enter the state give up,
  // and those running elsewhere are waited for.
  void EndCallsFromOutside() override { unsubscribeAll(); }

  // Subscribes the function to kind K at priority 0; returns the id.
  template <class K>
  std::string Subscribe(const std::string& functionName) {
    return AddSubscription(functionName, [](CScriptEventSubscriber& entry) { entry.Subscribe<K>(0); });
  }

  std::string subscribeTickPeriodic(const std::string& functionName, int period);
  std::string subscribeTickSingle(const std::string& functionName, int delay);
  std::string subscribeUserEvent(const std::string& eventName, const std::string& functionName);

  // An id not in the table gets an entry that receives nothing but counts
  // and is removed like any other.
  void setUserData(const std::string& id, LuaHandle value);
  void setPriority(const std::string& id, int priority);

  bool publishUserEvent(const std::string& eventName, LuaHandle data);
  bool unsubscribe(const std::string& id);
  void unsubscribeAll();
  int getNumberOfSubscribers();

  void enableInteractiveMode(bool on);
  void enableGui(bool on);
  bool isGuiEnabled();
  void enableKey(bool on);
  bool isKeyEnabled();
  // Mouse and MouseButton together.
  void enableMouse(bool on);
  bool isMouseEnabled();

  void publishGuiEvent(int elementId, int eventType, bool force);
  void publishKeyEvent(int keyCode, bool pressed, bool control, bool shift, bool force);
  // A press, then a release, whether or not the press was handled.
  void publishKeyClickEvents(int keyCode, bool control, bool shift, bool force);
  // x and y are fractions of the screen. Moves the cursor, publishes Mouse
  // and, for the button types (0 to 5), MouseButton.
  void publishMouseEvent(int eventType, float x, float y, float wheel, bool force);

  // For a caller that knows no other thread uses the table.
  const SubscriptionTable& GetSubscriptions() const { return m_subscriptions; }

 private:
  CCriticalSection& TableLock();
  // Creates the entry under a new id and has `subscribe` set it up and
  // register it, all under the table's lock; returns the id.
  std::string AddSubscription(const std::string& functionName,
                              const std::function<void(CScriptEventSubscriber&)>& subscribe);
  // The entry of the id, an inert one when there is none; the caller holds
  // the table's lock.
  CScriptEventSubscriber& FindOrAddInert(const std::string& id);

  SubscriptionTable m_subscriptions;
};

}  // namespace Q47

// Registers Q47::q47events into the manager's script state (global "q47events").
void RegisterEventsModule(CScriptManager* manager);
