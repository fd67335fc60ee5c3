// The network's costs against the dependency called directly, in one run:
// packet CRCs against zlib's crc32, one-packet messages through two
// packetisers (plain and reliable) against raw UDP datagrams of the same
// size on loopback, and a message round trip against a raw datagram one.
// Then TCP through q47net as a script drives it, against a plain loopback
// socket pair doing the same: 2,000,000 values written in messages of 20 to
// a plain reader, 2,000,000 values read from a plain writer, and the round
// trip of a request answered by a message of 1, 2 or 20 values (medians).
// The script answers from its Network handler, which the worker runs at its
// next poll (every millisecond); the plain side from a thread waiting in
// its receive. Last, q47host runs flood_frames.q47script, whose window of
// 60 frames a second reads a flood of 500,000 ints that the bench writes:
// its frames a second meanwhile against those just before, the share of its
// frames a flood leaves it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

#include "NetTestSupport.h"
#include "host/script/ScriptManager.h"
#include "net/NetPacketManager.h"
#include "net/NetPacketiser.h"
#include "platform/Sockets.h"

namespace {

using Clock = std::chrono::steady_clock;

// Gives the seconds since start on the steady clock, so a change of the system time cannot distort
// a figure. Callers scale the result to ns, us or ms themselves.
double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Reads every announced message whole.
class Reader : public CEventListener<CNetworkEvent> {
 public:
  // The size must be the length of the messages the other side sends, since OnEvent asks for
  // exactly that many bytes each time.
  Reader(NetPacketiser& packetiser, int size)
      : CEventListener<CNetworkEvent>(true, 0), m_packetiser(packetiser), m_buffer(size) {}
  // Detaches here, not later, because the buffer and the reference that OnEvent uses are gone once
  // this destructor has finished.
  ~Reader() override { Detach(); }
  bool OnEvent(const CNetworkEvent& event) override {
    // Both sides of a PacketiserPair have a Reader, so an event for the other side's socket is
    // declined here and left to its own reader.
    if (event.code != CNetworkEvent::kDataAvailable || event.socket != m_packetiser.GetSocket()) return false;
    m_packetiser.readStart();
    m_packetiser.Read(m_buffer.data(), static_cast<int>(m_buffer.size()), false);
    // A message counts only when the whole read succeeded. PacketiserPair::Receive watches this
    // count to learn that a message has come.
    if (m_packetiser.readComplete()) ++messages;
    return true;
  }
  int messages = 0;

