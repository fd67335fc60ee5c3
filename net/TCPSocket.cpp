#include "net/TCPSocket.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "core/LogManager.h"
#include "core/Q47Error.h"
#include "net/BannedAddressList.h"
#include "net/NetClock.h"
#include "net/NetPacketManager.h"
#include "net/SocketErrors.h"

namespace {

// How long a write whose value is half moved may wait to move the rest: as
// long as a reliable packet waits for its acknowledgement.
uint32_t MoveTimeoutMs() {
  NetPacketManager* manager = NetPacketManager::GetExisting();
  return manager != nullptr ? manager->GetResendTimeout() : 5000;
}

// What is left of the time from `start`, 0 once it has run out.
uint32_t Remaining(uint64_t start, uint32_t timeout) {
  uint64_t spent = Net_GetTimeMs() - start;
  return spent >= timeout ? 0 : static_cast<uint32_t>(timeout - spent);
}

// What a read takes from the system at once along with its value: the reads
// after it are served from memory.
constexpr size_t kReceivePiece = 64u << 10;

bool IsBrokenConnection(int error) {
  return error == Platform::kWsaEConnAborted || error == Platform::kWsaEConnReset ||
         error == Platform::kWsaETimedOut;
}

}  // namespace

// --- TCPSocket

// Errors are made once the lock is let go: they are offered to listeners.
void TCPSocket::GetRemoteChannel(NetChannel& out) {
  uint32_t address = 0;
  uint16_t port = 0;
  int result = 0;
  if (!AskAddress(&Platform::PeerAddress, address, port, result))
    throw CQ47Error("[TCPSocket::GetRemoteChannel] Invalid socket");
  if (result != 0)
    throw CQ47Error("[TCPSocket::GetRemoteAddress] Failed to discover the local address we bound:%s",
                    GetSocketErrorText().c_str());
  out.Clear();
  out.Add(IPAddress(address, port));
}

void TCPSocket::SetRemoteChannel(const NetChannel& channel) {
  CScopedLock lock(m_lock);
  if (GetHandle() == INVALID_SOCKET) throw CQ47Error("[TCPSocket::SetRemoteChannel] Invalid socket");
  NetChannel current;
  GetRemoteChannel(current);
  if (channel.GetCount() != current.GetCount() || (channel.GetCount() > 0 && !(channel[0] == current[0])))
    throw CQ47Error("[TCPSocket::SetRemoteChannel] Remote channel cannot be modified");
}

bool TCPSocket::Open(const IPAddress& address, bool listen) {
  CScopedLock lock(m_lock);
  if (GetHandle() != INVALID_SOCKET) return true;
  if (!address.IsValid()) {
    // A name that did not resolve is no address to bind or call.
    std::string error = GetSocketErrorText(Platform::kWsaHostNotFound);
    GetLogManagerInstance()->Write(listen ? "[TCPSocket::Open] Couldn't bind to local port:%s"
                                          : "[TCPSocket::Open] Failed to connect:%s",
                                   error.c_str());
    return false;
  }
  SOCKET handle = Platform::OpenSocket(Platform::SocketKind::kStream);
  if (handle == INVALID_SOCKET)
    throw CQ47Error("[TCPSocket::Open] Couldn't create socket:%s", GetSocketErrorText().c_str());
  SetHandle(handle);
  lock.Unlock();
  Publish(CNetworkEvent::kOpen);
  SetReuseAddress(true);
  if (listen) {
    if (Platform::Bind(handle, address.GetAddress(), address.GetPort()) != 0) {
      std::string error = GetSocketErrorText();
      Close();
      throw CQ47Error("[TCPSocket::Open] Couldn't bind to local port:%s", error.c_str());
    }
    if (Platform::Listen(handle, 1024) != 0) {
      std::string error = GetSocketErrorText();
      Close();
      throw CQ47Error("[TCPSocket::Open] Couldn't listen on local port:%s", error.c_str());
    }
    Publish(CNetworkEvent::kListen);
  } else {
    if (Platform::Connect(handle, address.GetAddress(), address.GetPort()) != 0) {
      std::string error = GetSocketErrorText();
      Close();
      GetLogManagerInstance()->Write("[TCPSocket::Open] Failed to connect:%s", error.c_str());
      return false;
    }
    Publish(CNetworkEvent::kConnectRequest);
  }
  SetBlocking(false);
  return true;
}

