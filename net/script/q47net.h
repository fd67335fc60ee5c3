#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptModule.h"
#include "script/LuaState.h"

class NetChannel;
class NetSocket;
class NetPacketiser;
class CCriticalSection;

namespace Q47 {

// A string read from a message, already the script's own value: made while
// the read could still fail for want of memory for it.
struct ReceivedText {
  LuaHandle value;
};

// The script module q47net: the network started and stopped, TCP listeners,
// TCP peers and UDP peers under ids of the script's choosing, channels,
// bans, polls, and typed messages on peer connections.
//
// Locks: the module lock (one per process) guards every module object's
// table and the message-handle registry, and is held only for table work:
// never while a Network event is published, a script function is called or
// a poll waits. Each connection has two message locks of its own, one held
// by one reading call at a time, the other by one writing call at a time
// (and by channel changes), so that a write waiting for its peer to take
// bytes holds up no read of the connection. Order: module lock, then a
// message lock, then the network's own locks.
class q47net : public CScriptModule {
 public:
  explicit q47net(CScriptManager* manager);
  ~q47net() override;

  bool init(int period, int resendTimeout, int retryLimit, bool quiet);
  bool isInitialised();
  void destroy();
  void addBannedIP(const char* pattern);
  void removeBannedIP(const char* pattern);
  bool isIPBanned(const char* address);
  void clearBanList();
  void forEachBan(const char* function);
  bool connectionExists(const char* id);
  bool connectionActive(const char* id);
  LuaHandle getLocalAddress(const char* id);
  bool checkConnection(const char* id, int timeout);
  bool checkAllConnections(int ignored);
  void setConnectionBlocking(const char* id, bool blocking);
  void cancelBlockingCall(const char* id);
  bool isConnectionReliable(const char* id);
  void setConnectionReliable(const char* id, bool reliable);
  unsigned getAmountOfPendingData(const char* id);
  void destroyConnection(const char* id);
  void destroyAllConnections();
  void forEachConnection(const char* function);
  void addAddress(const char* id, const char* address);
  bool isAddressInChannel(const char* id, const char* address);
  int getNumberOfAddressesInChannel(const char* id);
  void removeAddress(const char* id, const char* address);
  void clearChannel(const char* id);
  void forEachAddressInChannel(const char* id, const char* function);
  LuaHandle createTCPListener(const char* id, const char* address, int port, int maximumConnections);
  LuaHandle acceptTCPConnectionRequest(const char* listenerId, const char* id);
  LuaHandle createTCPPeer(const char* id, const char* address, int port);
  LuaHandle createUDPPeer(const char* id, const char* address, int port, int packetSize);

  int writeStart(const char* id);
  bool writeComplete(int handle);
  bool writeString(int handle, const char* value);
  bool writeBool(int handle, bool value);
  bool writeChar(int handle, int value);
  bool writeShort(int handle, int value);
  bool writeInt(int handle, int value);
  bool writeLong(int handle, int value);
  bool writeFloat(int handle, float value);
  bool writeDouble(int handle, double value);
  int readStart(const char* id);
  LuaHandle readIPAddress(int handle);
  unsigned readGroupID(int handle);
  bool readComplete(int handle);
  ReceivedText readString(int handle);
  bool readBool(int handle);
  int readChar(int handle);
  int readShort(int handle);
  int readInt(int handle);
  int readLong(int handle);
  float readFloat(int handle);
  double readDouble(int handle);

  bool eventOpen(int code) { return code == 0; }
  bool eventClose(int code) { return code == 1; }
  bool eventListen(int code) { return code == 2; }
  bool eventConnectRequest(int code) { return code == 3; }
  bool eventConnected(int code) { return code == 4; }
  bool eventConnectDenied(int code) { return code == 5; }
  bool eventAcceptPassed(int code) { return code == 6; }
  bool eventAcceptDenied(int code) { return code == 7; }
  bool eventDataAvailable(int code) { return code == 8; }

  // One connection: its socket (a listener, or a peer's packetiser) shared
  // with calls working on it outside the module lock, its message locks and
  // its message handle (0 for a listener).
  struct Connection {
    std::shared_ptr<NetSocket> socket;
    std::shared_ptr<CCriticalSection> readLock;
    std::shared_ptr<CCriticalSection> writeLock;
    int handle = 0;
    NetPacketiser* packetiser = nullptr;
  };

 private:
  Connection Find(const std::string& id);
  Connection FindByHandle(int handle, const char* function);
  // As FindByHandle, but no connection (no socket) for the handle of one
  // destroyed since: a read or write of it fails as on a closed one.
  Connection FindUnlessGone(int handle, const char* function);
  Connection StartMessage(const char* id, const char* function);
  // Takes the connection out of the table and closes it; its socket object
  // goes when the last call using it is done.
  void Remove(const std::string& id);
  static void Close(const Connection& connection);
  LuaHandle Store(const std::string& id, std::shared_ptr<NetSocket> socket, NetPacketiser* packetiser);
  LuaHandle Text(const std::string& text) const;
  LuaHandle Nil() const;
  static NetChannel ChannelOf(const Connection& connection);
  template <class Change>
  void ChangeChannel(const char* id, Change change);
  template <class T, class Give>
  auto ReadValue(int handle, Give give) -> decltype(give(T()));
  template <class T>
  T ReadValue(int handle);
  template <class Write>
  bool WriteValue(int handle, Write write);

  std::map<std::string, Connection> m_connections;
  int m_initCount = 0;
};

}  // namespace Q47

template <>
struct ScriptResult<Q47::ReceivedText> {
  static constexpr const char* kScriptType = "string";
  static void Push(lua_State* L, const Q47::ReceivedText& text) { ScriptPushHandle(L, text.value); }
};

// Registers Q47::q47net into the manager's script state (global "q47net").
void RegisterNetModule(CScriptManager* manager);
