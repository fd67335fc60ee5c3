/*
 * Gives scripts named network connections and the messages on them. A create call opens a socket,
 * wraps a peer in a NetPacketiser and stores it under a text id; writeStart or readStart turns
 * that id into the integer handle that the value calls take. The id map belongs to one module
 * object, while the handle map and the module lock serve the whole process. Calls work on a copied
 * Connection, whose shared pointer keeps the socket alive if another thread removes it meanwhile.
 * The module lock guards the maps and the init count; each connection has its own message lock for
 * work on its packetiser.
 */
#include "net/q47net.h"

#include <algorithm>

#include "host/LogManager.h"
#include "host/Q47Error.h"
#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"
#include "host/values/Uuid.h"
#include "net/BannedAddressList.h"
#include "net/ConnectionManager.h"
#include "net/NetPacketManager.h"
#include "net/NetPacketiser.h"
#include "net/NetSocketSet.h"
#include "net/TCPSocket.h"
#include "net/UDPSocket.h"

namespace {

// Guards m_connections, Handles(), g_nextHandle and m_initCount. It is allocated on first use and
// not deleted, so a module object destroyed late in the process's exit can still take it; the
// handle map below is kept the same way.
CCriticalSection& ModuleLock() {
  static CCriticalSection* lock = new CCriticalSection(ELockRank::kModule);
  return *lock;
}

// Message handles of living peer connections, process-wide; a handle is
// never given twice, so a stale one names nothing.
std::map<int, Q47::q47net::Connection>& Handles() {
  // Each entry is a full copy of the Connection and so shares ownership of the socket. Whoever
  // takes an id out of m_connections must erase its handle as well, or the socket would live on
  // here.
  static auto* handles = new std::map<int, Q47::q47net::Connection>;
  return *handles;
}
// Raised under the module lock. Numbers start at 1 because a handle of 0 marks a listener, which
// has no messages.
int g_nextHandle = 1;

// The last owner of a connection's socket lets it go through the packet
// manager, which waits with the deletion while another thread is inside one
// of its handlers.
std::shared_ptr<NetSocket> Own(NetSocket* socket) {
  // With no packet manager there is no handler to wait for, and the socket is deleted directly.
  return std::shared_ptr<NetSocket>(socket, [](NetSocket* owned) {
    if (NetPacketManager* manager = NetPacketManager::GetExisting())
      manager->Dispose(owned);
    else
      delete owned;
  });
}

// An empty id asks for a generated one. The script learns it from the create call, since Store
// returns the id as its result. The pointer itself must not be null, as its first character is
// read.
std::string ConnectionName(const char* id) {
  if (id[0] != '\0') return id;
  CUuid uuid;
  return uuid.GetText();
}

// Tested before the port is cast to 16 bits: 70000 would otherwise turn into 4464 and open the
// wrong port without any error.
bool IsPort(int port) { return port >= 0 && port <= 65535; }

}  // namespace

