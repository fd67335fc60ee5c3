/*
 * Gives Lua scripts UDP and TCP connections under ids of their own choosing. A create or accept
 * call opens a socket first; Store then enters it in m_connections, gives a peer a message handle
 * and adds the socket to the polled set, and Remove or destroyAllConnections undo those steps and
 * close it. Connection calls look the id up with Find, while value reads and writes go from the
 * handle through the process-wide table to the packetiser, between writeStart or readStart and the
 * matching complete call. The module lock guards the map and the init count, and is released
 * before sockets are closed or script functions called.
 */
#include "net/script/q47net.h"

#include <algorithm>
#include <climits>

#include "core/LogManager.h"
#include "core/Q47Error.h"
#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"
#include "core/HandleTable.h"
#include "core/Uuid.h"
#include "net/BannedAddressList.h"
#include "net/ConnectionManager.h"
#include "net/NetPacketManager.h"
#include "net/NetPacketiser.h"
#include "net/NetSocketSet.h"
#include "net/TCPSocket.h"
#include "net/UDPSocket.h"

namespace {

// One lock serves the module objects of all script states, although each object has its own map
// and init count. It is made on first use and never deleted, so code that runs during static
// destruction can still take it. Remove, Store and destroyAllConnections call into the handle
// table while holding it, so the order is module lock first, table second; nothing called from
// inside the table may come back for this lock.
CCriticalSection& ModuleLock() {
  static CCriticalSection* lock = new CCriticalSection(ELockRank::kModule);
  return *lock;
}

// Builds the error the handle table raises for a number it cannot resolve. The function name comes
// from whoever asked the table, so handle 7 asked for by readIPAddress reads
// "[q47net::readIPAddress] 7 is no message handle of a living connection". The last argument, the
// kind of object ("message" in the calls below), is left unused because the text already says it.
CQ47Error UnknownMessageHandle(double handle, const char* function, const char*) {
  return CQ47Error("[q47net::%s] %i is no message handle of a living connection", function, static_cast<int>(handle));
}

// Message handles of living peer connections, process-wide; a handle is
// never given twice, so a stale one names nothing.
CHandleTable<Q47::q47net::Connection>& Handles() {
  // The limit of INT_MAX matches the int to which Store narrows the number that Add returns, so a
  // handle keeps its value on its way to the script and back. Like the module lock, the table is
  // never deleted and so outlives the module objects that discard their handles from their
  // destructors.
  static auto* handles = new CHandleTable<Q47::q47net::Connection>(ELockRank::kHandleTable, &UnknownMessageHandle,
                                                                   INT_MAX, "No message handle is left");
  return *handles;
}

// The last owner of a connection's socket lets it go through the packet
// manager, which waits with the deletion while another thread is inside one
// of its handlers.
std::shared_ptr<NetSocket> Own(NetSocket* socket) {
  // This runs on whichever thread drops the last share. A writeValue that is still busy when
  // another thread removes the connection holds its own copy, so the socket object lives until
  // that call returns, and the deletion then happens on the writing thread.
  return std::shared_ptr<NetSocket>(socket, [](NetSocket* owned) {
    // GetExisting is asked so that a late release, such as one at process end, does not bring a
    // packet manager into being just to delete a socket. With no manager there are no polls that
    // could be inside a handler, and a plain delete is enough.
    if (NetPacketManager* manager = NetPacketManager::GetExisting())
      manager->Dispose(owned);
    else
      delete owned;
  });
}

// Settles the id once, so that the caller uses the same text for Remove, for the socket and for
// Store. An empty id gives a fresh UUID text on each call; calling this twice for one connection
// would therefore give two different names. The first character is read without a test, so id must
// not be null.
std::string ConnectionName(const char* id) {
  if (id[0] != '\0') return id;
  CUuid uuid;
  return uuid.GetText();
}

// Both ends count as ports. The test has to come before the casts to uint16_t in the create
// functions, which would otherwise turn a wrong number into a valid-looking one: 65536 would
// become 0 and -1 would become 65535.
bool IsPort(int port) { return port >= 0 && port <= 65535; }

}  // namespace

