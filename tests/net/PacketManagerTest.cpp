/*
 * Drives the shared packet manager through loopback and in-memory sockets, covering what it drops
 * on receipt, what it keeps for resending, how acknowledgements settle that, and how polling
 * treats failing, closed or busy sockets. Tests call Send, Receive, the resend pass and the polls
 * directly, so that each step happens in a known order. The manager, its limits and the banned
 * list outlive a single test, so whatever a test changes there has to be put back. The helper
 * sockets each replace one virtual call to bring about a close, an exception or a handler that
 * blocks.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/LogCapture.h"
#include "core/Q47Error.h"
#include "net/BannedAddressList.h"
#include "net/ConnectionManager.h"
#include "net/NetPacketManager.h"
#include "net/NetPacketiser.h"
#include "net/NetSocketSet.h"
#include "net/NetTestSupport.h"
#include "platform/Clock.h"

namespace {

using nettest::LoopbackSocket;
using nettest::MakePacket;
using nettest::MemorySocket;
using nettest::NetworkEventRecorder;
using nettest::WireBytes;

// Holds no socket of its own. Tests that need a quick resend call SetLimits first, and TearDown
// puts 5000 and 10 back for whoever uses the manager next.
class PacketManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { manager = GetNetPacketManager(); }
  void TearDown() override {
    // The sockets local to the test body are already destroyed here. The set is emptied before
    // SetLimits, because starting the worker runs a step at once.
    manager->RemoveAllSockets();
    SetLimits(5000, 10);
  }
  // Starting the worker runs one step at once; Stop waits for it.
  void SetLimits(uint32_t timeout, uint32_t limit) {
    manager->Start(INT_MAX, timeout, limit);
    manager->Stop();
  }
  static NetChannel ChannelOf(std::vector<IPAddress> addresses) {
    NetChannel channel;
    for (const IPAddress& address : addresses) channel.Add(address);
    return channel;
  }
  // Every datagram waiting on the socket, taken by the packet manager.
  std::vector<NetPacket> ReceiveAll(NetSocket& socket) {
    std::vector<NetPacket> packets;
    NetPacket packet;
    IPAddress sender;
    NetPacketManager::ReceiveResult result;
    // Goes on until kEmpty, so a dropped datagram does not end the drain. Receiving has side
    // effects that tests rely on: it settles pending packets and answers reliable ones. An
    // acknowledgement also comes back as kPacket and is counted in the result.
    while ((result = manager->Receive(packet, socket, sender)) != NetPacketManager::ReceiveResult::kEmpty)
      if (result == NetPacketManager::ReceiveResult::kPacket) packets.push_back(packet);
    return packets;
  }

  NetPacketManager* manager = nullptr;
};

// All datagrams wait on the socket before a single OnReadable. The valid one is sent last, so
// reading "good" proves that none of the earlier ones stopped the pass, and the count of one event
// proves that none of them was announced.
TEST_F(PacketManagerTest, HostileDatagramsAreDroppedAndTheNextIsStillRead) {
  LogCapture log;
  LoopbackSocket* inner = new LoopbackSocket("receiver");
  NetPacketiser receiver(inner, 576);
  LoopbackSocket sender("sender");
  LoopbackSocket banned("banned");
  // The ban goes by dotted address, so this socket and "sender" need different ones for the last
  // datagram to get through.
  GetBannedAddressListInstance()->Add(banned.GetAddress().GetDottedIPAddress());

  // Builds a datagram whose header claims differ from its contents. Capacity goes to bytes 9 and
  // 10 and length to 11 and 12, low byte first: a length of 600 is 0x0258 and becomes 0x58, 0x02.
  // The CRC is stamped after the edit, so it belongs to the altered header.
  auto withHeader = [](uint16_t capacity, uint16_t length, size_t dataBytes) {
    NetPacket packet = MakePacket(1, 1, NetPacket::kLastPacket, std::string(dataBytes, 'q'));
    std::vector<uint8_t> bytes = WireBytes(packet);
    bytes[9] = uint8_t(capacity);
    bytes[10] = uint8_t(capacity >> 8);
    bytes[11] = uint8_t(length);
    bytes[12] = uint8_t(length >> 8);
    NetPacket stamped;
    std::copy(bytes.begin(), bytes.end(), stamped.GetBytes());
    stamped.StampCrc();
    // The size follows the data really present, not the claimed length. With 5 data bytes and a
    // length of 10, 22 bytes are sent while the header speaks for 27.
    return std::vector<uint8_t>(stamped.GetBytes(), stamped.GetBytes() + bytes.size());
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    // Null where no particular log line is looked for.
    const char* log;
  } cases[] = {
      {"capacity below 64", withHeader(20, 2, 2), "Capacity out of range."},
      {"capacity above 1500", withHeader(2000, 2, 2), "Capacity out of range."},
      // Below a capacity of 17, capacity - 17 wraps in 16 bits and would let
      // any length through.
      {"capacity 16", withHeader(16, 100, 100), "Capacity out of range."},
      {"length beyond capacity", withHeader(576, 600, 600), "Suggested data size is too large."},
      {"length beyond 1483", withHeader(1500, 1484, 1484), "Suggested data size is too large."},
      {"fewer bytes than the length", withHeader(576, 10, 5), "Datagram size does not match"},
      {"more bytes than the length", withHeader(576, 5, 10), "Datagram size does not match"},
      {"shorter than a header", std::vector<uint8_t>(9, 1), "Datagram shorter than a header."},
      {"empty datagram", std::vector<uint8_t>(), nullptr},
  };
  IPAddress target = inner->GetAddress();
  for (const Case& c : cases) sender.SendRaw(c.bytes, target);
  std::vector<uint8_t> badCrc = WireBytes(MakePacket(1, 2, NetPacket::kLastPacket, "crc"));
  // Flips the last data byte after the CRC was computed, so the header stays valid and the CRC no
  // longer matches.
  badCrc.back() ^= 0xFF;
  sender.SendRaw(badCrc, target);
  std::vector<uint8_t> oversized(1600, 0);  // longer than any packet
  sender.SendRaw(oversized, target);
  banned.SendRaw(WireBytes(MakePacket(1, 3, NetPacket::kLastPacket, "banned")), target);
  sender.SendRaw(WireBytes(MakePacket(1, 4, NetPacket::kLastPacket, "good")), target);

  NetworkEventRecorder events;
  receiver.OnReadable();
  // The list is shared by the whole process, so it is emptied as soon as the pass is over.
  GetBannedAddressListInstance()->Clear();
  EXPECT_EQ(1, events.Count(inner, CNetworkEvent::kDataAvailable));
  char text[8] = {};
  IPAddress from;
  // Asks for 8 bytes and gets the 4 the message holds.
  EXPECT_EQ(4, receiver.Read(text, 8, from, false));
  EXPECT_EQ("good", std::string(text, 4));
  EXPECT_EQ(sender.GetAddress(), from);

  std::string all;
  for (const std::string& line : log.Lines()) all += line + "\n";
  for (const Case& c : cases) {
    if (c.log != nullptr) {
      EXPECT_NE(std::string::npos, all.find(c.log)) << c.what;
    }
  }
  EXPECT_NE(std::string::npos, all.find("[NetPacketManager::Read] Invalid packet crc read from socket."));
  EXPECT_NE(std::string::npos, all.find("send UDP data but is on the banned list."));
}

// A pending packet is matched by message, by sending socket and by the address that answers. The
// count goes from 3 to 2 for a, stays at 2 for the wrong socket and the wrong address, and falls
// to 1 for c, which leaves b unsettled.
TEST_F(PacketManagerTest, AnAcknowledgementSettlesOnlyThePacketItNames) {
  LoopbackSocket sender("sender"), receiver("receiver"), other("other");
  sender.SetRemoteChannel(ChannelOf({receiver.GetAddress()}));
  other.SetRemoteChannel(ChannelOf({receiver.GetAddress()}));
  // Three first packets of three messages: one sequence number.
  NetPacket a = MakePacket(1, 10, NetPacket::kReliable, "a");
  NetPacket b = MakePacket(1, 11, NetPacket::kReliable, "b");
  NetPacket c = MakePacket(1, 12, NetPacket::kReliable, "c");
  // Set by Send when it holds a copy for resending. The argument is optional, as the sends below
  // show.
  bool kept = false;
  manager->Send(a, sender, &kept);
  EXPECT_TRUE(kept);
  manager->Send(b, sender);
  manager->Send(c, other);
  ASSERT_EQ(3u, manager->GetPendingCount());
  receiver.SendRaw(WireBytes(a.MakeAcknowledgement()), sender.GetAddress());
  EXPECT_EQ(1u, ReceiveAll(sender).size());
  EXPECT_EQ(2u, manager->GetPendingCount());
  // On a socket that did not send it, it settles nothing.
  receiver.SendRaw(WireBytes(b.MakeAcknowledgement()), other.GetAddress());
  ReceiveAll(other);
  EXPECT_EQ(2u, manager->GetPendingCount());
  // Nor from an address that was not asked.
  other.SendRaw(WireBytes(b.MakeAcknowledgement()), sender.GetAddress());
  ReceiveAll(sender);
  EXPECT_EQ(2u, manager->GetPendingCount());
  receiver.SendRaw(WireBytes(c.MakeAcknowledgement()), other.GetAddress());
  ReceiveAll(other);
  EXPECT_EQ(1u, manager->GetPendingCount());
}

TEST_F(PacketManagerTest, ReliablePacketsWaitForEveryRecipient) {
  // With a timeout of 0 a packet is due for resending after a short sleep instead of after 5000.
  SetLimits(0, 5);
  LoopbackSocket sender("sender"), first("first"), second("second");
  sender.SetRemoteChannel(ChannelOf({first.GetAddress(), second.GetAddress()}));
  NetPacket packet = MakePacket(1, 20, NetPacket::kReliable | NetPacket::kLastPacket, "both");
  // The result is the size of one packet, 17 + 4 = 21 bytes, although two recipients were sent a
  // copy.
  EXPECT_EQ(int(packet.GetWireSize()), manager->Send(packet, sender));
  ASSERT_EQ(1u, ReceiveAll(first).size());  // acknowledged straight to the sender
  ReceiveAll(sender);
  // The first recipient's acknowledgement has been taken in, but the second has not read its copy
  // yet, so the packet has to stay.
  EXPECT_EQ(1u, manager->GetPendingCount());
  // The resend goes to the recipient still awaited only.
  Platform::Sleep(3);
  manager->resendUnacknowledgedPackets();
  EXPECT_EQ(0u, ReceiveAll(first).size());
  ASSERT_EQ(2u, ReceiveAll(second).size());  // the first send and the resend
  ReceiveAll(sender);
  EXPECT_EQ(0u, manager->GetPendingCount());
}

// Keeping a packet takes a reliable flag, a socket that is not itself reliable, and a recipient
// other than broadcast. The table varies these conditions and counts what is left pending.
TEST_F(PacketManagerTest, WhatIsKeptForResending) {
  struct Case {
    const char* what;
    bool reliableSocket;
    std::vector<IPAddress> channel;
    uint8_t flags;
    size_t pending;
  } cases[] = {
      {"reliable packet", false, {IPAddress("10.0.0.1", 1)}, NetPacket::kReliable, 1},
      {"flag 4 counts as reliable", false, {IPAddress("10.0.0.1", 1)}, NetPacket::kReliableAlternative, 1},
      {"plain packet", false, {IPAddress("10.0.0.1", 1)}, 0, 0},
      {"broadcast only", false, {IPAddress("broadcast", 9)}, NetPacket::kReliable, 0},
      {"stream socket", true, {}, NetPacket::kReliable, 0},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that it is destroyed before the next case, whose count then
    // starts from zero.
    MemorySocket socket(c.reliableSocket);
    socket.SetRemoteChannel(ChannelOf(c.channel));
    NetPacket packet = MakePacket(1, 1, c.flags, "x");
    manager->Send(packet, socket);
    EXPECT_EQ(c.pending, manager->GetPendingCount()) << c.what;
  }
  // Each socket's pending packets went with it.
  EXPECT_EQ(0u, manager->GetPendingCount());
}

// With a limit of 3, three of the six passes resend. The packet is then given up with one log
// line, and the passes left over find nothing to do.
TEST_F(PacketManagerTest, UnacknowledgedPacketsAreResentUpToTheLimit) {
  LogCapture log;
  SetLimits(0, 3);
  MemorySocket socket;
  socket.SetRemoteChannel(ChannelOf({IPAddress("10.0.0.1", 1)}));
  NetPacket packet = MakePacket(1, 1, NetPacket::kReliable, "again");
  manager->Send(packet, socket);
  for (int i = 0; i < 6; ++i) {
    Platform::Sleep(2);
    manager->resendUnacknowledgedPackets();
  }
  ASSERT_EQ(4u, socket.sent.size());  // sent once, resent three times
  // A resend repeats the first datagram byte for byte, including sequence number, stream id and
  // CRC.
  for (const auto& datagram : socket.sent) EXPECT_EQ(WireBytes(packet), datagram.bytes);
  EXPECT_EQ(0u, manager->GetPendingCount());
  ASSERT_EQ(1u, log.Lines().size());
  EXPECT_EQ(
      "[NetPacketManager::resendUnacknowledgedPackets] Retry count exceeded trying to resend unacknowledged packet",
      log.Lines()[0]);

  // A resend that cannot be written is dropped without a word.
  manager->Send(packet, socket);
  socket.RefuseWrites(true);
  Platform::Sleep(2);
  manager->resendUnacknowledgedPackets();
  EXPECT_EQ(0u, manager->GetPendingCount());
  EXPECT_EQ(1u, log.Lines().size());
}

// A socket that breaks while it sends, as a reset connection does.
class BreakingSocket : public MemorySocket {
 public:
  // AddSocket refuses a socket without a handle, so this in-memory socket is given a real one.
  BreakingSocket() { SetHandle(Platform::OpenSocket(Platform::SocketKind::kDatagram)); }
  // Runs while this class's overrides are still in place. Once the body ends, virtual calls reach
  // the base versions.
  ~BreakingSocket() override { Retire(); }
  int Write(const void* bytes, int count) override {
    Close();
    return 0;
  }
};

// Counts close events and notes whether any network lock was held while one was delivered.
class LockWatcher : public CEventListener<CNetworkEvent> {
 public:
  LockWatcher() : CEventListener<CNetworkEvent>(true, 0) {}
  ~LockWatcher() override { Detach(); }
  bool OnEvent(const CNetworkEvent& event) override {
    if (event.code == CNetworkEvent::kClose) {
      ++closes;
      // Keeps an earlier true, so a later close with the lock free cannot hide one that came while
      // it was held.
      heldDuringClose = heldDuringClose || NetLockScope::IsAnyHeld();
    }
    return false;
  }
  int closes = 0;
  bool heldDuringClose = false;
};

// The socket closes itself from within Write, in the middle of Send. The close event must still
// arrive once, with no lock held, and by the time Send returns the handle is gone and the manager
// has let go of the socket.
TEST_F(PacketManagerTest, ACloseInsideASendWaitsUntilTheLockIsFree) {
  BreakingSocket socket;
  manager->AddSocket(&socket);
  LockWatcher watcher;
  NetPacket packet = MakePacket(1, 1, 0, "x");
  EXPECT_EQ(0, manager->Send(packet, socket));
  EXPECT_EQ(1, watcher.closes);
  EXPECT_FALSE(watcher.heldDuringClose);
  EXPECT_EQ(INVALID_SOCKET, socket.GetHandle());
  EXPECT_FALSE(manager->HasSocket(&socket));
  // A second Close reports false and raises no further event.
  EXPECT_FALSE(socket.Close());
  EXPECT_EQ(1, watcher.closes);
}

// Answers every poll with a failure of its handler.
class FailingSocket : public LoopbackSocket {
 public:
  // Chooses between a standard exception and the program's own error type, so that both ways of
  // catching are exercised.
  explicit FailingSocket(bool standard) : m_standard(standard) {}
  ~FailingSocket() override { Retire(); }
  // Fails on writability rather than readability, so no datagram has to be sent to this socket
  // first.
  void OnWritable() override {
    if (m_standard) throw std::runtime_error("standard failure");
    throw CQ47Error("handler failure");
  }

 private:
  bool m_standard;
};

// Entries 0 and 1 fail in their handlers and entries 2 to 71 each have a datagram waiting. The
// poll must serve all 72 and log the two failures in order, and it does not count the orphan.
TEST_F(PacketManagerTest, EverySocketIsPolledWhateverTheOthersDo) {
  LogCapture log;
  std::vector<std::unique_ptr<LoopbackSocket>> sockets;
  sockets.emplace_back(new FailingSocket(false));
  sockets.emplace_back(new FailingSocket(true));
  // A packetiser whose inner socket closed has no handle any more.
  LoopbackSocket* closing = new LoopbackSocket("closing");
  NetPacketiser orphan(closing, 576);
  // Added before the inner socket closes, because adding needs a valid handle. It stays in the set
  // afterwards without disturbing the poll.
  manager->AddSocket(&orphan);
  closing->Close();
  LoopbackSocket sender("sender");
  for (int i = 0; i < 70; ++i) {
    sockets.emplace_back(new LoopbackSocket("s" + std::to_string(i)));
    sender.SendRaw({1}, sockets.back()->GetAddress());
  }
  for (auto& socket : sockets) manager->AddSocket(socket.get());
  NetworkEventRecorder events;
  EXPECT_EQ(72, manager->PollSockets(0));
  for (size_t i = 2; i < sockets.size(); ++i)
    EXPECT_EQ(1, events.Count(sockets[i].get(), CNetworkEvent::kDataAvailable)) << i;
  ASSERT_EQ(2u, log.Lines().size());
  EXPECT_EQ("[ERROR] handler failure", log.Lines()[0]);
  EXPECT_EQ("[ERROR] standard failure", log.Lines()[1]);
  EXPECT_TRUE(manager->HasSocket(&orphan));
  // The failing sockets and the orphan are still in the set here, and the tick reports true all
  // the same.
  EXPECT_TRUE(manager->OnTick());
}

TEST_F(PacketManagerTest, TheWorkerLogsFailuresOfTheResendPass) {
  class ThrowingSocket : public MemorySocket {
   public:
    ~ThrowingSocket() override { Retire(); }
    // The first Send is not guarded by a try, so it has to get by without WriteTo. The resend does
    // call it, and the exception then surfaces inside OnTick.
    int WriteTo(const void*, int, const IPAddress&) override { throw std::runtime_error("resend failure"); }
  } socket;
  LogCapture log;
  SetLimits(0, 3);
  socket.SetRemoteChannel(ChannelOf({IPAddress("10.0.0.1", 1)}));
  NetPacket packet = MakePacket(1, 1, NetPacket::kReliable, "x");
  manager->Send(packet, socket);
  Platform::Sleep(2);
  // The tick catches the exception, logs its text after "[ERROR] " and still returns true.
  EXPECT_TRUE(manager->OnTick());
  ASSERT_EQ(1u, log.Lines().size());
  EXPECT_EQ("[ERROR] resend failure", log.Lines()[0]);
}

// Adding a socket twice succeeds both times but leaves a single entry: one RemoveSocket takes it
// out and the next finds nothing.
TEST_F(PacketManagerTest, AddingRequiresAHandleAndMovesToTheEnd) {
  MemorySocket closed;
  try {
    manager->AddSocket(&closed);
    // Ends the test at once if AddSocket did not throw.
    FAIL();
  } catch (const CQ47Error& error) {
    EXPECT_STREQ("[NetSocketSet::AddSocket] Socket is not valid.", error.what());
  }
  LoopbackSocket a("a");
  EXPECT_TRUE(manager->AddSocket(&a));
  EXPECT_TRUE(manager->AddSocket(&a));
  EXPECT_TRUE(manager->HasSocket(&a));
  EXPECT_TRUE(manager->RemoveSocket(&a));
  EXPECT_FALSE(manager->RemoveSocket(&a));
}

// A readable socket whose handler, the first time, waits inside until it is
// let go, and which counts the handlers running at once.
class HeldSocket : public LoopbackSocket {
 public:
  // m_release is declared before m_released and so is constructed first. Swapping the two members
  // would take the future from a promise that does not exist yet.
  HeldSocket() : m_released(m_release.get_future().share()) {}
  ~HeldSocket() override { Retire(); }
  void OnReadable() override {
    int inside = ++m_inside;
    int most = m_most.load();
    // Raises the recorded maximum without a lock. A failed exchange reloads most, so the loop ends
    // as soon as the stored value is at least inside, for example when another thread has stored 2
    // first.
    while (inside > most && !m_most.compare_exchange_weak(most, inside)) {
    }
    // Only the first run signals and waits, since setting a promise twice throws. Later runs may
    // poll from within the handler instead.
    if (++m_runs == 1) {
      m_entered.set_value();
      m_released.wait();
    } else if (pollInside) {
      GetNetPacketManager()->PollSockets(0);
    }
    --m_inside;
  }
  // May be called once per object, because a promise hands out its future a single time. Release
  // has the same limit.
  void WaitUntilInside() { m_entered.get_future().wait(); }
  void Release() { m_release.set_value(); }
  int Runs() const { return m_runs.load(); }
  int Most() const { return m_most.load(); }
  // A plain bool is enough as long as it is set while no other thread is in the handler.
  bool pollInside = false;

 private:
  std::promise<void> m_entered;
  std::promise<void> m_release;
  std::shared_future<void> m_released;
  std::atomic<int> m_inside{0};
  std::atomic<int> m_most{0};
  std::atomic<int> m_runs{0};
};

// Two pollers find the same socket ready: the one that comes second leaves
// it to the handler already running, whichever way it polls, and a handler
// that polls again inside itself is not run again within.
TEST(NetWorker, OneSocketIsServedByOneThreadAtATime) {
  NetPacketManager* manager = GetNetPacketManager();
  HeldSocket socket;
  LoopbackSocket sender("sender");
  // The handler never reads this datagram, so the socket stays readable and every later poll finds
  // it ready again.
  sender.SendRaw({1}, socket.GetAddress());
  manager->AddSocket(&socket);
  std::thread worker([&] { manager->PollSockets(0); });
  socket.WaitUntilInside();
  // The socket counts as ready although its handler is left to the worker, so the poll returns 1
  // while Runs stays at 1.
  EXPECT_EQ(1, manager->PollSockets(0));
  NetSocketSet one;
  // A separate set holding the same socket shows that the protection does not depend on polling
  // through the manager.
  one.AddSocket(&socket);
  EXPECT_EQ(1, one.CheckSockets(0));
  EXPECT_EQ(1, socket.Runs());
  socket.Release();
  worker.join();
  // Set only after the worker has been joined. From here on each poll runs the handler once, and
  // the poll nested in it adds no run, so Runs goes to 2 and then 3.
  socket.pollInside = true;
  EXPECT_EQ(1, manager->PollSockets(0));
  EXPECT_EQ(2, socket.Runs());
  EXPECT_EQ(1, one.CheckSockets(0));
  EXPECT_EQ(3, socket.Runs());
  EXPECT_EQ(1, socket.Most());
  manager->RemoveSocket(&socket);
}

TEST(ConnectionManager, InitStartsTheWorkerWithTheLatestValues) {
  CConnectionManager connections;
  NetPacketManager* manager = GetNetPacketManager();
  EXPECT_FALSE(connections.IsInitialised());
  EXPECT_TRUE(connections.Init(50, 1000, 4, true));
  // A second Init without a Shutdown in between succeeds and replaces the earlier values.
  EXPECT_TRUE(connections.Init(50, 2000, 6, true));
  EXPECT_EQ(2000u, manager->GetResendTimeout());
  EXPECT_EQ(6u, manager->GetRetryLimit());
  // The window fits the timeout times one more than the limit: 2000 * (6 + 1) = 14000.
  EXPECT_EQ(14000u, manager->GetResendWindowMs());
  connections.Shutdown();
  EXPECT_FALSE(connections.IsInitialised());
  EXPECT_FALSE(manager->HasWorker());
  // Init works again after a Shutdown and brings the worker back. These limits are the ones the
  // fixture above restores.
  EXPECT_TRUE(connections.Init(50, 5000, 10, false));
  EXPECT_TRUE(manager->HasWorker());
  connections.Shutdown();
  connections.Shutdown();
  EXPECT_FALSE(connections.IsInitialised());
}

}  // namespace
