/*
 * Keeps one script state's event subscriptions in a table keyed by id, publishes input and user
 * events on behalf of scripts, and binds both to Lua. A subscribe call builds a
 * CScriptEventSubscriber in the table, sets it up and registers it with the publisher of one event
 * kind; published events then reach the subscriber directly, without passing through the table.
 * The table is guarded by the script manager's own lock, the same one a subscriber enters to run
 * its Lua function. Removal therefore has two steps: take the entry out under the lock, then
 * destroy it with that hold released. The input switches and the publish functions go straight to
 * the per-kind publishers and do not touch the table.
 */
#include "events/q47events.h"


#include "core/Display.h"
#include "core/ScreenFraction.h"
#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"
#include "core/Uuid.h"

namespace {

// Takes shift before control, while the publish functions below take control before shift. All are
// plain bools, so a swapped call still compiles. For example publishKeyEvent(65, true, control
// true, shift false) calls this with (65, true, false, true), and the subscriber hands the script
// 65, true, true, false: control first again.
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

// The script manager must still exist at this point: unsubscribeAll takes its lock, and each
// subscriber that has user data takes it again to free the handle.
q47events::~q47events() { unsubscribeAll(); }

// The table has no lock of its own. Sharing the state's lock means there is no order to keep
// between two locks, and a function running in this state may subscribe or unsubscribe by entering
// the lock again on its thread. The price is that a table call waits while another thread is
// running one of this state's functions.
CCriticalSection& q47events::TableLock() { return m_scriptManager->GetLock(); }

// Common path of the subscribe functions here: the callback gets the new entry, fills in what its
// kind needs and registers it. It runs before this method returns and with the table lock held, so
// it may capture the caller's arguments by reference.
std::string q47events::AddSubscription(const std::string& functionName,
                                       const std::function<void(CScriptEventSubscriber&)>& subscribe) {
  CScopedLock lock(TableLock());
  // An id already in the table has to be drawn again: try_emplace would hand back the existing
  // subscription unchanged, and the new function name would be lost. Inert entries made by
  // FindOrAddInert take up ids in the same way.
  CUuid uuid;
  while (m_subscriptions.count(uuid.GetText()) != 0) uuid.Regenerate();
  // Built in place because a subscriber cannot be copied and its address is what the publishers
  // keep. No user data is passed, so the subscriber creates a handle holding nil when it first
  // needs one.
  const auto entry = m_subscriptions.try_emplace(uuid.GetText(), m_scriptManager, functionName).first;
  // Set up before it is registered: a publisher reads it from then on.
  subscribe(entry->second);
  // The id is copied into the result before the lock is let go, so another thread removing the
  // entry cannot pull the text away during the copy.
  return entry->first;
}

// The caller must hold the table lock for as long as it uses the reference. A known id gives its
// subscription, untouched by the other arguments. An unknown one gets an entry with a null
// manager, which is registered with no publisher and whose Call returns false at once; its
// function name is just a filler. Such an entry is counted, and is removed by unsubscribe like a
// real one.
CScriptEventSubscriber& q47events::FindOrAddInert(const std::string& id) {
  return m_subscriptions.try_emplace(id, nullptr, "null").first->second;
}

// The due time is compared with engine time, and the next one counts from the Tick that made the
// call. Subscribed at 1000 with a period of 250, the first call is due at 1250; if the first Tick
// after that comes at 1260, the next is due at 1510, not 1500, so late frames push the series
// back. A period of 0 gives a call on each Tick.
std::string q47events::subscribeTickPeriodic(const std::string& functionName, int period) {
  return AddSubscription(functionName, [period](CScriptEventSubscriber& entry) {
    // Has to come before Subscribe: the due time starts at 0, so a Tick published by another
    // thread in between would find the entry due already and call the function too early.
    entry.SetTickPeriod(period, false);
    entry.Subscribe<CTickEvent>(0);
  });
}

// Same timing as the periodic form, but after the call the subscriber takes itself out of the Tick
// publisher. With a delay of 500 set at 2000, a Tick at 2490 is passed over and one at 2506 makes
// the call. The table entry remains, so the id can still be given to unsubscribe.
std::string q47events::subscribeTickSingle(const std::string& functionName, int delay) {
  return AddSubscription(functionName, [delay](CScriptEventSubscriber& entry) {
    // The single-shot flag is set together with the due time, before registration, since a Tick on
    // another thread reads both.
    entry.SetTickPeriod(delay, true);
    entry.Subscribe<CTickEvent>(0);
  });
}

// The event name comes first here, unlike the Tick functions, which start with the function name.
// Both are strings, so swapping them compiles and gives a subscription that waits for the wrong
// event.
std::string q47events::subscribeUserEvent(const std::string& eventName, const std::string& functionName) {
  return AddSubscription(functionName, [&eventName](CScriptEventSubscriber& entry) {
    // The publisher does not sort by name: the subscriber itself compares each user event with
    // this one and answers false when they differ. The name must be in place before Subscribe, or
    // an event published in between is compared with a name not yet set and is missed.
    entry.SetUserEventName(eventName);
    entry.Subscribe<CUserEvent>(0);
  });
}

// An unknown id is not an error: the value is then stored in a new inert entry. For a known
// subscription the value replaces the previous one and is passed from the next call on; a call
// already running has its own copy of the handle.
void q47events::setUserData(const std::string& id, LuaHandle value) {
  // Held over both the lookup and the change, as another thread could otherwise remove the entry
  // while its reference is in use. SetUserData takes the same lock once more, so it must be one
  // that a thread can enter again.
  CScopedLock lock(TableLock());
  FindOrAddInert(id).SetUserData(value);
}

// Applies to whatever publisher the entry is registered with. An unknown id leaves a new inert
// entry behind, for which the priority has no effect.
void q47events::setPriority(const std::string& id, int priority) {
  CScopedLock lock(TableLock());
  FindOrAddInert(id).SetPriority(priority);
}

// Takes no table lock, since the subscriptions of other script states are reached as well and are
// not in this table. The result tells whether the event was handled during this call; a delivery
// put off until the thread lets go of its engine locks reports false.
bool q47events::publishUserEvent(const std::string& eventName, LuaHandle data) {
  // The event points at the parameter, which lives until Publish returns. A delivery deferred
  // beyond that is still sound because the subscriber keeps its own copy of the handle, not the
  // pointer.
  return CEventPublisher<CUserEvent>::Publish(CUserEvent(eventName, &data), false);
}

// A subscription leaves the table under the lock and is destroyed after this
// call's own hold on it has gone: its destruction waits for its calls on other
// threads, and one of them may have let the lock go for a while (a function
// that sleeps) and need it again to finish.
bool q47events::unsubscribe(const std::string& id) {
  // Declared before the lock so that it is destroyed after it, whichever way the function is left.
  SubscriptionTable::node_type gone;
  CScopedLock lock(TableLock());
  const auto entry = m_subscriptions.find(id);
  // Also the answer for an id that was removed earlier, so a second unsubscribe of the same id
  // does no harm. An inert entry is found like any other and gives true.
  if (entry == m_subscriptions.end()) return false;
  // Leaves the publishers first, so that no further events are sent to it while it is being taken
  // out.
  entry->second.UnsubscribeAll();
  // Extracting moves the map node out without destroying or moving the subscriber, so calls in
  // progress keep a valid object. Erasing would run its destructor right here, under the lock.
  gone = m_subscriptions.extract(entry);
  // The node is destroyed on return, after this. When a function unsubscribes itself, the
  // destructor does not wait for that call, as it runs on the same thread; CallNow has copied what
  // it still needs.
  lock.Unlock();
  return true;
}

// Unlike unsubscribe, this takes no entry out of its publisher beforehand: each subscriber does
// that in its own destructor. Until its turn comes, a subscription later in the table can still be
// called.
void q47events::unsubscribeAll() {
  SubscriptionTable gone;
  CScopedLock lock(TableLock());
  // Swapping with an empty table makes the removal a single step under the lock. A subscription
  // made by another thread while the old ones are being destroyed goes into the new table and
  // survives.
  gone.swap(m_subscriptions);
  lock.Unlock();
}

// Counts table entries, not registrations, so inert entries made by setUserData or setPriority for
// unknown ids are included. The lock is needed because another thread may be changing the table.
int q47events::getNumberOfSubscribers() {
  CScopedLock lock(TableLock());
  return static_cast<int>(m_subscriptions.size());
}

// Sets the same switches as the single functions below, so the last call wins: turning interactive
// mode on and then calling enableKey(false) leaves GUI and mouse events on and keys off.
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

// Mouse and MouseButton are separate kinds with separate switches. Turning off just the first
// would still let button presses through to MouseButton subscribers.
void q47events::enableMouse(bool on) {
  CEventPublisher<CMouseEvent>::SetEnabled(on);
  CEventPublisher<CMouseButtonEvent>::SetEnabled(on);
}

// Reading one switch is enough as long as both mouse kinds are set together, as enableMouse and
// enableInteractiveMode do. Code that sets one alone would make this answer incomplete.
bool q47events::isMouseEnabled() { return CEventPublisher<CMouseEvent>::IsEnabled(); }

// Whether a listener handled the event is not passed back to the script, here and in the key and
// mouse functions below; publishUserEvent does return it.
void q47events::publishGuiEvent(int elementId, int eventType, bool force) {
  CGuiEvent event;
  event.elementId = elementId;
  event.eventType = eventType;
  CEventPublisher<CGuiEvent>::Publish(event, force);
}

void q47events::publishKeyEvent(int keyCode, bool pressed, bool control, bool shift, bool force) {
  // Control and shift change places here to fit MakeKeyEvent's parameter order.
  CEventPublisher<CKeyEvent>::Publish(MakeKeyEvent(keyCode, pressed, shift, control), force);
}

// Two separate events with the same modifiers, press first, so a listener that tracks held keys
// sees the key go down and come up again.
void q47events::publishKeyClickEvents(int keyCode, bool control, bool shift, bool force) {
  CEventPublisher<CKeyEvent>::Publish(MakeKeyEvent(keyCode, true, shift, control), force);
  CEventPublisher<CKeyEvent>::Publish(MakeKeyEvent(keyCode, false, shift, control), force);
}

// Scripts give fractions of the screen, while the event carries pixels. The screen size travels
// with them, so that the subscriber can turn them back into fractions against the size they were
// made with.
void q47events::publishMouseEvent(int eventType, float x, float y, float wheel, bool force) {
  CDisplay* display = GetDisplay();
  CMouseEvent event;
  // Without a display both sizes are 0; the event is still published and no cursor is moved. The
  // sizes must be filled in before x and y, which are worked out from them.
  event.screenWidth = display != nullptr ? display->GetScreenWidth() : 0;
  event.screenHeight = display != nullptr ? display->GetScreenHeight() : 0;
  event.x = ScreenPixel(x, event.screenWidth);
  event.y = ScreenPixel(y, event.screenHeight);
  event.wheel = wheel;
  event.eventType = eventType;
  // Done before publishing, so a listener that asks for the cursor finds it where the event says.
  // The cursor moves even when the event itself is then dropped because mouse events are off.
  if (display != nullptr) display->SetMousePosition(x, y);
  CEventPublisher<CMouseEvent>::Publish(event, force);
  // Button types are numbered below movement and wheel, which lets one comparison pick them out.
  // Type 4, right button up, is published as both kinds; type 6, a move, as Mouse alone. The
  // second event goes out whether or not the first was handled.
  if (eventType <= kMouseMiddleUp) CEventPublisher<CMouseButtonEvent>::Publish(CMouseButtonEvent(event), force);
}

}  // namespace Q47

