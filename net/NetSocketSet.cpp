/*
 * Keeps a list of sockets and serves the ready ones in rounds. CheckSockets copies the open
 * sockets into parallel lists, Poll merges the system's answer with what the sockets already hold
 * unread, and RunHandler calls at most one handler for each. Index i means the same socket in all
 * these lists, from the snapshot to the dispatch.
 */
#include "net/NetSocketSet.h"

#include <algorithm>
#include <exception>

#include "core/ListenerError.h"
#include "core/LogManager.h"
#include "core/Q47Error.h"
#include "net/NetSocket.h"
#include "net/SocketErrors.h"

bool NetSocketSet::AddSocket(NetSocket* socket) {
  if (socket == nullptr || socket->GetHandle() == INVALID_SOCKET)
    throw CQ47Error("[NetSocketSet::AddSocket] Socket is not valid.");
  if (Contains(socket)) return false;
  m_sockets.push_back(socket);
  return true;
}

bool NetSocketSet::RemoveSocket(NetSocket* socket) {
  auto it = std::find(m_sockets.begin(), m_sockets.end(), socket);
  if (it == m_sockets.end()) return false;
  m_sockets.erase(it);
  return true;
}

bool NetSocketSet::Contains(NetSocket* socket) const {
  return std::find(m_sockets.begin(), m_sockets.end(), socket) != m_sockets.end();
}

int NetSocketSet::Poll(const std::vector<SOCKET>& handles, const std::vector<bool>& unread, uint32_t timeoutMs,
                       std::vector<Platform::SocketReadiness>& readiness) {
  // Bytes a socket has already taken from the system no longer make its handle readable, so a real
  // wait could last the whole timeout with work at hand.
  const bool waiting = std::find(unread.begin(), unread.end(), true) != unread.end();
  int count = Platform::PollSockets(handles, waiting ? 0 : timeoutMs, readiness);
  if (count == Platform::kSocketError)
    throw CQ47Error("[NetSocketSet::CheckSockets] Failed to check openened sockets:%s", GetSocketErrorText().c_str());
  for (size_t i = 0; i < unread.size(); ++i) {
    if (!unread[i]) continue;
    Platform::SocketReadiness& ready = readiness[i];
    // Only a socket the system found idle raises the count. With one writable socket and one idle
    // socket holding unread bytes, 1 becomes 2; if the writable one holds them, it stays 1.
    if (!ready.readable && !ready.writable && !ready.exception) ++count;
    ready.readable = true;
  }
  return count;
}

int NetSocketSet::CheckSockets(uint32_t timeoutMs) {
  // A socket whose connection closed has no handle to poll; it would make
  // the whole poll fail.
  std::vector<NetSocket*> polled;
  std::vector<SOCKET> handles;
  std::vector<bool> unread;
  for (NetSocket* socket : m_sockets) {
    SOCKET handle = socket->GetHandle();
    if (handle == INVALID_SOCKET) continue;
    polled.push_back(socket);
    handles.push_back(handle);
    unread.push_back(socket->HasUnreadBytes());
  }
  if (handles.empty()) return 0;
  std::vector<Platform::SocketReadiness> readiness;
  int count = Poll(handles, unread, timeoutMs, readiness);
  if (count <= 0) return count;
  // The loop runs over local lists, so a handler may add to or remove from m_sockets without
  // disturbing it. A CListenerError ends it early, leaving the later sockets unserved in this
  // round.
  for (size_t i = 0; i < polled.size(); ++i) RunHandler(*polled[i], readiness[i]);
  return count;
}

void NetSocketSet::RunHandler(NetSocket& socket, const Platform::SocketReadiness& readiness) {
  std::shared_ptr<std::atomic<bool>> claim = socket.BeginHandler();
  if (!claim) return;
  // Clears the flag on every way out, the rethrow included. `claim` is declared earlier and so
  // destroyed later, which keeps the flag alive until then.
  struct EndHandler {
    std::atomic<bool>& claim;
    ~EndHandler() { claim.store(false); }
  } end{*claim};
  try {
    if (readiness.readable)
      socket.OnReadable();
    else if (readiness.writable)
      socket.OnWritable();
    else if (readiness.exception)
      socket.OnException();
  } catch (const CListenerError&) {
    // Not the socket's failure: the poll's caller, or the worker, decides.
    throw;
  } catch (const CQ47Error& error) {
    GetLogManagerInstance()->Write("[ERROR] %s", error.what());
  } catch (const std::exception& error) {
    GetLogManagerInstance()->Write("[ERROR] %s", error.what());
  }
}
