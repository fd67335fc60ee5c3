// Feeds a sequence of datagrams from three senders to a packetiser and reads
// every message it announces with typed reads. Each datagram is a length
// byte pair, a sender byte and the bytes; a sender byte with its high bit
// set asks for the CRC to be made right. Memory must stay bounded and every
// read must stay inside what was received.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Q47Error.h"
#include "net/NetPacketManager.h"
#include "net/NetPacketiser.h"
#include "NetTestSupport.h"

namespace {

class Reader : public CEventListener<CNetworkEvent> {
 public:
  explicit Reader(NetPacketiser& packetiser) : CEventListener<CNetworkEvent>(true, 0), m_packetiser(packetiser) {}
  ~Reader() override { Detach(); }
  bool OnEvent(const CNetworkEvent& event) override {
    if (event.code != CNetworkEvent::kDataAvailable) return false;
    m_packetiser.readStart();
    int number = 0;
    double real = 0;
    std::string text;
    m_packetiser.Read(number);
    m_packetiser.Read(text);
    m_packetiser.Read(real);
    m_packetiser.readComplete();
    return true;
  }

 private:
  NetPacketiser& m_packetiser;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GetNetPacketManager();
  const IPAddress senders[3] = {IPAddress("10.0.0.2", 4000), IPAddress("10.0.0.3", 4000),
                                IPAddress("10.0.0.2", 4001)};
  nettest::MemorySocket* socket = new nettest::MemorySocket();
  NetPacketiser packetiser(socket, 576);
  Reader reader(packetiser);
  size_t position = 0;
  while (position + 3 <= size) {
    size_t length = data[position] | static_cast<size_t>(data[position + 1]) << 8;
    uint8_t from = data[position + 2];
    position += 3;
    length = std::min(length, size - position);
    std::vector<uint8_t> datagram(data + position, data + position + length);
    position += length;
    if ((from & 0x80) != 0 && datagram.size() >= NetPacket::kHeaderSize &&
        datagram.size() <= NetPacket::kBufferSize) {
      NetPacket packet;
      std::copy(datagram.begin(), datagram.end(), packet.GetBytes());
      packet.StampCrc();
      std::copy(packet.GetBytes(), packet.GetBytes() + NetPacket::kHeaderSize, datagram.begin());
    }
    socket->QueueRaw(datagram, senders[(from & 0x7F) % 3]);
  }
  packetiser.OnReadable();
  if (packetiser.GetStoredBytes() > NetPacketiser::kMaxStoredBytes) __builtin_trap();
  return 0;
}
