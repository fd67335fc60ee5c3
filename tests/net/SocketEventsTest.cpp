#include <gtest/gtest.h>

#include <string>

#include "events/q47events.h"
#include "host/script/ScriptManager.h"
#include "net/NetPacketManager.h"
#include "net/NetTestSupport.h"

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
