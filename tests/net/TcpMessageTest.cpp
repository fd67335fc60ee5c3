#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <set>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/NetClock.h"
#include "net/NetPacketManager.h"
#include "net/NetPacketiser.h"
#include "net/NetTestSupport.h"
#include "net/TCPSocket.h"
#include "platform/Sockets.h"
#include "support/Wait.h"

// A namespace of its own: its short names (Value, Text) would meet the
// runtime's in a unity batch.
namespace tcpmessagetest {
namespace {

using nettest::NetworkEventRecorder;

// A plain loopback TCP socket of the test's own on one end, and on the other
// a connection the listener accepted, wrapped in its message layer.
class RawPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetNetPacketManager();
    ASSERT_TRUE(listener.Listen("127.0.0.1", 0));
    raw = Platform::OpenSocket(Platform::SocketKind::kStream);
    ASSERT_EQ(0, Platform::Connect(raw, nettest::Loopback(), listener.GetLocalAddress().GetPort()));
    // Each part leaves as it is sent, not when the one before is acknowledged.
    Platform::SetSocketOption(raw, Platform::SocketOption::kNoDelay, true);
    Platform::WaitForSocket(listener.GetHandle(), false, 2000);
    accepted = new TCPPeerSocket("accepted");
    ASSERT_TRUE(listener.Accept(*accepted));
    near = std::make_unique<NetPacketiser>(accepted, 576);
  }
  void TearDown() override {
    near.reset();
    Platform::CloseSocket(raw);
  }
  void SendRaw(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      int result = Platform::Send(raw, bytes.data() + sent, static_cast<int>(bytes.size() - sent));
      if (result > 0)
        sent += static_cast<size_t>(result);
      else
        Platform::WaitForSocket(raw, true, 1000);
    }
  }
  // Waits until the system holds bytes for the accepted connection.
  void WaitForBytes() { Platform::WaitForSocket(accepted->GetHandle(), false, 5000); }

  TCPListeningSocket listener{"listener"};
  Platform::SocketHandle raw = Platform::kInvalidSocket;
  TCPPeerSocket* accepted = nullptr;
  std::unique_ptr<NetPacketiser> near;
};

// --- a message cut at every byte offset

enum class Kind { kChar, kShort, kInt, kFloat, kDouble, kBool, kString };

struct Value {
  Kind kind;
  double number;
  std::string text;
};

Value Number(Kind kind, double number) { return Value{kind, number, std::string()}; }
Value Text(const std::string& text) { return Value{Kind::kString, 0, text}; }

void Append(std::string& bytes, uint64_t bits, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(bits >> (8 * i)));
}

// The message's bytes as the network archive writes them.
std::string Encode(const std::vector<Value>& values) {
  std::string bytes;
  for (const Value& value : values) {
    switch (value.kind) {
      case Kind::kChar: Append(bytes, static_cast<uint8_t>(static_cast<int>(value.number)), 1); break;
      case Kind::kShort: Append(bytes, static_cast<uint16_t>(static_cast<int>(value.number)), 2); break;
      case Kind::kInt: Append(bytes, static_cast<uint32_t>(static_cast<int>(value.number)), 4); break;
      case Kind::kBool: Append(bytes, value.number != 0, 1); break;
      case Kind::kFloat: {
        float single = static_cast<float>(value.number);
        uint32_t bits;
        std::memcpy(&bits, &single, 4);
        Append(bytes, bits, 4);
        break;
      }
      case Kind::kDouble: {
        uint64_t bits;
        std::memcpy(&bits, &value.number, 8);
        Append(bytes, bits, 8);
        break;
      }
      case Kind::kString:
        Append(bytes, value.text.size(), 4);
        bytes += value.text;
        break;
    }
  }
  return bytes;
}

template <class T>
double ReadNumber(NetPacketiser& reader) {
  T value = T();
  reader.Read(value);
  return static_cast<double>(value);
}