// --- TCPListeningSocket

// Joins the network events last, once its list of accepted peers stands: a
// socket's thread may publish one at once.
TCPListeningSocket::TCPListeningSocket(const std::string& name) {
  m_name = name;
  CEventPublisher<CNetworkEvent>::Add(this, INT_MIN);
}

TCPListeningSocket::~TCPListeningSocket() {
  Detach();
  Retire();
  CScopedLock lock(m_lock);
  m_accepted.clear();
}

int TCPListeningSocket::Write(const void*, int) { throw CQ47Error("[TCPListeningSocket::Write] Invalid usage"); }

int TCPListeningSocket::Read(void*, int, IPAddress&, bool) {
  throw CQ47Error("[TCPListeningSocket::Read] Invalid usage");
}

void TCPListeningSocket::OnReadable() { Publish(CNetworkEvent::kConnectRequest); }

bool TCPListeningSocket::Listen(const std::string& address, uint16_t port) {
  // Open takes the socket's lock itself and lets it go before it publishes.
  return Open(address.empty() ? IPAddress(0, port) : IPAddress(address, port), true);
}

void TCPListeningSocket::SetMaximumConnections(uint32_t maximum) {
  CScopedLock lock(m_lock);
  m_maximumConnections = maximum;
}

uint32_t TCPListeningSocket::GetAcceptedCount() {
  CScopedLock lock(m_lock);
  return static_cast<uint32_t>(m_accepted.size());
}

bool TCPListeningSocket::Accept(TCPPeerSocket& peer, const std::function<void()>& callerTaken) {
  uint32_t address = 0;
  uint16_t port = 0;
  // The caller's handle until the peer takes it.
  struct Caller {
    SOCKET handle = INVALID_SOCKET;
    ~Caller() {
      if (handle != INVALID_SOCKET) Platform::CloseSocket(handle);
    }
  } caller;
  {
    CScopedLock lock(m_lock);
    caller.handle = Platform::Accept(GetHandle(), address, port);
  }
  if (caller.handle == INVALID_SOCKET) {
    int error = Platform::LastSocketError();
    if (error != Platform::kWsaEAcces && error != Platform::kWsaEWouldBlock && error != Platform::kWsaEConnRefused)
      throw CQ47Error("[TCPListeningSocket::Accept] Can't accept incoming connection:%s",
                      GetSocketErrorText(error).c_str());
    peer.Publish(CNetworkEvent::kAcceptDenied);
    return false;
  }
  if (callerTaken) callerTaken();
  // Refused after the fact: the caller sees a connection that ends at once.
  if (acceptTest(IPAddress(address, port), GetLocalAddress())) {
    Platform::CloseSocket(caller.handle);
    caller.handle = INVALID_SOCKET;
    peer.Publish(CNetworkEvent::kAcceptDenied);
    return false;
  }
  peer.SetHandle(caller.handle);
  caller.handle = INVALID_SOCKET;
  peer.SetNoDelay();
  peer.Publish(CNetworkEvent::kOpen);
  peer.Publish(CNetworkEvent::kAcceptPassed, this);
  return true;
}

bool TCPListeningSocket::acceptTest(const IPAddress& caller, const IPAddress& own) {
  {
    CScopedLock lock(m_lock);
    if (m_accepted.size() >= m_maximumConnections) return true;
  }
  std::string callerText;
  try {
    callerText = caller.GetDottedIPAddress();
    own.GetDottedIPAddress();
  } catch (const CQ47Error& error) {
    throw CQ47Error("[TCPListeningSocket::acceptTest] %s", error.what());
  }
  return GetBannedAddressListInstance()->IsBanned(callerText);
}

bool TCPListeningSocket::OnEvent(const CNetworkEvent& event) {
  CScopedLock lock(m_lock);
  if (event.code == CNetworkEvent::kClose) {
    m_accepted.erase(std::remove(m_accepted.begin(), m_accepted.end(), event.socket), m_accepted.end());
    return false;
  }
  if (event.code == CNetworkEvent::kAcceptPassed && event.secondSocket == this) {
    m_accepted.push_back(event.socket);
    return true;
  }
  return false;
}

// --- TCPPeerSocket

TCPPeerSocket::TCPPeerSocket(const std::string& name) { m_name = name; }

