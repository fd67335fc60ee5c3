#pragma once

#include <string>

#include "net/NetSocket.h"

// A UDP endpoint: sends to every address of its channel, receives from
// anyone who is not banned. Opened non-blocking with broadcast allowed.
class UDPSocket : public NetHandleSocket {
 public:
  explicit UDPSocket(const std::string& name);
  ~UDPSocket() override;

  int Write(const void* bytes, int count) override;
  int WriteTo(const void* bytes, int count, const IPAddress& address) override;
  int Read(void* buffer, int count, IPAddress& sender, bool peek) override;
  using NetSocket::Read;
  // Copies under the socket's lock: a copy taken while another thread
  // changes the channel would be torn.
  void GetRemoteChannel(NetChannel& out) override;
  void SetRemoteChannel(const NetChannel& channel) override;
  bool IsConnectionOriented() override { return false; }
  bool IsReliable() override { return false; }

  bool OpenUnbound();
  // Binds (and publishes Listen) only for a port other than 0. With port 0
  // and a given address the bind waits for the first send, which makes it
  // to that address: the system's own bind on a send would take every
  // local address.
  bool Open(const IPAddress& local);
  // The empty text is every local address; an address that does not
  // resolve opens nothing (false).
  bool OpenAt(const std::string& address, uint16_t port);
  NetChannel GetChannel();
  void AssignChannel(const NetChannel& channel);

 private:
  // The first send's bind, under the socket lock; a failure throws and
  // leaves the socket unbound, the send not made.
  void BindBeforeFirstSend(SOCKET handle);

  NetChannel m_channel;
  // The address a port-0 socket is to be bound to on its first send; 0 once
  // bound, or when any address will do.
  uint32_t m_addressOnFirstSend = 0;
};
