/*
 * Sends and receives checked datagrams and keeps a reliable packet in a pending list until its
 * recipients have answered or it is given up. Send appends to that list, Receive strikes off the
 * sender of an acknowledgement, and OnTick polls the sockets and then resends what is overdue. The
 * lock is let go around handlers and closes; an entry in m_inUse marks the socket meanwhile, so
 * that Forget can wait for other threads and Dispose can leave the deletion to them. A close
 * deferred by a thread is later run by that same thread.
 */
#include "net/NetPacketManager.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <mutex>

#include "core/ListenerError.h"
#include "core/LogManager.h"
#include "core/Q47Error.h"
#include "core/Singleton.h"
#include "core/threads/AfterEngineLocks.h"
#include "net/NetClock.h"
#include "net/NetSocket.h"
#include "net/NetSocketSet.h"
#include "platform/DebugOutput.h"

namespace {

void ReportFailure(const char* text) {
  Q47Platform::OutputDebugStringA(text);
  GetLogManagerInstance()->Write("[ERROR] %s", text);
}

// The largest datagram is the header and 1500 data bytes; one byte more shows
// a longer one, which the read would have cut.
constexpr size_t kReceiveBufferSize = NetPacket::kBufferSize + 1;

}  // namespace

NetPacketManager::NetPacketManager() { CEventPublisher<CNetworkEvent>::Add(this, INT_MIN); }

NetPacketManager::~NetPacketManager() {
  Detach();
  // The worker has to be gone before the lists are emptied, because its tick walks them.
  if (HasWorker()) CTimerThread::Stop(kWaitForever);
  std::vector<NetSocket*> disposals;
  {
    CScopedLock lock(m_lock);
    // Taken out under the lock but deleted after it is released, so that no socket's destructor
    // runs under it here.
    disposals.swap(m_disposals);
  }
  for (NetSocket* socket : disposals) delete socket;
  CScopedLock lock(m_lock);
  m_polledSerials.clear();
  m_pollingOrder.clear();
  m_pending.clear();
  m_deferredCloses.clear();
  m_deferredCount = 0;
}

NetPacketManager* NetPacketManager::GetInstance() { return GetSingleton<NetPacketManager>(); }

NetPacketManager* NetPacketManager::GetExisting() { return SingletonInstance<NetPacketManager>::pointer; }

NetPacketManager* GetNetPacketManager() { return NetPacketManager::GetInstance(); }

bool NetPacketManager::Start(uint32_t periodMs, uint32_t resendTimeoutMs, uint32_t retryLimit) {
  // Both settings are stored before the timer starts, so the first tick already uses them. The
  // period is capped because the timer takes an int, in which a larger value would turn negative.
  m_resendTimeout = resendTimeoutMs;
  m_retryLimit = retryLimit;
  return CTimerThread::Start(0, static_cast<int>(std::min<uint32_t>(periodMs, INT_MAX)), 0, nullptr);
}

void NetPacketManager::Stop() { CTimerThread::Stop(kWaitForever); }

uint64_t NetPacketManager::GetResendWindowMs() const {
  // The first send and each retry wait one timeout: 5000 ms with 10 retries gives 5000 * 11 =
  // 55000 ms. The product is formed in 64 bits so that large settings do not overflow.
  return static_cast<uint64_t>(m_resendTimeout.load()) * (static_cast<uint64_t>(m_retryLimit.load()) + 1);
}

size_t NetPacketManager::GetPendingCount() {
  CScopedLock lock(m_lock);
  return m_pending.size();
}

int NetPacketManager::Send(NetPacket& packet, NetSocket& socket, bool* kept) {
  if (kept != nullptr) *kept = false;
  if (!socket.CanWrite()) return 0;
  // Held from the write until the pending entry exists; otherwise another thread could receive the
  // acknowledgement first, find no entry to settle, and the packet would be resent needlessly.
  NetLockScope lock(m_lock);
  packet.StampCrc();
  int written = socket.Write(packet.GetBytes(), static_cast<int>(packet.GetWireSize()));
  // The count written is not looked at here: a reliable packet whose write failed is kept as well,
  // and the resend timer tries it again.
  if (!socket.IsReliable() && packet.IsReliable()) {
    NetChannel channel;
    socket.GetRemoteChannel(channel);
    NetChannel recipients;
    // An acknowledgement is matched by its sender's own address, which would not equal a broadcast
    // entry, so such an entry would keep the packet pending until the retries ran out.
    for (const IPAddress& address : channel)
      if (address.IsValid() && !address.IsBroadcast()) recipients.Add(address);
    if (!recipients.IsEmpty()) {
      m_pending.emplace_back(packet, &socket, recipients, static_cast<uint32_t>(Net_GetTimeMs()), 0);
      if (kept != nullptr) *kept = true;
    }
  }
  return written;
}

