#pragma once

#include <atomic>
#include <functional>
#include <memory>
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
// part of its bytes waits for the socket to move the rest, up to the resend
// timeout without progress, and a connection that cannot finish is closed
// rather than left with a torn value in its stream. A read never waits: it
// takes a value whole or fails at once, keeping what has come of it for a
// later read, so a caller that sends part of a value and then nothing holds
// up no reader. What has come is taken from the system in pieces and the
// values are served from memory, not one system call each. Bytes leave as
// they are written, without the system's wait for the acknowledgement of a
// short segment: the message layer hands over a message's bytes together.
class TCPPeerSocket : public TCPSocket {
 public:
  // The longest value a read waits to take whole; a longer one can never be
  // taken and closes the connection.
  static constexpr uint64_t kMaxValueBytes = 32u << 20;
  // What one poll offers a handler to read: a handler that reads messages
  // until a read fails begins them only within this much, and its script
  // state is free again once the last of them is read; the rest goes to the
  // next poll's handler.
  static constexpr size_t kAnnouncedBytes = 16u << 10;

  explicit TCPPeerSocket(const std::string& name);
  ~TCPPeerSocket() override;

  int Write(const void* bytes, int count) override;
  // Only while open.
  bool CanWrite() override { return GetHandle() != INVALID_SOCKET; }
  // All `count` bytes or none; a peek shows what there is of them.
  int Read(void* buffer, int count, IPAddress& sender, bool peek) override;
  int Read(void* buffer, int count, bool peek) override;
  bool HasArrived(uint64_t count) override;
  bool HasUnreadBytes() override;
  bool ReceiveArrivals() override;
  void HoldReads(bool hold) override;
  void BeginMessage() override;
  bool WasShareUsedUp() override;
  uint32_t GetPendingDataSize() override;

  bool Connect(const std::string& address, uint16_t port);
  // Sends each write as it comes; a connection made or accepted does.
  void SetNoDelay();

 private:
  int ReadWhole(void* buffer, int count, bool peek);
  // With the socket lock held: receives until `count` bytes are kept; false
  // when they have not all come. `finished` is set when the connection has
  // ended (the caller closes it after the lock).
  bool GatherLocked(uint64_t count, bool& finished);
  // Receives until `wanted` bytes are kept, each receive asking for up to
  // `limit` in all; false when the system had no more.
  bool ReceiveLocked(size_t wanted, size_t limit, bool& finished);
  size_t UnreadLocked() const { return m_keptEnd - m_keptStart; }
  // Room for `count` kept bytes in all, the unread ones moved to the front;
  // a buffer grown for it is not made larger than `most`.
  void ReserveLocked(size_t count, size_t most);
  void TakeLocked(void* target, size_t count);
  void ReleaseKeptLocked();
  // Publishes whether unread bytes wait, for polls that must not wait for
  // the lock of a socket whose write waits for room.
  void NoteUnreadLocked() { m_hasUnread = !m_keptSeen && UnreadLocked() > 0; }

  // Bytes received and not yet read: m_kept[m_keptStart, m_keptEnd).
  std::unique_ptr<char[]> m_kept;
  size_t m_keptCapacity = 0;
  size_t m_keptStart = 0;
  size_t m_keptEnd = 0;
  // A read has failed on every kept byte: they wait for more to come.
  bool m_keptSeen = false;
  // The bytes the read that failed last needed, 0 after a read that did not.
  uint64_t m_wanted = 0;
  // The bytes taken by reads since the connection opened, and up to where
  // the poll's announcement reaches: held, a message begins only before it.
  uint64_t m_consumed = 0;
  uint64_t m_announcedEnd = 0;
  bool m_messageBegun = false;
  // The announcement offered a full share, and a read was refused at its end.
  bool m_shareFull = false;
  bool m_shareRefused = false;
  bool m_held = false;
  std::atomic<bool> m_hasUnread{false};
};