namespace Q47 {

q47net::q47net(CScriptManager* manager) : CScriptModule(manager) {}

// The connections go with the module object: left behind they would go on
// being polled for a script state that no longer exists.
q47net::~q47net() { destroyAllConnections(); }

LuaHandle q47net::Nil() const {
  LuaHandle value;
  value.AssignNil(m_scriptManager->GetLuaState());
  return value;
}

// Results are built on the stack of the thread that calls.
LuaHandle q47net::Text(const std::string& text) const {
  lua_State* L = m_scriptManager->GetCallState()->GetCState();
  // The guard puts the stack top back on return, so repeated calls do not fill the Lua stack. The
  // handle is therefore made while the text is still on top.
  LuaStackTopGuard top(L);
  lua_pushlstring(L, text.data(), text.size());
  return ScriptGetHandle(L, lua_gettop(L));
}

// Returns a copy that shares ownership, so the caller can go on using the socket after the lock is
// released. An unknown id gives a Connection whose socket is null, which callers have to test.
q47net::Connection q47net::Find(const std::string& id) {
  CScopedLock lock(ModuleLock());
  auto it = m_connections.find(id);
  return it != m_connections.end() ? it->second : Connection();
}

void q47net::Remove(const std::string& id) {
  // Declared outside the locked block so that its reference is dropped after the module lock is
  // released: if it is the last one, the socket's deletion goes through the packet manager, which
  // may have to wait for a handler that itself needs this lock.
  Connection removed;
  {
    CScopedLock lock(ModuleLock());
    auto it = m_connections.find(id);
    if (it == m_connections.end()) return;
    removed = it->second;
    Handles().erase(removed.handle);
    m_connections.erase(it);
  }
  if (NetPacketManager* manager = NetPacketManager::GetExisting()) manager->RemoveSocket(removed.socket.get());
}

LuaHandle q47net::Store(const std::string& id, std::shared_ptr<NetSocket> socket, NetPacketiser* packetiser) {
  Connection connection;
  connection.socket = socket;
  connection.messageLock = std::make_shared<CCriticalSection>(ELockRank::kNetMessage);
  connection.packetiser = packetiser;
  // Holds an entry that another thread stored under the same id since the caller's Remove. Like
  // `removed` in Remove, it lets go of the socket only after the lock.
  Connection replaced;
  {
    CScopedLock lock(ModuleLock());
    if (packetiser != nullptr) connection.handle = g_nextHandle++;
    auto it = m_connections.find(id);
    if (it != m_connections.end()) {
      replaced = it->second;
      Handles().erase(replaced.handle);
    }
    m_connections[id] = connection;
    if (connection.handle != 0) Handles()[connection.handle] = connection;
  }
  // The socket joins the polled set after the maps know it, so a handler run by a poll can already
  // find the connection. The `socket` parameter keeps it alive should another thread remove the id
  // between the two steps.
  GetNetPacketManager()->AddSocket(socket.get());
  return Text(id);
}

// --- the network, bans

bool q47net::init(int period, int resendTimeout, int retryLimit, bool quiet) {
  // Only a call that finds the count at 0 reaches the connection manager; later ones return true
  // and their parameters have no effect. The count does not go above 1, so after two inits a
  // single destroy shuts down. A failed Init leaves 0, and the next call tries again.
  CScopedLock lock(ModuleLock());
  if (m_initCount == 0 &&
      GetConnectionManagerInstance()->Init(static_cast<uint32_t>(period), static_cast<uint32_t>(resendTimeout),
                                           static_cast<uint32_t>(retryLimit), !quiet))
    m_initCount = 1;
  return m_initCount > 0;
}

bool q47net::isInitialised() { return GetConnectionManagerInstance()->IsInitialised(); }

void q47net::destroy() {
  {
    CScopedLock lock(ModuleLock());
    // Without an init there is nothing to undo.
    if (m_initCount <= 0) return;
    // Lowered under the lock, so when two threads call destroy at the same time only one of them
    // goes on to shut down.
    if (--m_initCount > 0) return;
  }
  destroyAllConnections();
  // The worker may be inside a handler that calls this module: no lock here.
  GetConnectionManagerInstance()->Shutdown();
}

void q47net::addBannedIP(const char* pattern) { GetBannedAddressListInstance()->Add(pattern); }
void q47net::removeBannedIP(const char* pattern) { GetBannedAddressListInstance()->Remove(pattern); }
bool q47net::isIPBanned(const char* address) { return GetBannedAddressListInstance()->IsBanned(address); }
void q47net::clearBanList() { GetBannedAddressListInstance()->Clear(); }

// The walks call out on a copy, without the module lock: the function may
// change what is walked, and may be called back from other threads.
void q47net::forEachBan(const char* function) {
  for (const std::string& pattern : GetBannedAddressListInstance()->GetPatterns()) {
    // The script lock is taken anew for each call, which lets other threads' scripts run between
    // two patterns. The other walks do the same.
    CScopedLock lock(m_scriptManager->GetLock());
    m_scriptManager->CallFunction(function, pattern);
  }
}

// --- connections

bool q47net::connectionExists(const char* id) { return Find(id).socket != nullptr; }

// Differs from connectionExists for a socket that has closed, for example after a reset: it stays
// in the map with an invalid handle until it is destroyed or its id is used again.
bool q47net::connectionActive(const char* id) {
  Connection connection = Find(id);
  return connection.socket && connection.socket->GetHandle() != INVALID_SOCKET;
}

LuaHandle q47net::getLocalAddress(const char* id) {
  Connection connection = Find(id);
  if (!connection.socket) return Nil();
  return Text(connection.socket->GetLocalAddress().GetDottedIPAddress());
}

// Waits on a set holding just this socket, with neither the module lock nor the message lock
// taken, so other connections can be used meanwhile.
bool q47net::checkConnection(const char* id, int timeout) {
  Connection connection = Find(id);
  if (!connection.socket) return false;
  NetSocketSet set;
  set.AddSocket(connection.socket.get());
  return set.CheckSockets(static_cast<uint32_t>(timeout)) > 0;
}

// Runs one tick of the packet manager, which also serves the connections of other script states.
// The result is true whether or not anything arrived.
bool q47net::checkAllConnections(int) {
  GetNetPacketManager()->OnTick();
  return true;
}

void q47net::setConnectionBlocking(const char* id, bool blocking) {
  Connection connection = Find(id);
  if (connection.socket) connection.socket->SetBlocking(blocking);
}

// There are no blocking calls to cancel here.
void q47net::cancelBlockingCall(const char* id) {}

// An unknown id gives false, the same answer as an unreliable connection; connectionExists tells
// the two apart.
bool q47net::isConnectionReliable(const char* id) {
  Connection connection = Find(id);
  return connection.socket && connection.socket->IsReliable();
}

void q47net::setConnectionReliable(const char* id, bool reliable) {
  Connection connection = Find(id);
  if (connection.socket) connection.socket->SetReliable(reliable);
}

unsigned q47net::getAmountOfPendingData(const char* id) {
  Connection connection = Find(id);
  return connection.socket ? connection.socket->GetPendingDataSize() : 0;
}

void q47net::destroyConnection(const char* id) { Remove(id); }

// Only this module object's connections leave the polled set: other script
// states' connections go on being served.
void q47net::destroyAllConnections() {
  std::map<std::string, Connection> connections;
  {
    CScopedLock lock(ModuleLock());
    // The swap empties the id map in one step, and the handles go under the same lock, so no later
    // call can reach these connections. The sockets are released further down, without the lock.
    connections.swap(m_connections);
    for (const auto& entry : connections) Handles().erase(entry.second.handle);
  }
  NetPacketManager* manager = NetPacketManager::GetExisting();
  for (auto& entry : connections) {
    if (manager != nullptr) manager->RemoveSocket(entry.second.socket.get());
    // Drops this reference right after the socket has left the polled set. The socket is deleted
    // here unless another thread is still using a copy.
    entry.second = Connection();
  }
}

void q47net::forEachConnection(const char* function) {
  std::vector<std::string> ids;
  {
    CScopedLock lock(ModuleLock());
    // Only the ids are copied, not the connections. The function may destroy one whose turn is
    // still to come, and is then called with an id that no longer exists.
    for (const auto& entry : m_connections) ids.push_back(entry.first);
  }
  for (const std::string& id : ids) {
    CScopedLock lock(m_scriptManager->GetLock());
    m_scriptManager->CallFunction(function, id);
  }
}

// --- channels

template <class Change>
void q47net::ChangeChannel(const char* id, Change change) {
  Connection connection = Find(id);
  // A TCP connection's one peer is fixed, so for it, as for an unknown id, the change is dropped
  // without an error.
  if (!connection.socket || connection.socket->IsConnectionOriented()) return;
  // Read, change and write back as one step against other threads' changes.
  CScopedLock lock(*connection.messageLock);
  // Without the lock, two threads each adding an address could start from the same list, and the
  // later write back would lose the other's address.
  NetChannel channel;
  connection.socket->GetRemoteChannel(channel);
  change(channel);
  connection.socket->SetRemoteChannel(channel);
}

void q47net::addAddress(const char* id, const char* address) {
  // The name is resolved here, before the message lock is taken, so a slow lookup does not hold up
  // messages on the connection.
  IPAddress recipient(address);
  if (!recipient.IsValid()) {
    GetLogManagerInstance()->Write("[q47net::addAddress] Address not added, it does not resolve: %s", address);
    return;
  }
  ChangeChannel(id, [&](NetChannel& channel) { channel.Add(recipient); });
}

void q47net::removeAddress(const char* id, const char* address) {
  IPAddress recipient(address);
  ChangeChannel(id, [&](NetChannel& channel) { channel.Remove(recipient); });
}

void q47net::clearChannel(const char* id) {
  ChangeChannel(id, [](NetChannel& channel) { channel.Clear(); });
}

bool q47net::isAddressInChannel(const char* id, const char* address) {
  Connection connection = Find(id);
  if (!connection.socket) return false;
  NetChannel channel;
  connection.socket->GetRemoteChannel(channel);
  return channel.Contains(IPAddress(address));
}

int q47net::getNumberOfAddressesInChannel(const char* id) {
  Connection connection = Find(id);
  if (!connection.socket) return 0;
  NetChannel channel;
  connection.socket->GetRemoteChannel(channel);
  return static_cast<int>(channel.GetCount());
}

void q47net::forEachAddressInChannel(const char* id, const char* function) {
  Connection connection = Find(id);
  if (!connection.socket) return;
  NetChannel channel;
  connection.socket->GetRemoteChannel(channel);
  for (const IPAddress& address : channel) {
    std::string text = address.GetDottedIPAddress();
    CScopedLock lock(m_scriptManager->GetLock());
    m_scriptManager->CallFunction(function, id, text);
  }
}

// --- creating connections: the socket is made and opened outside the module
// lock (opening publishes its events) and stored once it works.

LuaHandle q47net::createTCPListener(const char* id, const char* address, int port, int maximumConnections) {
  std::string name = ConnectionName(id);
  // An older connection of this name goes first, since it may still hold the port that is wanted.
  // It is gone even when the creation then fails and nil is returned.
  Remove(name);
  if (!IsPort(port)) return Nil();
  std::unique_ptr<TCPListeningSocket> listener(new TCPListeningSocket(name));
  // A script's -1 becomes 0xFFFFFFFF in this cast, which the listener takes as no limit.
  listener->SetMaximumConnections(static_cast<uint32_t>(maximumConnections));
  if (!listener->Listen(address, static_cast<uint16_t>(port))) return Nil();
  return Store(name, Own(listener.release()), nullptr);
}

LuaHandle q47net::acceptTCPConnectionRequest(const char* listenerId, const char* id) {
  Connection listening = Find(listenerId);
  // Gives null both for an unknown id and for a connection that is no listener; either way the
  // script gets nil. `listening` keeps the listener alive through the accept even if its id is
  // destroyed meanwhile.
  auto* listener = dynamic_cast<TCPListeningSocket*>(listening.socket.get());
  if (listener == nullptr) return Nil();
  std::string name = ConnectionName(id);
  Remove(name);
  std::unique_ptr<TCPPeerSocket> peer(new TCPPeerSocket(name));
  if (!listener->Accept(*peer)) return Nil();
  // From here the packetiser stands for the connection: the shared pointer in Store owns it as a
  // NetSocket, and Connection::packetiser is a plain pointer to the same object, valid as long as
  // that shared pointer is held.
  auto* packetiser = new NetPacketiser(peer.release(), 576);
  return Store(name, Own(packetiser), packetiser);
}

LuaHandle q47net::createTCPPeer(const char* id, const char* address, int port) {
  std::string name = ConnectionName(id);
  Remove(name);
  if (!IsPort(port)) return Nil();
  std::unique_ptr<TCPPeerSocket> peer(new TCPPeerSocket(name));
  // Connect blocks until the peer answers or the attempt fails. Under the module lock that wait
  // would stop every lookup of a connection in the process.
  if (!peer->Connect(address, static_cast<uint16_t>(port))) return Nil();
  auto* packetiser = new NetPacketiser(peer.release(), 576);
  return Store(name, Own(packetiser), packetiser);
}

LuaHandle q47net::createUDPPeer(const char* id, const char* address, int port, int packetSize) {
  std::string name = ConnectionName(id);
  Remove(name);
  if (!IsPort(port)) return Nil();
  std::unique_ptr<UDPSocket> socket(new UDPSocket(name));
  // An address that does not resolve gives nil, while a port that cannot be bound throws out of
  // Open. In both cases the unique_ptr deletes the socket.
  if (!socket->OpenAt(address, static_cast<uint16_t>(port))) return Nil();
  // Keeps the size within 64 to 1500, so 10 becomes 64 and 9000 becomes 1500; the cast to 16 bits
  // below then loses nothing.
  int size = std::clamp(packetSize, 64, 1500);
  auto* packetiser = new NetPacketiser(socket.release(), static_cast<uint16_t>(size));
  return Store(name, Own(packetiser), packetiser);
}

// --- messages

q47net::Connection q47net::StartMessage(const char* id, const char* function) {
  // The check that writeStart and readStart share. It throws instead of returning an empty
  // Connection, so a script does not get handle 0; `function` only names the call in the error
  // text.
  Connection connection = Find(id);
  if (!connection.socket)
    throw CQ47Error("[q47net::%s] Specified connection id does not exist", function);
  if (connection.packetiser == nullptr)
    throw CQ47Error("[q47net::%s] Specified connection is a listener, which carries no messages", function);
  return connection;
}

// Returns a copy, so a connection destroyed by another thread during a call lasts until that call
// ends, and the next call with its handle throws.
q47net::Connection q47net::FindByHandle(int handle, const char* function) {
  CScopedLock lock(ModuleLock());
  auto it = Handles().find(handle);
  if (it == Handles().end())
    throw CQ47Error("[q47net::%s] %i is no message handle of a living connection", function, handle);
  return it->second;
}

int q47net::writeStart(const char* id) {
  Connection connection = StartMessage(id, "writeStart");
  NetLockScope lock(*connection.messageLock);
  connection.packetiser->writeStart();
  // The handle belongs to the connection, not to one message: every writeStart and readStart on it
  // returns the same number for as long as the connection is stored.
  return connection.handle;
}

int q47net::readStart(const char* id) {
  Connection connection = StartMessage(id, "readStart");
  NetLockScope lock(*connection.messageLock);
  connection.packetiser->readStart();
  return connection.handle;
}

// Puts the handle lookup and the message lock of all typed writes in one place; the caller's
// lambda picks the packetiser's overload by the type it passes. An unknown handle is reported as
// writeValue, whichever write was called.
template <class Write>
bool q47net::WriteValue(int handle, Write write) {
  Connection connection = FindByHandle(handle, "writeValue");
  NetLockScope lock(*connection.messageLock);
  return write(*connection.packetiser);
}

bool q47net::writeComplete(int handle) {
  return WriteValue(handle, [](NetPacketiser& p) { return p.writeComplete(); });
}
// Up to the first zero byte, as the text the script gave would be read.
bool q47net::writeString(int handle, std::string value) {
  std::string text = value.c_str();
  return WriteValue(handle, [&](NetPacketiser& p) { return p.Write(text); });
}
bool q47net::writeBool(int handle, bool value) {
  return WriteValue(handle, [&](NetPacketiser& p) { return p.Write(value); });
}
bool q47net::writeChar(int handle, int value) {
  // Only the low 8 bits are sent: 300 goes out as 44, and 200 comes back from readChar as -56.
  char byte = static_cast<char>(value & 0xFF);
  return WriteValue(handle, [&](NetPacketiser& p) { return p.Write(byte); });
}
bool q47net::writeShort(int handle, int value) {
  // Keeps the low 16 bits: 65537 is written as 1, and 40000 as -25536.
  short half = static_cast<short>(value & 0xFFFF);
  return WriteValue(handle, [&](NetPacketiser& p) { return p.Write(half); });
}
bool q47net::writeInt(int handle, int value) {
  return WriteValue(handle, [&](NetPacketiser& p) { return p.Write(value); });
}
bool q47net::writeLong(int handle, int value) {
  // The variable's type matters, not only its width: it selects the packetiser's long overload,
  // the counterpart of readLong.
  long wide = value;
  return WriteValue(handle, [&](NetPacketiser& p) { return p.Write(wide); });
}
bool q47net::writeFloat(int handle, float value) {
  return WriteValue(handle, [&](NetPacketiser& p) { return p.Write(value); });
}
bool q47net::writeDouble(int handle, double value) {
  return WriteValue(handle, [&](NetPacketiser& p) { return p.Write(value); });
}

// A read that fails gives the type's zero, never part of a value.
template <class T>
T q47net::ReadValue(int handle) {
  Connection connection = FindByHandle(handle, "readValue");
  NetLockScope lock(*connection.messageLock);
  NetPacketiser& packetiser = *connection.packetiser;
  // The state before the read is kept because Read's own result is not the only sign of failure: a
  // read that turns readComplete from true to false has failed as well. If the message was
  // incomplete beforehand, that second test says nothing about this value, and the result of Read
  // alone decides.
  bool whole = packetiser.readComplete();
  T value = T();
  bool moved = packetiser.Read(value);
  // Read may have filled part of the value before it failed, such as the start of a text, so it is
  // set back to zero or empty here.
  if (!moved || (whole && !packetiser.readComplete())) value = T();
  return value;
}

bool q47net::readComplete(int handle) {
  Connection connection = FindByHandle(handle, "readComplete");
  NetLockScope lock(*connection.messageLock);
  return connection.packetiser->readComplete();
}

LuaHandle q47net::readIPAddress(int handle) {
  Connection connection = FindByHandle(handle, "readIPAddress");
  return Text(connection.packetiser->GetReadSender().GetDottedIPAddress());
}

unsigned q47net::readGroupID(int handle) {
  // The temporary Connection lives until the end of this expression, so the packetiser still
  // exists when it is asked.
  return FindByHandle(handle, "readGroupID").packetiser->GetReadStreamId();
}

std::string q47net::readString(int handle) { return ReadValue<std::string>(handle); }
bool q47net::readBool(int handle) { return ReadValue<bool>(handle); }
// Plain char is signed on some platforms and unsigned on others; through signed char the byte 0xFF
// reads as -1 on each.
int q47net::readChar(int handle) { return static_cast<signed char>(ReadValue<char>(handle)); }
int q47net::readShort(int handle) { return ReadValue<short>(handle); }
int q47net::readInt(int handle) { return ReadValue<int>(handle); }
// Where long has 64 bits, a value outside the int range keeps only its low 32 bits: 4294967301 is
// read as 5.
int q47net::readLong(int handle) { return static_cast<int>(ReadValue<long>(handle)); }
float q47net::readFloat(int handle) { return ReadValue<float>(handle); }
double q47net::readDouble(int handle) { return ReadValue<double>(handle); }

}  // namespace Q47

