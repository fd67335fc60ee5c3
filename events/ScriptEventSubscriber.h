#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/EventKinds.h"
#include "script/LuaState.h"

class CScriptManager;

// A listener of several kinds at once, registered in none of them when built.
template <class... Kinds>
class CEventListenerSet : public CEventListener<Kinds>... {
 protected:
  CEventListenerSet() : CEventListener<Kinds>(false, 0)... {}

  void RemoveFromAll() { (CEventPublisher<Kinds>::Remove(this), ...); }
  void SetPriorityInAll(int priority) { (CEventPublisher<Kinds>::SetPriority(this, priority), ...); }
  // Leaves every registry and waits for calls running on other threads.
  void DetachAll() { (CEventListener<Kinds>::Detach(), ...); }
};

// The kinds open to scripts, in the order their subscriptions list them.
using CScriptEventListeners =
    CEventListenerSet<CLogEvent, CQ47Error, CStateEvent, CRunEvent, CGuiEvent, CKeyEvent, CMouseEvent,
                      CMouseButtonEvent, CTickEvent, CCameraChangeEvent, CAnimationCompleteEvent,
                      CDrawPreSceneEvent, CDrawPostSceneEvent, CDrawPreGuiEvent, CDrawPostGuiEvent,
                      CActivatedEvent, CLeaveWorldEvent, CCollisionEnterEvent, CCollisionExitEvent,
                      CWorldSaveEvent, CWorldDataLoadEvent, CWorldGraphicsLoadEvent, CWorldPhysicsLoadEvent,
                      CWorldSoundLoadEvent, CWorldLoadEvent, CWorldUnloadEvent, CScenarioLoadEvent,
                      CScenarioUnloadEvent, CScenarioSaveEvent, CNetworkEvent, CUserEvent>;

// One script subscription: the global script function of that name is called,
// in its script manager's state and under that manager's lock, with the
// values of each event it receives followed by the subscription's user data;
// the function's result tells the publisher whether it handled the event.
// It listens to every script-visible kind but is registered only in the one
// it subscribes (Subscribe); q47events owns it.
//
// Tick subscriptions may be periodic or single-shot, and UserEvent
// subscriptions answer only to their event name.
class CScriptEventSubscriber : public CScriptEventListeners {
 public:
  // Takes ownership of the user data handle (may be null). A null manager
  // makes a subscription that never calls anything.
  CScriptEventSubscriber(CScriptManager* manager, const std::string& functionName, LuaHandle* userData = nullptr);
  // Leaves every registry, waiting for calls on other threads, then frees
  // the user data. A call of this subscription that is waiting for the
  // script manager's lock gives up, and while this thread waits for the
  // calls running elsewhere it lets go of the states it is inside (such a
  // call may have let go of one to enter another state, and need it back),
  // so destroying a subscription while holding that lock cannot deadlock
  // with a publisher on another thread.
  ~CScriptEventSubscriber() override;
  CScriptEventSubscriber(const CScriptEventSubscriber&) = delete;
  CScriptEventSubscriber& operator=(const CScriptEventSubscriber&) = delete;

  // Registers this subscription in kind K's registry.
  template <class K>
  void Subscribe(int priority) {
    CEventPublisher<K>::Add(this, priority);
  }

  // Created holding nil on first use.
  LuaHandle& GetUserData();
  // The subscription keeps the value alive.
  void SetUserData(const LuaHandle& value);
  // Changes the priority where the subscription is registered, without
  // moving it in the dispatch order.
  void SetPriority(int priority);
  void UnsubscribeAll();
  // The first call is due at the graphics engine's time now plus the period;
  // each call makes the next one due a period after the Tick that made it.
  void SetTickPeriod(int period, bool singleShot);
  void SetUserEventName(const std::string& name);

  CScriptManager* GetScriptManager() const { return m_scriptManager; }
  const std::string& GetFunctionName() const { return m_functionName; }

  bool OnEvent(const CLogEvent& event) override;
  bool OnEvent(const CQ47Error& event) override;
  bool OnEvent(const CStateEvent& event) override;
  bool OnEvent(const CRunEvent& event) override;
  bool OnEvent(const CGuiEvent& event) override;
  bool OnEvent(const CKeyEvent& event) override;
  bool OnEvent(const CMouseEvent& event) override;
  bool OnEvent(const CMouseButtonEvent& event) override;
  bool OnEvent(const CTickEvent& event) override;
  bool OnEvent(const CCameraChangeEvent& event) override;
  bool OnEvent(const CAnimationCompleteEvent& event) override;
  bool OnEvent(const CDrawPreSceneEvent& event) override;
  bool OnEvent(const CDrawPostSceneEvent& event) override;
  bool OnEvent(const CDrawPreGuiEvent& event) override;
  bool OnEvent(const CDrawPostGuiEvent& event) override;
  bool OnEvent(const CActivatedEvent& event) override;
  bool OnEvent(const CLeaveWorldEvent& event) override;
  bool OnEvent(const CCollisionEnterEvent& event) override;
  bool OnEvent(const CCollisionExitEvent& event) override;
  bool OnEvent(const CWorldSaveEvent& event) override;
  bool OnEvent(const CWorldDataLoadEvent& event) override;
  bool OnEvent(const CWorldGraphicsLoadEvent& event) override;
  bool OnEvent(const CWorldPhysicsLoadEvent& event) override;
  bool OnEvent(const CWorldSoundLoadEvent& event) override;
  bool OnEvent(const CWorldLoadEvent& event) override;
  bool OnEvent(const CWorldUnloadEvent& event) override;
  bool OnEvent(const CScenarioLoadEvent& event) override;
  bool OnEvent(const CScenarioUnloadEvent& event) override;
  bool OnEvent(const CScenarioSaveEvent& event) override;
  bool OnEvent(const CNetworkEvent& event) override;
  bool OnEvent(const CUserEvent& event) override;

 private:
  // Outlives the subscriber for the calls running while it is destroyed.
  struct Life {
    std::atomic<bool> ending{false};
    // Threads running a delivery of this subscription now.
    std::mutex callsLock;
    std::condition_variable callEnded;
    std::vector<std::thread::id> callingThreads;
  };
  // A delivery in progress, at once or deferred: the subscription is not
  // destroyed under it, and it does nothing once the subscription is ending.
  class CRunningCall {
   public:
    explicit CRunningCall(Life& life);
    ~CRunningCall();
    bool IsLive() const;

   private:
    Life& m_life;
  };
  bool IsCalledElsewhere() const;
  void WaitForCallsElsewhere();

  // Calls the function with the arguments and the user data; false when the
  // subscription has no manager, the function is missing, or the
  // subscription is destroyed while waiting for the manager's lock.
  template <class... A>
  bool Call(const A&... arguments);
  // With the subscription's life kept by the call: the function may end it.
  template <class... A>
  bool CallNow(std::shared_ptr<Life> life, const A&... arguments);
  CScriptManager* m_scriptManager;
  std::string m_functionName;
  std::unique_ptr<LuaHandle> m_userData;
  int32_t m_tickPeriod = 0;
  bool m_singleShot = false;
  // Frame loops on two threads (a step's listener drawing frames beside the
  // main loop) publish Tick at once: each due tick is taken by one.
  std::atomic<uint32_t> m_nextTickTime{0};
  std::string m_userEventName;
  std::shared_ptr<Life> m_life;
};
