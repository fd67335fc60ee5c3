#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "host/script/ScriptManager.h"
#include "net/NetPacketManager.h"
#include "net/NetSocket.h"
#include "net/script/q47net.h"
#include "platform/Clock.h"
#include "platform/Sockets.h"

namespace {

// A UDP port nobody uses at the moment.
int FreeUdpPort() {
  Platform::SocketHandle probe = Platform::OpenSocket(Platform::SocketKind::kDatagram);
  uint32_t loopback = 0, address = 0;
  uint16_t port = 0;
  Platform::ParseDottedAddress("127.0.0.1", loopback);
  Platform::Bind(probe, loopback, 0);
  Platform::LocalAddress(probe, address, port);
  Platform::CloseSocket(probe);
  return port;
}

// A Network handler on the worker that holds a script manager's lock and
// calls q47net, as a script subscriber does, while another thread creates,
// uses and destroys connections through the same module.
class LockingHandler : public CEventListener<CNetworkEvent> {
 public:
  LockingHandler(CScriptManager& scripts) : CEventListener<CNetworkEvent>(true, 0), m_scripts(scripts) {}
  ~LockingHandler() override { Detach(); }
  bool OnEvent(const CNetworkEvent& event) override {
    if (event.socket == nullptr) return false;
    CScopedLock lock(m_scripts.GetLock());
    Q47::q47net& net = *m_scripts.FindModule<Q47::q47net>("q47net");
    std::string id = event.socket->GetName();
    if (event.code == CNetworkEvent::kDataAvailable && net.connectionExists(id.c_str())) {
      try {
        int handle = net.readStart(id.c_str());
        if (net.readInt(handle) == 42) ++messages;
      } catch (const CQ47Error&) {
        // destroyed in between: the handle or id is gone, which is fine
      }
    }
    net.forEachConnection("NoSuchFunction");
    ++calls;
    return false;
  }
  std::atomic<int> calls{0};
  std::atomic<int> messages{0};

 private:
  CScriptManager& m_scripts;
};

TEST(q47netThreads, AWorkerHandlerCallsTheModuleWhileAnotherThreadMakesConnections) {
  CScriptManager scripts;
  Q47::q47net& net = *scripts.FindModule<Q47::q47net>("q47net");
  NetPacketManager* manager = GetNetPacketManager();
  LockingHandler handler(scripts);
  ASSERT_TRUE(net.init(1, 50, 3, false));
  const int ports[3] = {FreeUdpPort(), FreeUdpPort(), FreeUdpPort()};
  std::thread maker([&] {
    for (int round = 0; round < 30; ++round) {
      std::string id = "c" + std::to_string(round % 3);
      {
        // A script thread runs with its state's lock held around its calls.
        CScopedLock lock(scripts.GetLock());
        net.createUDPPeer(id.c_str(), "127.0.0.1", 0, 576);
        int port = ports[round % 3];
        std::string local = "127.0.0.1:" + std::to_string(port);
        net.destroyConnection(id.c_str());
        net.createUDPPeer(id.c_str(), "127.0.0.1", port, 576);
        net.addAddress(id.c_str(), local.c_str());
        int handle = net.writeStart(id.c_str());
        net.writeInt(handle, 42);
        net.writeComplete(handle);
      }
      Platform::Sleep(1 + round % 3);
      if (round % 2 == 0) {
        CScopedLock lock(scripts.GetLock());
        net.destroyConnection(id.c_str());
      }
    }
  });
  maker.join();
  net.destroy();
  EXPECT_FALSE(net.isInitialised());
  EXPECT_FALSE(manager->HasWorker());
  EXPECT_GT(handler.calls.load(), 0);
}

// One script state's connections going away leave the others' polled.
TEST(q47netThreads, DestroyingAllConnectionsOfOneStateLeavesTheOthers) {
  CScriptManager first, second;
  NetPacketManager* manager = GetNetPacketManager();
  first.FindModule<Q47::q47net>("q47net")->createUDPPeer("mine", "127.0.0.1", 0, 576);
  second.FindModule<Q47::q47net>("q47net")->createUDPPeer("theirs", "127.0.0.1", 0, 576);
  size_t before = manager->GetPolledCount();
  first.FindModule<Q47::q47net>("q47net")->destroyAllConnections();
  EXPECT_EQ(before - 1, manager->GetPolledCount());
  EXPECT_FALSE(first.FindModule<Q47::q47net>("q47net")->connectionExists("mine"));
  EXPECT_TRUE(second.FindModule<Q47::q47net>("q47net")->connectionActive("theirs"));
  second.FindModule<Q47::q47net>("q47net")->destroyAllConnections();
  EXPECT_EQ(before - 2, manager->GetPolledCount());
}

}  // namespace