// Which thread the physics step's events come on, said by each of their
// subscribe functions.
#define Q47_PUBLISHED_BY_PHYSICS                                                                          \
  "Published by the physics step: on the physics thread while q47graphics:run runs, else on the thread that " \
  "calls q47physics:update ([Who publishes on which thread](../guide/running.md#who-publishes-on-which-thread))."

// Called with the manager whose Lua state is to get the module. Giving scripts a new event kind
// takes more than a row in the table: CScriptEventSubscriber must also list the kind in
// CScriptEventListeners and override OnEvent for it.
void RegisterEventsModule(CScriptManager* manager) {
  using Q47::q47events;
  // Static, so it is built on the first call and shared by later ones; it holds member pointers
  // and texts, nothing belonging to one script state. Each text is split by bars into arguments,
  // result and description, with a fourth part for errors where there are any. Empty parts keep
  // their bars, or the later ones would move up. The compiler does not compare the texts with the
  // signatures, so a changed parameter has to be changed in both.
  static const ScriptFunction<q47events> functions[] = {
      {"subscribeLog", &q47events::Subscribe<CLogEvent>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to Log events: it is called with (text, user data) for each line written with "
       "q47log:writePublish."},
      {"subscribeError", &q47events::Subscribe<CQ47Error>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to Error events: it is called with (message, user data) for each engine error as it "
       "is raised, before any _OnError handler."},
      {"subscribeState", &q47events::Subscribe<CStateEvent>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to State events: it is called with (state name, running, user data) when a state "
       "starts (true) and when it has run (false)."},
      {"subscribeRun", &q47events::Subscribe<CRunEvent>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to Run events: it is called with (running state's name, running, user data) when "
       "q47graphics:run starts (true) and ends (false)."},
      {"subscribeGui", &q47events::Subscribe<CGuiEvent>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to Gui events: it is called with (control id, GUI event type, user data); the types "
       "are 0 focus lost, 1 hovered, 2 left, 3 button clicked, 4 scroll bar changed, 5 check box changed, 6 list "
       "box changed, 7 list box selected again, 8 file selected, 9 file dialog cancelled, 10 to 13 message box yes, "
       "no, OK, cancel, 14 edit box enter, 15 tab changed, 16 menu item selected (the id is then the item's command "
       "id), 17 combo box changed, 18 control created, 19 control destroyed, 20 control focussed."},
      {"subscribeKey", &q47events::Subscribe<CKeyEvent>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to Key events: it is called with (key code, pressed, control, shift, user data) when "
       "a key goes down and when it comes up, and again as pressed, with no release between, each time the window "
       "system repeats a key held down; the keys reach scripts at frames, at the frame's engine time (see [Keys and "
       "action key maps](../guide/gui.md#keys-and-action-key-maps))."},
      {"subscribeMouse", &q47events::Subscribe<CMouseEvent>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to Mouse events: it is called with (type, x, y, wheel, user data), x and y being "
       "fractions of the screen from its top left corner; the types are 0 to 2 left, right, middle button down, 3 "
       "to 5 the same buttons up, 6 moved, 7 wheel."},
      {"subscribeMouseButton", &q47events::Subscribe<CMouseButtonEvent>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to MouseButton events: Mouse events of the button types 0 to 5 only, with the same "
       "arguments."},
      {"subscribeTick", &q47events::Subscribe<CTickEvent>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to Tick events: it is called with (time, previous time, window active, user data) "
       "at the end of every frame step, the times being the engine time in milliseconds."},
      {"subscribeTickPeriodic", &q47events::subscribeTickPeriodic,
       "functionName: the name of a global function of this script state; period: milliseconds of engine time "
       "between calls | the subscription's id, a UUID text | Subscribes the function to Tick events, called on the "
       "first Tick at least one period after the subscription and then at least one period after each call."},
      {"subscribeTickSingle", &q47events::subscribeTickSingle,
       "functionName: the name of a global function of this script state; delay: milliseconds of engine time | the "
       "subscription's id, a UUID text | Subscribes the function to one Tick event, the first at least the delay "
       "after the subscription; the spent subscription stays counted until unsubscribed."},
      {"subscribeCameraChange", &q47events::Subscribe<CCameraChangeEvent>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to CameraChange events: it is called with (new camera's id, previous camera's id or "
       "nil, user data) whenever a camera is made the active one: also when the active camera is set again (adding or "
       "activating it once more), with the new and the previous id then the same."},
      {"subscribeAnimationComplete", &q47events::Subscribe<CAnimationCompleteEvent>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to AnimationComplete events: it is called with (entity id, user data) when an "
       "entity's animation has played to its end."},
      {"subscribeDrawPreScene", &q47events::Subscribe<CDrawPreSceneEvent>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to DrawPreScene events: it is called with (user data) in each frame before the "
       "scene is drawn, where render targets are drawn."},
      {"subscribeDrawPostScene", &q47events::Subscribe<CDrawPostSceneEvent>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to DrawPostScene events: it is called with (user data) in each frame after the "
       "scene is drawn."},
      {"subscribeDrawPreGui", &q47events::Subscribe<CDrawPreGuiEvent>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to DrawPreGui events: it is called with (user data) in each frame before the GUI is "
       "drawn."},
      {"subscribeDrawPostGui", &q47events::Subscribe<CDrawPostGuiEvent>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to DrawPostGui events: it is called with (user data) in each frame after the GUI is "
       "drawn."},
      {"subscribeActivated", &q47events::Subscribe<CActivatedEvent>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to Activated events: it is called with (entity id, active, user data) when an "
       "entity's physical body wakes (true) or comes to rest (false). " Q47_PUBLISHED_BY_PHYSICS},
      {"subscribeLeaveWorld", &q47events::Subscribe<CLeaveWorldEvent>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to LeaveWorld events: it is called with (entity id, user data) when an entity's "
       "body leaves the physics world's bounds. " Q47_PUBLISHED_BY_PHYSICS},
      {"subscribeCollisionEnter", &q47events::Subscribe<CCollisionEnterEvent>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to CollisionEnter events: it is called with (entity id, other entity's id, user "
       "data) when a contact begins between an entity that monitors its collisions and another entity, whether or "
       "not that one does: one event for each of the two that monitors, its own id first. "
       Q47_PUBLISHED_BY_PHYSICS},
      {"subscribeCollisionExit", &q47events::Subscribe<CCollisionExitEvent>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to CollisionExit events: it is called with (entity id, other entity's id, user "
       "data) when such a contact ends. " Q47_PUBLISHED_BY_PHYSICS},
      {"subscribeWorldSave", &q47events::Subscribe<CWorldSaveEvent>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to WorldSave events: it is called with (world name, user data) before a world is "
       "saved."},
      {"subscribeWorldDataLoad", &q47events::Subscribe<CWorldDataLoadEvent>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to WorldDataLoad events: it is called with (world name, user data) once a world's "
       "data has loaded, before its graphics, physics and sound passes."},
      {"subscribeWorldGraphicsLoad", &q47events::Subscribe<CWorldGraphicsLoadEvent>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to WorldGraphicsLoad events: it is called with (world name, user data) once a "
       "loading world's entities have their graphics."},
      {"subscribeWorldPhysicsLoad", &q47events::Subscribe<CWorldPhysicsLoadEvent>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to WorldPhysicsLoad events: it is called with (world name, user data) once a "
       "loading world's entities have their physics."},
      {"subscribeWorldSoundLoad", &q47events::Subscribe<CWorldSoundLoadEvent>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to WorldSoundLoad events: it is called with (world name, user data) once a loading "
       "world's entities have their sounds."},
      {"subscribeWorldLoad", &q47events::Subscribe<CWorldLoadEvent>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to WorldLoad events: it is called with (world name, user data) when a world has "
       "loaded completely."},
      {"subscribeWorldUnload", &q47events::Subscribe<CWorldUnloadEvent>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to WorldUnload events: it is called with (world name, user data) before a world is "
       "unloaded."},
      {"subscribeScenarioLoad", &q47events::Subscribe<CScenarioLoadEvent>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to ScenarioLoad events: it is called with (scenario name, user data) when a "
       "scenario has loaded."},
      {"subscribeScenarioUnload", &q47events::Subscribe<CScenarioUnloadEvent>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to ScenarioUnload events: it is called with (scenario name, user data) before a "
       "scenario is unloaded."},
      {"subscribeScenarioSave", &q47events::Subscribe<CScenarioSaveEvent>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to ScenarioSave events: it is called with (scenario name, user data) before a "
       "scenario is saved."},
      {"subscribeNetwork", &q47events::Subscribe<CNetworkEvent>,
       "functionName: the name of a global function of this script state | the subscription's id, a UUID text | "
       "Subscribes the function to Network events: it is called with (connection id, code, user data); the codes "
       "are 0 open, 1 close, 2 listen, 3 connect request, 4 connected, 5 connect denied, 6 accept passed, 7 accept "
       "denied, 8 data available. Published on the network's worker once q47net:init has started it, else on the "
       "thread that polls (checkConnection, checkAllConnections) ([Who publishes on which "
       "thread](../guide/running.md#who-publishes-on-which-thread))."},
      {"setUserData", &q47events::setUserData,
       "id: a subscription's id; value: any value | | Makes the value the last argument of every call of the "
       "subscription; an id that is not a subscription gets an entry that receives nothing but counts and is "
       "removed like one."},
      {"setPriority", &q47events::setPriority,
       "id: a subscription's id; priority: the new priority | | Sets the subscription's priority, which does not "
       "move it: listeners run in the order they were inserted, each new one before the first of strictly higher "
       "priority."},
      {"subscribeUserEvent", &q47events::subscribeUserEvent,
       "eventName: the user event's name, matched exactly (case included); functionName: the name of a global "
       "function of this script state | the subscription's id, a UUID text | Subscribes the function to the user "
       "events of that name: it is called with (data, user data), then nils up to seven arguments."},
      {"publishUserEvent", &q47events::publishUserEvent,
       "eventName: the user event's name; data: any value, passed to the subscribed functions (to those of other "
       "script states as a copy when a boolean, a number or a string, else as nil) | true when a subscribed function "
       "returned true | Publishes a user event to the subscriptions of every script state, on the calling thread. | an error of a subscribed function that its NAME_OnError handler does not take"},
      {"unsubscribe", &q47events::unsubscribe,
       "id: a subscription's id | true when removed; false when there is no such subscription | Removes a "
       "subscription of this script state."},
      {"unsubscribeAll", &q47events::unsubscribeAll, " | | Removes every subscription of this script state."},
      {"getNumberOfSubscribers", &q47events::getNumberOfSubscribers,
       " | the number of subscriptions of this script state, spent single Tick subscriptions included | Counts the "
       "subscriptions."},
      {"enableInteractiveMode", &q47events::enableInteractiveMode,
       "on: true to publish input events, false to drop them | | Switches Gui, Key, Mouse and MouseButton events on "
       "or off for the whole process."},
      {"enableGui", &q47events::enableGui,
       "on: true to publish Gui events, false to drop them | | Switches Gui events on or off for the whole process "
       "(a forced publication passes regardless)."},
      {"isGuiEnabled", &q47events::isGuiEnabled,
       " | true when Gui events are on | Tells whether Gui events are published."},
      {"enableKey", &q47events::enableKey,
       "on: true to publish Key events, false to drop them | | Switches Key events on or off for the whole process "
       "(a forced publication passes regardless)."},
      {"isKeyEnabled", &q47events::isKeyEnabled,
       " | true when Key events are on | Tells whether Key events are published."},
      {"enableMouse", &q47events::enableMouse,
       "on: true to publish Mouse and MouseButton events, false to drop them | | Switches Mouse and MouseButton "
       "events on or off for the whole process (a forced publication passes regardless)."},
      {"isMouseEnabled", &q47events::isMouseEnabled,
       " | true when Mouse events are on | Tells whether Mouse events are published."},
      {"publishGuiEvent", &q47events::publishGuiEvent,
       "elementId: the control's id; eventType: a GUI event type, as subscribeGui lists them; force: true to "
       "publish even while Gui events are switched off | | Publishes a Gui event as if a control had raised it. | "
       "an error of a subscribed function that its NAME_OnError handler does not take"},
      {"publishKeyEvent", &q47events::publishKeyEvent,
       "keyCode: the key's code; pressed: true for a press, false for a release; control: whether Control is down; "
       "shift: whether Shift is down; force: true to publish even while Key events are switched off | | Publishes a "
       "Key event as if the key had been pressed or released. | an error of a subscribed function that its "
       "NAME_OnError handler does not take"},
      {"publishKeyClickEvents", &q47events::publishKeyClickEvents,
       "keyCode: the key's code; control: whether Control is down; shift: whether Shift is down; force: true to "
       "publish even while Key events are switched off | | Publishes a key press, then its release, the release "
       "even when the press was handled. | an error of a subscribed function that its NAME_OnError handler does not "
       "take"},
      {"publishMouseEvent", &q47events::publishMouseEvent,
       "eventType: a mouse event type, as subscribeMouse lists them; x: fraction of the screen's width from the "
       "left, 0 to 1; y: fraction of the screen's height from the top, 0 to 1; wheel: the wheel's movement; force: "
       "true to publish even while Mouse events are switched off | | Moves the cursor there and publishes a Mouse "
       "event, and a MouseButton event for the button types 0 to 5. | an error of a subscribed function that its "
       "NAME_OnError handler does not take"},
  };
  // The Lua state and the module object come from the same manager, as the subscriptions made
  // through that object are called in its state and under its lock. As an example of the argument
  // filling described here, a Key function gets four event values and the user data, then two nils
  // to make seven; a DrawPreGui function gets the user data and six nils.
  BindScriptModule(manager->GetLuaState(), manager->Module<Q47::q47events>("q47events"), "Q47::q47events", "q47events", functions,
                   ScriptModuleText("Events: scripts subscribe their global functions, by name, to the host's event "
                                    "kinds and publish events of their own. A subscribed function is called with the "
                                    "event's values and then the subscription's user data (nil unless set), nils "
                                    "filling the rest of the seven arguments the host passes (arg.n is 7 in a "
                                    "function written with ...); "
                                    "returning true marks the event handled. Listeners run on the publishing thread "
                                    "in the order of their priorities, subscriptions at priority 0 in the order "
                                    "made; a listener that another thread runs may run while its state's own script "
                                    "is inside any library or module call ([Who publishes on which "
                                    "thread](../guide/running.md#who-publishes-on-which-thread); [Sharing data "
                                    "between threads](../guide/running.md#sharing-data-between-threads)), and a "
                                    "state's q47events functions wait while another thread runs one of its "
                                    "subscribed functions ([Waiting to enter a "
                                    "state](../guide/running.md#waiting-to-enter-a-state)). Subscriptions belong to the script state that made them; the switches "
                                    "for GUI, key and mouse input are the process's."));
}