// Reads one value of the kind as a script's read function does.
Value ReadOne(NetPacketiser& reader, Kind kind) {
  switch (kind) {
    case Kind::kChar: return Number(kind, static_cast<signed char>(ReadNumber<char>(reader)));
    case Kind::kShort: return Number(kind, ReadNumber<short>(reader));
    case Kind::kInt: return Number(kind, ReadNumber<int>(reader));
    case Kind::kFloat: return Number(kind, ReadNumber<float>(reader));
    case Kind::kDouble: return Number(kind, ReadNumber<double>(reader));
    case Kind::kBool: return Number(kind, ReadNumber<bool>(reader));
    case Kind::kString: return Text(reader.ReadString());
  }
  return Value{};
}

// The guide's handler: reads the messages that have come, each value in
// turn, and stops at the first readComplete that answers false: the rest
// comes with a later poll.
class GuideHandler : public CEventListener<CNetworkEvent> {
 public:
  GuideHandler(NetPacketiser& reader, const std::vector<Value>& shape)
      : CEventListener<CNetworkEvent>(true, 0), m_reader(reader), m_shape(shape) {}
  ~GuideHandler() override { Detach(); }
  bool OnEvent(const CNetworkEvent& event) override {
    if (event.code != CNetworkEvent::kDataAvailable || event.socket != m_reader.GetSocket()) return false;
    m_reader.readStart();
    for (;;) {
      std::vector<Value> values;
      for (const Value& value : m_shape) values.push_back(ReadOne(m_reader, value.kind));
      if (!m_reader.readComplete()) break;
      messages.push_back(values);
    }
    ++announced;
    return true;
  }
  std::vector<std::vector<Value>> messages;
  int announced = 0;

 private:
  NetPacketiser& m_reader;
  std::vector<Value> m_shape;
};

bool SameValues(const std::vector<Value>& a, const std::vector<Value>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].text != b[i].text) return false;
    double expected = b[i].kind == Kind::kFloat ? static_cast<float>(b[i].number) : b[i].number;
    if (a[i].number != expected) return false;
  }
  return true;
}

std::string Pattern(size_t size) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 23);
  return text;
}

// Wide characters, as UTF-8: "Grüße aus 東京".
const char* const kWideText = "Gr\xC3\xBC\xC3\x9F" "e aus \xE6\x9D\xB1\xE4\xBA\xAC";

struct CutCase {
  const char* name;
  std::vector<Value> values;
  size_t stride;  // every cut point up to the end, this far apart
};

