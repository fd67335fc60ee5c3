#pragma once

// Sockets for the network tests: a real UDP socket on the loopback address,
// and an in-memory datagram socket that records what is sent and answers
// reads from a queue.

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "core/EventKinds.h"
#include "core/LogManager.h"
#include "core/Q47Error.h"
#include "net/BannedAddressList.h"
#include "net/NetPacket.h"
#include "net/NetSocket.h"
#include "net/SocketErrors.h"
#include "platform/Sockets.h"

namespace nettest {

inline uint32_t Loopback() {
  uint32_t address = 0;
  Platform::ParseDottedAddress("127.0.0.1", address);
  return address;
}

// A UDP socket bound to an ephemeral loopback port; what it sends goes to its
// channel. Failures follow the system's UDP rules: a reset or would-block is
// 0, any other error throws; a banned sender's datagram is consumed as 0.
class LoopbackSocket : public NetHandleSocket {
 public:
  explicit LoopbackSocket(const std::string& name = "loopback") {
    m_name = name;
    SOCKET handle = Platform::OpenSocket(Platform::SocketKind::kDatagram);
    if (handle == INVALID_SOCKET) throw CQ47Error("[LoopbackSocket] %s", GetSocketErrorText().c_str());
    if (Platform::Bind(handle, Loopback(), 0) != 0) {
      Platform::CloseSocket(handle);
      throw CQ47Error("[LoopbackSocket] %s", GetSocketErrorText().c_str());
    }
    Platform::SetNonBlocking(handle, true);
    SetHandle(handle);
  }
  ~LoopbackSocket() override { Retire(); }

  uint16_t GetPort() { return GetLocalAddress().GetPort(); }
  IPAddress GetAddress() { return IPAddress(Loopback(), GetPort()); }

  int Write(const void* bytes, int count) override {
    NetChannel channel;
    GetRemoteChannel(channel);
    int largest = 0;
    for (const IPAddress& address : channel) largest = std::max(largest, WriteTo(bytes, count, address));
    return largest;
  }
  int WriteTo(const void* bytes, int count, const IPAddress& address) override {
    CScopedLock lock(m_lock);
    if (!address.IsValid()) return 0;
    int sent = Platform::SendTo(GetHandle(), bytes, count, address.GetAddress(), address.GetPort());
    if (sent >= 0) return sent;
    int error = Platform::LastSocketError();
    if (error == Platform::kWsaEConnReset || error == Platform::kWsaEWouldBlock) return 0;
    throw CQ47Error("[UDPSocket::Write] Socket layer error:%s", GetSocketErrorText(error).c_str());
  }
  int Read(void* buffer, int count, IPAddress& sender, bool peek) override {
    CScopedLock lock(m_lock);
    uint32_t address = 0;
    uint16_t port = 0;
    int received = Platform::RecvFrom(GetHandle(), buffer, count, peek, address, port);
    if (received < 0) {
      int error = Platform::LastSocketError();
      if (error == Platform::kWsaEWouldBlock || error == Platform::kWsaEConnReset) return 0;
      if (error == Platform::kWsaEMsgSize) return count;
      throw CQ47Error("[UDPSocket::Read] Socket layer error:%s", GetSocketErrorText(error).c_str());
    }
    sender = IPAddress(address, port);
    std::string text = sender.GetDottedIPAddress();
    if (GetBannedAddressListInstance()->IsBanned(text)) {
      GetLogManagerInstance()->Write("[UDPSocket::Read] IP:%s send UDP data but is on the banned list.", text.c_str());
      return 0;
    }
    return received;
  }
  void GetRemoteChannel(NetChannel& out) override {
    CScopedLock lock(m_lock);
    out = m_channel;
  }
  void SetRemoteChannel(const NetChannel& channel) override {
    CScopedLock lock(m_lock);
    m_channel = channel;
  }
  bool IsConnectionOriented() override { return false; }
  bool IsReliable() override { return false; }

  // Sends raw bytes to an address, outside the protocol.
  void SendRaw(const std::vector<uint8_t>& bytes, const IPAddress& address) {
    Platform::SendTo(GetHandle(), bytes.data(), static_cast<int>(bytes.size()), address.GetAddress(),
                     address.GetPort());
  }

 private:
  NetChannel m_channel;
};

// Records every datagram written (with its addressee: the channel's first
// address, or the address of WriteTo) and answers reads from a queue.
class MemorySocket : public NetHandleSocket {
 public:
  struct Datagram {
    std::vector<uint8_t> bytes;
    IPAddress address;
  };

