/*
 * Wraps the BSD socket calls for IPv4 with results in the Winsock manner, typically a count, 0 or
 * a handle, and kSocketError on failure. Failing calls pass errno through Fail, which translates
 * it and stores it per thread for LastSocketError. Addresses travel in network byte order and
 * ports in host order, with MakeAddress and ReadAddress converting at the border. Accept, Send,
 * Recv and RecvFrom return at once even on a blocking socket; waiting is the work of PollSockets
 * and WaitForSocket.
 */
#include "platform/Sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Platform {

namespace {

// Per thread, as errno is, so one thread's failure does not overwrite another's. Successful calls
// leave it alone: it means something only right after a failure.
thread_local int t_lastSocketError = 0;

// Records the failure of the call just made and passes its result through.
int Fail(int error) {
  t_lastSocketError = SocketErrorFromErrno(error);
  return kSocketError;
}

// On the target an unreachable datagram peer shows as a reset on the next
// datagram call; Linux says "refused".
int FailDatagram(int error) { return Fail(error == ECONNREFUSED ? ECONNRESET : error); }

sockaddr_in MakeAddress(uint32_t address, uint16_t port) {
  sockaddr_in socketAddress;
  std::memset(&socketAddress, 0, sizeof socketAddress);
  socketAddress.sin_family = AF_INET;
  socketAddress.sin_addr.s_addr = address;
  socketAddress.sin_port = htons(port);
  return socketAddress;
}

void ReadAddress(const sockaddr_in& socketAddress, uint32_t& address, uint16_t& port) {
  address = socketAddress.sin_addr.s_addr;
  port = ntohs(socketAddress.sin_port);
}

}  // namespace

// Linux sockets need no start or end, so the version asked for is ignored.
int SocketsStartup(uint16_t) { return 0; }
int SocketsCleanup() { return 0; }

int LastSocketError() { return t_lastSocketError; }

// Several errno values share one result, so the mapping cannot be turned back. Values not listed,
// 0 among them, become kWsaSysCallFailure.
int SocketErrorFromErrno(int error) {
  switch (error) {
    case EINTR: return kWsaEIntr;
    case EACCES:
    case EPERM: return kWsaEAcces;
    case EFAULT: return kWsaEFault;
    case EINVAL: return kWsaEInval;
    case EMFILE:
    case ENFILE: return kWsaEMFile;
    // Where both names have one value, as on Linux, a second label would not compile.
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    // A non-blocking connect that has begun is "would block" on the target.
    case EINPROGRESS: return kWsaEWouldBlock;
    case EALREADY: return 10037;
    case EBADF:
    case ENOTSOCK: return kWsaENotSock;
    case EDESTADDRREQ: return 10039;
    case EMSGSIZE: return kWsaEMsgSize;
    case EPROTOTYPE: return 10041;
    case ENOPROTOOPT: return 10042;
    case EPROTONOSUPPORT: return 10043;
    case ESOCKTNOSUPPORT: return 10044;
    case EOPNOTSUPP: return 10045;
    case EPFNOSUPPORT: return 10046;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return kWsaEAddrInUse;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return kWsaENetUnreach;
    case ENETRESET: return 10052;
    case ECONNABORTED: return kWsaEConnAborted;
    // Writing to a connection the peer has reset.
    case EPIPE:
    case ECONNRESET: return kWsaEConnReset;
    case ENOBUFS:
    case ENOMEM: return kWsaENoBufs;
    case EISCONN: return 10056;
    case ENOTCONN: return kWsaENotConn;
    case ESHUTDOWN: return 10058;
    case ETIMEDOUT: return kWsaETimedOut;
    case ECONNREFUSED: return kWsaEConnRefused;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH: return kWsaEHostUnreach;
    default: return kWsaSysCallFailure;
  }
}

SocketHandle OpenSocket(SocketKind kind) {
  int type = kind == SocketKind::kStream ? SOCK_STREAM : SOCK_DGRAM;
  int handle = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (handle < 0) return Fail(errno);
  return handle;
}

int CloseSocket(SocketHandle socket) { return ::close(socket) == 0 ? 0 : Fail(errno); }

int SetSocketOption(SocketHandle socket, SocketOption option, bool value) {
  // Linux takes an int for these options and refuses a single byte.
  int flag = value ? 1 : 0;
  int level = SOL_SOCKET;
  int name = SO_REUSEADDR;
  switch (option) {
    case SocketOption::kReuseAddress: break;
    case SocketOption::kBroadcast: name = SO_BROADCAST; break;
    case SocketOption::kNoDelay:
      level = IPPROTO_TCP;
      name = TCP_NODELAY;
      break;
  }
  return ::setsockopt(socket, level, name, &flag, sizeof flag) == 0 ? 0 : Fail(errno);
}

int SetNonBlocking(SocketHandle socket, bool nonBlocking) {
  // The flags are read first because F_SETFL replaces the whole set.
  int flags = ::fcntl(socket, F_GETFL);
  if (flags < 0) return Fail(errno);
  flags = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return ::fcntl(socket, F_SETFL, flags) == 0 ? 0 : Fail(errno);
}