namespace Q47 {

// What the destructor takes is made here: an end for want of memory must not
// be the first to make it.
q47net::q47net(CScriptManager* manager) : CScriptModule(manager) {
  ModuleLock();
  Handles();
}

// The connections go with the module object: left behind they would go on
// being polled for a script state that no longer exists.
q47net::~q47net() { destroyAllConnections(); }

// The answer for "no such connection" and "not created". The functions that return a LuaHandle use
// it for expected failures, and leave raising an error to the calls where the script has broken a
// rule, such as starting a message on an unknown id.
LuaHandle q47net::Nil() const {
  LuaHandle value;
  value.AssignNil(m_scriptManager->GetLuaState());
  return value;
}

// Results are built on the stack of the thread that calls.
LuaHandle q47net::Text(const std::string& text) const {
  lua_State* L = m_scriptManager->GetCallState()->GetCState();
  // Puts the stack back to its height on entry when the function leaves, also by an exception. The
  // returned handle is made from the top slot before the guard is destroyed, so the string is
  // still on the stack when ScriptGetHandle looks at it.
  LuaStackTopGuard top(L);
  // The length is passed explicitly, so a zero byte inside the text does not cut it short. Lua
  // makes its own copy here, and the std::string may go as soon as the call returns.
  lua_pushlstring(L, text.data(), text.size());
  return ScriptGetHandle(L, lua_gettop(L));
}

// Returns a copy, whose shares keep the socket and both message locks alive after the module lock
// is released, even if another thread removes the id at once. An unknown id gives a default
// Connection with a null socket, which callers must test before they use it. The lock covers the
// lookup alone, so whatever the caller then does with the socket cannot hold up other connections.
q47net::Connection q47net::Find(const std::string& id) {
  CScopedLock lock(ModuleLock());
  auto it = m_connections.find(id);
  return it != m_connections.end() ? it->second : Connection();
}

// Takes a connection out of this module in three steps: map and handle table under the lock, then
// the polled set, then the close. The last two happen outside the lock because closing can run
// script handlers that call back into this module. An unknown id returns without effect, so
// creators can call this for a name whether or not it is in use.
void q47net::Remove(const std::string& id) {
  Connection removed;
  {
    CScopedLock lock(ModuleLock());
    auto it = m_connections.find(id);
    if (it == m_connections.end()) return;
    removed = it->second;
    // The handle goes in the same locked step as the id, so no other thread can find the id in the
    // map after its handle has been discarded. The copy in `removed` must be taken before the
    // erase, which destroys the entry that `it` points to.
    Handles().Discard(removed.handle);
    m_connections.erase(it);
  }
  // Leaving the polled set comes before the close, so that a later poll does not pick up a socket
  // that is already closed. The raw pointer stays valid because `removed` still holds a share
  // until the end of the function.
  if (NetPacketManager* manager = NetPacketManager::GetExisting()) manager->RemoveSocket(removed.socket.get());
  Close(removed);
}

// Now, not once the last call still using the connection lets go of it: a
// write on another thread that waits for its peer to take bytes wakes and
// fails. A message left open leaves first, unless a write is under way on
// another thread, which the close ends.
void q47net::Close(const Connection& connection) {
  // TryEnter is used instead of waiting: the thread that holds the write lock may itself be
  // waiting for its peer to take bytes, and what ends that wait is the Close below. If the lock is
  // taken, the block is skipped and the close comes straight away. A listener has no packetiser
  // and skips the block before its lock is looked at.
  if (connection.packetiser != nullptr && connection.writeLock->TryEnter()) {
    // Held through the scope, so that a close the send meets waits for it.
    NetLockScope lock(*connection.writeLock);
    // TryEnter made one entry and the scope above a second one. Giving back the first leaves
    // exactly the scope's entry, which ends with the block. This depends on the lock counting
    // entries of the same thread, and without this line the lock would stay held after the close.
    connection.writeLock->Leave();
    connection.packetiser->SendMessageLeftOpen();
  }
  // A peer's own socket, which knows to wait for a write under way before
  // its handle goes; the packetiser only forwards.
  NetSocket* socket = connection.packetiser != nullptr ? connection.packetiser->GetSocket() : connection.socket.get();
  // The write lock must already be free here: the block above has ended, or was never entered. For
  // a peer the call goes to the socket inside the packetiser, for a listener to the stored socket
  // itself.
  socket->Close();
}

// Publishes an opened socket to scripts and returns its id as the create functions' result. For a
// peer, `socket` and `packetiser` are the same object, once as the owning share and once as a
// typed raw pointer; the raw pointer is valid for as long as some copy of the Connection holds the
// share. A null packetiser is what marks a listener throughout this code.
LuaHandle q47net::Store(const std::string& id, std::shared_ptr<NetSocket> socket, NetPacketiser* packetiser) {
  Connection connection;
  connection.socket = socket;
  // Reading and writing have separate locks, so a write that waits for its peer does not stop
  // another thread from reading the same connection. Both are shared pointers: a call that copied
  // the Connection can still leave the lock properly after the connection has been removed from
  // the map.
  connection.readLock = std::make_shared<CCriticalSection>(ELockRank::kNetMessage);
  connection.writeLock = std::make_shared<CCriticalSection>(ELockRank::kNetMessage);
  connection.packetiser = packetiser;
  // Only peers get a message handle. That is why the code that resolves a handle uses the
  // packetiser without a null test: a listener never enters the table.
  if (packetiser != nullptr) {
    // Nobody can ask for the number before it is returned here.
    auto handled = std::make_shared<Connection>(connection);
    // The table holds a Connection object separate from the one that goes into the map. It was
    // copied before the number existed, so the number has to be written into both: writeStart and
    // readStart return the map's copy, while lookups by handle return the table's.
    connection.handle = static_cast<int>(Handles().Add(handled));
    handled->handle = connection.handle;
  }
  // Declared outside the locked block on purpose. If the id was taken again after the creator's
  // Remove, the displaced connection's shares are dropped at the end of the function, and the
  // socket's deleter does not run under the module lock.
  Connection replaced;
  {
    CScopedLock lock(ModuleLock());
    auto it = m_connections.find(id);
    if (it != m_connections.end()) {
      replaced = it->second;
      Handles().Discard(replaced.handle);
    }
    // After this assignment Find can return the connection from any thread, so its locks,
    // packetiser and handle must be complete by now.
    m_connections[id] = connection;
  }
  // Polling starts only after the map entry exists, so a handler that a poll runs for this socket
  // can already use the id. The `socket` parameter holds a share of its own, which keeps the raw
  // pointer valid during the call even if the id is removed at this moment.
  GetNetPacketManager()->AddSocket(socket.get());
  return Text(id);
}

// --- the network, bans

bool q47net::init(int period, int resendTimeout, int retryLimit, bool quiet) {
  // Held across the whole start, so that two threads calling init at once cannot both find the
  // count at 0 and start the network twice.
  CScopedLock lock(ModuleLock());
  // Init is reached only while the count is 0; a second init returns true without passing on its
  // new numbers. A failed start leaves the count at 0, so a later init tries again. The last
  // argument is the inverse of quiet, which asks for an error instead of a false result.
  if (m_initCount == 0 &&
      GetConnectionManagerInstance()->Init(static_cast<uint32_t>(period), static_cast<uint32_t>(resendTimeout),
                                           static_cast<uint32_t>(retryLimit), !quiet))
    m_initCount = 1;
  // Answers for this module object, not for the process: isInitialised asks the connection manager
  // and can be true because of another script state, while this count is still 0.
  return m_initCount > 0;
}

bool q47net::isInitialised() { return GetConnectionManagerInstance()->IsInitialised(); }

// Undoes a successful init of this module object. Connections are destroyed before the shutdown,
// and both happen outside the module lock, since closing a socket can call handlers and the
// shutdown may have to wait for one.
void q47net::destroy() {
  {
    CScopedLock lock(ModuleLock());
    // Without an init there is nothing to undo.
    if (m_initCount <= 0) return;
    // init sets the count to 1 and does not raise it further, so calls do not nest: after init,
    // init, a single destroy takes it from 1 to 0 and goes on to the shutdown. A second destroy
    // then finds 0 and returns above.
    if (--m_initCount > 0) return;
  }
  destroyAllConnections();
  // The worker may be inside a handler that calls this module: no lock here.
  GetConnectionManagerInstance()->Shutdown();
}

// The four ban calls go straight to the one list of the process. They touch no state of this
// module object and take no module lock, so a ban made by one script state applies to the
// connections of the others too.
void q47net::addBannedIP(const char* pattern) { GetBannedAddressListInstance()->Add(pattern); }
void q47net::removeBannedIP(const char* pattern) { GetBannedAddressListInstance()->Remove(pattern); }
bool q47net::isIPBanned(const char* address) { return GetBannedAddressListInstance()->IsBanned(address); }
void q47net::clearBanList() { GetBannedAddressListInstance()->Clear(); }

// The walks call out on a copy, without the module lock: the function may
// change what is walked, and may be called back from other threads.
void q47net::forEachBan(const char* function) {
  for (const std::string& pattern : GetBannedAddressListInstance()->GetPatterns()) {
    // Made anew in each round and released at its end, so the script state is not held from the
    // first pattern to the last. The forEach functions below do the same.
    const CScriptManager::CEntry inside(*m_scriptManager);
    m_scriptManager->CallFunction(function, pattern);
  }
}

// --- connections

bool q47net::connectionExists(const char* id) { return Find(id).socket != nullptr; }

// Differs from connectionExists in asking for an open socket handle as well. A connection that its
// peer or an error has closed stays in the map until it is removed, so it exists without being
// active.
bool q47net::connectionActive(const char* id) {
  Connection connection = Find(id);
  return connection.socket && connection.socket->GetHandle() != INVALID_SOCKET;
}

LuaHandle q47net::getLocalAddress(const char* id) {
  Connection connection = Find(id);
  if (!connection.socket) return Nil();
  return Text(connection.socket->GetLocalAddress().GetDottedIPAddress());
}

// Polls a single socket on the calling thread, in a set made for this call. The set is given a raw
// pointer, and the local copy of the Connection keeps the object alive while the call waits, even
// if another thread destroys the id in the meantime.
bool q47net::checkConnection(const char* id, int timeout) {
  Connection connection = Find(id);
  if (!connection.socket) return false;
  NetSocketSet set;
  set.AddSocket(connection.socket.get());
  // The cast turns a timeout of -1 into 4294967295, the largest uint32_t value. A positive count
  // from the set means the socket was ready; 0, when the time ran out, gives false.
  return set.CheckSockets(static_cast<uint32_t>(timeout)) > 0;
}

// The argument is accepted and ignored, and the result is true whatever the poll found. The work
// covers the sockets of the whole process, not just those in this object's map, because the packet
// manager's set is shared by all script states.
bool q47net::checkAllConnections(int) {
  GetConnectionManagerInstance()->RetryRefusedWorker();
  GetNetPacketManager()->OnTick();
  return true;
}

void q47net::setConnectionBlocking(const char* id, bool blocking) {
  Connection connection = Find(id);
  if (connection.socket) connection.socket->SetBlocking(blocking);
}

// There are no blocking calls to cancel here.
void q47net::cancelBlockingCall(const char* id) {}

bool q47net::isConnectionReliable(const char* id) {
  Connection connection = Find(id);
  return connection.socket && connection.socket->IsReliable();
}

// The setters for blocking and reliability ignore an unknown id without an error, unlike
// writeStart and readStart, which raise one. A script that must know can ask connectionExists
// first.
void q47net::setConnectionReliable(const char* id, bool reliable) {
  Connection connection = Find(id);
  if (connection.socket) connection.socket->SetReliable(reliable);
}

// A listener holds callers, never data.
unsigned q47net::getAmountOfPendingData(const char* id) {
  Connection connection = Find(id);
  // The packetiser test singles out listeners, for which 0 is answered without asking the socket.
  // Unknown ids give the same 0, so the result alone does not tell the two cases apart.
  if (!connection.socket || connection.packetiser == nullptr) return 0;
  return connection.socket->GetPendingDataSize();
}

void q47net::destroyConnection(const char* id) { Remove(id); }

// Only this module object's connections leave the polled set: other script
// states' connections go on being served.
void q47net::destroyAllConnections() {
  std::map<std::string, Connection> connections;
  {
    CScopedLock lock(ModuleLock());
    // The swap empties the member map in one step, so from here other threads no longer find any
    // of these ids. A connection created while the loop below runs, for example by a Close
    // handler, goes into the now empty member map and is not destroyed by this call.
    connections.swap(m_connections);
    for (const auto& entry : connections) Handles().Discard(entry.second.handle);
  }
  // May be null, as this also runs from the destructor, when the packet manager need not exist.
  // The sockets are then closed without being taken out of a set.
  NetPacketManager* manager = NetPacketManager::GetExisting();
  for (auto& entry : connections) {
    if (manager != nullptr) manager->RemoveSocket(entry.second.socket.get());
    Close(entry.second);
    // Drops the shares at once, so each socket is released before the next one is closed.
    // Otherwise the local map would keep all of them alive until the function returns.
    entry.second = Connection();
  }
}

void q47net::forEachConnection(const char* function) {
  // The ids are copied under the lock and the script function is called without it, so it may
  // create and destroy connections freely. An id destroyed during the walk is still passed to the
  // function, and one created during the walk is not. The order is the map's, by byte value: "B"
  // comes before "a", and "10" before "2".
  std::vector<std::string> ids;
  {
    CScopedLock lock(ModuleLock());
    for (const auto& entry : m_connections) ids.push_back(entry.first);
  }
  for (const std::string& id : ids) {
    const CScriptManager::CEntry inside(*m_scriptManager);
    m_scriptManager->CallFunction(function, id);
  }
}

// --- channels

template <class Change>
void q47net::ChangeChannel(const char* id, Change change) {
  // Common path of addAddress, removeAddress and clearChannel. The change runs on a local
  // NetChannel that is then written back whole, so the callback needs to know nothing about
  // sockets or locks. It runs with the write lock held and should therefore be short and not call
  // into scripts.
  Connection connection = Find(id);
  // Unknown ids and TCP connections are turned away here without an error. A TCP connection has a
  // fixed peer, so its channel can be looked at through ChannelOf but not changed.
  if (!connection.socket || connection.socket->IsConnectionOriented()) return;
  // Read, change and write back as one step against other threads' changes
  // and sends.
  CScopedLock lock(*connection.writeLock);
  NetChannel channel;
  connection.socket->GetRemoteChannel(channel);
  change(channel);
  connection.socket->SetRemoteChannel(channel);
}

void q47net::addAddress(const char* id, const char* address) {
  // The address is resolved before ChangeChannel takes the write lock, so a slow host name lookup
  // does not hold up sends on the connection. An address that does not resolve is only logged, and
  // the script gets no result telling it so.
  IPAddress recipient(address);
  if (!recipient.IsValid()) {
    GetLogManagerInstance()->Write("[q47net::addAddress] Address not added, it does not resolve: %s", address);
    return;
  }
  ChangeChannel(id, [&](NetChannel& channel) { channel.Add(recipient); });
}

void q47net::removeAddress(const char* id, const char* address) {
  // The text is resolved again here, and the recipient removed is the one that equals this result.
  // A host name that now resolves to something else than when it was added will therefore not
  // match the old entry; removing by the numeric address avoids that.
  IPAddress recipient(address);
  ChangeChannel(id, [&](NetChannel& channel) { channel.Remove(recipient); });
}

void q47net::clearChannel(const char* id) {
  ChangeChannel(id, [](NetChannel& channel) { channel.Clear(); });
}

// A listener has no peer, so no recipient: its channel is empty.
NetChannel q47net::ChannelOf(const Connection& connection) {
  NetChannel channel;
  // Tests both the socket and the packetiser, so an unknown id and a listener give the same empty
  // channel. The three read-only channel functions rely on this and need no test of their own:
  // Contains gives false, the count is 0 and the walk makes no round. The caller gets a copy, and
  // changing it does not affect the connection.
  if (connection.socket && connection.packetiser != nullptr) connection.socket->GetRemoteChannel(channel);
  return channel;
}

bool q47net::isAddressInChannel(const char* id, const char* address) {
  return ChannelOf(Find(id)).Contains(IPAddress(address));
}

int q47net::getNumberOfAddressesInChannel(const char* id) {
  return static_cast<int>(ChannelOf(Find(id)).GetCount());
}

void q47net::forEachAddressInChannel(const char* id, const char* function) {
  NetChannel channel = ChannelOf(Find(id));
  for (const IPAddress& address : channel) {
    // Kept in a local of the loop body so the text lives until the script function has returned.
    // The walk goes over the copied channel, so the function may call addAddress or removeAddress
    // for the same id without disturbing it.
    std::string text = address.GetDottedIPAddress();
    const CScriptManager::CEntry inside(*m_scriptManager);
    m_scriptManager->CallFunction(function, id, text);
  }
}

// --- creating connections: the socket is made and opened outside the module
// lock (opening publishes its events) and stored once it works.

LuaHandle q47net::createTCPListener(const char* id, const char* address, int port, int maximumConnections) {
  std::string name = ConnectionName(id);
  // An older connection of this name goes before anything else is checked. If the port is out of
  // range or the address fails, the script is left with no connection under this id rather than
  // with the old one. For a fixed port this order also matters when the old connection was bound
  // to the same port, which has to be free before the new bind.
  Remove(name);
  if (!IsPort(port)) return Nil();
  // The unique_ptr owns the socket until it works, so a false result or an exception from Listen
  // deletes it. Nothing has been entered in the map or the polled set by then, and there is
  // nothing else to undo.
  std::unique_ptr<TCPListeningSocket> listener(new TCPListeningSocket(name));
  // The cast turns -1 into 4294967295, a limit that is not reached in practice.
  listener->SetMaximumConnections(static_cast<uint32_t>(maximumConnections));
  if (!listener->Listen(address, static_cast<uint16_t>(port))) return Nil();
  // Own takes over the released pointer at once, and its deleter applies from then on. The null
  // packetiser makes this connection a listener: it gets no message handle, and StartMessage
  // refuses it.
  return Store(name, Own(listener.release()), nullptr);
}

LuaHandle q47net::acceptTCPConnectionRequest(const char* listenerId, const char* id) {
  // This copy keeps the listener object alive during Accept, even if its id is removed while a
  // caller is being taken.
  Connection listening = Find(listenerId);
  // One cast handles both wrong cases. An unknown id leaves a null socket, and a peer's socket is
  // a NetPacketiser; dynamic_cast gives null for either, and the script gets nil.
  auto* listener = dynamic_cast<TCPListeningSocket*>(listening.socket.get());
  if (listener == nullptr) return Nil();
  std::string name = ConnectionName(id);
  // The peer object is made first and handed to Accept to be filled. If no caller is accepted, the
  // unique_ptr deletes it on return.
  std::unique_ptr<TCPPeerSocket> peer(new TCPPeerSocket(name));
  // The connection of that id goes once a caller is taken: an accept that
  // finds nobody waiting (a ConnectRequest answered twice) leaves it alone.
  if (!listener->Accept(*peer, [&] { Remove(name); })) return Nil();
  // After release the peer socket is reached only through the packetiser, which becomes the stored
  // socket; Close finds the inner one again with GetSocket. TCP peers are given a fixed size here,
  // where createUDPPeer passes the one the script chose.
  auto* packetiser = new NetPacketiser(peer.release(), 576);
  return Store(name, Own(packetiser), packetiser);
}

// Connects on the calling thread and returns the id only once the connection is made. Neither the
// module lock nor a message lock is held meanwhile, so a slow connect does not keep other threads
// from their connections. As in the other create functions, the old connection of this name is
// gone even when the result is nil.
LuaHandle q47net::createTCPPeer(const char* id, const char* address, int port) {
  std::string name = ConnectionName(id);
  Remove(name);
  if (!IsPort(port)) return Nil();
  std::unique_ptr<TCPPeerSocket> peer(new TCPPeerSocket(name));
  if (!peer->Connect(address, static_cast<uint16_t>(port))) return Nil();
  auto* packetiser = new NetPacketiser(peer.release(), 576);
  return Store(name, Own(packetiser), packetiser);
}

LuaHandle q47net::createUDPPeer(const char* id, const char* address, int port, int packetSize) {
  std::string name = ConnectionName(id);
  Remove(name);
  if (!IsPort(port)) return Nil();
  std::unique_ptr<UDPSocket> socket(new UDPSocket(name));
  if (!socket->OpenAt(address, static_cast<uint16_t>(port))) return Nil();
  // A size out of range is moved to the nearest limit instead of being refused: 10 becomes 64,
  // 9000 becomes 1500 and 576 stays as it is. It must happen on the int, before the cast to
  // uint16_t below, since 70000 cast first would become 4464 and then be clamped to 1500 only by
  // luck of its value.
  int size = std::clamp(packetSize, 64, 1500);
  auto* packetiser = new NetPacketiser(socket.release(), static_cast<uint16_t>(size));
  return Store(name, Own(packetiser), packetiser);
}

// --- messages

q47net::Connection q47net::StartMessage(const char* id, const char* function) {
  // Shared entry of writeStart and readStart: turns an id into a Connection that surely has a
  // packetiser, or raises an error naming the calling function. Callers can therefore use the
  // packetiser and the handle without further tests.
  Connection connection = Find(id);
  // The socket must be tested before the packetiser. An unknown id gives a default Connection in
  // which both are null, and with the tests the other way round it would be reported as a
  // listener.
  if (!connection.socket)
    throw CQ47Error("[q47net::%s] Specified connection id does not exist", function);
  if (connection.packetiser == nullptr)
    throw CQ47Error("[q47net::%s] Specified connection is a listener, which carries no messages", function);
  return connection;
}

q47net::Connection q47net::FindByHandle(int handle, const char* function) {
  // The result is dereferenced without a test, so this depends on Get raising an error for a
  // handle it cannot resolve. It suits readIPAddress and readGroupID, which have no value that
  // could stand for a destroyed connection.
  return *Handles().Get(handle, function, "message");
}

// The milder lookup, for calls that can report failure in their result. A handle whose connection
// has been destroyed gives a default Connection with a null socket, which the caller must test.
// This matters to a script in the middle of a message: its next write answers false, or its read
// gives zero, instead of raising an error.
q47net::Connection q47net::FindUnlessGone(int handle, const char* function) {
  std::shared_ptr<Connection> connection = Handles().GetUnlessGone(handle, function, "message");
  return connection ? *connection : Connection();
}

int q47net::writeStart(const char* id) {
  Connection connection = StartMessage(id, "writeStart");
  // The lock covers this one call, not the message up to writeComplete. Each value takes it again,
  // so a message should be written by one thread at a time: values written by two threads to the
  // same connection would be mixed in the order in which they got the lock.
  NetLockScope lock(*connection.writeLock);
  connection.packetiser->writeStart();
  // The number belongs to the connection, not to the message. Each writeStart and readStart on the
  // same id returns the same one, so the value functions need just the handle to find the
  // packetiser, for either direction.
  return connection.handle;
}

int q47net::readStart(const char* id) {
  Connection connection = StartMessage(id, "readStart");
  // Takes the read lock only, so a message can be read while another one is being written on the
  // same connection.
  NetLockScope lock(*connection.readLock);
  connection.packetiser->readStart();
  return connection.handle;
}

// A connection destroyed meanwhile (by a Close handler, another thread)
// takes no value, as a closed one does.
template <class Write>
bool q47net::WriteValue(int handle, Write write) {
  // The name given here is the one in the error text, so writeInt, writeString and even
  // writeComplete report an unknown handle as "[q47net::writeValue] ...". Scripts and the help
  // texts below see that name, and changing it means changing them too.
  Connection connection = FindUnlessGone(handle, "writeValue");
  if (!connection.socket) return false;
  NetLockScope lock(*connection.writeLock);
  // The callback gets the packetiser with the write lock held, and its result goes to the script
  // unchanged. The local Connection holds a share of the socket until after this call, so the
  // reference stays valid if the connection is destroyed during the write.
  return write(*connection.packetiser);
}

bool q47net::writeComplete(int handle) {
  return WriteValue(handle, [](NetPacketiser& p) { return p.writeComplete(); });
}
// Up to the first zero byte, as the text the script gave would be read;
// written from the script's own string, which the call's argument keeps.
bool q47net::writeString(int handle, const char* value) {
  return WriteValue(handle, [&](NetPacketiser& p) { return p.Write(value); });
}
bool q47net::writeBool(int handle, bool value) {
  return WriteValue(handle, [&](NetPacketiser& p) { return p.Write(value); });
}
bool q47net::writeChar(int handle, int value) {
  // The type of this local picks the Write overload, and with it the number of bytes sent; passing
  // the int itself would write it as an int. Only the low 8 bits count: 300 is sent as 44, and 200
  // as the byte 0xC8, which readChar gives back as -56.
  char byte = static_cast<char>(value & 0xFF);
  return WriteValue(handle, [&](NetPacketiser& p) { return p.Write(byte); });
}
bool q47net::writeShort(int handle, int value) {
  // As in writeChar, the type selects the overload and the mask keeps the low 16 bits. 65537 is
  // sent as 1, and 40000 comes back from readShort as -25536.
  short half = static_cast<short>(value & 0xFFFF);
  return WriteValue(handle, [&](NetPacketiser& p) { return p.Write(half); });
}
bool q47net::writeInt(int handle, int value) {
  return WriteValue(handle, [&](NetPacketiser& p) { return p.Write(value); });
}
bool q47net::writeLong(int handle, int value) {
  // Widening an int to long loses nothing whatever the size of long on the platform. The local is
  // there to select the long overload; readLong narrows the value back to int.
  long wide = value;
  return WriteValue(handle, [&](NetPacketiser& p) { return p.Write(wide); });
}
bool q47net::writeFloat(int handle, float value) {
  return WriteValue(handle, [&](NetPacketiser& p) { return p.Write(value); });
}
bool q47net::writeDouble(int handle, double value) {
  return WriteValue(handle, [&](NetPacketiser& p) { return p.Write(value); });
}

// A read that fails gives the type's zero, never part of a value; a read of
// a connection destroyed meanwhile fails so too. The value is handed over by
// `give`, outside the message lock. A read that raises, there or in `give`
// (no memory for the value or the script's copy of it), fails its message
// for good: taken half, the message would be taken as read by the next
// readStart.
template <class T, class Give>
auto q47net::ReadValue(int handle, Give give) -> decltype(give(T())) {
  // The name "readValue" appears in the error for each of the typed reads, as "writeValue" does
  // for the writes. If the connection has been destroyed, the block below is skipped and the
  // default value goes to `give`, so a string read still returns an empty string and a number read
  // returns 0.
  Connection connection = FindUnlessGone(handle, "readValue");
  T value = T();
  if (connection.socket) {
    NetLockScope lock(*connection.readLock);
    NetPacketiser& packetiser = *connection.packetiser;
    try {
      // IsReadWhole speaks for the message so far, not for a single read. It has to be noted
      // before the read as well, because a false seen only afterwards could come from an earlier
      // value.
      bool whole = packetiser.IsReadWhole();
      bool moved = packetiser.Read(value);
      // Two cases give zero: Read reports failure, or the message was whole before this read and
      // is not afterwards. If an int read answers true but the flag went from true to false, the
      // script gets 0 and not a half-filled number. If the flag was already false before, it
      // cannot show anything new, and Read's own answer decides.
      if (!moved || (whole && !packetiser.IsReadWhole())) value = T();
    } catch (...) {
      // Marks the message as failed before the exception goes on, so a script that catches the
      // error and calls readComplete does not take the message for a complete one.
      packetiser.AbandonRead();
      throw;
    }
  }
  try {
    // The value is moved, so a long string is not copied on its way to `give`. For a string,
    // `give` creates the Lua copy, and that can raise an error although the read itself succeeded;
    // hence the second try block.
    return give(std::move(value));
  } catch (...) {
    // The test is needed because `give` also runs for a destroyed connection, where there is no
    // packetiser to call.
    if (connection.socket) connection.packetiser->AbandonRead();
    throw;
  }
}

template <class T>
T q47net::ReadValue(int handle) {
  // For plain values `give` just passes the value through, which makes the return type T. Numbers
  // and booleans share the failure rules of the longer form this way, and only readString supplies
  // a step of its own.
  return ReadValue<T>(handle, [](T value) { return value; });
}

bool q47net::readComplete(int handle) {
  // Passes its own name to the lookup, so its error says readComplete, whereas writeComplete goes
  // through WriteValue and reports as writeValue. A destroyed connection gives false, which tells
  // the script not to use the values it has read.
  Connection connection = FindUnlessGone(handle, "readComplete");
  if (!connection.socket) return false;
  NetLockScope lock(*connection.readLock);
  return connection.packetiser->readComplete();
}

LuaHandle q47net::readIPAddress(int handle) {
  // Uses the strict lookup: for a destroyed connection an error is raised, not an empty text
  // returned. A script that calls this after the value reads must be ready for that, though the
  // reads themselves would only have given zeros.
  Connection connection = FindByHandle(handle, "readIPAddress");
  return Text(connection.packetiser->GetReadSender().GetDottedIPAddress());
}

unsigned q47net::readGroupID(int handle) {
  // The Connection returned by FindByHandle is a temporary, which lives until the end of this
  // statement. Its share keeps the packetiser alive during the call, so the raw pointer must not
  // be stored and used on a later line.
  return FindByHandle(handle, "readGroupID").packetiser->GetReadStreamId();
}

// The script's copy is made here, where running out of memory for it fails
// the read.
ReceivedText q47net::readString(int handle) {
  return ReadValue<std::string>(handle, [this](const std::string& value) { return ReceivedText{Text(value)}; });
}
bool q47net::readBool(int handle) { return ReadValue<bool>(handle); }
// Whether plain char is signed depends on the platform. The cast fixes the range at -128 to 127,
// so the byte 0xC8 gives -56 everywhere and not 200 on some systems.
int q47net::readChar(int handle) { return static_cast<signed char>(ReadValue<char>(handle)); }
int q47net::readShort(int handle) { return ReadValue<short>(handle); }
int q47net::readInt(int handle) { return ReadValue<int>(handle); }
// Narrows to the int the script gets. A value sent by writeLong came from an int, so it returns
// unchanged also where long is wider.
int q47net::readLong(int handle) { return static_cast<int>(ReadValue<long>(handle)); }
float q47net::readFloat(int handle) { return ReadValue<float>(handle); }
double q47net::readDouble(int handle) { return ReadValue<double>(handle); }

}  // namespace Q47

