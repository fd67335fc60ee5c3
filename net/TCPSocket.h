#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/EventKinds.h"
#include "net/NetSocket.h"

// One end of a TCP connection or a listener. Its channel is its one peer,
// which cannot change; the transport itself is reliable.
class TCPSocket : public NetHandleSocket {
 public:
  void GetRemoteChannel(NetChannel& out) override;
  void SetRemoteChannel(const NetChannel& channel) override;
  bool IsConnectionOriented() override { return true; }
  bool IsReliable() override { return true; }
  // Listening: bind, listen, publish Listen. Connecting: a blocking connect,
  // ConnectRequest on success, false and a log line on failure. Either way
  // the socket then works non-blocking.
  virtual bool Open(const IPAddress& address, bool listen);
};

class TCPPeerSocket;

// Accepts connections up to a maximum (0xFFFFFFFF: no limit) from callers
// that are not banned; it counts its accepted peers by their events.
class TCPListeningSocket : public TCPSocket, public CEventListener<CNetworkEvent> {
 public:
  explicit TCPListeningSocket(const std::string& name);
  ~TCPListeningSocket() override;

  int Write(const void* bytes, int count) override;
  bool CanWrite() override { return false; }
  int Read(void* buffer, int count, IPAddress& sender, bool peek) override;
  using NetSocket::Read;
  bool CanRead() override { return false; }
  void OnReadable() override;

  bool Listen(const std::string& address, uint16_t port);
  // Takes one waiting caller into `peer`. A refused caller (limit, ban) is
  // closed at once: this platform cannot refuse before accepting.
  // `callerTaken` runs, with no lock held, once a caller has been taken and
  // before it is tested: what the accept replaces goes only then, so an
  // accept that finds nobody waiting changes nothing.
  bool Accept(TCPPeerSocket& peer, const std::function<void()>& callerTaken = nullptr);
  // True refuses the caller.
  virtual bool acceptTest(const IPAddress& caller, const IPAddress& own);
  bool OnEvent(const CNetworkEvent& event) override;

  void SetMaximumConnections(uint32_t maximum);
  uint32_t GetAcceptedCount();

 private:
  uint32_t m_maximumConnections = 0xFFFFFFFFu;
  std::vector<NetSocket*> m_accepted;  // not owned
};

// A connected TCP endpoint. Values cross it whole. A write that has moved
// part of its bytes waits for the socket (up to the resend timeout) to move
// the rest, and a connection that cannot finish is closed rather than left
// with a torn value in its stream. A read never waits: it takes a value whole
// or fails at once, keeping what has come of it for a later read, so a caller
// that sends part of a value and then nothing holds up no reader.
class TCPPeerSocket : public TCPSocket {
 public:
  // The longest value a read waits to take whole; a longer one can never be
  // taken and closes the connection.
  static constexpr uint64_t kMaxValueBytes = 32u << 20;

  explicit TCPPeerSocket(const std::string& name);
  ~TCPPeerSocket() override;

  int Write(const void* bytes, int count) override;
  // All `count` bytes or none; a peek shows what there is of them.
  int Read(void* buffer, int count, IPAddress& sender, bool peek) override;
  int Read(void* buffer, int count, bool peek) override;
  bool HasArrived(uint64_t count) override;

  bool Connect(const std::string& address, uint16_t port);

 private:
  int ReadWhole(void* buffer, int count, bool peek);
  // With the socket lock held: moves received bytes to the kept ones until
  // `count` are kept; false when they have not all come. `finished` is set
  // when the connection has ended (the caller closes it after the lock).
  bool GatherLocked(uint64_t count, bool& finished);
  // Bytes received and not yet read, from m_keptStart on.
  std::string m_kept;
  size_t m_keptStart = 0;
};