// Each message is sent in two parts, cut at every byte offset in turn: the
// first part, a poll whose handler finds it unfinished, then the rest and
// polls until the message is read. Every message must be read whole, once,
// with its own values, however it was cut; the stream stays in step from one
// to the next.
TEST_F(RawPeerTest, AMessageCutAnywhereIsReadWholeWithTheGuidesPattern) {
  const std::vector<CutCase> cases = {
      {"int, string, int", {Number(Kind::kInt, 7), Text("hello"), Number(Kind::kInt, 9)}, 1},
      {"every kind",
       {Number(Kind::kChar, -5), Number(Kind::kShort, -2), Number(Kind::kInt, 123456), Number(Kind::kFloat, 0.25),
        Number(Kind::kDouble, -2.5), Number(Kind::kBool, 1), Text(""), Text(kWideText), Number(Kind::kInt, -1)},
       1},
      {"a large string within a poll's share",
       {Number(Kind::kInt, 1), Text(Pattern(5000)), Number(Kind::kFloat, 1.5), Text("tail")},
       1},
      // Past the share the handlers of a poll begin no further message, and
      // the connection rests a while after each: here the cuts go in strides,
      // and at every byte around the values' edges.
      {"strings past a poll's share and what a read takes at once",
       {Number(Kind::kInt, 2), Text(Pattern(300000)), Text(Pattern(TCPPeerSocket::kAnnouncedBytes + 5)),
        Number(Kind::kInt, -2)},
       4099},
  };
  for (const CutCase& test : cases) {
    SCOPED_TRACE(test.name);
    GuideHandler handler(*near, test.values);
    const std::string bytes = Encode(test.values);
    std::set<size_t> cuts;
    for (size_t cut = 1; cut < bytes.size(); cut += test.stride) cuts.insert(cut);
    size_t edge = 0;
    for (const Value& value : test.values) {
      for (size_t at = edge > 5 ? edge - 5 : 1; at < edge + 10 && at < bytes.size(); ++at) cuts.insert(at);
      edge += Encode({value}).size();
    }
    for (size_t cut = bytes.size() > 8 ? bytes.size() - 8 : 1; cut < bytes.size(); ++cut) cuts.insert(cut);
    for (size_t cut : cuts) {
      const size_t before = handler.messages.size();
      const int announced = handler.announced;
      SendRaw(bytes.substr(0, cut));
      WaitForBytes();
      ASSERT_TRUE(TestSupport::WaitUntil([&] {
        near->OnReadable();
        return handler.announced > announced;
      })) << "cut at " << cut;
      ASSERT_EQ(before, handler.messages.size()) << "a message read before it was whole, cut at " << cut;
      SendRaw(bytes.substr(cut));
      ASSERT_TRUE(TestSupport::WaitUntil([&] {
        near->OnReadable();
        return handler.messages.size() > before;
      })) << "cut at " << cut;
      ASSERT_EQ(before + 1, handler.messages.size()) << "cut at " << cut;
      ASSERT_TRUE(SameValues(handler.messages.back(), test.values)) << "cut at " << cut;
    }
  }
  EXPECT_NE(INVALID_SOCKET, accepted->GetHandle());
}

// A read that fails takes nothing: the next read of the message starts at
// its first value again, a string's count included.
TEST_F(RawPeerTest, AFailedReadPutsTheMessageBack) {
  const std::string bytes = Encode({Number(Kind::kInt, 7), Text("hello"), Number(Kind::kInt, 9)});
  SendRaw(bytes.substr(0, 10));
  WaitForBytes();
  near->readStart();
  int value = 0;
  EXPECT_TRUE(near->Read(value));
  EXPECT_EQ(7, value);
  EXPECT_EQ("", near->ReadString());
  // The message has failed: its later reads fail too, and take nothing.
  value = 0;
  EXPECT_FALSE(near->Read(value));
  EXPECT_FALSE(near->readComplete());
  SendRaw(bytes.substr(10));
  WaitForBytes();
  near->readStart();
  EXPECT_TRUE(near->Read(value));
  EXPECT_EQ(7, value);
  EXPECT_EQ("hello", near->ReadString());
  EXPECT_TRUE(near->Read(value));
  EXPECT_EQ(9, value);
  EXPECT_TRUE(near->readComplete());
  // A message ended without readComplete is taken as it was read.
  SendRaw(Encode({Number(Kind::kInt, 11), Number(Kind::kInt, 12)}));
  WaitForBytes();
  near->readStart();
  EXPECT_TRUE(near->Read(value));
  EXPECT_EQ(11, value);
  near->readStart();
  EXPECT_TRUE(near->Read(value));
  EXPECT_EQ(12, value);
  EXPECT_TRUE(near->readComplete());
}

