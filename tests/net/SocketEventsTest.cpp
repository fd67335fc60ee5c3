#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "events/q47events.h"
#include "host/script/ScriptManager.h"
#include "net/NetPacketManager.h"
#include "net/NetTestSupport.h"
#include "net/TCPSocket.h"

namespace {

using nettest::LoopbackSocket;
using nettest::NetworkEventRecorder;

TEST(SocketEvents, CloseIsPublishedOnceAndLeavesThePolledSet) {
  NetPacketManager* manager = GetNetPacketManager();
  LoopbackSocket socket("c1");
  manager->AddSocket(&socket);
  NetworkEventRecorder events;
  EXPECT_TRUE(socket.Close());
  EXPECT_FALSE(socket.Close());
  EXPECT_EQ(1, events.Count(&socket, CNetworkEvent::kClose));
  EXPECT_EQ(1u, events.events.size());
  EXPECT_FALSE(manager->HasSocket(&socket));
  try {
    socket.GetLocalAddress();
    FAIL();
  } catch (const CQ47Error& error) {
    EXPECT_STREQ("[NetSocket::GetLocalAddress] Invalid socket", error.what());
  }
}

// A script thread makes a listening socket while other sockets' threads
// publish: the socket joins the network events once its list of accepted
// peers stands, so a close published at once finds the list made (the thread
// sanitizer run watches the list and the class's table). Before, the socket
// joined from the listener part's constructor, ahead of its own members.
TEST(SocketEvents, AListeningSocketHearsEventsOnlyOnceMadeWhole) {
  std::atomic<bool> done{false};
  std::atomic<int> publications{0};
  std::thread maker([&] {
    for (int i = 0; i < 500; ++i) {
      TCPListeningSocket* socket = new TCPListeningSocket("listener");
      const int seen = publications.load();
      while (publications.load() < seen + 2) std::this_thread::yield();
      EXPECT_EQ(0u, socket->GetAcceptedCount());
      delete socket;
    }
    done = true;
  });
  LoopbackSocket other("other");
  CNetworkEvent closed;
  closed.socket = &other;
  closed.code = CNetworkEvent::kClose;
  while (!done) {
    CEventPublisher<CNetworkEvent>::Publish(closed, false);
    ++publications;
  }
  maker.join();
}

TEST(SocketEvents, ScriptsLearnTheConnectionIdAndTheCode) {
  CScriptManager scripts;
  const char code[] = "log = '' function onNet(id, code) log = log .. id .. ':' .. code .. ' ' end";
  ASSERT_TRUE(scripts.RunScriptBuffer(code, sizeof code - 1, "=test"));
  scripts.FindModule<Q47::q47events>("q47events")->Subscribe<CNetworkEvent>("onNet");
  {
    LoopbackSocket socket("3f2a-connection");
    socket.Publish(CNetworkEvent::kDataAvailable);
  }  // going away closes it
  EXPECT_EQ(std::string("3f2a-connection:8 3f2a-connection:1 "), scripts.GetLuaState()->GetGlobal("log").GetString());
  scripts.FindModule<Q47::q47events>("q47events")->unsubscribeAll();
}

}  // namespace
