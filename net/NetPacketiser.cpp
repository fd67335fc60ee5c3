#include "net/NetPacketiser.h"

#include <algorithm>

#include "core/EventKinds.h"
#include "core/LogManager.h"
#include "core/Q47Error.h"
#include "net/NetClock.h"
#include "net/NetPacketManager.h"

namespace {

NetSocket* CheckSocket(NetSocket* socket) {
  if (socket == nullptr) throw CQ47Error("[NetPacketiser::NetPacketiser] NetSocket not specified.");
  return socket;
}

constexpr uint16_t kReceivePacketCapacity = 576;

}  // namespace

NetPacketiser::NetPacketiser(NetSocket* socket, uint16_t packetSize)
    : m_writeStreamId(0),
      m_reliable(CheckSocket(socket)->IsReliable()),
      m_readSource(IPAddress(0, 0), 0),
      m_socket(socket),
      m_packetSize(std::clamp(packetSize, NetPacket::kMinCapacity, NetPacket::kMaxCapacity)),
      m_alive(std::make_shared<std::atomic<bool>>(true)) {
  m_writeStreamId = Net_NextStreamId();
  m_outgoing = NetPacket(m_packetSize);
}

NetPacketiser::~NetPacketiser() {
  SendMessageLeftOpen();
  *m_alive = false;
  if (NetPacketManager* manager = NetPacketManager::GetExisting()) manager->Forget(this);
  // The inner socket's own going away closes it (Close names the inner
  // socket) and drops its pending packets.
  delete m_socket;
}

// A message left without writeComplete goes as its values would have gone
// one by one: the peer has it.
void NetPacketiser::SendMessageLeftOpen() {
  try {
    SendGathered();
  } catch (const CQ47Error& error) {
    GetLogManagerInstance()->Write("[ERROR] %s", error.what());
  }
}

void NetPacketiser::SetReliable(bool reliable) { m_reliable = m_socket->IsReliable() || reliable; }

// --- writing

void NetPacketiser::writeStart() {
  // What an unfinished message gathered belongs to the stream already.
  SendGathered();
  m_writeError = false;
  m_writeStreamId = Net_NextStreamId();
  m_sequence = 0;
  m_outgoing = NetPacket(m_packetSize);
  m_inMessage = true;
}

bool NetPacketiser::writeComplete() {
  m_inMessage = false;
  if (m_socket->IsReliable()) {
    SendGathered();
    return !m_writeError;
  }
  if (!m_writeError && !sendPacketToNetwork(true)) m_writeError = true;
  return !m_writeError;
}

int NetPacketiser::Write(const void* bytes, int count) {
  if (count <= 0) return 0;
  if (m_socket->IsReliable()) return WriteStream(bytes, count);
  // A packet that could not go ended the message: what follows would reach
  // the peer as a message with a hole, which can never complete.
  if (m_writeError) return 0;
  const uint8_t* source = static_cast<const uint8_t*>(bytes);
  int written = 0;
  while (written < count) {
    int remaining = count - written;
    uint16_t space = m_outgoing.GetFreeSpace();
    if (remaining < space) {
      m_outgoing.Write(source + written, static_cast<uint16_t>(remaining));
      written += remaining;
    } else {
      m_outgoing.Write(source + written, space);
      written += space;
      if (!sendPacketToNetwork(false)) {
        m_writeError = true;
        break;
      }
    }
  }
  if (written < count) m_writeError = true;
  return written;
}

// A message's values gather and leave together at writeComplete: one send
// for the message, and no value of it waits for the acknowledgement of the
// one before. Outside a message each value leaves as it is written, and a
// message larger than the gathering leaves in parts. A value's result is
// what of it was taken; a part that could not go fails the message.
int NetPacketiser::WriteStream(const void* bytes, int count) {
  // A closed connection takes nothing, gathered or not.
  if (!m_socket->CanWrite()) {
    m_writeError = true;
    return 0;
  }
  const size_t size = static_cast<size_t>(count);
  if (m_gathered.size() + size > kGatherBytes) {
    const size_t gathered = m_gathered.size();
    if (SendGathered() < gathered) return 0;
  }
  if (size > kGatherBytes) {
    int written = m_socket->Write(bytes, count);
    if (written < count) m_writeError = true;
    return std::max(written, 0);
  }
  const size_t before = m_gathered.size();
  m_gathered.append(static_cast<const char*>(bytes), size);
  if (m_inMessage) return count;
  const size_t sent = SendGathered();
  return static_cast<int>(std::min(sent - std::min(sent, before), size));
}

