#pragma once

#include <atomic>
#include <memory>
#include <cstdint>
#include <string>

#include "core/threads/CriticalSection.h"
#include "net/IPAddress.h"
#include "net/NetChannel.h"
#include "platform/Sockets.h"

using SOCKET = Platform::SocketHandle;
constexpr SOCKET INVALID_SOCKET = Platform::kInvalidSocket;

// Every endpoint of the network: TCP listeners and peers, UDP sockets, and
// the packetiser's face. Its events go to the Network kind, always published
// with no lock of the network held by the publishing thread.
//
// Lock order: a network lock (the packet manager's, a packetiser's) before a
// socket's own lock; a thread holding a socket's lock never waits for another
// network lock.
class NetSocket {
 public:
  NetSocket() = default;
  virtual ~NetSocket();
  NetSocket(const NetSocket&) = delete;
  NetSocket& operator=(const NetSocket&) = delete;

  virtual const std::string& GetName() const = 0;
  virtual void SetName(const std::string& name) = 0;
  // The bytes to the socket's channel (or peer); the count written.
  virtual int Write(const void* bytes, int count) = 0;
  // The bytes to one address only; 0 where a socket has no such send.
  virtual int WriteTo(const void* bytes, int count, const IPAddress& address) { return 0; }
  virtual bool CanWrite() { return true; }
  virtual int Read(void* buffer, int count, IPAddress& sender, bool peek) = 0;
  virtual int Read(void* buffer, int count, bool peek);
  // Whether the next `count` bytes have all come, without taking them. A
  // stream keeps what has come of them for the reads that follow, and when
  // they have not all come the read they were for has failed; a datagram
  // socket's reads go to the message at hand, which is whole once announced.
  virtual bool HasArrived(uint64_t count) { return true; }
  // Whether the socket holds bytes taken from the system that no read has
  // looked at yet: a poll counts such a socket readable, whatever the
  // system says.
  virtual bool HasUnreadBytes() { return false; }
  // The poll's receiver on a stream: takes what has come from the system,
  // as much as one announcement offers (more only for the value a read
  // waits for); true when there are bytes that no read has looked at yet.
  // A stream that its peer has ended and that holds none of them is closed.
  // By default: whether a byte waits, as a peek tells.
  virtual bool ReceiveArrivals();
  // While held, a message begins only within the bytes the poll received:
  // a handler that reads messages until a read fails returns once those are
  // used, the rest waiting for the next poll, while a message it has begun
  // reads on to its end as far as it has come.
  virtual void HoldReads(bool hold) {}
  // Ends the message being read, and the reads that follow begin another.
  // On a stream a message is taken whole or not at all: read whole, its
  // bytes are gone; otherwise every byte its reads took is put back, and
  // the message is read again from its first value once more has come.
  virtual void EndMessage(bool whole) {}
  // A read met the end of the stream (the peer ended it, it broke, or it
  // holds more than a connection keeps): the poll's receiver closes the
  // socket once the handler that read has returned.
  virtual bool HasEnded() { return false; }
  // A read of the message raised (no memory for its value): on a stream the
  // message is put back and the stream ends, to be closed as HasEnded says,
  // as for a message too long to wait.
  virtual void AbandonMessage() {}
  // Whether the handlers of the last announcement read to the end of a full
  // share while more had come: the sign of a flood.
  virtual bool WasShareUsedUp() { return false; }
  virtual bool CanRead() { return true; }
  virtual void GetRemoteChannel(NetChannel& out) = 0;
  virtual void SetRemoteChannel(const NetChannel& channel) = 0;
  virtual bool IsConnectionOriented() = 0;
  virtual SOCKET GetHandle() = 0;
  virtual void SetHandle(SOCKET handle) = 0;
  // The poll's handlers: DataAvailable, Connected, ConnectDenied by default.
  virtual void OnReadable();
  virtual void OnWritable();
  virtual void OnException();
  virtual IPAddress GetLocalAddress();
  virtual bool IsReliable() = 0;
  virtual void SetReliable(bool reliable) {}

  // Publishes Close, leaves the packet manager's polled set and closes the
  // handle; false when already closed. Called while this thread holds a
  // network lock, the close waits until the thread has let go of the last
  // one (and answers true meanwhile).
  bool Close();
  // Every system call on the handle is made under the socket lock, which the
  // close takes before the handle goes: the system may give its number to a
  // new socket at once. A face that forwards to another socket (the
  // packetiser) forwards these too.
  virtual void setOpt(int option, bool value);
  void SetReuseAddress(bool value);
  void SetBroadcast(bool value);
  virtual void SetBlocking(bool blocking);
  // The bytes waiting to be read: the system's, and on a stream those it
  // has taken from the system that no read has looked at yet.
  virtual uint32_t GetPendingDataSize();

  // Publishes a Network event about this socket.
  void Publish(int code, NetSocket* other = nullptr);
  // Claims the poll's handlers of this socket for the calling thread: false
  // while a handler of it runs already, here or on another thread, so that
  // two pollers never serve one socket at once. A poll that finds it claimed
  // leaves it to the next one. The claim answered (null when refused) is
  // let go through itself, not through the socket: a listener the handler
  // runs may destroy the connection, and with it the socket.
  std::shared_ptr<std::atomic<bool>> BeginHandler() { return m_inHandler->exchange(true) ? nullptr : m_inHandler; }
  // Sets the handle to INVALID_SOCKET and answers the one it held, so that
  // only one of two racing closes does the work.
  virtual SOCKET TakeHandle();

 protected:
  // Every concrete socket calls this first in its destructor: it leaves the
  // polled set, drops its pending packets and waits until no other thread
  // is inside one of its handlers; then the socket is closed for good.
  void Retire();
  // Gives the handle back to the system, the last step of a close.
  virtual void ReleaseHandle(SOCKET handle);
  // One of the handle's addresses asked of the system under the socket lock
  // (`result` is the query's); false while the socket is closed.
  using AddressQuery = int (*)(SOCKET, uint32_t&, uint16_t&);
  bool AskAddress(AddressQuery query, uint32_t& address, uint16_t& port, int& result);

  CCriticalSection m_lock{ELockRank::kNetSocket};

 private:
  std::shared_ptr<std::atomic<bool>> m_inHandler = std::make_shared<std::atomic<bool>>(false);
  friend class NetPacketManager;
  // The close itself, with no deferral.
  bool CloseNow();
};

// A socket with its own name and handle: the base of the concrete sockets.
class NetHandleSocket : public NetSocket {
 public:
  ~NetHandleSocket() override;
  const std::string& GetName() const override { return m_name; }
  void SetName(const std::string& name) override;
  SOCKET GetHandle() override { return m_handle.load(); }
  void SetHandle(SOCKET handle) override { m_handle.store(handle); }
  SOCKET TakeHandle() override { return m_handle.exchange(INVALID_SOCKET); }

 protected:
  std::string m_name;
  std::atomic<SOCKET> m_handle{INVALID_SOCKET};
};

// Counts, per thread, the network locks held, so that a socket closing
// inside one (a send meeting a broken connection) can wait with its Close
// event until the thread holds none.
class NetLockScope {
 public:
  explicit NetLockScope(CCriticalSection& lock);
  ~NetLockScope();
  NetLockScope(const NetLockScope&) = delete;
  NetLockScope& operator=(const NetLockScope&) = delete;
  void Unlock();
  void Lock();

  static bool IsAnyHeld();

 private:
  CScopedLock m_lock;
};