 private:
  NetPacketiser& m_packetiser;
  std::vector<char> m_buffer;
};

// Two non-blocking datagram sockets on loopback, the direct side of the UDP figures. Each one's
// port is kept so that either end can send to the other.
struct RawPair {
  RawPair() {
    for (Platform::SocketHandle& socket : sockets) {
      socket = Platform::OpenSocket(Platform::SocketKind::kDatagram);
      // Binding to port 0 lets the system pick a free port, which LocalAddress then reads back.
      // The pointer difference below is the socket's index, 0 or 1, so that the port lands in the
      // matching slot.
      Platform::Bind(socket, nettest::Loopback(), 0);
      Platform::SetNonBlocking(socket, true);
      uint32_t address;
      Platform::LocalAddress(socket, address, ports[&socket - sockets]);
    }
  }
  ~RawPair() {
    for (Platform::SocketHandle socket : sockets) Platform::CloseSocket(socket);
  }
  void Send(int from, const std::vector<char>& bytes) {
    Platform::SendTo(sockets[from], bytes.data(), static_cast<int>(bytes.size()), nettest::Loopback(),
                     ports[1 - from]);
  }
  // Spins until a datagram arrives, as the socket never blocks, so the figure holds no time for
  // waking a sleeping thread. Call it only after a Send from the other end.
  void Receive(int at, std::vector<char>& buffer) {
    uint32_t address;
    uint16_t port;
    while (Platform::RecvFrom(sockets[at], buffer.data(), static_cast<int>(buffer.size()), false, address, port) < 0) {
    }
  }
  Platform::SocketHandle sockets[2];
  uint16_t ports[2];
};

// Two packetisers on loopback sockets, each with the other as its remote channel and a Reader that
// takes its messages. Everything runs on the calling thread: nothing is received until Receive
// drives OnReadable.
struct PacketiserPair {
  PacketiserPair(bool reliable, int size) {
    for (int i = 0; i < 2; ++i) {
      inner[i] = new nettest::LoopbackSocket("bench");
      side[i] = new NetPacketiser(inner[i], 576);
      side[i]->SetReliable(reliable);
      reader[i] = new Reader(*side[i], size);
    }
    // A second loop, because each side needs the address of the other's socket and both sockets
    // must exist by then.
    for (int i = 0; i < 2; ++i) {
      NetChannel channel;
      channel.Add(inner[1 - i]->GetAddress());
      side[i]->SetRemoteChannel(channel);
    }
  }
  // Each reader goes before its packetiser, to which it holds a reference.
  ~PacketiserPair() {
    for (int i = 0; i < 2; ++i) {
      delete reader[i];
      delete side[i];
    }
  }
  void Send(int from, const std::vector<char>& bytes) {
    side[from]->writeStart();
    side[from]->Write(bytes.data(), static_cast<int>(bytes.size()));
    side[from]->writeComplete();
  }
  // Remembers the count of messages and polls until it grows. A call of OnReadable that completes
  // no message, for instance one that finds nothing yet, simply leads to another. The message must
  // already have been sent, as nothing else runs on this thread meanwhile.
  void Receive(int at) {
    int before = reader[at]->messages;
    while (reader[at]->messages == before) side[at]->OnReadable();
  }
  nettest::LoopbackSocket* inner[2];
  NetPacketiser* side[2];
  Reader* reader[2];
};

// Both figures must already be in the given unit. The ratio is ours over direct, so 3 us against 2
// us prints 1.50 and anything above 1 is the cost added over the direct way.
void Report(const char* what, double ours, double direct, const char* unit) {
  std::printf("%-44s %10.3f %s  direct %10.3f %s  ratio %.2f\n", what, ours, unit, direct, unit, ours / direct);
}

void UdpFigures() {
  NetPacketManager* manager = GetNetPacketManager();
  const int kCrcRounds = 200000;
  NetPacket packet(576);
  // 559 bytes of data and the packet's 17 bytes of header fill the 576 bytes exactly.
  std::vector<uint8_t> data(559, 0x5A);
  packet.Write(data.data(), 559);
  // Gathers every checksum and is printed at the end, so the compiler cannot drop the loops as
  // having no effect.
  uint32_t sink = 0;
  Clock::time_point start = Clock::now();
  for (int i = 0; i < kCrcRounds; ++i) {
    // A new sequence number each time changes the packet, so that no checksum can be carried over
    // from the round before. The zlib loop does the same and so bears the same extra cost.
    packet.SetSequenceNumber(static_cast<uint32_t>(i));
    sink += packet.ComputeCrc();
  }
  double ours = Seconds(start);
  start = Clock::now();
  for (int i = 0; i < kCrcRounds; ++i) {
    packet.SetSequenceNumber(static_cast<uint32_t>(i));
    sink += static_cast<uint32_t>(::crc32(0, packet.GetBytes(), static_cast<uInt>(packet.GetWireSize())));
  }
  double direct = Seconds(start);
  Report("packet CRC (576 bytes)", ours * 1e9 / kCrcRounds, direct * 1e9 / kCrcRounds, "ns");

  const int kMessages = 20000;
  const int kSize = 558;  // one packet of 575 bytes
  // The raw datagram is 558 + 17 = 575 bytes, as long as the packet that carries the message, so
  // both sides move the same number of bytes.
  std::vector<char> message(kSize, 'm'), datagram(kSize + 17, 'd'), buffer(2048);
  {
    RawPair raw;
    start = Clock::now();
    // Sends and receives strictly in turn, so at most one datagram is waiting and the socket's
    // buffer cannot overflow.
    for (int i = 0; i < kMessages; ++i) {
      raw.Send(0, datagram);
      raw.Receive(1, buffer);
    }
    direct = Seconds(start);
  }
  // The raw time measured above serves as the direct figure for both the plain and the reliable
  // run.
  for (bool reliable : {false, true}) {
    PacketiserPair pair(reliable, kSize);
    start = Clock::now();
    for (int i = 0; i < kMessages; ++i) {
      pair.Send(0, message);
      pair.Receive(1);
      // Side 0 only sends in this loop and so never calls Receive. Without this poll nothing would
      // take in what side 1 sends back.
      if (reliable) pair.side[0]->OnReadable();  // the acknowledgement
    }
    ours = Seconds(start);
    Report(reliable ? "reliable one-packet message, per message" : "one-packet message, per message",
           ours * 1e6 / kMessages, direct * 1e6 / kMessages, "us");
    // Shows whether the acknowledgements kept up with the 20,000 messages sent.
    if (reliable) std::printf("  %zu packets still unacknowledged\n", manager->GetPendingCount());
  }

  const int kRoundTrips = 10000;
  std::vector<char> ping(16, 'p');
  {
    // Here the raw datagrams are the bare 16 bytes, without room for a packet header, so the ratio
    // includes what the header costs.
    RawPair raw;
    start = Clock::now();
    for (int i = 0; i < kRoundTrips; ++i) {
      raw.Send(0, ping);
      raw.Receive(1, buffer);
      raw.Send(1, ping);
      raw.Receive(0, buffer);
    }
    direct = Seconds(start);
  }
  {
    PacketiserPair pair(true, 16);
    start = Clock::now();
    for (int i = 0; i < kRoundTrips; ++i) {
      // Each side receives in its turn, so its OnReadable calls also take in what the other sent
      // back and no separate poll is needed here.
      pair.Send(0, ping);
      pair.Receive(1);
      pair.Send(1, ping);
      pair.Receive(0);
    }
    ours = Seconds(start);
  }
  Report("reliable round trip", ours * 1e6 / kRoundTrips, direct * 1e6 / kRoundTrips, "us");
  std::printf("(checksum sink %u)\n", sink);
}

// --- TCP

using Platform::SocketHandle;

// Plain blocking use of the platform's never-waiting calls.
void SendAll(SocketHandle socket, const char* bytes, size_t count) {
  // A send may take only part of the bytes. The pointer and the count move on by what was taken,
  // and the loop waits for the socket to become writable when nothing was.
  while (count > 0) {
    int sent = Platform::Send(socket, bytes, static_cast<int>(count));
    if (sent > 0) {
      bytes += sent;
      count -= static_cast<size_t>(sent);
    } else {
      Platform::WaitForSocket(socket, true, 1000);
    }
  }
}

// Returns as soon as some bytes are there, which may be fewer than count. Zero means that the
// other end has closed; a negative result means nothing yet, so it waits for the socket to become
// readable and tries again.
size_t ReceiveSome(SocketHandle socket, char* buffer, size_t count) {
  for (;;) {
    int received = Platform::Recv(socket, buffer, static_cast<int>(count), false);
    if (received > 0) return static_cast<size_t>(received);
    if (received == 0) return 0;
    Platform::WaitForSocket(socket, false, 1000);
  }
}

// Fills the buffer with exactly count bytes, over several receives if need be. False means the
// peer closed first, and the buffer may then be partly filled.
bool ReceiveAll(SocketHandle socket, char* buffer, size_t count) {
  while (count > 0) {
    size_t received = ReceiveSome(socket, buffer, count);
    if (received == 0) return false;
    buffer += received;
    count -= received;
  }
  return true;
}

// A listening TCP socket on a loopback port of the system's choosing. The port is read back after
// binding, for the connecting side to use.
struct PlainListener {
  PlainListener() {
    socket = Platform::OpenSocket(Platform::SocketKind::kStream);
    Platform::Bind(socket, nettest::Loopback(), 0);
    Platform::Listen(socket, 4);
    uint32_t address;
    Platform::LocalAddress(socket, address, port);
  }
  ~PlainListener() { Platform::CloseSocket(socket); }
  // Waits until a caller is there, then returns its socket, which the receiver of it must close.
  // Turning delay off matters for the round trips: small replies would otherwise be held back to
  // be joined with later ones.
  SocketHandle Accept() {
    uint32_t address;
    uint16_t callerPort;
    for (;;) {
      SocketHandle accepted = Platform::Accept(socket, address, callerPort);
      if (accepted != Platform::kInvalidSocket) {
        Platform::SetSocketOption(accepted, Platform::SocketOption::kNoDelay, true);
        return accepted;
      }
      Platform::WaitForSocket(socket, false, 1000);
    }
  }
  SocketHandle socket;
  uint16_t port = 0;
};

// Two plain connected sockets, each sending without delay.
struct PlainPair {
  PlainPair() {
    sockets[0] = Platform::OpenSocket(Platform::SocketKind::kStream);
    // Connects before accepting, on one thread: the listener is a member and so already listening,
    // and its queue holds the connection until Accept takes it.
    Platform::Connect(sockets[0], nettest::Loopback(), listener.port);
    Platform::SetSocketOption(sockets[0], Platform::SocketOption::kNoDelay, true);
    sockets[1] = listener.Accept();
  }
  ~PlainPair() {
    for (SocketHandle socket : sockets) Platform::CloseSocket(socket);
  }
  PlainListener listener;
  SocketHandle sockets[2];
};

const int kValues = 2000000;
const int kValuesPerMessage = 20;
// 8,000,000 bytes, the amount at which ReadValues stops.
const size_t kValueBytes = size_t(kValues) * 4;

// Reads the values as little-endian ints until all have come; their sum.
long long ReadValues(SocketHandle socket) {
  std::vector<char> buffer(65536);
  long long sum = 0;
  size_t total = 0, carried = 0;
  while (total < kValueBytes) {
    // Receives behind the bytes carried over from the last round. At most 3 are carried, so there
    // is always room left in the buffer.
    size_t received = ReceiveSome(socket, buffer.data() + carried, buffer.size() - carried);
    if (received == 0) break;
    total += received;
    // Rounds down to whole ints, as a receive may end inside one. With 1 byte carried and 10
    // received, 11 / 4 * 4 gives 8: two ints are summed and the last 3 bytes move to the front for
    // the next round.
    size_t whole = (carried + received) / 4 * 4;
    for (size_t i = 0; i < whole; i += 4) {
      int32_t value;
      std::memcpy(&value, buffer.data() + i, 4);
      sum += value;
    }
    carried = carried + received - whole;
    std::memmove(buffer.data(), buffer.data() + whole, carried);
  }
  return sum;
}

void Run(CScriptManager& manager, const std::string& code) {
  manager.RunScriptBuffer(code.data(), code.size(), "bench");
}

// Takes its own copy to sort. With an even count it returns the upper of the two middle values: of
// 200 times, the one at index 100.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// WriteValues sends 1 to perMessage in each message. ReadValues takes one int per read; when
// readComplete fails, the int had not fully come, so it waits in checkConnection and starts the
// read again without counting it. OnNet answers requests until a read fails, since several may
// have come by the time it runs.
const char* kScript = R"(
function WriteValues(count, perMessage)
  for m = 1, count / perMessage do
    local h = q47net:writeStart("out")
    for i = 1, perMessage do q47net:writeInt(h, i) end
    q47net:writeComplete(h)
  end
end

function ReadValues(count)
  local h = q47net:readStart("in")
  local sum, got = 0, 0
  while got < count do
    local value = q47net:readInt(h)
    if q47net:readComplete(h) then
      sum, got = sum + value, got + 1
    else
      q47net:checkConnection("in", -1)
      h = q47net:readStart("in")
    end
  end
  readSum = sum
end

-- Each 4-byte request n is answered by a message of n values (2: a short
-- and an int).
function OnNet(id, code)
  if id ~= "echo" or not q47net:eventDataAvailable(code) then return end
  local h = q47net:readStart(id)
  local n = q47net:readInt(h)
  while q47net:readComplete(h) do
    local w = q47net:writeStart(id)
    if n == 2 then
      q47net:writeShort(w, 2)
      q47net:writeInt(w, 2)
    else
      for i = 1, n do q47net:writeInt(w, i) end
    end
    q47net:writeComplete(w)
    n = q47net:readInt(h)
  end
end
)";

