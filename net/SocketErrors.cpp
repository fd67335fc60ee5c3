/*
 * Turns socket error codes into readable text for exceptions and log lines. One overload looks a
 * given code up in a constant table and falls back to a numeric message, so a caller gets some
 * text for any code. The other fetches the calling thread's last error first and passes it on.
 * Nothing is changed between calls, so a result depends only on the code.
 */
#include "net/SocketErrors.h"

#include <cstdio>

#include "platform/Sockets.h"

namespace {

struct ErrorText {
  int code;
  // Points to a string literal, which lives as long as the program, so no row owns or frees
  // anything.
  const char* text;
};

// The rows stand in ascending order for the reader only; the lookup does not rely on it, but each
// code needs a single row, as the first match wins.
const ErrorText kErrorTexts[] = {
    {6, "WSA_INVALID_HANDLE: Specified event object handle is invalid"},
    {8, "WSA_NOT_ENOUGH_MEMORY: Insufficient memory available"},
    {87, "WSA_INVALID_PARAMETER: One or more parameters are invalid"},
    {995, "WSA_OPERATION_ABORTED: Overlapped operation aborted"},
    {996, "WSA_IO_INCOMPLETE: Overlapped I/O event object not in signaled state"},
    {997, "WSA_IO_PENDING: Overlapped operations will complete later"},
    {10004, "WSAEINTR: Interrupted function call"},
    {10013, "WSAEACCES: Permission denied"},
    {10014, "WSAEFAULT: Bad address"},
    {10022, "WSAEINVAL: Invalid argument"},
    {10024, "WSAEMFILE: Too many open sockets"},
    {10035, "WSAEWOULDBLOCK: Resource temporarily unavailable"},
    {10036, "WSAEINPROGRESS: Operation now in progress"},
    {10037, "WSAEALREADY: Operation already in progress"},
    {10038, "WSAENOTSOCK: Socket operation on nonsocket"},
    {10039, "WSAEDESTADDRREQ: Destination address required"},
    {10040, "WSAEMSGSIZE: Message too long"},
    {10041, "WSAEPROTOTYPE: Protocol wrong type for socket"},
    {10042, "WSAENOPROTOOPT: Bad protocol option"},
    {10043, "WSAEPROTONOSUPPORT: Protocol not supported"},
    {10044, "WSAESOCKTNOSUPPORT: Socket type not supported"},
    {10045, "WSAEOPNOTSUPP: Operation not supported"},
    {10046, "WSAEPFNOSUPPORT: Protocol family not supported"},
    {10047, "WSAEAFNOSUPPORT: Address family not supported by protocol family"},
    {10048, "WSAEADDRINUSE: Address already in use"},
    {10049, "WSAEADDRNOTAVAIL: Cannot assign requested address"},
    {10050, "WSAENETDOWN: Network is down"},
    {10051, "WSAENETUNREACH: Network is unreachable"},
    {10052, "WSAENETRESET: Network dropped connection on reset"},
    {10053, "WSAECONNABORTED: Software caused connection abort"},
    {10054, "WSAECONNRESET: Connection reset by peer"},
    {10055, "WSAENOBUFS: No buffer space available"},
    {10056, "WSAEISCONN: Socket is already connected"},
    {10057, "WSAENOTCONN: Socket is not connected"},
    {10058, "WSAESHUTDOWN: Cannot send after socket shutdown"},
    {10060, "WSAETIMEDOUT: Connection timed out"},
    {10061, "WSAECONNREFUSED: Connection refused"},
    {10064, "WSAEHOSTDOWN: Host is down"},
    {10065, "WSAEHOSTUNREACH: No route to host"},
    {10067, "WSAEPROCLIM: Too many processes"},
    {10091, "WSASYSNOTREADY: Network subsystem is unavailable"},
    {10092, "WSAVERNOTSUPPORTED: Winsock.dll version out of range"},
    {10093, "WSANOTINITIALISED: Successful WSAStartup not yet performed"},
    {10101, "WSAEDISCON: Graceful shutdown in progress"},
    {10107, "WSASYSCALLFAILURE: System call failure"},
    {10109, "WSATYPE_NOT_FOUND: Class type not found"},
    {11001, "WSAHOST_NOT_FOUND: Host not found"},
    {11002, "WSATRY_AGAIN: Nonauthoritative host not found"},
    {11003, "WSANO_RECOVERY: This is a nonrecoverable error"},
    {11004, "WSANO_DATA: Valid name, no data record of requested type"},
};

}  // namespace

std::string GetSocketErrorText(int code) {
  // A plain scan from the top: 10054 gives "WSAECONNRESET: Connection reset by peer", while 0
  // matches no row and falls through to "Unknown socket error: 0".
  for (const ErrorText& entry : kErrorTexts)
    if (entry.code == code) return entry.text;
  // The fixed part takes 22 characters and the longest int, -2147483648, takes 11, so with the
  // terminator 34 of the 64 bytes are used at most.
  char text[64];
  std::snprintf(text, sizeof text, "Unknown socket error: %i", code);
  return text;
}

// Call it right after the failure, since a later socket call can replace the stored code.
// TCPSocket::Open therefore takes the text before it calls Close, and callers that must test the
// code first keep it in a variable and use the other overload.
std::string GetSocketErrorText() { return GetSocketErrorText(Platform::LastSocketError()); }
