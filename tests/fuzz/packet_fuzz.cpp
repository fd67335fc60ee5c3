// Feeds one datagram to the packet manager's receive path: header checks,
// CRC, acknowledgements to send and pending packets to settle. The first
// byte chooses whether the CRC is made right (so the fuzzer gets past it)
// and which pending packet an acknowledgement may name.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Q47Error.h"
#include "net/NetPacketManager.h"
#include "NetTestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint8_t mode = data[0];
  std::vector<uint8_t> datagram(data + 1, data + size);
  if ((mode & 1) != 0 && datagram.size() >= NetPacket::kHeaderSize && datagram.size() <= NetPacket::kBufferSize) {
    NetPacket packet;
    std::copy(datagram.begin(), datagram.end(), packet.GetBytes());
    packet.StampCrc();
    std::copy(packet.GetBytes(), packet.GetBytes() + NetPacket::kHeaderSize, datagram.begin());
  }
  NetPacketManager* manager = GetNetPacketManager();
  const IPAddress peer("10.0.0.2", 4000);
  nettest::MemorySocket socket;
  NetChannel channel;
  channel.Add(peer);
  socket.SetRemoteChannel(channel);
  // Packets an acknowledgement might settle.
  for (uint32_t sequence = 1; sequence <= 2; ++sequence) {
    NetPacket pending = nettest::MakePacket(sequence, mode >> 1, NetPacket::kReliable, "pending");
    manager->Send(pending, socket);
  }
  socket.QueueRaw(datagram, peer);
  NetPacket packet(576);
  IPAddress sender;
  NetPacketManager::ReceiveResult result = manager->Receive(packet, socket, sender);
  if (result == NetPacketManager::ReceiveResult::kPacket) {
    // What was accepted is a packet the system could have built.
    if (packet.GetWireSize() != datagram.size() || !packet.IsCrcValid() || packet.GetCapacity() < 64 ||
        packet.GetCapacity() > 1500 || packet.GetDataLength() > packet.GetCapacity() - 17)
      __builtin_trap();
    if (packet.IsReliable() && !packet.GetFlag(NetPacket::kAcknowledgement) && socket.sent.size() != 3)
      __builtin_trap();  // two sends and the acknowledgement
  }
  return 0;
}