NetPacketManager::ReceiveResult NetPacketManager::Receive(NetPacket& packet, NetSocket& socket,
                                                          IPAddress& sender) {
  if (!socket.CanRead()) return ReceiveResult::kEmpty;
  NetLockScope lock(m_lock);
  // Starting from a fresh packet sets the read position back to 0 and leaves no bytes of an
  // earlier datagram behind the new one.
  packet = NetPacket(packet.GetCapacity());
  uint8_t buffer[kReceiveBufferSize];
  // One read per datagram: a peek followed by a read could take a datagram
  // that arrived in between without looking at it.
  int count = socket.Read(buffer, static_cast<int>(sizeof buffer), sender, false);
  if (count <= 0) {
    // Nothing, or a datagram the socket refused (a banned sender) or that
    // was empty: only a socket with nothing more waiting ends the receiving.
    SOCKET handle = socket.GetHandle();
    return handle != INVALID_SOCKET && Platform::IsReadable(handle) ? ReceiveResult::kDropped
                                                                    : ReceiveResult::kEmpty;
  }
  size_t size = static_cast<size_t>(count);
  // The buffer is one byte larger than the packet, so the copy is limited. A datagram that fills
  // all 1518 bytes is refused by the checks below, since an accepted header describes at most
  // 1500.
  std::copy(buffer, buffer + std::min(size, NetPacket::kBufferSize), packet.GetBytes());
  CLogManager* log = GetLogManagerInstance();
  if (size < NetPacket::kHeaderSize) {
    log->Write("[NetPacketManager::Read] Invalid packet header read from socket. Datagram shorter than a header.");
    return ReceiveResult::kDropped;
  }
  // The checks build on each other: the data length is measured against a capacity already known
  // to be in range, and the CRC is computed only once the lengths agree.
  uint16_t capacity = packet.GetCapacity();
  if (capacity < NetPacket::kMinCapacity || capacity > NetPacket::kMaxCapacity) {
    log->Write("[NetPacketManager::Read] Invalid packet header read from socket. Capacity out of range.");
    return ReceiveResult::kDropped;
  }
  // In int: below a capacity of 17 the difference would wrap in 16 bits.
  if (static_cast<int>(packet.GetDataLength()) > static_cast<int>(capacity) - NetPacket::kHeaderSize) {
    log->Write(
        "[NetPacketManager::Read] Invalid packet header read from socket. Suggested data size is too large.");
    return ReceiveResult::kDropped;
  }
  // A header with a data length of 100 must have come in exactly 117 bytes; both a cut datagram
  // and one with extra bytes are dropped.
  if (size != packet.GetWireSize()) {
    log->Write(
        "[NetPacketManager::Read] Invalid packet header read from socket. Datagram size does not match the data "
        "size.");
    return ReceiveResult::kDropped;
  }
  if (!packet.IsCrcValid()) {
    log->Write("[NetPacketManager::Read] Invalid packet crc read from socket.");
    return ReceiveResult::kDropped;
  }
  // An acknowledgement carries the reliable flag of the packet it answers, so flag 1 has to be
  // tested first, or two peers would acknowledge each other's acknowledgements without end. A
  // packet received twice is acknowledged twice, which settles it when the first answer was lost.
  // Either kind is still handed to the caller as kPacket.
  if (!socket.IsReliable() && packet.IsReliable()) {
    if (packet.GetFlag(NetPacket::kAcknowledgement))
      processAcknowledgement(packet, socket, sender);
    else
      sendAcknowledgement(packet, socket, sender);
  }
  return ReceiveResult::kPacket;
}

int NetPacketManager::Read(NetPacket& packet, NetSocket& socket, IPAddress& sender) {
  // A dropped datagram and an empty socket both give 0 here; callers that must tell them apart use
  // Receive.
  return Receive(packet, socket, sender) == ReceiveResult::kPacket ? static_cast<int>(packet.GetWireSize()) : 0;
}

// Straight to the sender: borrowing the socket's channel for the send would
// lose a change another thread makes to it meanwhile.
void NetPacketManager::sendAcknowledgement(const NetPacket& packet, NetSocket& socket, const IPAddress& sender) {
  NetPacket acknowledgement = packet.MakeAcknowledgement();
  // Nothing is kept for a retry: if this answer is lost, the peer's next resend brings a new one.
  socket.WriteTo(acknowledgement.GetBytes(), static_cast<int>(acknowledgement.GetWireSize()), sender);
}

