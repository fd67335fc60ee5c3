// The network's costs against the dependency called directly, in one run:
// packet CRCs against zlib's crc32, one-packet messages through two
// packetisers (plain and reliable) against raw UDP datagrams of the same
// size on loopback, and a message round trip against a raw datagram one.
#include <chrono>
#include <cstdio>
#include <vector>

#include <zlib.h>

#include "NetTestSupport.h"
#include "net/NetPacketManager.h"
#include "net/NetPacketiser.h"
#include "platform/Sockets.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Reads every announced message whole.
class Reader : public CEventListener<CNetworkEvent> {
 public:
  Reader(NetPacketiser& packetiser, int size)
      : CEventListener<CNetworkEvent>(true, 0), m_packetiser(packetiser), m_buffer(size) {}
  ~Reader() override { Detach(); }
  bool OnEvent(const CNetworkEvent& event) override {
    if (event.code != CNetworkEvent::kDataAvailable || event.socket != m_packetiser.GetSocket()) return false;
    m_packetiser.readStart();
    m_packetiser.Read(m_buffer.data(), static_cast<int>(m_buffer.size()), false);
    if (m_packetiser.readComplete()) ++messages;
    return true;
  }
  int messages = 0;

 private:
  NetPacketiser& m_packetiser;
  std::vector<char> m_buffer;
};

struct RawPair {
  RawPair() {
    for (Platform::SocketHandle& socket : sockets) {
      socket = Platform::OpenSocket(Platform::SocketKind::kDatagram);
      Platform::Bind(socket, nettest::Loopback(), 0);
      Platform::SetNonBlocking(socket, true);
      uint32_t address;
      Platform::LocalAddress(socket, address, ports[&socket - sockets]);
    }
  }
  ~RawPair() {
    for (Platform::SocketHandle socket : sockets) Platform::CloseSocket(socket);
  }
  void Send(int from, const std::vector<char>& bytes) {
    Platform::SendTo(sockets[from], bytes.data(), static_cast<int>(bytes.size()), nettest::Loopback(),
                     ports[1 - from]);
  }
  void Receive(int at, std::vector<char>& buffer) {
    uint32_t address;
    uint16_t port;
    while (Platform::RecvFrom(sockets[at], buffer.data(), static_cast<int>(buffer.size()), false, address, port) < 0) {
    }
  }
  Platform::SocketHandle sockets[2];
  uint16_t ports[2];
};

struct PacketiserPair {
  PacketiserPair(bool reliable, int size) {
    for (int i = 0; i < 2; ++i) {
      inner[i] = new nettest::LoopbackSocket("bench");
      side[i] = new NetPacketiser(inner[i], 576);
      side[i]->SetReliable(reliable);
      reader[i] = new Reader(*side[i], size);
    }
    for (int i = 0; i < 2; ++i) {
      NetChannel channel;
      channel.Add(inner[1 - i]->GetAddress());
      side[i]->SetRemoteChannel(channel);
    }
  }
  ~PacketiserPair() {
    for (int i = 0; i < 2; ++i) {
      delete reader[i];
      delete side[i];
    }
  }
  void Send(int from, const std::vector<char>& bytes) {
    side[from]->writeStart();
    side[from]->Write(bytes.data(), static_cast<int>(bytes.size()));
    side[from]->writeComplete();
  }
  void Receive(int at) {
    int before = reader[at]->messages;
    while (reader[at]->messages == before) side[at]->OnReadable();
  }
  nettest::LoopbackSocket* inner[2];
  NetPacketiser* side[2];
  Reader* reader[2];
};

void Report(const char* what, double ours, double direct, const char* unit) {
  std::printf("%-44s %10.3f %s  direct %10.3f %s  ratio %.2f\n", what, ours, unit, direct, unit, ours / direct);
}

}  // namespace

int main() {
  NetPacketManager* manager = GetNetPacketManager();
  const int kCrcRounds = 200000;
  NetPacket packet(576);
  std::vector<uint8_t> data(559, 0x5A);
  packet.Write(data.data(), 559);
  uint32_t sink = 0;
  Clock::time_point start = Clock::now();
  for (int i = 0; i < kCrcRounds; ++i) {
    packet.SetSequenceNumber(static_cast<uint32_t>(i));
    sink += packet.ComputeCrc();
  }
  double ours = Seconds(start);
  start = Clock::now();
  for (int i = 0; i < kCrcRounds; ++i) {
    packet.SetSequenceNumber(static_cast<uint32_t>(i));
    sink += static_cast<uint32_t>(::crc32(0, packet.GetBytes(), static_cast<uInt>(packet.GetWireSize())));
  }
  double direct = Seconds(start);
  Report("packet CRC (576 bytes)", ours * 1e9 / kCrcRounds, direct * 1e9 / kCrcRounds, "ns");

  const int kMessages = 20000;
  const int kSize = 558;  // one packet of 575 bytes
  std::vector<char> message(kSize, 'm'), datagram(kSize + 17, 'd'), buffer(2048);
  {
    RawPair raw;
    start = Clock::now();
    for (int i = 0; i < kMessages; ++i) {
      raw.Send(0, datagram);
      raw.Receive(1, buffer);
    }
    direct = Seconds(start);
  }
  for (bool reliable : {false, true}) {
    PacketiserPair pair(reliable, kSize);
    start = Clock::now();
    for (int i = 0; i < kMessages; ++i) {
      pair.Send(0, message);
      pair.Receive(1);
      if (reliable) pair.side[0]->OnReadable();  // the acknowledgement
    }
    ours = Seconds(start);
    Report(reliable ? "reliable one-packet message, per message" : "one-packet message, per message",
           ours * 1e6 / kMessages, direct * 1e6 / kMessages, "us");
    if (reliable) std::printf("  %zu packets still unacknowledged\n", manager->GetPendingCount());
  }

  const int kRoundTrips = 10000;
  std::vector<char> ping(16, 'p');
  {
    RawPair raw;
    start = Clock::now();
    for (int i = 0; i < kRoundTrips; ++i) {
      raw.Send(0, ping);
      raw.Receive(1, buffer);
      raw.Send(1, ping);
      raw.Receive(0, buffer);
    }
    direct = Seconds(start);
  }
  {
    PacketiserPair pair(true, 16);
    start = Clock::now();
    for (int i = 0; i < kRoundTrips; ++i) {
      pair.Send(0, ping);
      pair.Receive(1);
      pair.Send(1, ping);
      pair.Receive(0);
    }
    ours = Seconds(start);
  }
  Report("reliable round trip", ours * 1e6 / kRoundTrips, direct * 1e6 / kRoundTrips, "us");
  std::printf("(checksum sink %u)\n", sink);
  return 0;
}