TCPPeerSocket::~TCPPeerSocket() { Retire(); }

bool TCPPeerSocket::Connect(const std::string& address, uint16_t port) {
  if (!Open(IPAddress(address, port), false)) return false;
  SetNoDelay();
  return true;
}

// A failure is no error: the bytes are the same either way, only later.
void TCPPeerSocket::SetNoDelay() {
  CScopedLock lock(m_lock);
  Platform::SetSocketOption(GetHandle(), Platform::SocketOption::kNoDelay, true);
}

int TCPPeerSocket::Write(const void* bytes, int count) {
  const char* data = static_cast<const char*>(bytes);
  int sent = 0;
  bool broken = false;
  {
    CScopedLock lock(m_sendLock);
    SOCKET handle = GetHandle();
    if (handle == INVALID_SOCKET) return 0;
    const uint32_t timeout = MoveTimeoutMs();
    uint64_t moved = Net_GetTimeMs();
    // What the system held unacknowledged at the last look.
    uint32_t queued = UINT32_MAX;
    while (sent < count) {
      int result = Platform::Send(handle, data + sent, count - sent);
      if (result > 0) {
        sent += result;
        moved = Net_GetTimeMs();
        queued = UINT32_MAX;
        continue;
      }
      if (result == 0) break;
      int error = Platform::LastSocketError();
      if (error == Platform::kWsaEWouldBlock) {
        // The rest of the value must follow, or the stream is torn. The wait
        // is for a peer that takes nothing, not for a slow one: bytes it
        // takes count, seen in the system's queue, which shrinks long before
        // the system tells of room.
        uint32_t now = 0;
        if (Platform::QueuedSendBytes(handle, now) == 0) {
          if (now < queued) moved = Net_GetTimeMs();
          queued = now;
        }
        const uint32_t left = Remaining(moved, timeout);
        if (left == 0) {
          broken = true;
          break;
        }
        Platform::WaitForSocket(handle, true, std::min(left, kMoveCheckMs));
        continue;
      }
      if (IsBrokenConnection(error)) {
        broken = true;
        break;
      }
      if (error == Platform::kWsaEHostUnreach) break;
      throw CQ47Error("[TCPPeerSocket::Write] Socket layer error:%s", GetSocketErrorText(error).c_str());
    }
  }
  if (broken) Close();
  return sent;
}

void TCPPeerSocket::ReleaseHandle(SOCKET handle) {
  Platform::ShutdownSocket(handle);
  CScopedLock send(m_sendLock);
  CScopedLock lock(m_lock);
  Platform::CloseSocket(handle);
  ReleaseKeptLocked();
}

int TCPPeerSocket::Read(void* buffer, int count, IPAddress& sender, bool peek) {
  if (GetHandle() != INVALID_SOCKET) {
    NetChannel peer;
    GetRemoteChannel(peer);
    if (!peer.IsEmpty()) sender = peer[0];
  }
  return ReadWhole(buffer, count, peek);
}

int TCPPeerSocket::Read(void* buffer, int count, bool peek) { return ReadWhole(buffer, count, peek); }

bool TCPPeerSocket::HasArrived(uint64_t count) {
  CScopedLock lock(m_lock);
  if (GetHandle() == INVALID_SOCKET) return false;
  const bool whole = GatherLocked(count);
  NoteUnreadLocked();
  return whole;
}

bool TCPPeerSocket::HasUnreadBytes() { return m_hasUnread.load(); }

void TCPPeerSocket::HoldReads(bool hold) {
  CScopedLock lock(m_lock);
  m_held = hold;
}

void TCPPeerSocket::EndMessage(bool whole) {
  CScopedLock lock(m_lock);
  if (whole) {
    m_keptBase = m_keptStart;
  } else {
    m_consumed -= TakenLocked();
    m_keptStart = m_keptBase;
  }
  m_messageFailed = false;
  m_messageTooLong = false;
  m_messageBegun = false;
  TrimKeptLocked();
  NoteUnreadLocked();
}

void TCPPeerSocket::AbandonMessage() {
  CScopedLock lock(m_lock);
  GetLogManagerInstance()->Write("[TCPPeerSocket::Read] A read raised an error: the connection closes");
  FailMessageLocked(TakenLocked());
  EndStreamLocked();
  NoteUnreadLocked();
}