// Makes the module's methods callable from scripts, each under the text in its row. Scripts depend
// on that text, so a method may be renamed in C++ as long as the text stays. The table is static
// and outlives this call, whatever the binder keeps of it.
void RegisterNetModule(CScriptManager* manager) {
  using Q47::q47net;
  static const ScriptFunction<q47net> functions[] = {
      {"init", &q47net::init},
      {"isInitialised", &q47net::isInitialised},
      {"destroy", &q47net::destroy},
      {"addBannedIP", &q47net::addBannedIP},
      {"removeBannedIP", &q47net::removeBannedIP},
      {"isIPBanned", &q47net::isIPBanned},
      {"clearBanList", &q47net::clearBanList},
      {"forEachBan", &q47net::forEachBan},
      {"connectionExists", &q47net::connectionExists},
      {"connectionActive", &q47net::connectionActive},
      {"getLocalAddress", &q47net::getLocalAddress},
      {"checkConnection", &q47net::checkConnection},
      {"checkAllConnections", &q47net::checkAllConnections},
      {"setConnectionBlocking", &q47net::setConnectionBlocking},
      {"cancelBlockingCall", &q47net::cancelBlockingCall},
      {"isConnectionReliable", &q47net::isConnectionReliable},
      {"setConnectionReliable", &q47net::setConnectionReliable},
      {"getAmountOfPendingData", &q47net::getAmountOfPendingData},
      {"destroyConnection", &q47net::destroyConnection},
      {"destroyAllConnections", &q47net::destroyAllConnections},
      {"forEachConnection", &q47net::forEachConnection},
      {"addAddress", &q47net::addAddress},
      {"isAddressInChannel", &q47net::isAddressInChannel},
      {"getNumberOfAddressesInChannel", &q47net::getNumberOfAddressesInChannel},
      {"removeAddress", &q47net::removeAddress},
      {"clearChannel", &q47net::clearChannel},
      {"forEachAddressInChannel", &q47net::forEachAddressInChannel},
      {"createTCPListener", &q47net::createTCPListener},
      {"acceptTCPConnectionRequest", &q47net::acceptTCPConnectionRequest},
      {"createTCPPeer", &q47net::createTCPPeer},
      {"createUDPPeer", &q47net::createUDPPeer},
      {"writeStart", &q47net::writeStart},
      {"writeComplete", &q47net::writeComplete},
      {"writeString", &q47net::writeString},
      {"writeBool", &q47net::writeBool},
      {"writeChar", &q47net::writeChar},
      {"writeShort", &q47net::writeShort},
      {"writeInt", &q47net::writeInt},
      {"writeLong", &q47net::writeLong},
      {"writeFloat", &q47net::writeFloat},
      {"writeDouble", &q47net::writeDouble},
      {"readStart", &q47net::readStart},
      {"readIPAddress", &q47net::readIPAddress},
      {"readGroupID", &q47net::readGroupID},
      {"readComplete", &q47net::readComplete},
      {"readString", &q47net::readString},
      {"readBool", &q47net::readBool},
      {"readChar", &q47net::readChar},
      {"readShort", &q47net::readShort},
      {"readInt", &q47net::readInt},
      {"readLong", &q47net::readLong},
      {"readFloat", &q47net::readFloat},
      {"readDouble", &q47net::readDouble},
      {"eventOpen", &q47net::eventOpen},
      {"eventClose", &q47net::eventClose},
      {"eventListen", &q47net::eventListen},
      {"eventConnectRequest", &q47net::eventConnectRequest},
      {"eventConnected", &q47net::eventConnected},
      {"eventConnectDenied", &q47net::eventConnectDenied},
      {"eventAcceptPassed", &q47net::eventAcceptPassed},
      {"eventAcceptDenied", &q47net::eventAcceptDenied},
      {"eventDataAvailable", &q47net::eventDataAvailable},
  };
  BindScriptModule(manager->GetLuaState(), manager->GetNetModule(), "Q47::q47net", "q47net", functions);
}