size_t NetPacketiser::SendGathered() {
  if (m_gathered.empty()) return 0;
  const int written = m_socket->Write(m_gathered.data(), static_cast<int>(m_gathered.size()));
  const size_t sent = static_cast<size_t>(std::max(written, 0));
  if (sent < m_gathered.size()) m_writeError = true;
  m_gathered.clear();
  return sent;
}

bool NetPacketiser::sendPacketToNetwork(bool last) {
  if (m_socket->IsReliable()) return true;
  if (m_reliable.load())
    m_outgoing.SetFlag(NetPacket::kReliable);
  else
    m_outgoing.ResetFlag(NetPacket::kReliable);
  if (last)
    m_outgoing.SetFlag(NetPacket::kLastPacket);
  else
    m_outgoing.ResetFlag(NetPacket::kLastPacket);
  m_outgoing.ResetFlag(NetPacket::kAcknowledgement);
  m_outgoing.SetStreamId(m_writeStreamId);
  m_outgoing.SetSequenceNumber(++m_sequence);
  bool kept = false;
  int sent = GetNetPacketManager()->Send(m_outgoing, *m_socket, &kept);
  bool whole = sent == static_cast<int>(m_outgoing.GetWireSize());
  // Sending the same packet again would go on for ever on a channel without
  // recipients; a packet that a pending copy will resend is as good as sent.
  m_outgoing = NetPacket(m_packetSize);
  if (whole || kept) return true;
  GetLogManagerInstance()->Write("[NetPacketiser::sendPacketToNetwork] Failed to write the packet data to the network");
  return false;
}

// --- receiving

// After handlers that read to the end of a poll's share of a flood, a
// connection announces nothing for three times as long as they took:
// however slow the handlers (a sanitizer build's, say, on a busy machine),
// a flood leaves the script state free three quarters of the time. A rest
// takes nothing from the system either, so it lasts at most a quarter of
// the resend timeout, and neither do the handlers once they are past the
// message they began: the two together last at most three quarters of it
// (handlers that took that long leave no rest), so that a peer's write
// waiting meanwhile (for a handler that read one large message, say) sees
// its bytes move before its timeout unless the handlers alone outlast it.
void NetPacketiser::OnReadable() {
  const uint64_t start = Net_GetTimeMs();
  if (start < m_restUntil.load()) return;
  std::shared_ptr<std::atomic<bool>> alive = m_alive;
  const bool flooded = m_socket->IsReliable() ? AnnounceStream() : ReceiveDatagrams();
  // A listener may have destroyed the connection.
  if (!flooded || !*alive) return;
  const uint64_t end = Net_GetTimeMs();
  NetPacketManager* manager = NetPacketManager::GetExisting();
  const uint64_t most = (manager != nullptr ? manager->GetResendTimeout() : 5000) / 4;
  const uint64_t took = std::min(end - start, 3 * most);
  m_restUntil = end + std::min({3 * took, most, 3 * most - took});
}

bool NetPacketiser::AnnounceStream() {
  // A stream that has ended is readable for ever: the receiver closes it
  // (and Close is published) instead of announcing data that will never
  // come.
  if (!m_socket->ReceiveArrivals()) return false;
  // A connection the peer has reset has no peer address any more, but its
  // last bytes are read all the same.
  IPAddress peer(0, 0);
  try {
    NetChannel channel;
    m_socket->GetRemoteChannel(channel);
    if (!channel.IsEmpty()) peer = channel[0];
  } catch (const CQ47Error&) {
  }
  // The handlers read what this poll received; the rest is the next
  // poll's, so that a flood leaves the script state time between them.
  bool usedUp;
  {
    struct Hold {
      NetSocket* socket;
      std::shared_ptr<std::atomic<bool>> alive;
      ~Hold() {
        if (*alive) socket->HoldReads(false);
      }
    } hold{m_socket, m_alive};
    m_socket->HoldReads(true);
    NotifyMessageComplete(peer, m_writeStreamId);
    if (!*hold.alive) return false;
    usedUp = m_socket->WasShareUsedUp();
  }
  // The end a read met is told once the handler that read has returned.
  if (!m_socket->HasEnded()) return usedUp;
  m_socket->Close();
  return false;
}