// A read that meets the end of the stream fails; the connection closes, and
// Close is published, once the handler that read has returned.
TEST_F(RawPeerTest, TheEndAReadMeetsIsToldAfterItsHandler) {
  struct Handler : CEventListener<CNetworkEvent> {
    Handler(NetPacketiser& reader, NetworkEventRecorder& events)
        : CEventListener<CNetworkEvent>(true, 0), reader(reader), events(events) {}
    ~Handler() override { Detach(); }
    bool OnEvent(const CNetworkEvent& event) override {
      if (event.code != CNetworkEvent::kDataAvailable) return false;
      reader.readStart();
      text = reader.ReadString();
      closesWithin = events.Count(reader.GetSocket(), CNetworkEvent::kClose);
      whole = reader.readComplete();
      return true;
    }
    NetPacketiser& reader;
    NetworkEventRecorder& events;
    std::string text = "unread";
    int closesWithin = -1;
    bool whole = true;
  };
  NetworkEventRecorder events;
  Handler handler(*near, events);
  SendRaw(std::string("\x05\x00\x00\x00he", 6));
  Platform::CloseSocket(raw);
  raw = Platform::kInvalidSocket;
  WaitForBytes();
  ASSERT_TRUE(TestSupport::WaitUntil([&] {
    near->OnReadable();
    return accepted->GetHandle() == INVALID_SOCKET;
  }));
  EXPECT_EQ("", handler.text);
  EXPECT_FALSE(handler.whole);
  EXPECT_EQ(0, handler.closesWithin);
  EXPECT_EQ(1, events.Count(accepted, CNetworkEvent::kClose));
}