  explicit MemorySocket(bool reliable = false, const std::string& name = "memory") : m_reliable(reliable) {
    m_name = name;
  }
  ~MemorySocket() override { Retire(); }

  int Write(const void* bytes, int count) override {
    if (m_refuseWrites) return 0;
    if (m_channel.IsEmpty() && !m_reliable) return 0;
    const uint8_t* begin = static_cast<const uint8_t*>(bytes);
    sent.push_back(Datagram{std::vector<uint8_t>(begin, begin + count),
                            m_channel.IsEmpty() ? IPAddress() : m_channel[0]});
    return count;
  }
  int WriteTo(const void* bytes, int count, const IPAddress& address) override {
    if (m_refuseWrites) return 0;
    const uint8_t* begin = static_cast<const uint8_t*>(bytes);
    sent.push_back(Datagram{std::vector<uint8_t>(begin, begin + count), address});
    return count;
  }
  int Read(void* buffer, int count, IPAddress& sender, bool peek) override {
    if (m_reliable) {
      int n = std::min<int>(count, static_cast<int>(stream.size()));
      for (int i = 0; i < n; ++i) static_cast<uint8_t*>(buffer)[i] = stream[i];
      if (!peek) stream.erase(stream.begin(), stream.begin() + n);
      return n;
    }
    if (incoming.empty()) return 0;
    Datagram datagram = incoming.front();
    incoming.pop_front();
    int n = std::min<int>(count, static_cast<int>(datagram.bytes.size()));
    if (n > 0) std::memcpy(buffer, datagram.bytes.data(), static_cast<size_t>(n));
    sender = datagram.address;
    return n;
  }
  void GetRemoteChannel(NetChannel& out) override { out = m_channel; }
  void SetRemoteChannel(const NetChannel& channel) override { m_channel = channel; }
  bool IsConnectionOriented() override { return m_reliable; }
  bool IsReliable() override { return m_reliable; }
  // A stream tells what has come, as a TCP peer does: the packetiser sizes a
  // string's buffer only from counts whose bytes are all there.
  bool HasArrived(uint64_t count) override { return !m_reliable || count <= stream.size(); }

  void RefuseWrites(bool refuse) { m_refuseWrites = refuse; }
  void Queue(const NetPacket& packet, const IPAddress& from) {
    const uint8_t* begin = packet.GetBytes();
    incoming.push_back(Datagram{std::vector<uint8_t>(begin, begin + packet.GetWireSize()), from});
  }
  void QueueRaw(const std::vector<uint8_t>& bytes, const IPAddress& from) { incoming.push_back(Datagram{bytes, from}); }

  std::vector<Datagram> sent;
  std::deque<Datagram> incoming;
  std::vector<uint8_t> stream;

 private:
  bool m_reliable;
  bool m_refuseWrites = false;
  NetChannel m_channel;
};

// Records the Network events published while it lives.
class NetworkEventRecorder : public CEventListener<CNetworkEvent> {
 public:
  NetworkEventRecorder() : CEventListener<CNetworkEvent>(true, 0) {}
  ~NetworkEventRecorder() override { Detach(); }
  bool OnEvent(const CNetworkEvent& event) override {
    events.push_back(std::make_pair(event.socket, event.code));
    return false;
  }
  int Count(NetSocket* socket, int code) const {
    int count = 0;
    for (const auto& entry : events)
      if (entry.first == socket && entry.second == code) ++count;
    return count;
  }
  std::vector<std::pair<NetSocket*, int>> events;
};

// A packet as a peer would build it: data, flags and CRC stamped.
inline NetPacket MakePacket(uint32_t sequence, uint32_t streamId, uint8_t flags, const std::string& data,
                            uint16_t capacity = 576) {
  NetPacket packet(capacity);
  packet.ResetFlag(NetPacket::kLastPacket);
  for (int flag = 1; flag <= 8; flag <<= 1)
    if ((flags & flag) != 0) packet.SetFlag(flag);
  packet.SetSequenceNumber(sequence);
  packet.SetStreamId(streamId);
  packet.Write(data.data(), static_cast<uint16_t>(data.size()));
  packet.StampCrc();
  return packet;
}

inline std::vector<uint8_t> WireBytes(const NetPacket& packet) {
  return std::vector<uint8_t>(packet.GetBytes(), packet.GetBytes() + packet.GetWireSize());
}

}  // namespace nettest