bool NetPacketiser::ReceiveDatagrams() {
  NetPacketManager* manager = GetNetPacketManager();
  std::shared_ptr<std::atomic<bool>> alive = m_alive;
  uint64_t now = Net_GetTimeMs();
  {
    CScopedLock lock(m_tableLock);
    ExpireLocked(now);
  }
  NetPacket packet(kReceivePacketCapacity);
  IPAddress sender;
  // The handlers of a poll's messages hold the script state one after the
  // other: past a bound the rest wait in the socket for the next poll, so
  // that a flood leaves the script state time between polls.
  int announced = 0;
  while (announced < kAnnouncedMessages) {
    NetPacketManager::ReceiveResult result = manager->Receive(packet, *m_socket, sender);
    if (result == NetPacketManager::ReceiveResult::kEmpty) break;
    if (result == NetPacketManager::ReceiveResult::kDropped) continue;
    // Acknowledgements were settled by the packet manager.
    if (packet.GetFlag(NetPacket::kAcknowledgement)) continue;
    bool complete;
    {
      CScopedLock lock(m_tableLock);
      complete = FileLocked(packet, sender, now);
    }
    if (!complete) continue;
    m_socket->Publish(CNetworkEvent::kDataAvailable);
    ++announced;
    // A listener may have destroyed the connection.
    if (!*alive) break;
  }
  return announced == kAnnouncedMessages;
}

bool NetPacketiser::FileLocked(const NetPacket& packet, const IPAddress& sender, uint64_t now) {
  StreamKey key(sender, packet.GetStreamId());
  // A late resend of a message already announced: acknowledged, not filed.
  if (m_completed.count(key) != 0) return false;
  auto found = m_streams.find(key);
  if (found == m_streams.end()) {
    found = m_streams.emplace(key, Stream()).first;
    found->second.firstArrival = now;
    found->second.age = m_nextAge++;
    m_byAge.emplace(found->second.age, key);
  }
  std::list<NetPacket>& packets = found->second.packets;
  uint32_t sequence = packet.GetSequenceNumber();
  auto it = std::find_if(packets.begin(), packets.end(),
                         [sequence](const NetPacket& filed) { return filed.GetSequenceNumber() >= sequence; });
  // A packet filed twice would keep its message from ever completing, or
  // double its bytes.
  if (it != packets.end() && it->GetSequenceNumber() == sequence) return false;
  packets.insert(it, packet);
  m_storedBytes += sizeof(NetPacket);
  const NetPacket& last = packets.back();
  if (last.GetFlag(NetPacket::kLastPacket) && packets.size() == last.GetSequenceNumber()) {
    found->second.complete = true;
    m_completed.insert(key);
    m_completedOrder.emplace_back(now, key);
    if (m_completedOrder.size() > kMaxRememberedMessages) {
      m_completed.erase(m_completedOrder.front().second);
      m_completedOrder.pop_front();
    }
    AnnounceLocked(key);
    return true;
  }
  EnforceLimitLocked(key);
  return false;
}

void NetPacketiser::AnnounceLocked(const StreamKey& key) {
  // Reads only ever reach the latest message: the earlier one's unread bytes
  // would stay for nothing.
  if (m_readSource != key) {
    auto previous = m_streams.find(m_readSource);
    if (previous != m_streams.end()) DropStreamLocked(previous);
  }
  m_readSource = key;
}

void NetPacketiser::NotifyMessageComplete(const IPAddress& sender, uint32_t streamId) {
  {
    CScopedLock lock(m_tableLock);
    AnnounceLocked(StreamKey(sender, streamId));
  }
  m_socket->Publish(CNetworkEvent::kDataAvailable);
}

void NetPacketiser::DropStreamLocked(std::map<StreamKey, Stream>::iterator it) {
  m_storedBytes -= it->second.packets.size() * sizeof(NetPacket);
  m_byAge.erase(it->second.age);
  m_streams.erase(it);
}

// A message whose packets stopped coming before the sender's resends ran out
// will never complete; a finished one cannot come again after that.
void NetPacketiser::ExpireLocked(uint64_t now) {
  NetPacketManager* manager = NetPacketManager::GetExisting();
  uint64_t window = manager != nullptr ? manager->GetResendWindowMs() : 55000;
  for (auto it = m_streams.begin(); it != m_streams.end();) {
    auto next = std::next(it);
    if (!it->second.complete && now - it->second.firstArrival > window) DropStreamLocked(it);
    it = next;
  }
  while (!m_completedOrder.empty() && now - m_completedOrder.front().first > window) {
    m_completed.erase(m_completedOrder.front().second);
    m_completedOrder.pop_front();
  }
}

