/*
 * Exercises the packet manager and packetiser over real loopback datagram sockets, first through a
 * link that damages traffic and then with connections appearing and vanishing under a running
 * worker. In the delivery test, numbered messages go from one packetiser through the proxy to the
 * other, and a listener files each body under its number for comparison with a freshly computed
 * one. In the churn test, each connection sends to itself while a listener looks packetisers up in
 * a shared map. Both tests use the manager that GetNetPacketManager returns, so each stops it
 * before checking the results.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "net/NetPacketManager.h"
#include "net/NetPacketiser.h"
#include "net/NetTestSupport.h"
#include "platform/Clock.h"
#include "platform/Sockets.h"
#include "support/Wait.h"

namespace {

using nettest::LoopbackSocket;
using nettest::Loopback;

// Forwards datagrams between two sides, dropping, duplicating and holding
// back some of them as a seeded random generator decides.
class LossyProxy {
 public:
  // Side 0 faces left and side 1 faces right. The thread starts last because Run uses both sockets
  // from its first pass.
  LossyProxy(uint32_t seed, IPAddress left, IPAddress right) : m_random(seed), m_targets{left, right} {
    for (int side = 0; side < 2; ++side) {
      m_sockets[side] = Platform::OpenSocket(Platform::SocketKind::kDatagram);
      Platform::Bind(m_sockets[side], Loopback(), 0);
      Platform::SetNonBlocking(m_sockets[side], true);
    }
    m_thread = std::thread([this] { Run(); });
  }
  ~LossyProxy() {
    // The thread must have ended before the sockets close, since Run still polls and sends on
    // them. Datagrams still held back at that moment are dropped.
    m_stop = true;
    m_thread.join();
    for (Platform::SocketHandle socket : m_sockets) Platform::CloseSocket(socket);
  }
  // The address a side sends to, to reach the other side.
  IPAddress FacingAddress(int side) {
    uint32_t address = 0;
    uint16_t port = 0;
    Platform::LocalAddress(m_sockets[side], address, port);
    return IPAddress(address, port);
  }

 private:
  // The side is the one the datagram came from, so a late Forward still picks the opposite target.
  struct Held {
    std::vector<uint8_t> bytes;
    int side;
  };

  // Sends from the socket facing the destination, not the one the datagram arrived on. A datagram
  // from left arrives at socket 0 and leaves through socket 1, so right sees the address that
  // FacingAddress(1) gives, and whatever it sends there travels back to left.
  void Forward(const std::vector<uint8_t>& bytes, int fromSide) {
    int toSide = 1 - fromSide;
    const IPAddress& target = m_targets[toSide];
    Platform::SendTo(m_sockets[toSide], bytes.data(), static_cast<int>(bytes.size()), target.GetAddress(),
                     target.GetPort());
  }

  // Takes at most one datagram per side in a pass and lets a single roll decide its fate: 0.1
  // loses it, 0.3 holds it, 0.45 sends it twice and 0.7 sends it once.
  void Run() {
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::vector<Platform::SocketHandle> handles(m_sockets, m_sockets + 2);
    std::vector<Platform::SocketReadiness> readiness;
    std::vector<Held> held;
    while (!m_stop) {
      Platform::PollSockets(handles, 5, readiness);
      bool any = false;
      for (int side = 0; side < 2; ++side) {
        uint8_t buffer[2048];
        uint32_t address;
        uint16_t port;
        // Both sockets are tried whatever the readiness list says. They are non-blocking, so an
        // empty one gives a negative count instead of stalling the other side.
        int count = Platform::RecvFrom(m_sockets[side], buffer, sizeof buffer, false, address, port);
        if (count < 0) continue;
        any = true;
        std::vector<uint8_t> bytes(buffer, buffer + count);
        double roll = chance(m_random);
        if (roll < 0.2) continue;  // lost
        if (roll < 0.4) {          // overtaken by what comes next
          held.push_back(Held{bytes, side});
          continue;
        }
        Forward(bytes, side);
        if (roll < 0.5) Forward(bytes, side);  // duplicated
        // Held datagrams go out behind the newer one, which is what reverses their order. Those of
        // both directions are released, whichever side the newer one came from.
        for (const Held& late : held) Forward(late.bytes, late.side);
        held.clear();
      }
      // On a quiet link nothing newer would come to release the held datagrams, so an idle pass
      // does it. Holding therefore delays a datagram but does not lose it while the proxy runs.
      if (!any) {
        for (const Held& late : held) Forward(late.bytes, late.side);
        held.clear();
      }
    }
  }

  std::mt19937 m_random;
  IPAddress m_targets[2];
  Platform::SocketHandle m_sockets[2];
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

// Reads every message announced on its connection, on the announcing thread.
class MessageReader : public CEventListener<CNetworkEvent> {
 public:
  explicit MessageReader(NetPacketiser& packetiser)
      : CEventListener<CNetworkEvent>(true, 0), m_packetiser(packetiser) {}
  // Detaches while the mutex and the map still exist, as OnEvent uses both.
  ~MessageReader() override { Detach(); }
  bool OnEvent(const CNetworkEvent& event) override {
    // Events of other sockets, the sender's among them, are left to other listeners.
    if (event.code != CNetworkEvent::kDataAvailable || event.socket != m_packetiser.GetSocket()) return false;
    m_packetiser.readStart();
    int index = -1;
    std::string body;
    // The reads follow the order of the writes: number first, then body. The lock is taken only
    // afterwards, since it guards just the results.
    m_packetiser.Read(index);
    m_packetiser.Read(body);
    bool whole = m_packetiser.readComplete();
    std::lock_guard<std::mutex> lock(m_mutex);
    // The number of an incomplete message can't be relied on, so such a message is only counted
    // and not filed.
    if (whole)
      m_received[index].push_back(body);
    else
      ++m_torn;
    m_changed.notify_all();
    return true;
  }
  // Waits (as a hang guard only) until `count` different messages came.
  bool WaitFor(size_t count) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The map's size counts different numbers. A message that came twice lengthens one entry's
    // list and can't stand in for a missing one.
    return m_changed.wait_for(lock, std::chrono::seconds(60), [&] { return m_received.size() >= count; });
  }
  std::map<int, std::vector<std::string>> Received() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
  }
  int Torn() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_torn;
  }

 private:
  NetPacketiser& m_packetiser;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::map<int, std::vector<std::string>> m_received;
  int m_torn = 0;
};

// The same number and seed give the same text, so the test recomputes bodies instead of keeping
// them. Lengths run from 0 for message 0 to 2425 for message 25, then wrap to 22 for message 26,
// which covers empty bodies as well as ones far above the 200 given to the packetisers.
std::string Body(int index, uint32_t seed) {
  std::mt19937 random(seed + static_cast<uint32_t>(index));
  std::string body(static_cast<size_t>(index * 97 % 2500), '\0');
  for (char& c : body) c = static_cast<char>('a' + random() % 26);
  return body;
}

uint32_t ChooseSeed() {
  const char* text = std::getenv("Q47_NET_SEED");
  // Text that doesn't start with a number is read as seed 0.
  return text != nullptr ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : std::random_device()();
}

TEST(ReliableDelivery, EveryMessageCrossesALossyLinkOnceAndWhole) {
  uint32_t seed = ChooseSeed();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (rerun with Q47_NET_SEED=" + std::to_string(seed) + ")");
  NetPacketManager* manager = GetNetPacketManager();
  LoopbackSocket* senderSocket = new LoopbackSocket("sender");
  LoopbackSocket* receiverSocket = new LoopbackSocket("receiver");
  NetPacketiser sender(senderSocket, 200);
  NetPacketiser receiver(receiverSocket, 200);
  sender.SetReliable(true);
  receiver.SetReliable(true);
  LossyProxy proxy(seed, senderSocket->GetAddress(), receiverSocket->GetAddress());
  NetChannel toReceiver;
  toReceiver.Add(proxy.FacingAddress(0));
  sender.SetRemoteChannel(toReceiver);
  // Listening begins before the manager starts, so no announcement is missed. Being declared after
  // the receiver, the reader is also destroyed before it.
  MessageReader reader(receiver);
  manager->AddSocket(&sender);
  manager->AddSocket(&receiver);
  manager->Start(2, 40, 1000);

  const int kMessages = 40;
  for (int i = 0; i < kMessages; ++i) {
    sender.writeStart();
    sender.Write(i);
    sender.Write(Body(i, seed));
    ASSERT_TRUE(sender.writeComplete()) << i;
  }
  // The result is kept and checked only after the shutdown below, so a timeout still stops the
  // manager.
  bool arrived = reader.WaitFor(kMessages);
  // Once nothing waits for an acknowledgement no resend can come any more.
  TestSupport::WaitUntil([&] { return manager->GetPendingCount() == 0; });
  manager->Stop();
  // The packetisers are locals of this test, and the manager must not keep pointers to them once
  // it returns.
  manager->RemoveAllSockets();

  EXPECT_TRUE(arrived);
  EXPECT_EQ(0u, manager->GetPendingCount());
  EXPECT_EQ(0, reader.Torn());
  std::map<int, std::vector<std::string>> received = reader.Received();
  EXPECT_EQ(size_t(kMessages), received.size());
  for (const auto& entry : received) {
    // A resend delivered twice shows up here as a list of two bodies under one number.
    ASSERT_EQ(1u, entry.second.size()) << "message " << entry.first << " came more than once";
    EXPECT_EQ(Body(entry.first, seed), entry.second[0]) << "message " << entry.first;
  }
}

// Connections are made and destroyed on several threads while the worker
// polls them and hands their messages to a listener that reads them.
TEST(NetWorker, ConnectionsComeAndGoWhileTheWorkerPolls) {
  NetPacketManager* manager = GetNetPacketManager();
  std::mutex mutex;
  std::map<NetSocket*, NetPacketiser*> connections;
  std::atomic<int> read{0};
  class Reader : public CEventListener<CNetworkEvent> {
   public:
    Reader(std::mutex& mutex, std::map<NetSocket*, NetPacketiser*>& connections, std::atomic<int>& read)
        : CEventListener<CNetworkEvent>(true, 0), m_mutex(mutex), m_connections(connections), m_read(read) {}
    ~Reader() override { Detach(); }
    bool OnEvent(const CNetworkEvent& event) override {
      if (event.code != CNetworkEvent::kDataAvailable) return false;
      NetPacketiser* packetiser = nullptr;
      {
        // The lock covers only the lookup, so connections can be added and erased while a message
        // is being read.
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_connections.find(event.socket);
        if (it != m_connections.end()) packetiser = it->second;
      }
      // Still alive: its destruction waits for this handler.
      if (packetiser != nullptr) {
        packetiser->readStart();
        if (packetiser->ReadString() == "ping") ++m_read;
      }
      return true;
    }

   private:
    std::mutex& m_mutex;
    std::map<NetSocket*, NetPacketiser*>& m_connections;
    std::atomic<int>& m_read;
  } reader(mutex, connections, read);
  manager->Start(1, 20, 3);

  auto churn = [&] {
    for (int round = 0; round < 40; ++round) {
      LoopbackSocket* socket = new LoopbackSocket("churn");
      NetPacketiser* packetiser = new NetPacketiser(socket, 576);
      NetChannel self;
      // The connection's remote is its own address, so its pings come back to itself and no
      // partner is needed.
      self.Add(socket->GetAddress());
      packetiser->SetRemoteChannel(self);
      // Even rounds are reliable and odd ones are not, so both kinds get destroyed while the
      // worker runs.
      packetiser->SetReliable(round % 2 == 0);
      {
        std::lock_guard<std::mutex> lock(mutex);
        // Entered before AddSocket, because the worker may announce data as soon as it knows the
        // socket, and the listener would then find no packetiser to read from.
        connections[socket] = packetiser;
      }
      manager->AddSocket(packetiser);
      for (int i = 0; i < 3; ++i) {
        packetiser->writeStart();
        packetiser->Write(std::string("ping"));
        packetiser->writeComplete();
      }
      // The first connections stay until the worker has handed on a message,
      // however busy the machine: the rest go after a moment, read or not.
      if (round == 0) EXPECT_TRUE(TestSupport::WaitUntil([&] { return read.load() > 0; })) << "nothing read";
      Platform::Sleep(1 + round % 3);
      {
        std::lock_guard<std::mutex> lock(mutex);
        // Erased before the delete, so that a handler starting from now on finds nothing instead
        // of a pointer to a packetiser being destroyed.
        connections.erase(socket);
      }
      delete packetiser;
    }
  };
  // Two threads run the same rounds, making 80 connections in all and competing for the map and
  // the manager.
  std::thread first(churn), second(churn);
  first.join();
  second.join();
  manager->Stop();
  EXPECT_FALSE(manager->HasWorker());
  EXPECT_GT(read.load(), 0);
  // Half the connections sent reliably and were destroyed soon after, so this checks that none of
  // their messages is still pending.
  EXPECT_EQ(0u, manager->GetPendingCount());
}

}  // namespace
