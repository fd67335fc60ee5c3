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
class TCPListeningSocket final : public TCPSocket, public CEventListener<CNetworkEvent> {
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
// part of its bytes waits for the socket to move the rest, for as long as
// the peer goes on taking bytes and up to the resend timeout after it last
// took some, and a connection that cannot finish is closed rather than left
// with a torn value in its stream; its reads go on meanwhile. A read never
// waits: it takes a value whole or fails at once, taking nothing, so a
// caller that sends part of a value and then nothing holds up no reader.
// A message is read whole or not at all: once one of its reads has failed,
// every byte its reads took is put back for a later read of the message
// from its first value. What has come is taken from the system in pieces
// and the values are served from memory, not one system call each. Bytes
// leave as they are written, without the system's wait for the
// acknowledgement of a short segment: the message layer hands over a
// message's bytes together.
class TCPPeerSocket : public TCPSocket {
 public:
  // The longest value a read waits to take whole, and the most of one
  // message a connection keeps for it to be read again: a read that would
  // need more to wait closes the connection.
  static constexpr uint64_t kMaxValueBytes = 32u << 20;
  // What one poll offers a handler to read: a handler that reads messages
  // until a read fails begins them only within this much, and its script
  // state is free again once the last of them is read; the rest goes to the
  // next poll's handler.
  static constexpr size_t kAnnouncedBytes = 16u << 10;
  // How often a write that waits for room looks whether its peer has taken
  // bytes: the system tells of room only once much of its queue has gone.
  static constexpr uint32_t kMoveCheckMs = 20;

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
  void EndMessage(bool whole) override;
  bool HasEnded() override;
  void AbandonMessage() override;
  bool WasShareUsedUp() override;
  uint32_t GetPendingDataSize() override;

  bool Connect(const std::string& address, uint16_t port);
  // Sends each write as it comes; a connection made or accepted does.
  void SetNoDelay();

 protected:
  // A write waiting for room is woken and ends before the handle goes, and
  // so does a read: neither ever uses a number the system has given again.
  void ReleaseHandle(SOCKET handle) override;

 private:
  int ReadWhole(void* buffer, int count, bool peek);
  // With the socket lock held: receives until `count` bytes are kept past
  // the read position; false when they have not all come (the message is
  // then put back), when the message has failed already, or when the
  // stream has ended.
  bool GatherLocked(uint64_t count);
  // Receives until `wanted` bytes are kept past the read position, each
  // receive asking for up to `limit` in all; false when the system had no
  // more, and the stream ended when it never will.
  bool ReceiveLocked(size_t wanted, size_t limit);
  size_t UnreadLocked() const { return m_keptEnd - m_keptStart; }
  // The bytes the message being read has taken, kept to be put back.
  size_t TakenLocked() const { return m_keptStart - m_keptBase; }
  // Room for `count` unread bytes in all beside the message's taken ones,
  // which move to the front; a buffer grown for it holds `most` unread
  // bytes (at least `count`) beside them.
  void ReserveLocked(size_t count, size_t most);
  void TakeLocked(void* target, size_t count);
  // The read that failed needed `need` bytes from the message's first: the
  // message is put back and fails until the next one begins.
  void FailMessageLocked(uint64_t need);
  // Gives the buffer back when it holds nothing, if it grew for a large
  // value.
  void TrimKeptLocked();
  void ReleaseKeptLocked();
  // Nothing more will come: what is kept is still read, and the receiver
  // closes the stream once it is read or a read has failed on all of it.
  void EndStreamLocked();
  // Publishes whether unread bytes wait, for polls that must not wait for
  // the lock of a socket whose read runs elsewhere.
  void NoteUnreadLocked() { m_hasUnread = !m_keptSeen && UnreadLocked() > 0; }

  // Held by a write, apart from the socket lock, so that a write waiting
  // for room holds up no read or poll.
  CCriticalSection m_sendLock{ELockRank::kNetSend};

  // Bytes received: m_kept[m_keptBase, m_keptStart) taken by the message
  // being read, m_kept[m_keptStart, m_keptEnd) not read yet.
  std::unique_ptr<char[]> m_kept;
  size_t m_keptCapacity = 0;
  size_t m_keptBase = 0;
  size_t m_keptStart = 0;
  size_t m_keptEnd = 0;
  // A read has failed on every kept byte: they wait for more to come.
  bool m_keptSeen = false;
  // The bytes from the message's first that the read that failed last
  // needed, 0 after a read that did not.
  uint64_t m_wanted = 0;
  // A read of the message being read failed, and the message was put back.
  bool m_messageFailed = false;
  // The message has taken more than a connection keeps: it can no longer
  // be put back, and a read of it that fails ends the stream.
  bool m_messageTooLong = false;
  // A read met the end of the stream; the receiver closes it.
  bool m_ended = false;
  // The bytes taken by reads since the connection opened (less those put
  // back), and up to where the poll's announcement reaches: held, a message
  // begins only before it.
  uint64_t m_consumed = 0;
  uint64_t m_announcedEnd = 0;
  bool m_messageBegun = false;
  // The announcement offered a full share, and a read was refused at its end.
  bool m_shareFull = false;
  bool m_shareRefused = false;
  bool m_held = false;
  std::atomic<bool> m_hasUnread{false};
};
