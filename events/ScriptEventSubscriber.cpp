#include "events/ScriptEventSubscriber.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include "core/EngineClock.h"
#include "core/ListenerError.h"
#include "core/ScreenFraction.h"
#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"
#include "host/script/StateQueue.h"
#include "core/threads/AfterEngineLocks.h"
#include "core/threads/StateLocks.h"
#include "core/threads/TimerThread.h"

namespace {

// The id the record carries, read when the event was made; nil when the
// record names no entity (the first camera has no previous one).
const char* EntityId(const std::string& id) { return id.empty() ? nullptr : id.c_str(); }
// A record of no socket names none.
const char* SocketName(const CNetworkEvent& event) {
  return event.socket != nullptr ? event.socketName.c_str() : nullptr;
}

// A call's arguments kept until a deferred delivery: texts the event points
// into are copied, since the event is gone by then.
template <class T>
const T& Keep(const T& value) {
  return value;
}
std::optional<std::string> Keep(const char* text) {
  return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}
template <class T>
const T& Use(const T& value) {
  return value;
}
const char* Use(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

}  // namespace

CScriptEventSubscriber::CScriptEventSubscriber(CScriptManager* manager, const std::string& functionName,
                                               LuaHandle* userData)
    : m_scriptManager(manager), m_functionName(functionName), m_userData(userData), m_life(std::make_shared<Life>()) {}

CScriptEventSubscriber::~CScriptEventSubscriber() {
  // Before anything of this object goes: a call waiting for the manager's
  // lock gives up, no new call starts, and the calls already running
  // elsewhere end.
  m_life->ending.store(true);
  StateLocks::WakeWaiters();
  RemoveFromAll();
  WaitForCallsElsewhere();
  DetachAll();
  if (m_userData != nullptr && m_scriptManager != nullptr) {
    CScopedStateLock lock(m_scriptManager->GetLock());
    m_userData.reset();
  }
}

LuaHandle& CScriptEventSubscriber::GetUserData() {
  if (m_userData == nullptr) m_userData = std::make_unique<LuaHandle>(m_scriptManager->GetLuaState());
  return *m_userData;
}

void CScriptEventSubscriber::SetUserData(const LuaHandle& value) {
  // A handler on another thread may be reading the handle.
  std::unique_ptr<CScopedStateLock> lock;
  if (m_scriptManager != nullptr) lock = std::make_unique<CScopedStateLock>(m_scriptManager->GetLock());
  if (m_userData == nullptr) m_userData = std::make_unique<LuaHandle>();
  *m_userData = value;
}

void CScriptEventSubscriber::SetPriority(int priority) { SetPriorityInAll(priority); }

void CScriptEventSubscriber::UnsubscribeAll() { RemoveFromAll(); }

void CScriptEventSubscriber::SetTickPeriod(int period, bool singleShot) {
  m_tickPeriod = period;
  m_singleShot = singleShot;
  m_nextTickTime = GetEngineClock().GetTime() + static_cast<uint32_t>(period);
}

void CScriptEventSubscriber::SetUserEventName(const std::string& name) { m_userEventName = name; }

template <class... A>
bool CScriptEventSubscriber::Call(const A&... arguments) {
  if (m_scriptManager == nullptr) return false;
  if (!AfterEngineLocks::IsHoldingEngineLock()) return CallNow(m_life, arguments...);
  // Published from inside a world or engine operation: the script gets the
  // event once this thread has let go of its engine locks, as its state's
  // lock ranks before them. It cannot have handled the event by then.
  AfterEngineLocks::Run([this, life = m_life, values = std::make_tuple(Keep(arguments)...)] {
    std::apply([this, &life](const auto&... kept) { CallNow(life, Use(kept)...); }, values);
  });
  return false;
}

CScriptEventSubscriber::CRunningCall::CRunningCall(Life& life) : m_life(life) {
  std::lock_guard<std::mutex> guard(life.callsLock);
  life.callingThreads.push_back(std::this_thread::get_id());
}

CScriptEventSubscriber::CRunningCall::~CRunningCall() {
  std::lock_guard<std::mutex> guard(m_life.callsLock);
  auto& threads = m_life.callingThreads;
  threads.erase(std::find(threads.begin(), threads.end(), std::this_thread::get_id()));
  m_life.callEnded.notify_all();
}

bool CScriptEventSubscriber::CRunningCall::IsLive() const { return !m_life.ending.load(); }

bool CScriptEventSubscriber::IsCalledElsewhere() const {
  const auto& threads = m_life->callingThreads;
  return std::count(threads.begin(), threads.end(), std::this_thread::get_id()) !=
         static_cast<std::ptrdiff_t>(threads.size());
}

void CScriptEventSubscriber::WaitForCallsElsewhere() {
  // A call on this very thread is the one ending the subscription, or holds it.
  {
    std::lock_guard<std::mutex> guard(m_life->callsLock);
    if (!IsCalledElsewhere()) return;
  }
  // A call elsewhere may be waiting for a state this thread is inside: it let
  // go of that state's lock to enter another one, and needs it back to end.
  CStateLocksReleased released;
  std::unique_lock<std::mutex> lock(m_life->callsLock);
  m_life->callEnded.wait(lock, [this] { return !IsCalledElsewhere(); });
}

template <class... A>
bool CScriptEventSubscriber::CallNow(std::shared_ptr<Life> life, const A&... arguments) {
  // Registered before this object is used: its destruction waits for the call.
  const CRunningCall run(*life);
  if (!run.IsLive()) return false;
  CScriptManager* const manager = m_scriptManager;
  // The thread that holds the lock may be destroying this subscription, or
  // stopping the script thread that publishes, and be waiting for this very
  // call.
  CTimerThread* worker = CTimerThread::GetCurrent();
  const CScriptManager::CEntry entry(
      *manager, [&life, worker] { return life->ending.load() || (worker != nullptr && worker->IsStopping()); });
  // Ended while this thread waited, by a thread that let the lock go while
  // it waited for this call.
  if (!entry.IsEntered() || life->ending.load()) return false;
  // The script function may end this subscription while it runs: from then
  // on only these locals are used.
  const std::string function = m_functionName;
  const LuaHandle userData(GetUserData());
  bool result = false;
  try {
    manager->CallFunctionLocked(function, arguments..., userData, result);
  } catch (const CListenerError&) {
    throw;
  } catch (const CQ47Error& error) {
    // Marked, so that a thread with no caller knows it for a listener's.
    throw CListenerError(error);
  }
  return result;
}

bool CScriptEventSubscriber::OnEvent(const CLogEvent& event) { return Call(event.text); }

bool CScriptEventSubscriber::OnEvent(const CQ47Error& event) { return Call(event.what()); }

bool CScriptEventSubscriber::OnEvent(const CStateEvent& event) { return Call(event.name, event.running); }

bool CScriptEventSubscriber::OnEvent(const CRunEvent& event) {
  return Call(CStateQueue::GetCurrentName(), event.running);
}

bool CScriptEventSubscriber::OnEvent(const CGuiEvent& event) {
  return Call(event.elementId, event.eventType);
}

// Control comes before shift for scripts.
bool CScriptEventSubscriber::OnEvent(const CKeyEvent& event) {
  return Call(event.keyCode, event.pressed, event.control, event.shift);
}

bool CScriptEventSubscriber::OnEvent(const CMouseEvent& event) {
  return Call(event.eventType, ScreenFraction(event.x, event.screenWidth),
              ScreenFraction(event.y, event.screenHeight), event.wheel);
}

bool CScriptEventSubscriber::OnEvent(const CMouseButtonEvent& event) {
  return OnEvent(static_cast<const CMouseEvent&>(event));
}

bool CScriptEventSubscriber::OnEvent(const CTickEvent& event) {
  // A due time more than a period ahead means the clock went back (a new
  // device starts it at 0, scripts may set it): the tick is due now. Due
  // again one period after this tick, not after the previous due time.
  uint32_t due = m_nextTickTime.load();
  do {
    const bool clockWentBack = due - event.time > static_cast<uint32_t>(m_tickPeriod);
    if (event.time < due && !clockWentBack) return false;
  } while (!m_nextTickTime.compare_exchange_weak(due, event.time + static_cast<uint32_t>(m_tickPeriod)));
  const bool singleShot = m_singleShot;
  const std::shared_ptr<Life> life = m_life;
  const bool result = Call(event.time, event.previousTime, event.windowActive);
  // A function that unsubscribed itself has already taken it out.
  if (singleShot && !life->ending.load()) CEventPublisher<CTickEvent>::Remove(this);
  return result;
}

bool CScriptEventSubscriber::OnEvent(const CCameraChangeEvent& event) {
  return Call(EntityId(event.newCameraId), EntityId(event.previousCameraId));
}

bool CScriptEventSubscriber::OnEvent(const CAnimationCompleteEvent& event) { return Call(EntityId(event.entityId)); }

bool CScriptEventSubscriber::OnEvent(const CDrawPreSceneEvent& event) { return Call(); }
bool CScriptEventSubscriber::OnEvent(const CDrawPostSceneEvent& event) { return Call(); }
bool CScriptEventSubscriber::OnEvent(const CDrawPreGuiEvent& event) { return Call(); }
bool CScriptEventSubscriber::OnEvent(const CDrawPostGuiEvent& event) { return Call(); }

bool CScriptEventSubscriber::OnEvent(const CActivatedEvent& event) {
  return Call(EntityId(event.entityId), event.active);
}

bool CScriptEventSubscriber::OnEvent(const CLeaveWorldEvent& event) { return Call(EntityId(event.entityId)); }

bool CScriptEventSubscriber::OnEvent(const CCollisionEnterEvent& event) {
  return Call(event.entityId, event.otherEntityId);
}

bool CScriptEventSubscriber::OnEvent(const CCollisionExitEvent& event) {
  return Call(event.entityId, event.otherEntityId);
}

bool CScriptEventSubscriber::OnEvent(const CWorldSaveEvent& event) { return Call(event.name); }
bool CScriptEventSubscriber::OnEvent(const CWorldDataLoadEvent& event) { return Call(event.name); }
bool CScriptEventSubscriber::OnEvent(const CWorldGraphicsLoadEvent& event) { return Call(event.name); }
bool CScriptEventSubscriber::OnEvent(const CWorldPhysicsLoadEvent& event) { return Call(event.name); }
bool CScriptEventSubscriber::OnEvent(const CWorldSoundLoadEvent& event) { return Call(event.name); }
bool CScriptEventSubscriber::OnEvent(const CWorldLoadEvent& event) { return Call(event.name); }
bool CScriptEventSubscriber::OnEvent(const CWorldUnloadEvent& event) { return Call(event.name); }
bool CScriptEventSubscriber::OnEvent(const CScenarioLoadEvent& event) { return Call(event.name); }
bool CScriptEventSubscriber::OnEvent(const CScenarioUnloadEvent& event) { return Call(event.name); }
bool CScriptEventSubscriber::OnEvent(const CScenarioSaveEvent& event) { return Call(event.name); }

bool CScriptEventSubscriber::OnEvent(const CNetworkEvent& event) {
  return Call(SocketName(event), event.code);
}

// Only the subscription's own event name, compared byte for byte.
bool CScriptEventSubscriber::OnEvent(const CUserEvent& event) {
  if (event.name != m_userEventName) return false;
  if (event.data == nullptr) return Call(LuaNil());
  // Published by another script state (a script thread's): its value cannot
  // be pushed here as it is.
  if (m_scriptManager != nullptr && event.data->GetState() != m_scriptManager->GetLuaState())
    return WithPlainCopy(*event.data, [this](const auto& plain) { return Call(plain); });
  return Call(*event.data);
}