// Only the packet it names: sequence numbers repeat in every message, so the
// stream id and the socket must match too.
void NetPacketManager::processAcknowledgement(const NetPacket& acknowledgement, NetSocket& socket,
                                              const IPAddress& sender) {
  for (auto it = m_pending.begin(); it != m_pending.end();) {
    if (it->socket == &socket && it->packet.GetSequenceNumber() == acknowledgement.GetSequenceNumber() &&
        it->packet.GetStreamId() == acknowledgement.GetStreamId()) {
      // With recipients A and B, the answer from A leaves B and the entry stays, so later resends
      // go to B alone; the answer from B then removes the entry. A repeated answer from A changes
      // nothing.
      it->recipients.Remove(sender);
      if (it->recipients.IsEmpty()) {
        it = m_pending.erase(it);
        continue;
      }
    }
    ++it;
  }
}

void NetPacketManager::resendUnacknowledgedPackets() {
  NetLockScope lock(m_lock);
  uint32_t now = static_cast<uint32_t>(Net_GetTimeMs());
  int64_t timeout = m_resendTimeout.load();
  uint32_t limit = m_retryLimit.load();
  // Copies appended here are visited too; they were just sent, so not due.
  for (auto it = m_pending.begin(); it != m_pending.end();) {
    // The unsigned difference survives the wrap of the 32-bit clock: sent at 0xFFFFFF00 and
    // checked at 0x00000100 gives 512 ms. Read as signed, a send time slightly later than now is
    // negative and so not due. With a timeout of 5000 an entry becomes due at 5001.
    if (static_cast<int64_t>(static_cast<int32_t>(now - it->sendTime)) <= timeout) {
      ++it;
      continue;
    }
    // Copied first because the erase below destroys the entry.
    NetPendingPacket copy = *it;
    copy.sendTime = static_cast<uint32_t>(Net_GetTimeMs());
    copy.retryCount = it->retryCount + 1;
    uint32_t retries = it->retryCount;
    it = m_pending.erase(it);
    // Compares the count before this round: with a limit of 10, entries at 0 to 9 are sent again
    // and one at 10 is given up. A limit of 0 gives up at the first timeout.
    if (retries >= limit) {
      GetLogManagerInstance()->Write(
          "[NetPacketManager::resendUnacknowledgedPackets] Retry count exceeded trying to resend unacknowledged "
          "packet");
      continue;
    }
    // Only to those still awaited: the others have it already.
    int size = static_cast<int>(copy.packet.GetWireSize());
    bool sent = false;
    for (const IPAddress& address : copy.recipients)
      if (copy.socket->WriteTo(copy.packet.GetBytes(), size, address) == size) sent = true;
    // One complete write is enough to keep the entry for all remaining recipients. When no address
    // took the whole packet, the entry is not put back and its retries end here.
    if (sent) m_pending.push_back(copy);
  }
}

bool NetPacketManager::AddSocket(NetSocket* socket) {
  if (socket == nullptr || socket->GetHandle() == INVALID_SOCKET)
    throw CQ47Error("[NetSocketSet::AddSocket] Socket is not valid.");
  CScopedLock lock(m_lock);
  // Dropping the old entry first gives a socket added again a fresh serial, so a poll already
  // under way with the old one passes it over.
  RemovePolledLocked(socket);
  uint64_t serial = m_nextSerial++;
  m_polledSerials[socket] = serial;
  m_pollingOrder[serial] = socket;
  return true;
}

// The caller holds the lock. Both maps must change together, since each polled socket has one
// entry in either.
bool NetPacketManager::RemovePolledLocked(NetSocket* socket) {
  auto it = m_polledSerials.find(socket);
  if (it == m_polledSerials.end()) return false;
  m_pollingOrder.erase(it->second);
  m_polledSerials.erase(it);
  return true;
}

bool NetPacketManager::RemoveSocket(NetSocket* socket) {
  CScopedLock lock(m_lock);
  return RemovePolledLocked(socket);
}

void NetPacketManager::RemoveAllSockets() {
  CScopedLock lock(m_lock);
  m_polledSerials.clear();
  m_pollingOrder.clear();
}

bool NetPacketManager::HasSocket(NetSocket* socket) {
  CScopedLock lock(m_lock);
  return m_polledSerials.count(socket) != 0;
}

size_t NetPacketManager::GetPolledCount() {
  CScopedLock lock(m_lock);
  return m_polledSerials.size();
}

bool NetPacketManager::OnEvent(const CNetworkEvent& event) {
  if (event.code == CNetworkEvent::kClose) RemoveSocket(event.socket);
  return true;
}

