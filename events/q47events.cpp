#include "events/q47events.h"

#include <cmath>
#include <limits>

#include "graphics/GraphicsEngine.h"
#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"
#include "host/values/Uuid.h"

namespace {

// Truncated toward zero; values beyond the integer range stop at its ends
// and NaN gives 0.
int32_t ToPixels(int32_t size, float fraction) {
  const double pixels = std::trunc(static_cast<double>(size) * static_cast<double>(fraction));
  if (std::isnan(pixels)) return 0;
  if (pixels <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (pixels >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(pixels);
}

CKeyEvent MakeKeyEvent(int keyCode, bool pressed, bool shift, bool control) {
  CKeyEvent event;
  event.keyCode = keyCode;
  event.pressed = pressed;
  event.shift = shift;
  event.control = control;
  return event;
}

}  // namespace

namespace Q47 {

q47events::~q47events() { m_subscriptions.clear(); }

q47events::SubscriptionTable::iterator q47events::AddSubscription(const std::string& functionName) {
  CUuid uuid;
  while (m_subscriptions.count(uuid.GetText()) != 0) uuid.Regenerate();
  return m_subscriptions.try_emplace(uuid.GetText(), m_scriptManager, functionName).first;
}

CScriptEventSubscriber& q47events::FindOrAddInert(const std::string& id) {
  return m_subscriptions.try_emplace(id, nullptr, "null").first->second;
}

std::string q47events::subscribeTickPeriodic(const std::string& functionName, int period) {
  const auto entry = AddSubscription(functionName);
  entry->second.Subscribe<CTickEvent>(0);
  entry->second.SetTickPeriod(period, false);
  return entry->first;
}

std::string q47events::subscribeTickSingle(const std::string& functionName, int delay) {
  const auto entry = AddSubscription(functionName);
  entry->second.Subscribe<CTickEvent>(0);
  entry->second.SetTickPeriod(delay, true);
  return entry->first;
}

std::string q47events::subscribeUserEvent(const std::string& eventName, const std::string& functionName) {
  const auto entry = AddSubscription(functionName);
  entry->second.Subscribe<CUserEvent>(0);
  entry->second.SetUserEventName(eventName);
  return entry->first;
}

void q47events::setUserData(const std::string& id, LuaHandle value) { FindOrAddInert(id).SetUserData(value); }

void q47events::setPriority(const std::string& id, int priority) { FindOrAddInert(id).SetPriority(priority); }

bool q47events::publishUserEvent(const std::string& eventName, LuaHandle data) {
  return CEventPublisher<CUserEvent>::Publish(CUserEvent(eventName, &data), false);
}

bool q47events::unsubscribe(const std::string& id) {
  const auto entry = m_subscriptions.find(id);
  if (entry == m_subscriptions.end()) return false;
  entry->second.UnsubscribeAll();
  m_subscriptions.erase(entry);
  return true;
}

void q47events::unsubscribeAll() { m_subscriptions.clear(); }

int q47events::getNumberOfSubscribers() { return static_cast<int>(m_subscriptions.size()); }

void q47events::enableInteractiveMode(bool on) {
  CEventPublisher<CGuiEvent>::SetEnabled(on);
  CEventPublisher<CKeyEvent>::SetEnabled(on);
  CEventPublisher<CMouseEvent>::SetEnabled(on);
  CEventPublisher<CMouseButtonEvent>::SetEnabled(on);
}

void q47events::enableGui(bool on) { CEventPublisher<CGuiEvent>::SetEnabled(on); }

bool q47events::isGuiEnabled() { return CEventPublisher<CGuiEvent>::IsEnabled(); }

void q47events::enableKey(bool on) { CEventPublisher<CKeyEvent>::SetEnabled(on); }

bool q47events::isKeyEnabled() { return CEventPublisher<CKeyEvent>::IsEnabled(); }

void q47events::enableMouse(bool on) {
  CEventPublisher<CMouseEvent>::SetEnabled(on);
  CEventPublisher<CMouseButtonEvent>::SetEnabled(on);
}

bool q47events::isMouseEnabled() { return CEventPublisher<CMouseEvent>::IsEnabled(); }

void q47events::publishGuiEvent(int elementId, int eventType, bool force) {
  CGuiEvent event;
  event.elementId = elementId;
  event.eventType = eventType;
  CEventPublisher<CGuiEvent>::Publish(event, force);
}

void q47events::publishKeyEvent(int keyCode, bool pressed, bool control, bool shift, bool force) {
  CEventPublisher<CKeyEvent>::Publish(MakeKeyEvent(keyCode, pressed, shift, control), force);
}

void q47events::publishKeyClickEvents(int keyCode, bool control, bool shift, bool force) {
  CEventPublisher<CKeyEvent>::Publish(MakeKeyEvent(keyCode, true, shift, control), force);
  CEventPublisher<CKeyEvent>::Publish(MakeKeyEvent(keyCode, false, shift, control), force);
}

void q47events::publishMouseEvent(int eventType, float x, float y, float wheel, bool force) {
  CGraphicsEngine* graphics = GetGraphicsEngineInstance();
  CMouseEvent event;
  event.screenWidth = graphics->GetScreenWidth();
  event.screenHeight = graphics->GetScreenHeight();
  event.x = ToPixels(event.screenWidth, x);
  event.y = ToPixels(event.screenHeight, y);
  event.wheel = wheel;
  event.eventType = eventType;
  graphics->SetMousePosition(x, y);
  CEventPublisher<CMouseEvent>::Publish(event, force);
  if (eventType <= kMouseMiddleUp) CEventPublisher<CMouseButtonEvent>::Publish(CMouseButtonEvent(event), force);
}

}  // namespace Q47

void RegisterEventsModule(CScriptManager* manager) {
  using Q47::q47events;
  static const ScriptFunction<q47events> functions[] = {
      {"subscribeLog", &q47events::Subscribe<CLogEvent>},
      {"subscribeError", &q47events::Subscribe<CQ47Error>},
      {"subscribeState", &q47events::Subscribe<CStateEvent>},
      {"subscribeRun", &q47events::Subscribe<CRunEvent>},
      {"subscribeGui", &q47events::Subscribe<CGuiEvent>},
      {"subscribeKey", &q47events::Subscribe<CKeyEvent>},
      {"subscribeMouse", &q47events::Subscribe<CMouseEvent>},
      {"subscribeMouseButton", &q47events::Subscribe<CMouseButtonEvent>},
      {"subscribeTick", &q47events::Subscribe<CTickEvent>},
      {"subscribeTickPeriodic", &q47events::subscribeTickPeriodic},
      {"subscribeTickSingle", &q47events::subscribeTickSingle},
      {"subscribeCameraChange", &q47events::Subscribe<CCameraChangeEvent>},
      {"subscribeAnimationComplete", &q47events::Subscribe<CAnimationCompleteEvent>},
      {"subscribeDrawPreScene", &q47events::Subscribe<CDrawPreSceneEvent>},
      {"subscribeDrawPostScene", &q47events::Subscribe<CDrawPostSceneEvent>},
      {"subscribeDrawPreGui", &q47events::Subscribe<CDrawPreGuiEvent>},
      {"subscribeDrawPostGui", &q47events::Subscribe<CDrawPostGuiEvent>},
      {"subscribeActivated", &q47events::Subscribe<CActivatedEvent>},
      {"subscribeLeaveWorld", &q47events::Subscribe<CLeaveWorldEvent>},
      {"subscribeCollisionEnter", &q47events::Subscribe<CCollisionEnterEvent>},
      {"subscribeCollisionExit", &q47events::Subscribe<CCollisionExitEvent>},
      {"subscribeWorldSave", &q47events::Subscribe<CWorldSaveEvent>},
      {"subscribeWorldDataLoad", &q47events::Subscribe<CWorldDataLoadEvent>},
      {"subscribeWorldGraphicsLoad", &q47events::Subscribe<CWorldGraphicsLoadEvent>},
      {"subscribeWorldPhysicsLoad", &q47events::Subscribe<CWorldPhysicsLoadEvent>},
      {"subscribeWorldSoundLoad", &q47events::Subscribe<CWorldSoundLoadEvent>},
      {"subscribeWorldLoad", &q47events::Subscribe<CWorldLoadEvent>},
      {"subscribeWorldUnload", &q47events::Subscribe<CWorldUnloadEvent>},
      {"subscribeScenarioLoad", &q47events::Subscribe<CScenarioLoadEvent>},
      {"subscribeScenarioUnload", &q47events::Subscribe<CScenarioUnloadEvent>},
      {"subscribeScenarioSave", &q47events::Subscribe<CScenarioSaveEvent>},
      {"subscribeNetwork", &q47events::Subscribe<CNetworkEvent>},
      {"setUserData", &q47events::setUserData},
      {"setPriority", &q47events::setPriority},
      {"subscribeUserEvent", &q47events::subscribeUserEvent},
      {"publishUserEvent", &q47events::publishUserEvent},
      {"unsubscribe", &q47events::unsubscribe},
      {"unsubscribeAll", &q47events::unsubscribeAll},
      {"getNumberOfSubscribers", &q47events::getNumberOfSubscribers},
      {"enableInteractiveMode", &q47events::enableInteractiveMode},
      {"enableGui", &q47events::enableGui},
      {"isGuiEnabled", &q47events::isGuiEnabled},
      {"enableKey", &q47events::enableKey},
      {"isKeyEnabled", &q47events::isKeyEnabled},
      {"enableMouse", &q47events::enableMouse},
      {"isMouseEnabled", &q47events::isMouseEnabled},
      {"publishGuiEvent", &q47events::publishGuiEvent},
      {"publishKeyEvent", &q47events::publishKeyEvent},
      {"publishKeyClickEvents", &q47events::publishKeyClickEvents},
      {"publishMouseEvent", &q47events::publishMouseEvent},
  };
  BindScriptModule(manager->GetLuaState(), manager->GetEventsModule(), "Q47::q47events", "q47events", functions);
}
