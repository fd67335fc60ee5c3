#pragma once

#include <cstdint>
#include <string>

#include "core/EventPublisher.h"
#include "core/Q47Error.h"

// The 34 event kinds. Each kind is one record type and therefore one registry
// (CEventPublisher<record>) and one listener base (CEventListener<record>).
// Records are built by the publisher for one publication and are valid only
// while it runs; pointers in them are not owned.

class CGraphicalEntity;
class CPhysicalEntity;
class NetSocket;
class LuaHandle;
namespace irr {
namespace video {
class IVideoDriver;
}
namespace scene {
class ISceneManager;
}
namespace gui {
class IGUIEnvironment;
}
}  // namespace irr

// Records that carry one name: the text kinds differ only by type.
struct CNameEvent {
  CNameEvent() = default;
  explicit CNameEvent(const std::string& name) : name(name) {}
  std::string name;
};

// --- the 31 kinds open to scripts, in the order scripts' subscribers list them

// Log: the logged message without its time header.
struct CLogEvent {
  CLogEvent() = default;
  explicit CLogEvent(const std::string& text) : text(text) {}
  std::string text;
};

// Error: the record is CQ47Error itself.

struct CStateEvent {
  CStateEvent() = default;
  CStateEvent(const std::string& name, bool running) : name(name), running(running) {}
  std::string name;
  bool running = false;
};

struct CRunEvent {
  bool running = false;
};

struct CGuiEvent {
  int32_t elementId = 0;  // for menu item selection (type 16) the item's command id
  int32_t eventType = 0;  // the 3D engine's GUI event type
  bool flag = false;
};

struct CKeyEvent {
  int32_t keyCode = 0;
  bool pressed = false;
  bool shift = false;
  bool control = false;
};

// Mouse event types, numbered as the 3D engine numbers them.
enum MouseEventType : int32_t {
  kMouseLeftDown = 0,
  kMouseRightDown = 1,
  kMouseMiddleDown = 2,
  kMouseLeftUp = 3,
  kMouseRightUp = 4,
  kMouseMiddleUp = 5,
  kMouseMoved = 6,
  kMouseWheel = 7,
};

struct CMouseEvent {
  int32_t x = 0, y = 0;                  // pixels
  int32_t previousX = 0, previousY = 0;  // of the previous mouse event seen
  float wheel = 0.0f;
  int32_t screenWidth = 0, screenHeight = 0;
  int32_t eventType = kMouseMoved;
};

// Published right after Mouse with the same values, for button types (0 to 5).
struct CMouseButtonEvent : CMouseEvent {
  CMouseButtonEvent() = default;
  explicit CMouseButtonEvent(const CMouseEvent& event) : CMouseEvent(event) {}
};

struct CTickEvent {
  uint32_t time = 0;          // milliseconds of the 3D engine's device timer
  uint32_t previousTime = 0;  // of the previous frame step
  bool windowActive = false;
};

// Records that name entities carry their ids as well, read when the event is
// made: a listener before another may delete the entity a pointer names.
struct CCameraChangeEvent {
  CGraphicalEntity* newCamera = nullptr;
  CGraphicalEntity* previousCamera = nullptr;  // null on the first activation
  std::string newCameraId;                     // "" without a camera
  std::string previousCameraId;
};

struct CAnimationCompleteEvent {
  CGraphicalEntity* entity = nullptr;
  std::string entityId;
};

// The interfaces of the 3D engine that draw one frame.
struct CDrawEvent {
  irr::video::IVideoDriver* videoDriver = nullptr;
  irr::scene::ISceneManager* sceneManager = nullptr;
  irr::gui::IGUIEnvironment* guiEnvironment = nullptr;
};
struct CDrawPreSceneEvent : CDrawEvent {};
struct CDrawPostSceneEvent : CDrawEvent {};
struct CDrawPreGuiEvent : CDrawEvent {};
struct CDrawPostGuiEvent : CDrawEvent {};

struct CActivatedEvent {
  CPhysicalEntity* entity = nullptr;
  bool active = false;
  std::string entityId;
};

struct CLeaveWorldEvent {
  CPhysicalEntity* entity = nullptr;
  std::string entityId;
};

struct CCollisionEvent {
  CCollisionEvent() = default;
  CCollisionEvent(const std::string& entityId, const std::string& otherEntityId)
      : entityId(entityId), otherEntityId(otherEntityId) {}
  std::string entityId;
  std::string otherEntityId;
};
struct CCollisionEnterEvent : CCollisionEvent {
  using CCollisionEvent::CCollisionEvent;
};
struct CCollisionExitEvent : CCollisionEvent {
  using CCollisionEvent::CCollisionEvent;
};

// World and scenario kinds: the name of the world or scenario concerned.
#define Q47_NAME_EVENT(Kind)          \
  struct Kind : CNameEvent {          \
    using CNameEvent::CNameEvent;     \
  }
Q47_NAME_EVENT(CWorldSaveEvent);
Q47_NAME_EVENT(CWorldDataLoadEvent);
Q47_NAME_EVENT(CWorldGraphicsLoadEvent);
Q47_NAME_EVENT(CWorldPhysicsLoadEvent);
Q47_NAME_EVENT(CWorldSoundLoadEvent);
Q47_NAME_EVENT(CWorldLoadEvent);
Q47_NAME_EVENT(CWorldUnloadEvent);
Q47_NAME_EVENT(CScenarioLoadEvent);
Q47_NAME_EVENT(CScenarioUnloadEvent);
Q47_NAME_EVENT(CScenarioSaveEvent);
#undef Q47_NAME_EVENT

struct CNetworkEvent {
  enum Code : int32_t {
    kOpen = 0,
    kClose = 1,
    kListen = 2,
    kConnectRequest = 3,
    kConnected = 4,
    kConnectDenied = 5,
    kAcceptPassed = 6,
    kAcceptDenied = 7,
    kDataAvailable = 8,
  };
  NetSocket* socket = nullptr;
  NetSocket* secondSocket = nullptr;  // the accepted connection for kAcceptPassed
  int32_t code = kOpen;
  // The socket's name, the id of the connection it was made under: what a
  // script's listener receives, without reaching into the network layer.
  std::string socketName;
};

struct CUserEvent {
  CUserEvent() = default;
  CUserEvent(const std::string& name, LuaHandle* data) : name(name), data(data) {}
  std::string name;
  LuaHandle* data = nullptr;
};

// --- the three internal kinds, which no script can subscribe to

struct CGraphicsUpdateEvent {};
struct CPrePhysicsUpdateEvent {};
struct CPostPhysicsUpdateEvent {};