// Must match what OnNet writes: a reply of 2 values is a short and an int, 2 + 4 = 6 bytes, while
// 1 gives 4 and 20 gives 80, the size of the reply buffers below.
size_t ReplySize(int values) { return values == 2 ? 6 : size_t(values) * 4; }

void TcpFigures() {
  CScriptManager manager;
  Run(manager, kScript);
  // Each message holds 1 to 20, which add up to 210, and there are 100,000 messages, so the sum is
  // 21,000,000.
  const long long expectedSum = (long long)(kValues / kValuesPerMessage) * (kValuesPerMessage * (kValuesPerMessage + 1) / 2);

  // Writing: a script's messages through q47net, a plain socket's sends.
  double ours, direct;
  {
    PlainListener sink;
    Run(manager, "q47net:createTCPPeer('out', '127.0.0.1', " + std::to_string(sink.port) + ")");
    SocketHandle reader = sink.Accept();
    long long sum = 0;
    Clock::time_point start = Clock::now();
    // Reads on a second thread while the script writes, as the sockets cannot be counted on to
    // hold 8,000,000 bytes. The time is taken after the join, so it covers delivery and not just
    // the handing over.
    std::thread reading([&] { sum = ReadValues(reader); });
    Run(manager, "WriteValues(" + std::to_string(kValues) + ", " + std::to_string(kValuesPerMessage) + ")");
    reading.join();
    ours = Seconds(start);
    Run(manager, "q47net:destroyConnection('out')");
    Platform::CloseSocket(reader);
    if (sum != expectedSum) std::printf("  values read wrong: sum %lld\n", sum);
  }
  {
    PlainPair pair;
    long long sum = 0;
    Clock::time_point start = Clock::now();
    std::thread reading([&] { sum = ReadValues(pair.sockets[1]); });
    char message[kValuesPerMessage * 4];
    // Builds each message anew, value by value, since the script also writes its values one at a
    // time. The same ReadValues reads both sides' bytes.
    for (int m = 0; m < kValues / kValuesPerMessage; ++m) {
      for (int i = 0; i < kValuesPerMessage; ++i) {
        int32_t value = i + 1;
        std::memcpy(message + 4 * i, &value, 4);
      }
      SendAll(pair.sockets[0], message, sizeof message);
    }
    reading.join();
    direct = Seconds(start);
    if (sum != expectedSum) std::printf("  values read wrong: sum %lld\n", sum);
  }
  Report("2,000,000 values written, messages of 20", ours, direct, "s");

  // Reading: a plain writer's bytes taken value by value by a script.
  std::vector<char> values(kValueBytes);
  // Filled before either clock starts, so that neither side's time includes making the values.
  // Both sides send the same bytes.
  for (int i = 0; i < kValues; ++i) {
    int32_t value = i % 1000;
    std::memcpy(values.data() + 4 * size_t(i), &value, 4);
  }
  {
    PlainListener source;
    Run(manager, "q47net:createTCPPeer('in', '127.0.0.1', " + std::to_string(source.port) + ")");
    SocketHandle writer = source.Accept();
    Clock::time_point start = Clock::now();
    // Writes from a second thread, because SendAll would otherwise wait for room that only the
    // script's reading can make.
    std::thread writing([&] { SendAll(writer, values.data(), values.size()); });
    Run(manager, "ReadValues(" + std::to_string(kValues) + ")");
    writing.join();
    ours = Seconds(start);
    Run(manager, "q47net:destroyConnection('in')");
    Platform::CloseSocket(writer);
  }
  {
    PlainPair pair;
    Clock::time_point start = Clock::now();
    std::thread writing([&] { SendAll(pair.sockets[0], values.data(), values.size()); });
    ReadValues(pair.sockets[1]);
    writing.join();
    direct = Seconds(start);
  }
  Report("2,000,000 values read", ours, direct, "s");

  // Round trips: the peer sends without delay; the script answers from its
  // Network handler on the worker, which polls every millisecond.
  const int kTrips = 200;
  Run(manager, "q47events:subscribeNetwork('OnNet') q47net:init(1, 5000, 10, false)");
  PlainListener echoes;
  Run(manager, "q47net:createTCPPeer('echo', '127.0.0.1', " + std::to_string(echoes.port) + ")");
  SocketHandle peer = echoes.Accept();
  PlainPair pair;
  bool answering = true;
  // The plain side answers as the script does.
  std::thread answerer([&] {
    int32_t n;
    // The reply's bytes stay zero: the asking side checks no values and only counts the bytes that
    // ReplySize gives.
    char reply[80] = {};
    while (answering && ReceiveAll(pair.sockets[1], reinterpret_cast<char*>(&n), 4))
      SendAll(pair.sockets[1], reply, ReplySize(n));
  });
  for (int values : {1, 2, 20}) {
    std::vector<double> times[2];
    // Side 0 is answered by the script and side 1 by the plain thread. The same loop times both,
    // and times is indexed the same way.
    SocketHandle sockets[2] = {peer, pair.sockets[0]};
    for (int side = 0; side < 2; ++side) {
      char reply[80];
      int32_t request = values;
      // The first 20 trips are run but not kept, so that settling in does not weigh on the median.
      // The other 200 are stored in milliseconds.
      for (int trip = 0; trip < kTrips + 20; ++trip) {
        Clock::time_point start = Clock::now();
        SendAll(sockets[side], reinterpret_cast<char*>(&request), 4);
        ReceiveAll(sockets[side], reply, ReplySize(values));
        if (trip >= 20) times[side].push_back(Seconds(start) * 1e3);
      }
    }
    char what[64];
    std::snprintf(what, sizeof what, "round trip, reply of %d value%s (median)", values, values == 1 ? "" : "s");
    Report(what, Median(times[0]), Median(times[1]), "ms");
  }
  answering = false;
  Platform::CloseSocket(pair.sockets[0]);
  answerer.join();
  Platform::CloseSocket(peer);
  Run(manager, "q47net:destroy()");
}

