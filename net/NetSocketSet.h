#pragma once

#include <cstdint>
#include <vector>

#include "platform/Sockets.h"

class NetSocket;

// Sockets polled together, in the order added; not owned and not locked:
// the owner guards the set and keeps its sockets alive while it polls.
class NetSocketSet {
 public:
  // Throws for a socket without a handle; false when it is already there.
  bool AddSocket(NetSocket* socket);
  bool RemoveSocket(NetSocket* socket);
  void Clear() { m_sockets.clear(); }
  bool Contains(NetSocket* socket) const;
  const std::vector<NetSocket*>& GetSockets() const { return m_sockets; }

  // Polls every socket that has a handle once, waiting at most `timeoutMs`
  // (0xFFFFFFFF: no limit), and runs the handler of each ready one. The
  // count of ready sockets; an empty set answers 0 at once.
  int CheckSockets(uint32_t timeoutMs);

  // Polls the handles; throws when the poll itself fails. A handle whose
  // socket holds bytes no read has looked at yet (`unread`) is readable
  // whatever the system says, and the poll does not wait.
  static int Poll(const std::vector<Platform::SocketHandle>& handles, const std::vector<bool>& unread,
                  uint32_t timeoutMs, std::vector<Platform::SocketReadiness>& readiness);
  // One handler per poll: OnReadable, else OnWritable, else OnException. A
  // handler's failure is logged and goes no further, so one socket cannot
  // keep the others from being served. A socket whose handler runs already
  // (on another thread, or further out on this one) is left alone.
  static void RunHandler(NetSocket& socket, const Platform::SocketReadiness& readiness);

 private:
  std::vector<NetSocket*> m_sockets;
};
