#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/EventKinds.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/TimerThread.h"
#include "net/NetChannel.h"
#include "net/NetPacket.h"

class NetSocket;

// A reliable packet sent and not yet acknowledged by every recipient.
struct NetPendingPacket {
  NetPendingPacket(const NetPacket& packet, NetSocket* socket, const NetChannel& recipients, uint32_t sendTime,
                   uint32_t retryCount)
      : packet(packet), socket(socket), recipients(recipients), sendTime(sendTime), retryCount(retryCount) {}
  NetPacket packet;  // CRC stamped
  NetSocket* socket;  // sent through; not owned
  NetChannel recipients;  // whose acknowledgement is still awaited
  uint32_t sendTime;
  uint32_t retryCount;
};

// The engine of the reliable-datagram protocol, one per process: it stamps
// and sends packets, keeps reliable ones until every recipient acknowledged
// them, acknowledges what it receives, resends on a timer and gives up after
// the retry limit. It owns the set of sockets the network polls; its worker
// thread polls them and resends.
//
// Its lock guards the pending list, the polled set and every send and
// receive; it is taken before a socket's own lock. No socket handler runs
// and no event is published while it is held.
class NetPacketManager : public CEventListener<CNetworkEvent>, public CTimerThread {
 public:
  NetPacketManager();
  ~NetPacketManager() override;

  // The instance, created on first use; the first use must not race.
  static NetPacketManager* GetInstance();
  // The instance, or null while there is none (sockets going away at the
  // end of the process must not make a new one).
  static NetPacketManager* GetExisting();

  // Whether the worker runs: the system may refuse to start it (no memory,
  // no room for its stack).
  bool Start(uint32_t periodMs, uint32_t resendTimeoutMs, uint32_t retryLimit);
  void Stop();

  // Stamps and writes the packet and keeps a copy of a reliable one sent on
  // an unreliable socket to every address of its channel but broadcast.
  // `kept` tells whether such a copy was made. The count written.
  int Send(NetPacket& packet, NetSocket& socket, bool* kept = nullptr);

  enum class ReceiveResult {
    kEmpty,    // nothing waits on the socket
    kDropped,  // a datagram was taken and refused (header, CRC, sender)
    kPacket,   // the packet holds a valid datagram
  };
  // Takes one datagram with one read, checks header and CRC, acknowledges a
  // reliable packet to its sender and settles a received acknowledgement.
  ReceiveResult Receive(NetPacket& packet, NetSocket& socket, IPAddress& sender);
  // Receive, answering the datagram's size or 0.
  int Read(NetPacket& packet, NetSocket& socket, IPAddress& sender);

  // Moves the socket to the end of the polling order. Throws for a socket
  // without a handle.
  bool AddSocket(NetSocket* socket);
  bool RemoveSocket(NetSocket* socket);
  void RemoveAllSockets();
  bool HasSocket(NetSocket* socket);
  size_t GetPolledCount();

  bool OnEvent(const CNetworkEvent& event) override;
  bool IsWorkerThread() const { return CTimerThread::GetCurrent() == this; }
  // One worker step: poll every socket, then resend what is due. Callable
  // from any thread; the network's own failures are logged, never passed
  // on. A listener's error that its handler did not take ends the program on
  // the worker, which has no caller to hand it to, and goes to the caller on
  // any other thread.
  bool OnTick() override;
  // Polls every socket once (waiting at most `timeoutMs`) and runs the
  // handlers of those that are ready, each on this thread without the lock.
  // The count of sockets that were ready.
  int PollSockets(uint32_t timeoutMs);
  void resendUnacknowledgedPackets();

  uint32_t GetResendTimeout() const { return m_resendTimeout.load(); }
  uint32_t GetRetryLimit() const { return m_retryLimit.load(); }
  // How long a reliable packet may still come: every send and resend.
  uint64_t GetResendWindowMs() const;
  size_t GetPendingCount();

  // A socket going away: out of the polled set, its pending packets and
  // deferred close dropped, and no other thread inside its handlers when
  // this returns.
  void Forget(NetSocket* socket);
  void DeferClose(NetSocket* socket);
  // Deletes the socket now, or, when another thread is inside one of its
  // handlers, as soon as that thread is done with it: a thread destroying a
  // connection need not wait for a handler that may be waiting for it.
  void Dispose(NetSocket* socket);
  // The closes this thread deferred while it held a network lock.
  static void RunDeferredCloses();

 private:
  struct PolledSocket {
    NetSocket* socket;
    uint64_t serial;  // tells a socket from a later one at the same address
  };
  struct SocketUse {
    NetSocket* socket;
    std::thread::id thread;
  };

  void sendAcknowledgement(const NetPacket& packet, NetSocket& socket, const IPAddress& sender);
  void processAcknowledgement(const NetPacket& acknowledgement, NetSocket& socket, const IPAddress& sender);
  bool IsPolledLocked(NetSocket* socket, uint64_t serial) const;
  bool RemovePolledLocked(NetSocket* socket);
  // Ends this thread's use; answers the socket when it is now to be deleted.
  NetSocket* EndUseLocked(NetSocket* socket);
  void RunDeferredClosesOfThisThread();

  std::atomic<uint32_t> m_resendTimeout{5000};
  std::atomic<uint32_t> m_retryLimit{10};
  CCriticalSection m_lock{ELockRank::kNetPacketManager};
  std::list<NetPendingPacket> m_pending;
  // The polled set: each socket's serial, and the sockets in polling order
  // (a socket added again gets a new serial and goes to the end).
  std::unordered_map<NetSocket*, uint64_t> m_polledSerials;
  std::map<uint64_t, NetSocket*> m_pollingOrder;
  uint64_t m_nextSerial = 1;
  std::vector<SocketUse> m_inUse;  // handlers and deferred closes running
  std::vector<SocketUse> m_deferredCloses;
  // Their number, read without the lock by every thread that lets go of its
  // last network lock: most of the time there is none to run.
  std::atomic<size_t> m_deferredCount{0};
  std::vector<NetSocket*> m_disposals;  // to delete when their use ends
  std::condition_variable_any m_useEnded;
};

NetPacketManager* GetNetPacketManager();