// Ended, and nothing kept that a read has not already failed on.
bool TCPPeerSocket::HasEnded() {
  CScopedLock lock(m_lock);
  return m_ended && (UnreadLocked() == 0 || m_keptSeen);
}

bool TCPPeerSocket::WasShareUsedUp() {
  CScopedLock lock(m_lock);
  return m_shareFull && m_shareRefused;
}

// Held, the messages to read are those the poll announced.
uint32_t TCPPeerSocket::GetPendingDataSize() {
  uint64_t pending = NetSocket::GetPendingDataSize();
  CScopedLock lock(m_lock);
  if (m_held)
    pending = m_announcedEnd - std::min(m_consumed, m_announcedEnd);
  else if (!m_keptSeen)
    pending += UnreadLocked();
  return static_cast<uint32_t>(std::min<uint64_t>(pending, UINT32_MAX));
}

bool TCPPeerSocket::ReceiveArrivals() {
  bool finished = false;
  bool fresh = false;
  {
    CScopedLock lock(m_lock);
    if (GetHandle() == INVALID_SOCKET) return false;
    // The bytes a read has failed on count as nothing new: they are offered
    // again with what comes after them.
    const size_t seen = m_keptSeen ? UnreadLocked() : 0;
    const size_t target = static_cast<size_t>(std::max<uint64_t>(seen + kAnnouncedBytes, m_wanted));
    if (!m_ended && UnreadLocked() < target) ReceiveLocked(target, target);
    fresh = UnreadLocked() > seen;
    if (fresh) m_keptSeen = false;
    m_announcedEnd = m_consumed + std::min(UnreadLocked(), kAnnouncedBytes);
    m_shareFull = UnreadLocked() >= kAnnouncedBytes;
    m_shareRefused = false;
    // A peer that has ended the stream after its last bytes: those are read
    // first, and the end closes it once they are.
    finished = !fresh && m_ended;
    NoteUnreadLocked();
  }
  if (finished) Close();
  return fresh;
}

int TCPPeerSocket::ReadWhole(void* buffer, int count, bool peek) {
  char* target = static_cast<char*>(buffer);
  int got = 0;
  CScopedLock lock(m_lock);
  SOCKET handle = GetHandle();
  if (handle == INVALID_SOCKET || count <= 0) return 0;
  if (peek) {
    // The kept bytes, then those the system holds.
    got = static_cast<int>(std::min<size_t>(UnreadLocked(), static_cast<size_t>(count)));
    std::memcpy(target, m_kept.get() + m_keptStart, static_cast<size_t>(got));
    if (got < count && !m_ended) {
      int result = Platform::Recv(handle, target + got, count - got, true);
      if (result > 0) {
        got += result;
      } else if (result == 0) {
        EndStreamLocked();
      } else {
        int error = Platform::LastSocketError();
        if (IsBrokenConnection(error)) {
          EndStreamLocked();
        } else if (error != Platform::kWsaEWouldBlock) {
          throw CQ47Error("[TCPPeerSocket::Read] Socket layer error:%s", GetSocketErrorText(error).c_str());
        }
      }
    }
  } else if (GatherLocked(static_cast<uint64_t>(count))) {
    TakeLocked(target, static_cast<size_t>(count));
    got = count;
  }
  NoteUnreadLocked();
  return got;
}

bool TCPPeerSocket::GatherLocked(uint64_t count) {
  // A message put back is read again from its first value, after the next
  // one begins.
  if (m_messageFailed) return false;
  // Held, a message past the announced bytes waits for the next poll; its
  // bytes are no more looked at than before.
  if (m_held && !m_messageBegun && m_consumed >= m_announcedEnd) {
    m_shareRefused = true;
    return false;
  }
  if (UnreadLocked() >= count) return true;
  const uint64_t need = TakenLocked() + count;
  if (!m_ended) {
    if (count > kMaxValueBytes) {
      GetLogManagerInstance()->Write("[TCPPeerSocket::Read] A value of %llu bytes is more than a connection keeps",
                                     static_cast<unsigned long long>(count));
      EndStreamLocked();
    } else if (m_messageTooLong || need > kMaxValueBytes) {
      GetLogManagerInstance()->Write(
          "[TCPPeerSocket::Read] A message of more than %llu bytes cannot wait whole in a connection",
          static_cast<unsigned long long>(kMaxValueBytes));
      EndStreamLocked();
    } else {
      // A read takes what else has come along with its value, for the reads
      // after it.
      const size_t wanted = static_cast<size_t>(count);
      if (ReceiveLocked(wanted, std::max(wanted, kReceivePiece))) return true;
    }
  }
  FailMessageLocked(need);
  return false;
}