// Binds the table below to the module object of this script state. A method added to the class
// becomes callable from scripts only through an entry here, and its name in the table is the name
// scripts use.
void RegisterNetModule(CScriptManager* manager) {
  using Q47::q47net;
  // Each entry holds the script name, the method and a help text whose parts are divided by " | ":
  // the parameters, the result, what it does and, where there are some, the errors. A part with
  // nothing to say stays empty but keeps its bar, as in " | | Removes every ban.", so that the
  // parts after it keep their places. The texts quote error messages word for word, so a changed
  // message needs the same change here. The table is static and stays valid after this function
  // returns.
  static const ScriptFunction<q47net> functions[] = {
      {"init", &q47net::init,
       "period: milliseconds between the worker's polls; resendTimeout: milliseconds a reliable packet waits for its "
       "acknowledgements before it is sent again (and how long a TCP write waits while its peer takes none of its "
       "bytes); retryLimit: how many times a packet is resent before it is given up (logged); quiet: true to answer "
       "false on failure, false to raise an error | true when the network runs for this script state, also when an "
       "earlier init of it started it (the new values are then not applied) | Starts the network's worker thread, "
       "which polls every connection of the process once per period (publishing their Network events on that thread) "
       "and resends unacknowledged packets; an init from another script state gives the one worker its values. A "
       "worker the system will not start is said once on standard error, and frames and checkAllConnections poll "
       "in its place until it starts, which is tried once a second. | "
       "unless quiet, a network that cannot start: "
       "\"[CConnectionManager::Init] Failed to intialise the network device.\""},
      {"isInitialised", &q47net::isInitialised,
       " | true while the network runs (its worker, or the frames in place of a worker the system will not start), "
       "whichever script state started it | Tells whether the network is started."},
      {"destroy", &q47net::destroy,
       " | | Destroys this script state's connections and stops the worker for the whole process when this script "
       "state's init started it; otherwise does nothing."},
      {"addBannedIP", &q47net::addBannedIP,
       "pattern: \"address:port\", either part with the wildcards * (one or more characters, up to the first match of "
       "the character after it) and ? (one character), such as \"10.0.0.*\"; an address without \":port\" is banned on "
       "every port | | Bans addresses for the whole process: datagrams from a banned sender are dropped (and logged), "
       "and a banned TCP caller is refused."},
      {"removeBannedIP", &q47net::removeBannedIP,
       "address: an address as isIPBanned takes it | | Removes every ban pattern that matches the address, so that "
       "isIPBanned of the same text then answers false."},
      {"isIPBanned", &q47net::isIPBanned,
       "address: \"a.b.c.d:port\", or a bare address, which is banned only by a pattern that bans every port | true "
       "when a ban matches | Tells whether an address is banned."},
      {"clearBanList", &q47net::clearBanList, " | | Removes every ban."},
      {"forEachBan", &q47net::forEachBan,
       "functionName: the name of a global function of the calling script state, called with (pattern), each as "
       "stored: \"address:port\", with \":*\" added to a bare address | | Calls the function once per ban, in the "
       "order added, as they were when the walk began; a missing function is skipped. | an error of the called "
       "function that its NAME_OnError handler does not take"},
      {"connectionExists", &q47net::connectionExists,
       "id: a connection's id | true when this script state has a connection of that id, open or closed | Tells "
       "whether a connection exists."},
      {"connectionActive", &q47net::connectionActive,
       "id: a connection's id | true while its socket is open; false once the script, the peer or an error closed it "
       "(it stays listed until destroyed), and for an unknown id | Tells whether a connection is open."},
      {"getLocalAddress", &q47net::getLocalAddress,
       "id: a connection's id | the local address as \"a.b.c.d:port\" (0.0.0.0 standing for every local address, and "
       "the port left out while none is bound); nil for an unknown id | Returns the address a connection is bound to. "
       "| a closed connection: \"[NetSocket::GetLocalAddress] Invalid socket\""},
      {"checkConnection", &q47net::checkConnection,
       "id: a connection's id; timeout: milliseconds to wait at most, 0 not to wait, -1 without limit | true when the "
       "connection was ready (data or a caller waiting, or, for a peer, room to write) and its handler has run on this "
       "thread, publishing its event, unless one of its handlers was running already (on the worker, say), which then "
       "serves it; false when the time ran out, and for an unknown id | Polls one connection. | an error of a "
       "Network listener that its NAME_OnError handler does not take; a closed connection: \"[NetSocketSet::AddSocket] Socket is not valid.\"; a failed poll: "
       "\"[NetSocketSet::CheckSockets] Failed to check openened sockets:...\""},
      {"checkAllConnections", &q47net::checkAllConnections,
       "ignored: not used | true | Polls every connection of the process once without waiting and resends what is due, "
       "on this thread, as the worker does each period; the handlers run and publish their events here. A worker "
       "the system refused is tried again, once a second at most. | an error of a Network listener that its "
       "NAME_OnError handler does not take (the connections not yet served are the next poll's)"},
      {"setConnectionBlocking", &q47net::setConnectionBlocking,
       "id: a connection's id; blocking: true for a blocking socket, false (as made) for a non-blocking one | | Sets "
       "a connection's socket mode, which changes only UDP sends: blocking, they wait for room in the system's buffer "
       "instead of dropping a packet. Polls, accepts and reads never wait in either mode (a read takes what has come) "
       "and a TCP write waits while its peer takes bytes, up to init's resend timeout after the last, in both; an "
       "unknown id does nothing."},
      {"cancelBlockingCall", &q47net::cancelBlockingCall, "id: a connection's id | | Does nothing on this host."},
      {"isConnectionReliable", &q47net::isConnectionReliable,
       "id: a connection's id | true for TCP connections and listeners and for a UDP connection made reliable; false "
       "for a new UDP connection and an unknown id | Tells whether a connection's messages are acknowledged and "
       "resent."},
      {"setConnectionReliable", &q47net::setConnectionReliable,
       "id: a connection's id; reliable: true to have every packet of later messages acknowledged by each recipient "
       "and resent until it is (up to the retry limit of init), false to send each packet once | | Sets whether a UDP "
       "connection sends reliably; reliable messages still arrive in any order, TCP connections stay reliable, and an "
       "unknown id does nothing."},
      {"getAmountOfPendingData", &q47net::getAmountOfPendingData,
       "id: a connection's id | on UDP the size of the next datagram the system holds; on TCP the bytes that have "
       "arrived and wait to be read, and within a DataAvailable handler those of its poll's share still to read (see "
       "eventDataAvailable); 0 for a listener, which holds callers but no data, and for an unknown id | Returns how "
       "much has arrived and not been read yet. | a closed connection: \"[NetSocket::GetPendingDataSize] ...\" with "
       "the socket error"},
      {"destroyConnection", &q47net::destroyConnection,
       "id: a connection's id | | Closes and removes a connection of this script state, publishing its Close event; a "
       "TCP write on another thread that waits for its peer ends at once, short; an unknown id does nothing."},
      {"destroyAllConnections", &q47net::destroyAllConnections,
       " | | Closes and removes every connection of this script state."},
      {"forEachConnection", &q47net::forEachConnection,
       "functionName: the name of a global function of the calling script state, called with (connection id) | | Calls "
       "the function once per connection of this script state, in the byte order of the ids as they were when the walk "
       "began; a missing function is skipped. | an error of the called function that its NAME_OnError handler does not "
       "take"},
      {"addAddress", &q47net::addAddress,
       "id: a UDP connection's id; address: \"a.b.c.d:port\" or \"host:port\" (\"broadcast\" for 255.255.255.255), the "
       "port 0 when left out; \"\" is 0.0.0.0:0 | | Adds a recipient to the channel, the addresses a UDP "
       "connection's messages go to; an address already there, a TCP connection, an unknown id and a host name that does not resolve (logged) change "
       "nothing."},
      {"isAddressInChannel", &q47net::isAddressInChannel,
       "id: a connection's id; address: as addAddress takes it, its address and port both compared | true when the "
       "channel holds it; false for a listener, whose channel is empty, and for an unknown id | Tells whether a "
       "connection sends to an address, a TCP peer's channel being its peer. | a closed TCP peer: "
       "\"[TCPSocket::GetRemoteChannel] Invalid socket\""},
      {"getNumberOfAddressesInChannel", &q47net::getNumberOfAddressesInChannel,
       "id: a connection's id | the number of recipients, 1 for a TCP peer; 0 for a listener and for an unknown id | "
       "Counts a connection's recipients. | a closed TCP peer: \"[TCPSocket::GetRemoteChannel] Invalid socket\""},
      {"removeAddress", &q47net::removeAddress,
       "id: a UDP connection's id; address: as addAddress takes it | | Removes a recipient from the channel; otherwise "
       "nothing changes."},
      {"clearChannel", &q47net::clearChannel,
       "id: a UDP connection's id | | Removes every recipient from the channel."},
      {"forEachAddressInChannel", &q47net::forEachAddressInChannel,
       "id: a connection's id; functionName: the name of a global function of the calling script state, called with "
       "(connection id, address as \"a.b.c.d:port\", the port left out when 0) | | Calls the function once per "
       "recipient, in the order added, over a copy of the channel; a listener, an unknown id or a missing function "
       "calls nothing. | a closed TCP peer: \"[TCPSocket::GetRemoteChannel] Invalid socket\"; an error of the "
       "called function that its NAME_OnError handler does not take"},
      {"createTCPListener", &q47net::createTCPListener,
       "id: the new connection's id, \"\" for a new UUID text; a connection of that id of this script state is "
       "destroyed first; address: the local address to listen on, \"\" for every one; port: 0 to 65535, 0 for one the "
       "system picks (getLocalAddress tells it); maximumConnections: how many accepted peers may be open at once, -1 "
       "for no limit | the id; nil when the port is out of range or the address does not resolve | Opens a TCP "
       "listener, publishing Open and Listen; each poll that finds a caller waiting then publishes ConnectRequest, "
       "which acceptTCPConnectionRequest answers. | a port in use or an address that is not local: \"[TCPSocket::Open] "
       "Couldn't bind to local port:...\"; \"[TCPSocket::Open] Couldn't listen on local port:...\""},
      {"acceptTCPConnectionRequest", &q47net::acceptTCPConnectionRequest,
       "listenerId: a listener's id; id: the new connection's id, \"\" for a new UUID text; a connection of that id of "
       "this script state is destroyed once a caller is taken, and left alone when none waits | the new TCP peer's id; "
       "nil when no caller waits, the caller is refused "
       "(banned, or the listener at its maximum: the caller sees its connection closed at once) or listenerId names no "
       "listener | Accepts a waiting caller as a new connection, publishing Open and AcceptPassed for it, or "
       "AcceptDenied when none is accepted. | \"[TCPListeningSocket::Accept] Can't accept incoming connection:...\""},
      {"createTCPPeer", &q47net::createTCPPeer,
       "id: the new connection's id, \"\" for a new UUID text; a connection of that id of this script state is "
       "destroyed first; address: the listener's address or host name; port: its port, 0 to 65535 | the id; nil when "
       "the connection was not made (refused, unreachable, a name that does not resolve, a port out of range), no "
       "connection then having the id | Connects to a TCP listener, waiting until the connection is made or refused, "
       "and publishes Open and ConnectRequest."},
      {"createUDPPeer", &q47net::createUDPPeer,
       "id: the new connection's id, \"\" for a new UUID text; a connection of that id of this script state is "
       "destroyed first; address: the local address to bind, \"\" or \"0.0.0.0\" for every one; port: the local port, 0 to 65535, 0 "
       "to leave it unbound until it first sends (it is then bound to the address, on a port the system picks, and "
       "receives there); packetSize: bytes per packet, header included, 64 to 1500 (a size outside is moved to the "
       "nearest) | the id; nil when the port is out of range or the address does not resolve | Opens a UDP "
       "connection, unreliable and with an empty channel, publishing Open and, when bound, Listen. Its socket reuses "
       "addresses, so that several peers may bind one port (programs listening for a discovery port's broadcasts, "
       "say): a broadcast to the port reaches each of them, but a datagram sent to the port's address reaches only "
       "the peer bound last. Two peers of one process on one port are no error: the first hears nothing sent to the "
       "address. | an address that is not local: \"[UDPSocket::Open] Couldn't bind to local port:...\", with port 0 "
       "raised by each send instead (writeComplete), the connection staying unbound"},
      {"writeStart", &q47net::writeStart,
       "id: a TCP or UDP peer connection's id | the connection's message handle, the same number for as long as the "
       "connection lives and never given to another | Starts a new message: on UDP with a new stream id, an unfinished "
       "earlier message's unsent bytes being dropped; on TCP an unfinished earlier message's values leave first, and "
       "this message's values gather until writeComplete. | \"[q47net::writeStart] Specified connection id does not "
       "exist\"; a listener: \"[q47net::writeStart] Specified connection is a listener, which carries no messages\""},
      {"writeComplete", &q47net::writeComplete,
       "handle: a message handle from writeStart or readStart | true when the whole message went out (on UDP, its last "
       "packet sent, or kept for resending on a reliable connection); false when a value fell short, a UDP channel "
       "has no recipient, a TCP connection is closed or its peer took nothing for the resend timeout (which closes "
       "it), or the connection has been destroyed | Ends the message: on UDP it sends the last packet; on TCP the "
       "message's values leave together, in one send, none waiting for the acknowledgement of another (a message past "
       "64 KiB has left in parts as it grew); a TCP write waits for as long as its peer goes on taking bytes. "
       "| a number never given as a message handle: \"[q47net::writeValue] N is no message handle of a living "
       "connection\"; a socket failure: "
       "\"[UDPSocket::Write] Socket layer error:...\" or \"[TCPPeerSocket::Write] Socket layer error:...\"; a UDP "
       "peer given port 0 and an address that is not local: \"[UDPSocket::Open] Couldn't bind to local port:...\""},
      {"writeString", &q47net::writeString,
       "handle: a message handle from writeStart or readStart; value: the text, up to its first zero byte | true when "
       "the value was taken; false when it could not be: on UDP after a packet of this message could not go, on TCP "
       "when the connection is closed or its peer took nothing for the resend timeout (which closes it); on either "
       "once the connection has been destroyed | Writes a string: its length in 4 bytes, then its bytes (the count "
       "alone for the empty string), straight from the script's own string. On TCP a value between writeStart and "
       "writeComplete leaves with its message, one outside a message at once. "
       "| a number never given as a message handle: \"[q47net::writeValue] N is no message handle of a living "
       "connection\"; a socket failure: \"[UDPSocket::Write] Socket layer error:...\" or \"[TCPPeerSocket::Write] "
       "Socket layer error:...\""},
      {"writeBool", &q47net::writeBool,
       "handle: a message handle from writeStart or readStart; value: the value | true when the value was taken; "
       "false when it could not be: on UDP after a packet of this message could not go, on TCP when the connection is "
       "closed or its peer took nothing for the resend timeout (which closes it); on either once the connection has "
       "been destroyed | Writes a boolean, one byte. | a number never given as a message handle: "
       "\"[q47net::writeValue] N is no message handle of a living connection\"; a socket failure: "
       "\"[UDPSocket::Write] Socket layer error:...\" or \"[TCPPeerSocket::Write] Socket layer error:...\""},
      {"writeChar", &q47net::writeChar,
       "handle: a message handle from writeStart or readStart; value: an integer, whose low 8 bits are sent | as "
       "writeBool | Writes a char, one byte, which readChar gives back as -128 to 127. | as writeBool"},
      {"writeShort", &q47net::writeShort,
       "handle: a message handle from writeStart or readStart; value: an integer, whose low 16 bits are sent | as "
       "writeBool | Writes a short, 2 bytes little-endian, which readShort gives back as -32768 to 32767. | as "
       "writeBool"},
      {"writeInt", &q47net::writeInt,
       "handle: a message handle from writeStart or readStart; value: a 32-bit integer | as writeBool | Writes an int, "
       "4 bytes little-endian. | as writeBool"},
      {"writeLong", &q47net::writeLong,
       "handle: a message handle from writeStart or readStart; value: a 32-bit integer | as writeBool | Writes a long, "
       "4 bytes little-endian as for an int. | as writeBool"},
      {"writeFloat", &q47net::writeFloat,
       "handle: a message handle from writeStart or readStart; value: a number, rounded to single precision | as "
       "writeBool | Writes a float, 4 bytes of IEEE single precision. | as writeBool"},
      {"writeDouble", &q47net::writeDouble,
       "handle: a message handle from writeStart or readStart; value: a number | as writeBool | Writes a double, 8 "
       "bytes of IEEE double precision. | as writeBool"},
      {"readStart", &q47net::readStart,
       "id: a TCP or UDP peer connection's id | the connection's message handle, the number writeStart gives | Starts "
       "reading: on UDP the reads take the bytes of the message last announced by DataAvailable (a new announcement "
       "drops what is unread of the one before), on TCP the stream's next bytes. | \"[q47net::readStart] Specified "
       "connection id does not exist\"; a listener: \"[q47net::readStart] Specified connection is a listener, which "
       "carries no messages\""},
      {"readIPAddress", &q47net::readIPAddress,
       "handle: a message handle from writeStart or readStart | the sender of the message being read as "
       "\"a.b.c.d:port\", on TCP the peer; \"0.0.0.0\" before any message | Tells who sent the message. | "
       "\"[q47net::readIPAddress] N is no message handle of a living connection\""},
      {"readGroupID", &q47net::readGroupID,
       "handle: a message handle from writeStart or readStart | the message's stream id, 0 to 4294967295: on UDP the "
       "sender's, different for every message a process starts (its millisecond clock then, or one more than the "
       "last); on TCP a number of this connection's own, which tells nothing of the sender: 0 until the connection has "
       "read a message, also on a connection that has written many | Returns the id of the message being read. | \"[q47net::readGroupID] N is no message handle of a living "
       "connection\""},
      {"readComplete", &q47net::readComplete,
       "handle: a message handle from writeStart or readStart | true when every read since readStart found its whole "
       "value; false once one failed (fewer bytes left in the UDP message than it needs, or on TCP a value not wholly "
       "arrived), and once the connection has been destroyed | Tells whether the message has been read whole; on TCP "
       "it also ends the message, so that in a DataAvailable handler the next read begins another (see "
       "eventDataAvailable). A TCP message is read whole or not at all: a read that finds its value not wholly "
       "arrived fails at once, taking nothing, the message's later reads fail too, and readComplete then puts back "
       "every byte the message's reads took, so that a later poll offers the message again from its first value: use "
       "a message's values only once readComplete has answered true. | a number never given as a message handle: "
       "\"[q47net::readComplete] N is no message handle of a living connection\""},
      {"readString", &q47net::readString,
       "handle: a message handle from writeStart or readStart | the string, up to a zero byte within it; \"\" when the "
       "read fails (see readComplete) | Reads a string, which on TCP is taken whole or left whole, its count with it. "
       "On TCP a message waits whole in its connection up to 32 MiB from its first value, the 4 bytes of each "
       "string's count included: the longest string is 33,554,428 bytes, less the bytes of the values before it in "
       "its message, and a longer one closes the connection, as does a message the host has no memory for. "
       "| a number never given as a message handle: \"[q47net::readValue] N is no message handle of a living "
       "connection\"; a socket failure: \"[TCPPeerSocket::Read] Socket layer error:...\"; no memory for the "
       "script's copy of the string: \"not enough memory\""},
      {"readBool", &q47net::readBool,
       "handle: a message handle from writeStart or readStart | the boolean, true for a byte that is not 0; false when "
       "the read fails (see readComplete) | Reads a boolean, one byte. | a number never given as a message "
       "handle: \"[q47net::readValue] N is no message handle of a living connection\"; a socket failure: "
       "\"[TCPPeerSocket::Read] Socket layer error:...\""},
      {"readChar", &q47net::readChar,
       "handle: a message handle from writeStart or readStart | a number from -128 to 127; 0 when the read fails (see "
       "readComplete) | Reads a char, one byte. | a number never given as a message handle: "
       "\"[q47net::readValue] N is no message handle of a living connection\"; a socket failure: "
       "\"[TCPPeerSocket::Read] Socket layer error:...\""},
      {"readShort", &q47net::readShort,
       "handle: a message handle from writeStart or readStart | a number from -32768 to 32767; 0 when the read fails "
       "(see readComplete) | Reads a short, 2 bytes little-endian. | a number never given as a message "
       "handle: \"[q47net::readValue] N is no message handle of a living connection\"; a socket failure: "
       "\"[TCPPeerSocket::Read] Socket layer error:...\""},
      {"readInt", &q47net::readInt,
       "handle: a message handle from writeStart or readStart | a signed 32-bit number; 0 when the read fails (see "
       "readComplete) | Reads an int, 4 bytes little-endian. | a number never given as a message handle: "
       "\"[q47net::readValue] N is no message handle of a living connection\"; a socket failure: "
       "\"[TCPPeerSocket::Read] Socket layer error:...\""},
      {"readLong", &q47net::readLong,
       "handle: a message handle from writeStart or readStart | a signed 32-bit number; 0 when the read fails (see "
       "readComplete) | Reads a long, 4 bytes little-endian as for an int. | a number never given as a message "
       "handle: \"[q47net::readValue] N is no message handle of a living connection\"; a socket failure: "
       "\"[TCPPeerSocket::Read] Socket layer error:...\""},
      {"readFloat", &q47net::readFloat,
       "handle: a message handle from writeStart or readStart | the number; 0 when the read fails (see readComplete) | "
       "Reads a float, 4 bytes of IEEE single precision. | a number never given as a message handle: "
       "\"[q47net::readValue] N is no message handle of a living connection\"; a socket failure: "
       "\"[TCPPeerSocket::Read] Socket layer error:...\""},
      {"readDouble", &q47net::readDouble,
       "handle: a message handle from writeStart or readStart | the number; 0 when the read fails (see readComplete) | "
       "Reads a double, 8 bytes of IEEE double precision. | a number never given as a message handle: "
       "\"[q47net::readValue] N is no message handle of a living connection\"; a socket failure: "
       "\"[TCPPeerSocket::Read] Socket layer error:...\""},
      {"eventOpen", &q47net::eventOpen,
       "code: a Network event's code | true for 0 | Tells whether the code is Open: a connection's socket was made (by "
       "a create function, or by an accept for the new connection)."},
      {"eventClose", &q47net::eventClose,
       "code: a Network event's code | true for 1 | Tells whether the code is Close: a connection's socket closed, by "
       "destroyConnection, by the peer or by an error (seen by a poll, or by a read, whose handler gets Close once it "
       "has returned)."},
      {"eventListen", &q47net::eventListen,
       "code: a Network event's code | true for 2 | Tells whether the code is Listen: a listener listens, or a UDP "
       "connection was bound to a port."},
      {"eventConnectRequest", &q47net::eventConnectRequest,
       "code: a Network event's code | true for 3 | Tells whether the code is ConnectRequest: a TCP peer's connection "
       "was made, or on a listener a caller waits to be accepted: published by every poll that finds one waiting, the "
       "worker's, checkAllConnections' and checkConnection's alike, until it is accepted. Two polls never serve one "
       "listener at once, yet one waiting caller may give several, so an accept that answers one may find nobody "
       "(nil)."},
      {"eventConnected", &q47net::eventConnected,
       "code: a Network event's code | true for 4 | Tells whether the code is Connected: published on every poll for "
       "each open peer connection that has room to write and nothing to read."},
      {"eventConnectDenied", &q47net::eventConnectDenied,
       "code: a Network event's code | true for 5 | Tells whether the code is ConnectDenied: a poll found the "
       "connection in an error state."},
      {"eventAcceptPassed", &q47net::eventAcceptPassed,
       "code: a Network event's code | true for 6 | Tells whether the code is AcceptPassed: acceptTCPConnectionRequest "
       "accepted a caller, published for the new connection."},
      {"eventAcceptDenied", &q47net::eventAcceptDenied,
       "code: a Network event's code | true for 7 | Tells whether the code is AcceptDenied: acceptTCPConnectionRequest "
       "accepted none, published for the id it was given."},
      {"eventDataAvailable", &q47net::eventDataAvailable,
       "code: a Network event's code | true for 8 | Tells whether the code is DataAvailable: on UDP a whole message "
       "has arrived, which readStart now reads (a poll announces up to 64 messages of a connection, the rest the "
       "polls after it); on TCP bytes wait to be read (published on each poll until they are, but bytes a read has "
       "failed on only once more has come). A TCP poll offers its "
       "handlers what has come, up to 16 KiB: there a read that would begin a message (the first after readStart or "
       "readComplete) beyond that share fails as if nothing more had come, and the next poll offers the rest, while a "
       "message begun within it reads on to its end. A handler that reads messages until a read fails thus leaves "
       "its script state free between polls however fast its peer sends; and once a poll's handlers have read a full "
       "share to its end (on UDP, taken 64 messages), the connection announces nothing for three times as long as "
       "they took (at most a quarter of init's resend timeout, and with their time within three quarters of it), "
       "however slow they are ([TCP: a message leaves whole, a handler reads a "
       "share](../guide/network.md#tcp-a-message-leaves-whole-a-handler-reads-a-share))."},
  };
  // The module object comes from this manager, so each script state gets its own map of ids and
  // its own init count, while the static table is shared by all of them. "Q47::q47net" is the
  // class name and "q47net" the name the script state knows the module by; the latter is also the
  // name the manager is asked for.
  BindScriptModule(manager->GetLuaState(), manager->Module<Q47::q47net>("q47net"), "Q47::q47net", "q47net", functions,
                   ScriptModuleText("Networking over IPv4: TCP listeners, TCP peers and UDP peers, each a connection "
                                    "named by an id of the script's choosing and belonging to the script state that "
                                    "made it; messages of typed values, written and read in the same order through the "
                                    "connection's message handle; the channel of recipients a UDP connection sends to; "
                                    "banned addresses; and Network events, which q47events:subscribeNetwork delivers "
                                    "as (connection id, code) and which the event functions here name. On UDP a "
                                    "message travels as packets of the host's own protocol: on a reliable connection "
                                    "each packet is acknowledged by every recipient and resent until it is (up to the "
                                    "retry limit of init), but messages are not ordered, and a message that loses a "
                                    "packet on an unreliable one never arrives. TCP is a stream, reliable and ordered. "
                                    "Connections are served by polls: once init has started the worker it polls them "
                                    "all each period, and without it only checkConnection and checkAllConnections do. "
                                    "Addresses are \"a.b.c.d\" or host names, with \":port\" where a port is meant. On TCP a message's values "
                                    "leave together at writeComplete, without the system's wait between short "
                                    "segments. The rules of connections, events, messages and their costs are on the guide's "
                                    "[Network](../guide/network.md) page; message handles are numbers of live "
                                    "objects ([Numbers of live objects](README.md#numbers-of-live-objects))."));
}
