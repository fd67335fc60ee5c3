#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Our stand-in for Windows Sockets 2 over the POSIX socket calls: IPv4 only.
// Every failing call answers kSocketError (or kInvalidSocket) and leaves the
// Windows Sockets code of the failure for LastSocketError on the calling
// thread, so callers keep the target's error handling and texts.
namespace Platform {

using SocketHandle = int;
constexpr SocketHandle kInvalidSocket = -1;
constexpr int kSocketError = -1;

// Windows Sockets error codes that callers test for.
enum SocketErrorCode : int {
  kWsaEIntr = 10004,
  kWsaEAcces = 10013,
  kWsaEFault = 10014,
  kWsaEInval = 10022,
  kWsaEMFile = 10024,
  kWsaEWouldBlock = 10035,
  kWsaEInProgress = 10036,
  kWsaENotSock = 10038,
  kWsaEMsgSize = 10040,
  kWsaEAddrInUse = 10048,
  kWsaENetUnreach = 10051,
  kWsaEConnAborted = 10053,
  kWsaEConnReset = 10054,
  kWsaENoBufs = 10055,
  kWsaENotConn = 10057,
  kWsaETimedOut = 10060,
  kWsaEConnRefused = 10061,
  kWsaEHostUnreach = 10065,
  kWsaSysCallFailure = 10107,
  kWsaHostNotFound = 11001,
};

// The socket library needs no start or end here; both answer 0 (success).
int SocketsStartup(uint16_t version);
int SocketsCleanup();

// The Windows Sockets code of the calling thread's last failed socket call.
int LastSocketError();
// The Windows Sockets code standing for a POSIX errno value.
int SocketErrorFromErrno(int error);

enum class SocketKind { kStream, kDatagram };
// kNoDelay sends a stream's bytes as they are handed over, instead of
// holding a short segment back until the one before it is acknowledged.
enum class SocketOption { kReuseAddress, kBroadcast, kNoDelay };

// Addresses are IPv4 numbers in network byte order; ports in host order.
SocketHandle OpenSocket(SocketKind kind);
int CloseSocket(SocketHandle socket);
int SetSocketOption(SocketHandle socket, SocketOption option, bool value);
int SetNonBlocking(SocketHandle socket, bool nonBlocking);
// The bytes waiting to be read (for a datagram socket: the next datagram's).
int PendingBytes(SocketHandle socket, uint32_t& bytes);
// The bytes a stream socket holds that its peer has not acknowledged yet,
// sent or not: they fall as the peer takes them, also while the system does
// not yet count the socket writable again.
int QueuedSendBytes(SocketHandle socket, uint32_t& bytes);
// Ends both directions of a stream without giving up the handle: a thread
// waiting to write on it wakes and its write fails.
int ShutdownSocket(SocketHandle socket);
int Bind(SocketHandle socket, uint32_t address, uint16_t port);
int Listen(SocketHandle socket, int backlog);
int Connect(SocketHandle socket, uint32_t address, uint16_t port);
// Accept, Send, Recv and RecvFrom never wait, whatever mode the socket is
// in: they answer "would block" instead. The network reads and accepts on
// the thread that polls, which must come back from every poll, and a TCP
// write waits for room itself, up to its timeout.
// The accepted socket is non-blocking (it does not inherit the mode here).
SocketHandle Accept(SocketHandle socket, uint32_t& address, uint16_t& port);
int Send(SocketHandle socket, const void* bytes, int count);
int Recv(SocketHandle socket, void* buffer, int count, bool peek);
int SendTo(SocketHandle socket, const void* bytes, int count, uint32_t address, uint16_t port);
// One datagram per call; a longer one is cut to `count` bytes and its rest
// lost, as on the target.
int RecvFrom(SocketHandle socket, void* buffer, int count, bool peek, uint32_t& address, uint16_t& port);
int LocalAddress(SocketHandle socket, uint32_t& address, uint16_t& port);
int PeerAddress(SocketHandle socket, uint32_t& address, uint16_t& port);

// The dotted-number forms inet_addr takes; false for anything else and for
// 255.255.255.255, which inet_addr cannot tell from a failure.
bool ParseDottedAddress(const char* text, uint32_t& address);
// The first IPv4 address of a host name; false when it does not resolve.
bool ResolveHostAddress(const char* host, uint32_t& address);
// "a.b.c.d", with ":port" appended when the port is not 0.
std::string FormatAddress(uint32_t address, uint16_t port);

struct SocketReadiness {
  bool readable = false;
  bool writable = false;
  bool exception = false;
};
// Waits at most `timeoutMs` (0xFFFFFFFF: no limit) for any of the sockets to
// be ready and fills one entry per socket. An error condition counts as
// readable, as the target reports a datagram socket's unreachable peer or a
// reset connection: the next read takes the error. The number of sockets
// that are ready in any way, or kSocketError.
int PollSockets(const std::vector<SocketHandle>& sockets, uint32_t timeoutMs,
                std::vector<SocketReadiness>& readiness);
// Whether a read would find something (data or an error) right now.
bool IsReadable(SocketHandle socket);
// Waits at most `timeoutMs` for the socket to take a write (or, without
// forWrite, to have something to read); false when the time ran out.
bool WaitForSocket(SocketHandle socket, bool forWrite, uint32_t timeoutMs);

}  // namespace Platform
