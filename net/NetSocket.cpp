#include "net/NetSocket.h"

#include "core/EventKinds.h"
#include "core/ListenerError.h"
#include "core/LogManager.h"
#include "core/Q47Error.h"
#include "net/NetPacketManager.h"
#include "net/SocketErrors.h"

namespace {
thread_local int t_networkLocksHeld = 0;

void RetireFailed(NetPacketManager* manager, const char* text) {
  if (manager != nullptr && manager->IsWorkerThread()) EndProgramWithError(text);
  try {
    GetLogManagerInstance()->Write("[ERROR] %s", text);
  } catch (...) {
  }
}
}  // namespace

NetSocket::~NetSocket() = default;

int NetSocket::Read(void* buffer, int count, bool peek) {
  IPAddress sender;
  return Read(buffer, count, sender, peek);
}

bool NetSocket::ReceiveArrivals() {
  char next;
  return Read(&next, 1, true) > 0;
}

void NetSocket::Publish(int code, NetSocket* other) {
  CNetworkEvent event;
  event.socket = this;
  event.secondSocket = other;
  event.code = code;
  event.socketName = GetName();
  CEventPublisher<CNetworkEvent>::Publish(event, false);
}

void NetSocket::OnReadable() { Publish(CNetworkEvent::kDataAvailable); }
void NetSocket::OnWritable() { Publish(CNetworkEvent::kConnected); }
void NetSocket::OnException() { Publish(CNetworkEvent::kConnectDenied); }

SOCKET NetSocket::TakeHandle() {
  CScopedLock lock(m_lock);
  SOCKET handle = GetHandle();
  if (handle != INVALID_SOCKET) SetHandle(INVALID_SOCKET);
  return handle;
}

bool NetSocket::Close() {
  if (GetHandle() == INVALID_SOCKET) return false;
  if (NetLockScope::IsAnyHeld()) {
    NetPacketManager* manager = NetPacketManager::GetExisting();
    if (manager != nullptr) {
      manager->DeferClose(this);
      return true;
    }
  }
  return CloseNow();
}

bool NetSocket::CloseNow() {
  SOCKET handle = TakeHandle();
  if (handle == INVALID_SOCKET) return false;
  // The polled set and the pending list let go of the socket before its
  // descriptor number can be handed to another socket. A Close listener may
  // destroy the socket: nothing of it is used after the event.
  {
    struct CloseHandle {
      NetSocket& socket;
      SOCKET handle;
      ~CloseHandle() { socket.ReleaseHandle(handle); }
    } closer{*this, handle};
    if (NetPacketManager* manager = NetPacketManager::GetExisting()) manager->RemoveSocket(this);
  }
  Publish(CNetworkEvent::kClose);
  return true;
}

// After any system call under way on the handle's number.
void NetSocket::ReleaseHandle(SOCKET handle) {
  CScopedLock lock(m_lock);
  Platform::CloseSocket(handle);
}

void NetSocket::Retire() {
  NetPacketManager* manager = NetPacketManager::GetExisting();
  if (manager != nullptr) manager->Forget(this);
  // A destructor lets nothing pass, and it may run while another error is
  // under way (a create whose Open listener raised): the Close listener's
  // error is the worker's end there, and logged elsewhere, as a deferred
  // close's is.
  try {
    CloseNow();
  } catch (const CQ47Error& error) {
    RetireFailed(manager, error.what());
  } catch (const std::exception& error) {
    RetireFailed(manager, error.what());
  }
}

void NetSocket::setOpt(int option, bool value) {
  CScopedLock lock(m_lock);
  if (Platform::SetSocketOption(GetHandle(), static_cast<Platform::SocketOption>(option), value) != 0)
    throw CQ47Error("[NetSocket::setOpt] %s", GetSocketErrorText().c_str());
}

void NetSocket::SetReuseAddress(bool value) {
  setOpt(static_cast<int>(Platform::SocketOption::kReuseAddress), value);
}

void NetSocket::SetBroadcast(bool value) { setOpt(static_cast<int>(Platform::SocketOption::kBroadcast), value); }

void NetSocket::SetBlocking(bool blocking) {
  CScopedLock lock(m_lock);
  Platform::SetNonBlocking(GetHandle(), !blocking);
}

uint32_t NetSocket::GetPendingDataSize() {
  uint32_t bytes = 0;
  int result;
  {
    CScopedLock lock(m_lock);
    result = Platform::PendingBytes(GetHandle(), bytes);
  }
  if (result != 0) throw CQ47Error("[NetSocket::GetPendingDataSize] %s", GetSocketErrorText().c_str());
  return bytes;
}

bool NetSocket::AskAddress(AddressQuery query, uint32_t& address, uint16_t& port, int& result) {
  CScopedLock lock(m_lock);
  SOCKET handle = GetHandle();
  if (handle == INVALID_SOCKET) return false;
  result = query(handle, address, port);
  return true;
}

// Errors are made once the lock is let go: they are offered to listeners.
IPAddress NetSocket::GetLocalAddress() {
  uint32_t address = 0;
  uint16_t port = 0;
  int result = 0;
  if (!AskAddress(&Platform::LocalAddress, address, port, result))
    throw CQ47Error("[NetSocket::GetLocalAddress] Invalid socket");
  if (result != 0)
    throw CQ47Error("[NetSocket::GetAddress] Failed to discover the local address we bound:%s",
                    GetSocketErrorText().c_str());
  return IPAddress(address, port);
}

NetHandleSocket::~NetHandleSocket() = default;

void NetHandleSocket::SetName(const std::string& name) {
  CScopedLock lock(m_lock);
  m_name = name;
}

NetLockScope::NetLockScope(CCriticalSection& lock) : m_lock(lock) { ++t_networkLocksHeld; }

NetLockScope::~NetLockScope() {
  if (!m_lock.IsHeld()) return;
  m_lock.Unlock();
  if (--t_networkLocksHeld == 0) NetPacketManager::RunDeferredCloses();
}

void NetLockScope::Unlock() {
  if (!m_lock.IsHeld()) return;
  m_lock.Unlock();
  if (--t_networkLocksHeld == 0) NetPacketManager::RunDeferredCloses();
}

void NetLockScope::Lock() {
  if (m_lock.IsHeld()) return;
  m_lock.Lock();
  ++t_networkLocksHeld;
}

bool NetLockScope::IsAnyHeld() { return t_networkLocksHeld > 0; }