void TCPPeerSocket::FailMessageLocked(uint64_t need) {
  m_consumed -= TakenLocked();
  m_keptStart = m_keptBase;
  m_keptSeen = true;
  m_wanted = need;
  m_messageFailed = true;
}

bool TCPPeerSocket::ReceiveLocked(size_t wanted, size_t limit) {
  while (UnreadLocked() < wanted) {
    // Up to the limit at once; a large value in parts as it comes, so that
    // its buffer grows with what has come rather than with what the peer
    // claims.
    const size_t piece = std::min(limit - UnreadLocked(), kReceivePiece * 4);
    try {
      ReserveLocked(UnreadLocked() + piece, limit);
    } catch (const std::bad_alloc&) {
      // Tried again on every poll it would fail on every poll: the message
      // cannot wait here, as one too long cannot.
      GetLogManagerInstance()->Write("[TCPPeerSocket::Read] Not enough memory to keep a message of %llu bytes",
                                     static_cast<unsigned long long>(TakenLocked() + limit));
      EndStreamLocked();
      return false;
    }
    int result = Platform::Recv(GetHandle(), m_kept.get() + m_keptEnd, static_cast<int>(piece), false);
    if (result > 0) {
      m_keptEnd += static_cast<size_t>(result);
      continue;
    }
    if (result == 0) {
      // The peer shut the connection down: nothing more will come, and a
      // socket left open would be readable on every poll for ever.
      EndStreamLocked();
      return false;
    }
    int error = Platform::LastSocketError();
    // Nothing more has come yet: the read fails at once, keeping the part.
    if (error == Platform::kWsaEWouldBlock) return false;
    if (IsBrokenConnection(error)) {
      EndStreamLocked();
      return false;
    }
    throw CQ47Error("[TCPPeerSocket::Read] Socket layer error:%s", GetSocketErrorText(error).c_str());
  }
  return true;
}

void TCPPeerSocket::ReserveLocked(size_t count, size_t most) {
  const size_t taken = TakenLocked();
  const size_t kept = m_keptEnd - m_keptBase;
  if (m_keptCapacity - m_keptBase >= taken + count) return;
  if (m_keptCapacity >= taken + count) {
    std::memmove(m_kept.get(), m_kept.get() + m_keptBase, kept);
  } else {
    // At once to the most that the gathering can need: its memory is the
    // system's only once bytes come into it, and nothing is copied twice.
    const size_t capacity = taken + std::max(count, most);
    std::unique_ptr<char[]> grown(new char[capacity]);
    if (kept > 0) std::memcpy(grown.get(), m_kept.get() + m_keptBase, kept);
    m_kept = std::move(grown);
    m_keptCapacity = capacity;
  }
  m_keptBase = 0;
  m_keptStart = taken;
  m_keptEnd = kept;
}

void TCPPeerSocket::TakeLocked(void* target, size_t count) {
  std::memcpy(target, m_kept.get() + m_keptStart, count);
  m_keptStart += count;
  m_consumed += count;
  m_messageBegun = true;
  m_keptSeen = false;
  m_wanted = 0;
  // Past what a connection keeps of a message its bytes go as they are
  // read: a read of it that fails then ends the stream.
  if (TakenLocked() > kMaxValueBytes) {
    m_keptBase = m_keptStart;
    m_messageTooLong = true;
  }
  TrimKeptLocked();
}

void TCPPeerSocket::TrimKeptLocked() {
  if (m_keptBase < m_keptEnd) return;
  m_keptBase = m_keptStart = m_keptEnd = 0;
  // A buffer that held a large value is given back once it is read.
  if (m_keptCapacity > kReceivePiece) {
    m_kept.reset();
    m_keptCapacity = 0;
  }
}

void TCPPeerSocket::EndStreamLocked() { m_ended = true; }

void TCPPeerSocket::ReleaseKeptLocked() {
  m_kept.reset();
  m_keptCapacity = m_keptBase = m_keptStart = m_keptEnd = 0;
  m_keptSeen = false;
  m_wanted = 0;
  m_hasUnread = false;
}
