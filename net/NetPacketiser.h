#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "core/threads/CriticalSection.h"
#include "net/IPAddress.h"
#include "net/NetArchive.h"
#include "net/NetPacket.h"

// The message layer of one connection. It owns the socket it wraps: on TCP
// the message bytes go through unchanged as a stream, a message's values
// gathered and sent together at writeComplete; on UDP each message is split
// into packets numbered from 1 under one stream id, and received packets are
// filed by sender and stream id until a message is whole, which is then
// announced with DataAvailable and becomes what reads take bytes from.
//
// Threads: the receiver runs on the polling thread, writers and readers on
// script threads, which serialise their own writes and reads. The table of
// received packets and the read source are guarded by the packetiser's lock,
// taken after no other network lock and never held while calling out.
class NetPacketiser : public NetArchive {
 public:
  // Throws for a null socket. The packet size is clamped to 64..1500.
  NetPacketiser(NetSocket* socket, uint16_t packetSize);
  ~NetPacketiser() override;

  const std::string& GetName() const override { return m_socket->GetName(); }
  void SetName(const std::string& name) override { m_socket->SetName(name); }
  using NetArchive::Write;
  int Write(const void* bytes, int count) override;
  int WriteTo(const void* bytes, int count, const IPAddress& address) override {
    return m_socket->WriteTo(bytes, count, address);
  }
  bool CanWrite() override { return true; }
  int Read(void* buffer, int count, IPAddress& sender, bool peek) override;
  int Read(void* buffer, int count, bool peek) override;
  using NetArchive::Read;
  bool HasUnreadBytes() override { return m_socket->HasUnreadBytes(); }
  uint32_t GetPendingDataSize() override { return m_socket->GetPendingDataSize(); }
  bool CanRead() override { return true; }
  void GetRemoteChannel(NetChannel& out) override { m_socket->GetRemoteChannel(out); }
  void SetRemoteChannel(const NetChannel& channel) override { m_socket->SetRemoteChannel(channel); }
  bool IsConnectionOriented() override { return m_socket->IsConnectionOriented(); }
  SOCKET GetHandle() override { return m_socket->GetHandle(); }
  void SetHandle(SOCKET handle) override { m_socket->SetHandle(handle); }
  SOCKET TakeHandle() override { return m_socket->TakeHandle(); }
  void OnReadable() override;
  IPAddress GetLocalAddress() override { return m_socket->GetLocalAddress(); }
  void setOpt(int option, bool value) override { m_socket->setOpt(option, value); }
  void SetBlocking(bool blocking) override { m_socket->SetBlocking(blocking); }
  bool IsReliable() override { return m_reliable.load(); }
  // A TCP connection stays reliable whatever is asked.
  void SetReliable(bool reliable) override;

  void writeStart();
  bool writeComplete();
  // On a stream: sends what a message left open has gathered, as the next
  // writeStart would (and the destructor does).
  void SendMessageLeftOpen();
  // Both begin a new message on a stream (see NetSocket::HoldReads). On a
  // stream a message is read whole or not at all: readComplete answering
  // false puts back every byte the message's reads took, for a later read
  // of it from its first value (see NetSocket::EndMessage).
  void readStart();
  bool readComplete();
  // Whether no read since readStart fell short, without ending the message.
  bool IsReadWhole();
  // A read that raised (no memory for its value, or for the script's copy
  // of it) has failed, and its message can no longer be read whole: on a
  // stream its bytes are put back and the connection ends.
  void AbandonRead();
  void NotifyMessageComplete(const IPAddress& sender, uint32_t streamId);

  NetSocket* GetSocket() const { return m_socket; }
  // The sender and stream id of the message reads take their bytes from.
  IPAddress GetReadSender();
  uint32_t GetReadStreamId();
  uint16_t GetPacketSize() const { return m_packetSize; }

  // The most messages one poll announces on a datagram connection.
  static constexpr int kAnnouncedMessages = 64;
  // The most a stream gathers of a message before it sends what it has.
  static constexpr size_t kGatherBytes = 64u << 10;
  // Bytes of received packets kept per connection, whole or not; beyond it
  // the oldest messages are dropped.
  static constexpr size_t kMaxStoredBytes = 32u << 20;
  // Finished messages remembered against late resends, at most.
  static constexpr size_t kMaxRememberedMessages = 65536;
  // What the table holds now, for tests and diagnostics.
  size_t GetStoredBytes();
  size_t GetStoredStreamCount();

 protected:
  uint64_t GetUnreadMessageSize() override;
  void SetReadFailed() override;
  bool HasWholeString() override;

 private:
  struct Stream {
    std::list<NetPacket> packets;  // ascending sequence numbers, each once
    uint64_t firstArrival = 0;
    uint64_t age = 0;  // its place in m_byAge
    bool complete = false;
  };
  using StreamKey = std::pair<IPAddress, uint32_t>;

  // False when the packet could not go and no pending copy will resend it.
  bool sendPacketToNetwork(bool last);
  int WriteStream(const void* bytes, int count);
  // Sends what the stream has gathered; the count that went.
  size_t SendGathered();
  // Each true when the handlers took a full share of a flood.
  bool AnnounceStream();
  bool ReceiveDatagrams();
  // Files the packet; true when it completed its message.
  bool FileLocked(const NetPacket& packet, const IPAddress& sender, uint64_t now);
  void ExpireLocked(uint64_t now);
  void EnforceLimitLocked(const StreamKey& keep);
  void DropStreamLocked(std::map<StreamKey, Stream>::iterator it);
  void AnnounceLocked(const StreamKey& key);

  // Writer state: only the writing thread touches it.
  uint32_t m_writeStreamId;
  uint32_t m_sequence = 0;
  NetPacket m_outgoing;
  bool m_writeError = false;
  std::atomic<bool> m_reliable;
  // On a stream: between writeStart and writeComplete, and the bytes of the
  // message gathered meanwhile.
  bool m_inMessage = false;
  std::string m_gathered;

  // Receiver state, under m_tableLock.
  CCriticalSection m_tableLock{ELockRank::kNetPacketiser};
  StreamKey m_readSource;
  bool m_readError = false;
  std::map<StreamKey, Stream> m_streams;
  // Messages announced lately, and in the order they were (with the time): a
  // late resend of one of their packets must not be filed again.
  std::set<StreamKey> m_completed;
  std::deque<std::pair<uint64_t, StreamKey>> m_completedOrder;
  size_t m_storedBytes = 0;
  // The streams in the order their first packet came, oldest first.
  std::map<uint64_t, StreamKey> m_byAge;
  uint64_t m_nextAge = 0;

  NetSocket* m_socket;
  uint16_t m_packetSize;
  // Lets a receiver whose listener deleted this object notice it.
  std::shared_ptr<std::atomic<bool>> m_alive;
  // The clock's time before which the receiver announces nothing.
  std::atomic<uint64_t> m_restUntil{0};
};
