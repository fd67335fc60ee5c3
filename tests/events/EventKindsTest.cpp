/*
 * Checks that publishing one kind of event reaches only the listeners added to that kind, and that
 * fresh records hold null or empty values. A single object joins three registries and writes each
 * call to one list, so the list shows which handlers ran and in what order. Registrations and
 * switches belong to the kind, not to a test, so each must be undone before the test ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EventKinds.h"

namespace {

// Like a script subscription: one object listening to several kinds, each
// kind with its own registry, order and switch.
struct MultiListener : CEventListener<CWorldSaveEvent>,
                       CEventListener<CWorldLoadEvent>,
                       CEventListener<CMouseEvent>,
                       CEventListener<CMouseButtonEvent>,
                       CEventListener<CTickEvent> {
  // Leaves each registry while the list is still alive: the base destructors run only after it is
  // destroyed. The calls are qualified because five bases each have a Detach.
  ~MultiListener() override {
    CEventListener<CWorldSaveEvent>::Detach();
    CEventListener<CWorldLoadEvent>::Detach();
    CEventListener<CMouseEvent>::Detach();
    CEventListener<CMouseButtonEvent>::Detach();
    CEventListener<CTickEvent>::Detach();
  }
  bool OnEvent(const CWorldSaveEvent& event) override {
    // The only handler that answers true, which is what Publish returns for the save event below.
    seen.push_back("save " + event.name);
    return true;
  }
  bool OnEvent(const CWorldLoadEvent& event) override {
    seen.push_back("load " + event.name);
    return false;
  }
  bool OnEvent(const CMouseEvent& event) override {
    seen.push_back("mouse " + std::to_string(event.eventType));
    return false;
  }
  bool OnEvent(const CMouseButtonEvent& event) override {
    seen.push_back("button " + std::to_string(event.x) + "," + std::to_string(event.y));
    return false;
  }
  bool OnEvent(const CTickEvent& event) override {
    seen.push_back("tick " + std::to_string(event.time - event.previousTime));
    return false;
  }
  std::vector<std::string> seen;
};

TEST(EventKinds, EachKindIsItsOwnRegistry) {
  MultiListener listener;
  CEventPublisher<CWorldSaveEvent>::Add(&listener, 0);
  CEventPublisher<CMouseButtonEvent>::Add(&listener, 0);
  CEventPublisher<CTickEvent>::Add(&listener, 0);

  EXPECT_TRUE(CEventPublisher<CWorldSaveEvent>::Publish(CWorldSaveEvent("level1"), false));
  // The load and mouse handlers would answer false too, so a stray call would show up only in the
  // list compared below.
  EXPECT_FALSE(CEventPublisher<CWorldLoadEvent>::Publish(CWorldLoadEvent("level1"), false));
  EXPECT_FALSE(CEventPublisher<CMouseEvent>::Publish(CMouseEvent{}, false));

  CMouseEvent mouse;
  mouse.x = 320;
  mouse.y = 240;
  mouse.eventType = kMouseLeftDown;
  // Built from the mouse record, the button event takes over its position, hence "button 320,240".
  CEventPublisher<CMouseButtonEvent>::Publish(CMouseButtonEvent(mouse), false);

  CTickEvent tick;
  tick.time = 1040;
  tick.previousTime = 1000;
  CEventPublisher<CTickEvent>::Publish(tick, false);

  EXPECT_EQ(listener.seen, (std::vector<std::string>{"save level1", "button 320,240", "tick 40"}));

  // Switching off the button kind must leave the mouse kind on. It is switched on again because
  // the setting would outlast this test.
  CEventPublisher<CMouseButtonEvent>::SetEnabled(false);
  EXPECT_TRUE(CEventPublisher<CMouseEvent>::IsEnabled());
  CEventPublisher<CMouseButtonEvent>::SetEnabled(true);
}

TEST(EventKinds, RecordsStartEmpty) {
  CUserEvent user;
  EXPECT_EQ(user.data, nullptr);
  EXPECT_TRUE(user.name.empty());
  CNetworkEvent network;
  EXPECT_EQ(network.socket, nullptr);
  EXPECT_EQ(network.secondSocket, nullptr);
  CCameraChangeEvent camera;
  EXPECT_EQ(camera.previousCamera, nullptr);
  CCollisionExitEvent exit("a", "b");
  EXPECT_EQ(exit.otherEntityId, "b");
  // Script handlers receive this number as the event's code, so a new value would break scripts
  // that compare against 8.
  EXPECT_EQ(CNetworkEvent::kDataAvailable, 8);
  // The internal kinds carry nothing.
  EXPECT_FALSE(CEventPublisher<CGraphicsUpdateEvent>::Publish(CGraphicsUpdateEvent{}, false));
  EXPECT_FALSE(CEventPublisher<CPrePhysicsUpdateEvent>::Publish(CPrePhysicsUpdateEvent{}, false));
  EXPECT_FALSE(CEventPublisher<CPostPhysicsUpdateEvent>::Publish(CPostPhysicsUpdateEvent{}, false));
}

}  // namespace