// q47host's frames during a flood: the script prints the figures, the lines
// that tell of frames.
void FloodFrames() {
  // Passed to the script on its command line and used below for the size of the flood, 2,000,000
  // bytes, so both ends agree on the amount.
  const int kFloodValues = 500000;
  // Changes to the script's folder first, so that its bare file name is found there.
  const std::string command = std::string("cd '") + Q47_BENCH_NET_DIR + "' && '" + Q47_HOST +
                              "' flood_frames.q47script " + std::to_string(kFloodValues);
  FILE* host = popen(command.c_str(), "r");
  if (host == nullptr) return;
  char line[256];
  unsigned port = 0;
  while (port == 0 && std::fgets(line, sizeof line, host) != nullptr) std::sscanf(line, "PORT %u", &port);
  // Still zero when the output ended without a PORT line, and then there is nothing to connect to.
  if (port == 0) {
    std::printf("frames a second in a flood: q47host did not start\n");
    pclose(host);
    return;
  }
  SocketHandle peer = Platform::OpenSocket(Platform::SocketKind::kStream);
  Platform::Connect(peer, nettest::Loopback(), static_cast<uint16_t>(port));
  std::vector<char> values(size_t(kFloodValues) * 4);
  for (int i = 0; i < kFloodValues; ++i) std::memcpy(values.data() + 4 * size_t(i), &i, 4);
  char go[4];
  // The 4 bytes from the script are its signal to begin; their content is not looked at. The flood
  // is held back until then, which leaves the script time to count its undisturbed frames.
  if (ReceiveAll(peer, go, sizeof go)) SendAll(peer, values.data(), values.size());
  // Reads on to the end of the output, so the host cannot block on a full pipe, and passes on only
  // the lines that mention frames.
  while (std::fgets(line, sizeof line, host) != nullptr)
    if (std::strstr(line, "frames") != nullptr) std::fputs(line, stdout);
  // Waits for the host to exit. The socket is closed only afterwards, so the connection stays open
  // for as long as the host runs.
  pclose(host);
  Platform::CloseSocket(peer);
}

}  // namespace

int main() {
  UdpFigures();
  TcpFigures();
  FloodFrames();
  return 0;
}
