/*
 * Sends and receives datagrams on one system socket handle, which another thread may close at any
 * moment. Opening creates the handle, sets its options and binds it, at once for a given port or
 * with the first send for port 0. A write goes out once per address of the channel; a read yields
 * one datagram and its sender. Errors that one lost datagram or a gone peer can cause end in a
 * result of 0, others throw CQ47Error. The socket lock guards the handle's use and the channel,
 * and is released before Close is called or an event published.
 */
#include "net/UDPSocket.h"

#include <algorithm>

#include "core/EventKinds.h"
#include "core/LogManager.h"
#include "core/Q47Error.h"
#include "net/BannedAddressList.h"
#include "net/SocketErrors.h"

UDPSocket::UDPSocket(const std::string& name) { m_name = name; }

UDPSocket::~UDPSocket() { Retire(); }

bool UDPSocket::OpenUnbound() { return OpenAt("", 0); }

bool UDPSocket::OpenAt(const std::string& address, uint16_t port) {
  if (address.empty()) return Open(IPAddress(0, port));
  IPAddress local(address, port);
  // A local address that does not resolve binds nothing, least of all the
  // broadcast address.
  if (!local.IsValid()) {
    GetLogManagerInstance()->Write("[UDPSocket::Open] Couldn't bind to local port:%s",
                                   GetSocketErrorText(Platform::kWsaHostNotFound).c_str());
    return false;
  }
  return Open(local);
}

bool UDPSocket::Open(const IPAddress& local) {
  CScopedLock lock(m_lock);
  // A socket that is open already stays bound as it was: the new address is ignored and the result
  // is true.
  if (GetHandle() != INVALID_SOCKET) return true;
  SOCKET handle = Platform::OpenSocket(Platform::SocketKind::kDatagram);
  if (handle == INVALID_SOCKET) {
    // The text is fetched before Close, whose own system calls could replace the last error.
    std::string error = GetSocketErrorText();
    lock.Unlock();
    Close();
    throw CQ47Error("[UDPSocket::Open] Couldn't create socket:%s", error.c_str());
  }
  SetHandle(handle);
  m_addressOnFirstSend = local.GetPort() == 0 ? local.GetAddress() : 0;
  lock.Unlock();
  Publish(CNetworkEvent::kOpen);
  // Address reuse has an effect only when it is set before the bind.
  SetReuseAddress(true);
  if (local.GetPort() != 0) {
    if (Platform::Bind(handle, local.GetAddress(), local.GetPort()) != 0) {
      std::string error = GetSocketErrorText();
      Close();
      throw CQ47Error("[UDPSocket::Open] Couldn't bind to local port:%s", error.c_str());
    }
    Publish(CNetworkEvent::kListen);
  }
  // Read holds the socket lock while it receives, so a blocking handle with nothing waiting would
  // hold up senders too.
  SetBlocking(false);
  SetBroadcast(true);
  return true;
}

// Returns the largest count, not the sum: 100 bytes that reach one address and fail with 0 at
// another give 100. An empty channel gives 0.
int UDPSocket::Write(const void* bytes, int count) {
  NetChannel channel;
  GetRemoteChannel(channel);
  int largest = 0;
  for (const IPAddress& address : channel) largest = std::max(largest, WriteTo(bytes, count, address));
  return largest;
}

int UDPSocket::WriteTo(const void* bytes, int count, const IPAddress& address) {
  int error;
  {
    CScopedLock lock(m_lock);
    // Closed by another thread since the caller looked: nothing goes, as
    // for a destroyed connection. Taken once: a close meanwhile lets the
    // number go only after this lock.
    const SOCKET handle = GetHandle();
    if (!address.IsValid() || handle == INVALID_SOCKET) return 0;
    BindBeforeFirstSend(handle);
    int sent = Platform::SendTo(handle, bytes, count, address.GetAddress(), address.GetPort());
    if (sent >= 0) return sent;
    error = Platform::LastSocketError();
  }
  // Handled after the lock's block has ended, so Close runs without it. A full send buffer or an
  // unreachable host costs this datagram only; the first three errors close the socket.
  switch (error) {
    case Platform::kWsaEConnAborted:
    case Platform::kWsaEConnReset:
    case Platform::kWsaETimedOut:
      Close();
      return 0;
    case Platform::kWsaEWouldBlock:
    case Platform::kWsaEHostUnreach:
      return 0;
    default:
      throw CQ47Error("[UDPSocket::Write] Socket layer error:%s", GetSocketErrorText(error).c_str());
  }
}

void UDPSocket::BindBeforeFirstSend(SOCKET handle) {
  if (m_addressOnFirstSend == 0) return;
  if (Platform::Bind(handle, m_addressOnFirstSend, 0) != 0)
    throw CQ47Error("[UDPSocket::Open] Couldn't bind to local port:%s", GetSocketErrorText().c_str());
  // Cleared only after the bind has worked, so after a failure the next send tries it again.
  m_addressOnFirstSend = 0;
}

int UDPSocket::Read(void* buffer, int count, IPAddress& sender, bool peek) {
  uint32_t address = 0;
  uint16_t port = 0;
  int received;
  {
    CScopedLock lock(m_lock);
    received = Platform::RecvFrom(GetHandle(), buffer, count, peek, address, port);
  }
  if (received < 0) {
    int error = Platform::LastSocketError();
    switch (error) {
      case Platform::kWsaEWouldBlock:
        return 0;
      case Platform::kWsaEMsgSize:
        return count;
      // On a datagram socket this reports an earlier send that met a closed port, so receiving
      // goes on.
      case Platform::kWsaEConnReset:
        GetLogManagerInstance()->Write("[UDPSocket::Read] One of our recipients is unreachable");
        return 0;
      default:
        throw CQ47Error("[UDPSocket::Read] Socket layer error:%s", GetSocketErrorText(error).c_str());
    }
  }
  sender = IPAddress(address, port);
  std::string text = sender.GetDottedIPAddress();
  if (GetBannedAddressListInstance()->IsBanned(text)) {
    GetLogManagerInstance()->Write("[UDPSocket::Read] IP:%s send UDP data but is on the banned list.", text.c_str());
    return 0;
  }
  return received;
}

void UDPSocket::GetRemoteChannel(NetChannel& out) {
  CScopedLock lock(m_lock);
  out = m_channel;
}

void UDPSocket::SetRemoteChannel(const NetChannel& channel) {
  CScopedLock lock(m_lock);
  m_channel = channel;
}

NetChannel UDPSocket::GetChannel() {
  CScopedLock lock(m_lock);
  return m_channel;
}

void UDPSocket::AssignChannel(const NetChannel& channel) { SetRemoteChannel(channel); }