int PendingBytes(SocketHandle socket, uint32_t& bytes) {
  int count = 0;
  if (::ioctl(socket, FIONREAD, &count) != 0) return Fail(errno);
  bytes = static_cast<uint32_t>(count);
  return 0;
}

// TIOCOUTQ is the stream's unacknowledged and unsent bytes (SIOCOUTQ).
int QueuedSendBytes(SocketHandle socket, uint32_t& bytes) {
  int count = 0;
  if (::ioctl(socket, TIOCOUTQ, &count) != 0) return Fail(errno);
  bytes = static_cast<uint32_t>(count);
  return 0;
}

int ShutdownSocket(SocketHandle socket) { return ::shutdown(socket, SHUT_RDWR) == 0 ? 0 : Fail(errno); }

int Bind(SocketHandle socket, uint32_t address, uint16_t port) {
  sockaddr_in socketAddress = MakeAddress(address, port);
  if (::bind(socket, reinterpret_cast<sockaddr*>(&socketAddress), sizeof socketAddress) != 0)
    return Fail(errno);
  return 0;
}

int Listen(SocketHandle socket, int backlog) { return ::listen(socket, backlog) == 0 ? 0 : Fail(errno); }

int Connect(SocketHandle socket, uint32_t address, uint16_t port) {
  sockaddr_in socketAddress = MakeAddress(address, port);
  int result;
  // A signal during the call is no failure to report. On a non-blocking socket the usual result is
  // kWsaEWouldBlock, and WaitForSocket for writing shows when the connect has ended.
  do {
    result = ::connect(socket, reinterpret_cast<sockaddr*>(&socketAddress), sizeof socketAddress);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : Fail(errno);
}

SocketHandle Accept(SocketHandle socket, uint32_t& address, uint16_t& port) {
  sockaddr_in socketAddress;
  socklen_t length = sizeof socketAddress;
  // accept has no flag that keeps it from waiting: a listener made blocking
  // is non-blocking for the call, and its mode is given back after.
  int flags = ::fcntl(socket, F_GETFL);
  bool blocking = flags >= 0 && (flags & O_NONBLOCK) == 0;
  if (blocking) ::fcntl(socket, F_SETFL, flags | O_NONBLOCK);
  // The new socket is non-blocking whatever the listener's mode. With no connection pending the
  // call fails with kWsaEWouldBlock.
  int handle = ::accept4(socket, reinterpret_cast<sockaddr*>(&socketAddress), &length,
                         SOCK_NONBLOCK | SOCK_CLOEXEC);
  // Kept before fcntl below can overwrite errno.
  int error = errno;
  if (blocking) ::fcntl(socket, F_SETFL, flags);
  if (handle < 0) return Fail(error);
  ReadAddress(socketAddress, address, port);
  return handle;
}

int Send(SocketHandle socket, const void* bytes, int count) {
  // MSG_NOSIGNAL: a peer that went away is an error result, not a signal
  // that ends the process.
  ssize_t sent = ::send(socket, bytes, static_cast<size_t>(count), MSG_NOSIGNAL | MSG_DONTWAIT);
  return sent < 0 ? Fail(errno) : static_cast<int>(sent);
}

int Recv(SocketHandle socket, void* buffer, int count, bool peek) {
  // 0 from a stream with count above 0 means the peer has finished sending. With peek the bytes
  // stay queued for the next call.
  ssize_t received = ::recv(socket, buffer, static_cast<size_t>(count), MSG_DONTWAIT | (peek ? MSG_PEEK : 0));
  return received < 0 ? Fail(errno) : static_cast<int>(received);
}

int SendTo(SocketHandle socket, const void* bytes, int count, uint32_t address, uint16_t port) {
  sockaddr_in socketAddress = MakeAddress(address, port);
  ssize_t sent = ::sendto(socket, bytes, static_cast<size_t>(count), MSG_NOSIGNAL,
                          reinterpret_cast<sockaddr*>(&socketAddress), sizeof socketAddress);
  return sent < 0 ? FailDatagram(errno) : static_cast<int>(sent);
}

int RecvFrom(SocketHandle socket, void* buffer, int count, bool peek, uint32_t& address, uint16_t& port) {
  sockaddr_in socketAddress;
  std::memset(&socketAddress, 0, sizeof socketAddress);
  socklen_t length = sizeof socketAddress;
  // A datagram longer than count is cut to fit, and without peek its rest is lost.
  ssize_t received = ::recvfrom(socket, buffer, static_cast<size_t>(count), MSG_DONTWAIT | (peek ? MSG_PEEK : 0),
                                reinterpret_cast<sockaddr*>(&socketAddress), &length);
  if (received < 0) return FailDatagram(errno);
  ReadAddress(socketAddress, address, port);
  return static_cast<int>(received);
}

namespace {

// Shared by LocalAddress and PeerAddress, as getsockname and getpeername have one signature. On
// failure, address and port keep their old values.
int NameOf(int (*getName)(int, sockaddr*, socklen_t*), SocketHandle socket, uint32_t& address, uint16_t& port) {
  sockaddr_in socketAddress;
  socklen_t length = sizeof socketAddress;
  if (getName(socket, reinterpret_cast<sockaddr*>(&socketAddress), &length) != 0) return Fail(errno);
  ReadAddress(socketAddress, address, port);
  return 0;
}

}  // namespace

int LocalAddress(SocketHandle socket, uint32_t& address, uint16_t& port) {
  return NameOf(::getsockname, socket, address, port);
}

int PeerAddress(SocketHandle socket, uint32_t& address, uint16_t& port) {
  return NameOf(::getpeername, socket, address, port);
}

bool ParseDottedAddress(const char* text, uint32_t& address) {
  in_addr parsed;
  // inet_aton also takes short forms: "10.1" gives 10.0.0.1.
  if (text == nullptr || ::inet_aton(text, &parsed) == 0) return false;
  if (parsed.s_addr == INADDR_NONE) return false;
  address = parsed.s_addr;
  return true;
}

bool ResolveHostAddress(const char* host, uint32_t& address) {
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  // IPv4 only, which is what makes the cast to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  addrinfo* results = nullptr;
  if (host == nullptr || ::getaddrinfo(host, nullptr, &hints, &results) != 0 || results == nullptr) {
    // getaddrinfo answers with codes of its own rather than errno, so Fail is bypassed and every
    // failure becomes kWsaHostNotFound.
    t_lastSocketError = kWsaHostNotFound;
    return false;
  }
  // The first result wins; it is copied out before the list is freed.
  address = reinterpret_cast<const sockaddr_in*>(results->ai_addr)->sin_addr.s_addr;
  ::freeaddrinfo(results);
  return true;
}

std::string FormatAddress(uint32_t address, uint16_t port) {
  in_addr value;
  value.s_addr = address;
  char text[INET_ADDRSTRLEN];
  if (::inet_ntop(AF_INET, &value, text, sizeof text) == nullptr) return std::string();
  std::string result = text;
  if (port != 0) result += ":" + std::to_string(port);
  return result;
}

int PollSockets(const std::vector<SocketHandle>& sockets, uint32_t timeoutMs,
                std::vector<SocketReadiness>& readiness) {
  // One entry for each socket, in the same order, even when poll fails.
  readiness.assign(sockets.size(), SocketReadiness());
  std::vector<pollfd> entries(sockets.size());
  for (size_t i = 0; i < sockets.size(); ++i) {
    entries[i].fd = sockets[i];
    entries[i].events = POLLIN | POLLOUT | POLLPRI;
    entries[i].revents = 0;
  }
  // 0xFFFFFFFF waits without end. Other values above the int range are cut to its top, as
  // 3000000000 to 2147483647; converted as they are they would turn negative and wait for ever.
  int timeout = timeoutMs == 0xFFFFFFFFu ? -1 : static_cast<int>(timeoutMs > 0x7FFFFFFFu ? 0x7FFFFFFFu : timeoutMs);
  int count;
  do {
    count = ::poll(entries.data(), entries.size(), timeout);
  } while (count < 0 && errno == EINTR);
  if (count < 0) return Fail(errno);
  int ready = 0;
  for (size_t i = 0; i < sockets.size(); ++i) {
    short events = entries[i].revents;
    // A descriptor closed meanwhile is no socket of anyone's any more.
    if (events == 0 || (events & POLLNVAL) != 0) continue;
    // poll reports POLLERR and POLLHUP unasked. They count as readable so that the caller's next
    // receive finds the error or the end.
    readiness[i].readable = (events & (POLLIN | POLLERR | POLLHUP)) != 0;
    readiness[i].writable = (events & POLLOUT) != 0;
    readiness[i].exception = (events & POLLPRI) != 0;
    ++ready;
  }
  return ready;
}

// Asks without waiting. A poll failure is answered as false and not recorded for LastSocketError.
bool IsReadable(SocketHandle socket) {
  pollfd entry;
  entry.fd = socket;
  entry.events = POLLIN;
  entry.revents = 0;
  if (::poll(&entry, 1, 0) <= 0) return false;
  return (entry.revents & (POLLIN | POLLERR | POLLHUP)) != 0 && (entry.revents & POLLNVAL) == 0;
}

bool WaitForSocket(SocketHandle socket, bool forWrite, uint32_t timeoutMs) {
  pollfd entry;
  entry.fd = socket;
  entry.events = forWrite ? POLLOUT : POLLIN;
  entry.revents = 0;
  // No value means endless here: 0xFFFFFFFF is cut too, to about 24.8 days.
  int timeout = static_cast<int>(timeoutMs > 0x7FFFFFFFu ? 0x7FFFFFFFu : timeoutMs);
  int count;
  do {
    // A timeout and a failure both come back as false, and neither is recorded.
    count = ::poll(&entry, 1, timeout);
  } while (count < 0 && errno == EINTR);
  // An error or a hang-up is ready too: the next call reports it.
  return count > 0 && (entry.revents & POLLNVAL) == 0;
}

}  // namespace Platform