// A message waits whole in its connection up to the most a connection keeps,
// each string's four count bytes included: the longest string as a
// message's first value, and after an int, is read whole by the guide's
// handler however it comes; one byte more closes the connection, and no
// value of it is read.
TEST_F(RawPeerTest, TheLongestStringAMessageTakesIsReadWholeAndOneMoreByteCloses) {
  const size_t most = TCPPeerSocket::kMaxValueBytes;
  struct Case {
    const char* name;
    std::vector<Value> before;
    size_t length;
    bool whole;
  };
  const std::vector<Case> cases = {
      {"first value, the longest", {}, most - 4, true},
      {"after an int, the longest", {Number(Kind::kInt, 3)}, most - 8, true},
      {"after an int, one byte more", {Number(Kind::kInt, 3)}, most - 7, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<Value> shape = test.before;
    shape.push_back(Text(std::string(test.length, 'L')));
    GuideHandler handler(*near, shape);
    // Sends until the bytes are all gone or the connection has ended.
    std::thread sender([&] {
      const std::string bytes = Encode(shape);
      size_t sent = 0;
      while (sent < bytes.size()) {
        int result = Platform::Send(raw, bytes.data() + sent, static_cast<int>(bytes.size() - sent));
        if (result <= 0 && Platform::LastSocketError() != Platform::kWsaEWouldBlock) break;
        if (result > 0) sent += static_cast<size_t>(result);
      }
    });
    TestSupport::WaitUntil([&] {
      near->OnReadable();
      return !handler.messages.empty() || accepted->GetHandle() == INVALID_SOCKET;
    });
    sender.join();
    if (test.whole) {
      ASSERT_EQ(1u, handler.messages.size());
      EXPECT_TRUE(SameValues(handler.messages.front(), shape));
      EXPECT_NE(INVALID_SOCKET, accepted->GetHandle());
    } else {
      EXPECT_TRUE(handler.messages.empty());
      EXPECT_EQ(INVALID_SOCKET, accepted->GetHandle());
    }
  }
}

// --- writes that wait while the peer reads, on a thread of their own or
// the peer's

using TcpWriteTest = RawPeerTest;

// Sets the resend timeout, which bounds how long a write waits for its peer
// to take bytes, for the test's life.
struct MoveTimeout {
  explicit MoveTimeout(uint32_t ms) {
    GetNetPacketManager()->Start(INT_MAX, ms, 10);
    GetNetPacketManager()->Stop();
  }
  ~MoveTimeout() {
    GetNetPacketManager()->Start(INT_MAX, 5000, 10);
    GetNetPacketManager()->Stop();
  }
};

// A peer that takes bytes a step at a time, far slower than the write. A
// step takes 32 KiB pieces until more of the write's bytes have come across,
// which the writer sees as its queue shrinking (the system lets bytes follow
// only once the reader has freed enough room, which may take several
// pieces), but at most four: a busy machine may deliver the bytes late, and
// the steps must not take the whole write before its timeout has passed.
class SlowPeer {
 public:
  // The handle is read at each step: the fixture opens it after making this.
  SlowPeer(const Platform::SocketHandle& raw, size_t total) : m_raw(raw), m_total(total) {}
  // Whether the step saw bytes come across.
  bool Step() {
    const size_t before = Arrived();
    for (int piece = 0; piece < 4 && taken < m_total; ++piece) {
      const size_t got = Take(32u << 10);
      if (got == 0) {
        ended = true;
        return false;
      }
      taken += got;
      if (Arrived() > before) return true;
    }
    return false;
  }
  void Drain() {
    while (taken < m_total) {
      const size_t got = Take(1u << 20);
      if (got == 0) return;
      taken += got;
    }
  }
  size_t taken = 0;
  bool ended = false;

 private:
  // Takes up to `count` bytes, waiting for the first; 0 at the end, or
  // once the connection has broken.
  size_t Take(size_t count) {
    std::vector<char> buffer(count);
    for (;;) {
      int got = Platform::Recv(m_raw, buffer.data(), static_cast<int>(count), false);
      if (got >= 0) return static_cast<size_t>(got);
      if (Platform::LastSocketError() != Platform::kWsaEWouldBlock) return 0;
      Platform::WaitForSocket(m_raw, false, 1000);
    }
  }
  size_t Arrived() {
    uint32_t pending = 0;
    Platform::PendingBytes(m_raw, pending);
    return taken + pending;
  }
  const Platform::SocketHandle& m_raw;
  size_t m_total;
};

// A 16 MiB string written in one message to a slow peer that reads on a
// thread of its own.
class SlowPeerWriteTest : public TcpWriteTest {
 protected:
  // Whether the write went whole; `started` and `ended` tell when it ran.
  bool WriteWhile(const std::function<void()>& read) {
    started = Net_GetTimeMs();
    std::thread reader(read);
    near->writeStart();
    const bool written = near->Write(text) && near->writeComplete();
    ended = Net_GetTimeMs();
    reader.join();
    return written;
  }
  const std::string text = Pattern(16u << 20);
  SlowPeer peer{raw, text.size() + 4};
  uint64_t started = 0, ended = 0;
};

// The peer takes a step every 50 ms until the write has lasted longer than
// its timeout: it goes on for as long as bytes move, whatever the system says
// of room, and completes once the peer reads on. The steps' pace is far
// inside the timeout, so a reader held back by a busy machine still moves
// bytes in time, and the pacing ends by the clock, not by a count of steps,
// so the write outlasts its timeout however fast or slow the steps are.
TEST_F(SlowPeerWriteTest, AWriteWaitsForAsLongAsItsPeerTakesBytes) {
  const uint32_t timeoutMs = 2000;
  MoveTimeout timeout(timeoutMs);
  EXPECT_TRUE(WriteWhile([&] {
    while (Net_GetTimeMs() - started < timeoutMs + timeoutMs / 4 && !peer.ended) {
      peer.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    peer.Drain();
  }));
  EXPECT_GT(ended - started, timeoutMs);
  EXPECT_EQ(text.size() + 4, peer.taken);
  EXPECT_NE(INVALID_SOCKET, accepted->GetHandle());
}

// A peer that takes a step and then nothing more: the write gives up, short,
// and closes the connection, but only once the timeout has passed since the
// bytes last moved: after the step began, where it saw bytes come across, or
// else (bytes delivered late, or a reader held back until the write had
// given up) after the write began.
TEST_F(SlowPeerWriteTest, AWriteGivesUpOnceItsPeerHasTakenNothingForTheTimeout) {
  const uint32_t timeoutMs = 500;
  MoveTimeout timeout(timeoutMs);
  uint64_t lastMoved = 0;
  EXPECT_FALSE(WriteWhile([&] {
    const uint64_t stepped = Net_GetTimeMs();
    lastMoved = peer.Step() ? stepped : started;
  }));
  EXPECT_GE(ended, lastMoved + timeoutMs);
  EXPECT_LT(peer.taken, text.size() + 4);
  EXPECT_EQ(INVALID_SOCKET, accepted->GetHandle());
}

// A write waiting for its peer to take bytes holds up neither the
// connection's reads nor its polls, and a close wakes it: it ends at once,
// short, and the handle goes only after it.
TEST_F(TcpWriteTest, AWriteWaitingForRoomLeavesReadsFreeAndACloseEndsIt) {
  MoveTimeout timeout(20000);
  const std::string text = Pattern(32u << 20);
  std::atomic<bool> writing{true};
  bool written = true;
  std::thread writer([&] {
    near->writeStart();
    written = near->Write(text) && near->writeComplete();
    writing = false;
  });
  // The peer takes nothing, so the write cannot end once it is under way;
  // meanwhile the peer sends.
  ASSERT_TRUE(TestSupport::WaitUntil([&] {
    uint32_t arrived = 0;
    return Platform::PendingBytes(raw, arrived) == 0 && arrived > 4;
  }));
  SendRaw(Encode({Number(Kind::kInt, 42)}));
  WaitForBytes();
  GuideHandler handler(*near, {Number(Kind::kInt, 0)});
  ASSERT_TRUE(TestSupport::WaitUntil([&] {
    near->OnReadable();
    return !handler.messages.empty();
  }));
  EXPECT_EQ(42, handler.messages[0][0].number);
  EXPECT_TRUE(writing.load());
  NetworkEventRecorder events;
  EXPECT_TRUE(accepted->Close());
  writer.join();
  EXPECT_FALSE(written);
  EXPECT_EQ(1, events.Count(accepted, CNetworkEvent::kClose));
}

// A connection rests after handlers that read a flood's full share, taking
// nothing from the system meanwhile, for at most a quarter of the resend
// timeout, and no longer than leaves their time and the rest together
// within three quarters of it: after handlers that took that long it does
// not rest at all, or with a full rest after them a peer's write would see
// no byte move for its whole timeout.
TEST_F(TcpWriteTest, AHandlerAsLongAsThreeQuartersOfTheResendTimeoutLeavesNoRestAfterIt) {
  MoveTimeout timeout(800);
  const uint64_t threeQuarters = 800 * 3 / 4;
  struct SlowHandler : CEventListener<CNetworkEvent> {
    explicit SlowHandler(NetPacketiser& reader) : CEventListener<CNetworkEvent>(true, 0), reader(reader) {}
    ~SlowHandler() override { Detach(); }
    bool OnEvent(const CNetworkEvent& event) override {
      if (event.code != CNetworkEvent::kDataAvailable || event.socket != reader.GetSocket()) return false;
      const uint64_t entered = Net_GetTimeMs();
      reader.readStart();
      for (;;) {
        int value = 0;
        reader.Read(value);
        if (!reader.readComplete()) break;
        ++read;
      }
      ++announced;
      while (Net_GetTimeMs() - entered < busyMs) std::this_thread::yield();
      return true;
    }
    NetPacketiser& reader;
    uint64_t busyMs = 0;
    int read = 0;
    int announced = 0;
  } handler(*near);
  std::string flood;
  for (int n = 0; n < 3 * static_cast<int>(TCPPeerSocket::kAnnouncedBytes) / 4; ++n)
    flood += Encode({Number(Kind::kInt, n)});
  SendRaw(flood);
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return accepted->GetPendingDataSize() >= flood.size(); }));
  handler.busyMs = threeQuarters;
  near->OnReadable();
  ASSERT_EQ(1, handler.announced);
  EXPECT_EQ(static_cast<int>(TCPPeerSocket::kAnnouncedBytes / 4), handler.read);
  handler.busyMs = 0;
  near->OnReadable();
  EXPECT_EQ(2, handler.announced);
  EXPECT_EQ(static_cast<int>(2 * TCPPeerSocket::kAnnouncedBytes / 4), handler.read);
}

}  // namespace
}  // namespace tcpmessagetest