bool NetPacketManager::IsPolledLocked(NetSocket* socket, uint64_t serial) const {
  // Only the pointer's value is used, so this can be asked about a socket that has been deleted
  // since the snapshot was taken.
  auto it = m_polledSerials.find(socket);
  return it != m_polledSerials.end() && it->second == serial;
}

// The caller holds the lock and must delete the returned socket after letting it go.
NetSocket* NetPacketManager::EndUseLocked(NetSocket* socket) {
  std::thread::id me = std::this_thread::get_id();
  auto it = std::find_if(m_inUse.begin(), m_inUse.end(),
                         [&](const SocketUse& use) { return use.socket == socket && use.thread == me; });
  // Ends one use only: a handler that polls again can give the same thread several entries for one
  // socket, and the disposal has to wait for the last of them.
  if (it != m_inUse.end()) m_inUse.erase(it);
  // Wakes every waiter because they may be waiting for different sockets; each checks its own
  // again.
  m_useEnded.notify_all();
  auto disposal = std::find(m_disposals.begin(), m_disposals.end(), socket);
  if (disposal == m_disposals.end()) return nullptr;
  if (std::any_of(m_inUse.begin(), m_inUse.end(), [&](const SocketUse& use) { return use.socket == socket; }))
    return nullptr;
  // Taken off the list under the lock, so that just one thread receives the socket to delete.
  m_disposals.erase(disposal);
  return socket;
}

void NetPacketManager::Dispose(NetSocket* socket) {
  if (socket == nullptr) return;
  {
    CScopedLock lock(m_lock);
    // Out of the polled set first, so that no further poll can begin a use while the deletion is
    // pending.
    RemovePolledLocked(socket);
    std::thread::id me = std::this_thread::get_id();
    // A use by this thread does not postpone the deletion: a handler that disposes of its own
    // socket finds it gone on return, unless another thread is using it too.
    if (std::any_of(m_inUse.begin(), m_inUse.end(),
                    [&](const SocketUse& use) { return use.socket == socket && use.thread != me; })) {
      m_disposals.push_back(socket);
      return;
    }
  }
  delete socket;
}

int NetPacketManager::PollSockets(uint32_t timeoutMs) {
  // The walk works on a snapshot, so that sockets may come and go while the
  // handlers run without the lock; a socket gone meanwhile is skipped.
  std::vector<PolledSocket> snapshot;
  std::vector<SOCKET> handles;
  std::vector<bool> unread;
  {
    CScopedLock lock(m_lock);
    for (const auto& [serial, socket] : m_pollingOrder) {
      SOCKET handle = socket->GetHandle();
      // Skipped before any of the three pushes, so that one index fits the snapshot, the handles
      // and the unread marks alike.
      if (handle == INVALID_SOCKET) continue;
      snapshot.push_back(PolledSocket{socket, serial});
      handles.push_back(handle);
      unread.push_back(socket->HasUnreadBytes());
    }
  }
  // With nothing to poll this returns at once, without waiting for the timeout.
  if (handles.empty()) return 0;
  std::vector<Platform::SocketReadiness> readiness;
  int count = NetSocketSet::Poll(handles, unread, timeoutMs, readiness);
  if (count <= 0) return count;
  std::thread::id me = std::this_thread::get_id();
  for (size_t i = 0; i < snapshot.size(); ++i) {
    const Platform::SocketReadiness& ready = readiness[i];
    if (!ready.readable && !ready.writable && !ready.exception) continue;
    NetSocket* socket = snapshot[i].socket;
    {
      CScopedLock lock(m_lock);
      // The check and the mark belong under one lock; in a gap between them another thread could
      // delete the socket just before its handler runs.
      if (!IsPolledLocked(socket, snapshot[i].serial)) continue;
      m_inUse.push_back(SocketUse{socket, me});
    }
    // A listener's error is held until the use has ended and the closes and the deletion are done.
    // Thrown at once, it would leave the entry in m_inUse, and a Forget on another thread would
    // wait for it forever.
    std::exception_ptr listenerError;
    try {
      NetSocketSet::RunHandler(*socket, ready);
    } catch (const CListenerError&) {
      listenerError = std::current_exception();
    }
    NetSocket* disposal;
    {
      CScopedLock lock(m_lock);
      disposal = EndUseLocked(socket);
    }
    // Runs before the deletion, so that a close this thread deferred for the very same socket
    // still finds it alive.
    RunDeferredCloses();
    delete disposal;
    // The sockets not served yet are the next poll's.
    if (listenerError) std::rethrow_exception(listenerError);
  }
  return count;
}