void NetPacketiser::EnforceLimitLocked(const StreamKey& keep) {
  while (m_storedBytes > kMaxStoredBytes && !m_byAge.empty()) {
    auto oldest = m_byAge.begin();
    if (oldest->second == keep && m_byAge.size() > 1) ++oldest;
    auto victim = m_streams.find(oldest->second);
    GetLogManagerInstance()->Write(
        "[NetPacketiser::OnReadable] Too much unfinished message data; dropped a message from %s",
        victim->first.first.GetDottedIPAddress().c_str());
    DropStreamLocked(victim);
  }
}

// --- reading

// A message read without readComplete is done with as it was read: whole,
// its bytes are gone, and otherwise they are there to be read again.
void NetPacketiser::readStart() {
  bool whole;
  {
    CScopedLock lock(m_tableLock);
    whole = !m_readError;
    m_readError = false;
  }
  m_socket->EndMessage(whole);
}

bool NetPacketiser::readComplete() {
  const bool whole = IsReadWhole();
  m_socket->EndMessage(whole);
  return whole;
}

bool NetPacketiser::IsReadWhole() {
  CScopedLock lock(m_tableLock);
  return !m_readError;
}

void NetPacketiser::AbandonRead() {
  SetReadFailed();
  m_socket->AbandonMessage();
}

void NetPacketiser::SetReadFailed() {
  CScopedLock lock(m_tableLock);
  m_readError = true;
}

// A stream's string is taken whole or left whole for a later read: its count
// and its bytes may still be on their way.
bool NetPacketiser::HasWholeString() {
  if (!m_socket->IsReliable()) return true;
  unsigned char count[4];
  if (!m_socket->HasArrived(4) || m_socket->Read(count, 4, true) != 4) return false;
  uint64_t size = 0;
  for (int i = 3; i >= 0; --i) size = size << 8 | count[i];
  return m_socket->HasArrived(4 + size);
}

// A stream's reads need not learn their sender each time.
int NetPacketiser::Read(void* buffer, int count, bool peek) {
  if (!m_socket->IsReliable()) {
    IPAddress sender;
    return Read(buffer, count, sender, peek);
  }
  int read = m_socket->Read(buffer, count, peek);
  if (count > 0 && read < count && !peek) SetReadFailed();
  return read;
}

int NetPacketiser::Read(void* buffer, int count, IPAddress& sender, bool peek) {
  if (m_socket->IsReliable()) {
    int read = m_socket->Read(buffer, count, sender, peek);
    if (count > 0 && read < count && !peek) SetReadFailed();
    return read;
  }
  uint8_t* target = static_cast<uint8_t*>(buffer);
  CScopedLock lock(m_tableLock);
  sender = m_readSource.first;
  int done = 0;
  auto found = m_streams.find(m_readSource);
  if (found != m_streams.end()) {
    std::list<NetPacket>& packets = found->second.packets;
    while (done < count && !packets.empty()) {
      NetPacket& first = packets.front();
      uint16_t unread = first.GetUnreadSize();
      if (count - done > unread) {
        first.Read(target + done, unread);
        done += unread;
        packets.pop_front();
        m_storedBytes -= sizeof(NetPacket);
      } else {
        first.Read(target + done, static_cast<uint16_t>(count - done));
        done = count;
      }
    }
  }
  if (count > 0 && done < count) m_readError = true;
  return done;
}

uint64_t NetPacketiser::GetUnreadMessageSize() {
  // A stream has no message bound: its strings are read as they come.
  if (m_socket->IsReliable()) return UINT64_MAX;
  CScopedLock lock(m_tableLock);
  auto found = m_streams.find(m_readSource);
  if (found == m_streams.end()) return 0;
  uint64_t unread = 0;
  for (const NetPacket& packet : found->second.packets) unread += packet.GetUnreadSize();
  return unread;
}

IPAddress NetPacketiser::GetReadSender() {
  CScopedLock lock(m_tableLock);
  return m_readSource.first;
}

uint32_t NetPacketiser::GetReadStreamId() {
  CScopedLock lock(m_tableLock);
  return m_readSource.second;
}

size_t NetPacketiser::GetStoredBytes() {
  CScopedLock lock(m_tableLock);
  return m_storedBytes;
}

size_t NetPacketiser::GetStoredStreamCount() {
  CScopedLock lock(m_tableLock);
  return m_streams.size();
}
