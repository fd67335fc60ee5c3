// Reads hostile bytes as a message body the way the script module's read
// functions do: as a TCP stream (first byte even) or as one reassembled UDP
// message (first byte odd), through a connection's packetiser. The second
// byte's bits choose the typed reads. Nothing may read past what arrived or
// allocate from a count the peer sent.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Q47Error.h"
#include "net/NetPacketManager.h"
#include "net/NetPacketiser.h"
#include "NetTestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  GetNetPacketManager();
  bool stream = (data[0] & 1) == 0;
  uint8_t choices = data[1];
  const IPAddress peer("10.0.0.2", 4000);
  nettest::MemorySocket* socket = new nettest::MemorySocket(stream);
  NetPacketiser packetiser(socket, 576);
  std::vector<uint8_t> body(data + 2, data + size);
  if (stream) {
    socket->stream = body;
  } else {
    // One message of as many packets as its bytes need, announced whole.
    size_t offset = 0;
    uint32_t sequence = 0;
    do {
      size_t length = std::min<size_t>(body.size() - offset, 559);
      NetPacket packet(576);
      packet.ResetFlag(NetPacket::kLastPacket);
      if (offset + length == body.size()) packet.SetFlag(NetPacket::kLastPacket);
      packet.SetSequenceNumber(++sequence);
      packet.SetStreamId(77);
      packet.Write(body.data() + offset, static_cast<uint16_t>(length));
      packet.StampCrc();
      socket->Queue(packet, peer);
      offset += length;
    } while (offset < body.size());
    packetiser.OnReadable();
  }
  packetiser.readStart();
  for (int i = 0; i < 8; ++i) {
    switch ((choices >> i) & 1 ? i % 4 : 4 + i % 4) {
      case 0: { std::string v = packetiser.ReadString(); if (v.size() > body.size()) __builtin_trap(); break; }
      case 1: { double v = 0; packetiser.Read(v); break; }
      case 2: { short v = 0; packetiser.Read(v); break; }
      case 3: { char v = 0; packetiser.Read(v); break; }
      case 4: { int v = 0; packetiser.Read(v); break; }
      case 5: { long v = 0; packetiser.Read(v); break; }
      case 6: { float v = 0; packetiser.Read(v); break; }
      case 7: { bool v = false; packetiser.Read(v); break; }
    }
  }
  packetiser.readComplete();
  return 0;
}