bool NetPacketManager::OnTick() {
  try {
    // The handlers publish under the sockets' locks, so a script listener
    // runs as they are let go, where its error cannot pass: it is kept.
    AfterEngineLocks::CHeldBackErrors heldBack;
    // Polls without waiting, so that quiet sockets do not hold up the resends. If the poll throws,
    // the resends are left to a later tick.
    PollSockets(0);
    heldBack.Rethrow();
    resendUnacknowledgedPackets();
    heldBack.Rethrow();
  } catch (const CListenerError& error) {
    // The worker has no caller to hand a listener's error to; a poll of the
    // frames or of checkAllConnections hands it to theirs.
    if (IsWorkerThread()) EndProgramWithError(error.what());
    throw;
  } catch (const CQ47Error& error) {
    ReportFailure(error.what());
  } catch (const std::exception& error) {
    ReportFailure(error.what());
  }
  return true;
}

void NetPacketManager::Forget(NetSocket* socket) {
  std::unique_lock<CCriticalSection> lock(m_lock);
  // Everything that could start a new use or reach the socket later is removed before the wait,
  // because waiting lets go of the lock. A pending packet left behind would be resent through a
  // dangling pointer.
  RemovePolledLocked(socket);
  m_pending.remove_if([socket](const NetPendingPacket& entry) { return entry.socket == socket; });
  m_deferredCloses.erase(std::remove_if(m_deferredCloses.begin(), m_deferredCloses.end(),
                                        [socket](const SocketUse& entry) { return entry.socket == socket; }),
                         m_deferredCloses.end());
  m_deferredCount = m_deferredCloses.size();
  std::thread::id me = std::this_thread::get_id();
  // This thread's own use is left out: a handler that leads here would otherwise wait for itself
  // and never return.
  auto usedElsewhere = [&] {
    return std::any_of(m_inUse.begin(), m_inUse.end(),
                       [&](const SocketUse& use) { return use.socket == socket && use.thread != me; });
  };
  while (usedElsewhere()) m_useEnded.wait(lock);
}

void NetPacketManager::DeferClose(NetSocket* socket) {
  CScopedLock lock(m_lock);
  std::thread::id me = std::this_thread::get_id();
  // One close for each socket and thread is enough, so a repeated request adds nothing.
  for (const SocketUse& entry : m_deferredCloses)
    if (entry.socket == socket && entry.thread == me) return;
  m_deferredCloses.push_back(SocketUse{socket, me});
  m_deferredCount = m_deferredCloses.size();
}

void NetPacketManager::RunDeferredCloses() {
  // While a network lock is held the closes stay queued for a later call.
  if (NetLockScope::IsAnyHeld()) return;
  if (NetPacketManager* manager = GetExisting()) manager->RunDeferredClosesOfThisThread();
}

void NetPacketManager::RunDeferredClosesOfThisThread() {
  // A close this thread deferred was counted before the thread went on.
  if (m_deferredCount.load() == 0) return;
  std::thread::id me = std::this_thread::get_id();
  // The list is searched afresh for each close, because it can change while the lock is let go for
  // the close itself.
  for (;;) {
    NetSocket* socket = nullptr;
    {
      CScopedLock lock(m_lock);
      auto it = std::find_if(m_deferredCloses.begin(), m_deferredCloses.end(),
                             [&](const SocketUse& entry) { return entry.thread == me; });
      if (it == m_deferredCloses.end()) return;
      socket = it->socket;
      m_deferredCloses.erase(it);
      m_deferredCount = m_deferredCloses.size();
      // The entry moves from the deferred list to m_inUse under one lock, so a Forget on another
      // thread finds it in one of the two and either cancels the close or waits for it.
      m_inUse.push_back(SocketUse{socket, me});
    }
    // A failure is reported here and not passed on, so that the use below is still ended and the
    // remaining closes get their turn.
    try {
      socket->CloseNow();
    } catch (const CListenerError& error) {
      // Off the worker a close runs as a lock is let go, where nothing may
      // be thrown: it is reported as the close's own failures are.
      if (IsWorkerThread()) EndProgramWithError(error.what());
      ReportFailure(error.what());
    } catch (const CQ47Error& error) {
      ReportFailure(error.what());
    } catch (const std::exception& error) {
      ReportFailure(error.what());
    }
    NetSocket* disposal;
    {
      CScopedLock lock(m_lock);
      // Another thread may have disposed of the socket during its close; the deletion then falls
      // to this thread.
      disposal = EndUseLocked(socket);
    }
    delete disposal;
  }
}
