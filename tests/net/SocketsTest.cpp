#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/LogCapture.h"
#include "core/Q47Error.h"
#include "net/BannedAddressList.h"
#include "net/NetPacketManager.h"
#include "net/NetPacketiser.h"
#include "net/NetTestSupport.h"
#include "net/TCPSocket.h"
#include "net/UDPSocket.h"
#include "platform/Clock.h"
#include "support/Wait.h"

namespace {

using nettest::NetworkEventRecorder;

// A port nobody listens on any more.
uint16_t FreePort() {
  TCPListeningSocket listener("probe");
  listener.Listen("127.0.0.1", 0);
  return listener.GetLocalAddress().GetPort();
}

// A loopback address of this test process's own, drawn at random from
// 127.47.0.0/16. Datagram sockets share their ports (they reuse addresses),
// so one bound where another process's socket already is would share its
// datagrams; on an address nobody else uses a free port stays ours.
const std::string& OwnLoopback() {
  static const std::string address = [] {
    std::random_device random;
    const unsigned bits = random();
    return "127.47." + std::to_string((bits >> 8) & 255) + "." + std::to_string(1 + bits % 254);
  }();
  return address;
}

// A listener on an ephemeral loopback port and the peers connected to it.
class TcpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetNetPacketManager();
    ASSERT_TRUE(listener.Listen("127.0.0.1", 0));
    port = listener.GetLocalAddress().GetPort();
  }
  // Connects a caller and asks the listener to accept it.
  bool Call(TCPPeerSocket& caller, TCPPeerSocket& accepted) {
    EXPECT_TRUE(caller.Connect("127.0.0.1", port));
    Platform::WaitForSocket(listener.GetHandle(), false, 2000);
    return listener.Accept(accepted);
  }
  // Whether the caller's connection was ended by the other side: a poll's
  // receiver finds the end and closes it.
  static bool EndedByPeer(TCPPeerSocket& caller) {
    Platform::WaitForSocket(caller.GetHandle(), false, 2000);
    caller.ReceiveArrivals();
    return caller.GetHandle() == INVALID_SOCKET;
  }

  TCPListeningSocket listener{"listener"};
  uint16_t port = 0;
};

TEST_F(TcpTest, ListenConnectAcceptPublishTheirEvents) {
  NetworkEventRecorder events;
  TCPPeerSocket caller("caller"), accepted("accepted");
  ASSERT_TRUE(Call(caller, accepted));
  EXPECT_EQ(1, events.Count(&caller, CNetworkEvent::kOpen));
  EXPECT_EQ(1, events.Count(&caller, CNetworkEvent::kConnectRequest));
  EXPECT_EQ(1, events.Count(&accepted, CNetworkEvent::kOpen));
  EXPECT_EQ(1, events.Count(&accepted, CNetworkEvent::kAcceptPassed));
  EXPECT_EQ(1u, listener.GetAcceptedCount());
  NetChannel peer;
  accepted.GetRemoteChannel(peer);
  EXPECT_EQ(caller.GetLocalAddress(), peer[0]);
  // The peer cannot change; the same one is no change.
  EXPECT_NO_THROW(accepted.SetRemoteChannel(peer));
  NetChannel other;
  other.Add(IPAddress("10.0.0.1", 1));
  EXPECT_THROW(accepted.SetRemoteChannel(other), CQ47Error);
  // Nothing waiting: the accept is denied.
  TCPPeerSocket nobody("nobody");
  EXPECT_FALSE(listener.Accept(nobody));
  EXPECT_EQ(1, events.Count(&nobody, CNetworkEvent::kAcceptDenied));
  EXPECT_THROW(listener.Write("x", 1), CQ47Error);
  EXPECT_FALSE(listener.CanRead());
}

TEST_F(TcpTest, AListenerRefusesCallersOverItsLimitUntilAPeerCloses) {
  listener.SetMaximumConnections(2);
  TCPPeerSocket callers[3] = {TCPPeerSocket("c1"), TCPPeerSocket("c2"), TCPPeerSocket("c3")};
  TCPPeerSocket accepted[3] = {TCPPeerSocket("a1"), TCPPeerSocket("a2"), TCPPeerSocket("a3")};
  ASSERT_TRUE(Call(callers[0], accepted[0]));
  ASSERT_TRUE(Call(callers[1], accepted[1]));
  NetworkEventRecorder events;
  EXPECT_FALSE(Call(callers[2], accepted[2]));
  EXPECT_EQ(1, events.Count(&accepted[2], CNetworkEvent::kAcceptDenied));
  EXPECT_TRUE(EndedByPeer(callers[2]));
  accepted[0].Close();
  EXPECT_EQ(1u, listener.GetAcceptedCount());
  TCPPeerSocket late("late");
  EXPECT_TRUE(Call(late, accepted[2]));
}

TEST_F(TcpTest, ABannedCallerIsRefused) {
  GetBannedAddressListInstance()->Add("127.0.0.1");
  TCPPeerSocket caller("caller"), accepted("accepted");
  bool passed = Call(caller, accepted);
  GetBannedAddressListInstance()->Clear();
  EXPECT_FALSE(passed);
  EXPECT_EQ(INVALID_SOCKET, accepted.GetHandle());
  EXPECT_TRUE(EndedByPeer(caller));
}

TEST_F(TcpTest, AClosedPortRefusesWithALogLine) {
  LogCapture log;
  uint16_t closed = FreePort();
  TCPPeerSocket caller("caller");
  NetworkEventRecorder events;
  EXPECT_FALSE(caller.Connect("127.0.0.1", closed));
  EXPECT_EQ(INVALID_SOCKET, caller.GetHandle());
  EXPECT_EQ(1, events.Count(&caller, CNetworkEvent::kClose));
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_EQ("[TCPSocket::Open] Failed to connect:WSAECONNREFUSED: Connection refused", log.Lines().back());
  EXPECT_FALSE(caller.Connect("no-such-host.invalid", 80));
}

TEST_F(TcpTest, APeersShutdownClosesTheConnectionOnce) {
  TCPPeerSocket* caller = new TCPPeerSocket("caller");
  TCPPeerSocket* accepted = new TCPPeerSocket("accepted");
  ASSERT_TRUE(Call(*caller, *accepted));
  NetPacketiser near(caller, 576), far(accepted, 576);
  NetworkEventRecorder events;
  far.writeStart();
  far.Write(7);
  ASSERT_TRUE(far.writeComplete());
  Platform::WaitForSocket(caller->GetHandle(), false, 2000);
  near.OnReadable();
  EXPECT_EQ(1, events.Count(caller, CNetworkEvent::kDataAvailable));
  int value = 0;
  near.readStart();
  EXPECT_TRUE(near.Read(value));
  EXPECT_EQ(7, value);
  // With nothing waiting a read fails at once and the connection stays.
  EXPECT_FALSE(near.Read(value));
  EXPECT_NE(INVALID_SOCKET, caller->GetHandle());
  accepted->Close();
  Platform::WaitForSocket(caller->GetHandle(), false, 2000);
  near.OnReadable();
  near.OnReadable();
  EXPECT_EQ(1, events.Count(caller, CNetworkEvent::kDataAvailable));
  EXPECT_EQ(1, events.Count(caller, CNetworkEvent::kClose));
  EXPECT_EQ(INVALID_SOCKET, caller->GetHandle());
}

// A caller that sends part of a value and then nothing holds up no read:
// the read fails at once and keeps the part, and the value is read whole once
// the rest has come. The resend timeout is long: a read that waited for the
// rest would outlast the test.
TEST_F(TcpTest, AValueNotYetWholeFailsAtOnceAndWaitsInTheConnection) {
  NetPacketManager* manager = GetNetPacketManager();
  manager->Start(INT_MAX, 3600000, 10);
  manager->Stop();
  TCPPeerSocket caller("caller");
  TCPPeerSocket* accepted = new TCPPeerSocket("accepted");
  ASSERT_TRUE(Call(caller, *accepted));
  NetPacketiser reader(accepted, 576);
  NetworkEventRecorder events;
  const auto send = [&](const std::string& bytes) {
    ASSERT_EQ(static_cast<int>(bytes.size()), caller.Write(bytes.data(), static_cast<int>(bytes.size())));
    Platform::WaitForSocket(accepted->GetHandle(), false, 2000);
  };
  // An int, a byte at a time, each time read before the next byte comes.
  send(std::string("\x01", 1));
  for (const char* next : {"\x02", "\x03"}) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      int value = -1;
      reader.readStart();
      EXPECT_FALSE(reader.Read(value));
      EXPECT_FALSE(reader.readComplete());
    }
    send(next);
  }
  send("\x04");
  int value = 0;
  reader.readStart();
  EXPECT_TRUE(reader.Read(value));
  EXPECT_TRUE(reader.readComplete());
  EXPECT_EQ(0x04030201, value);

  // A string: its count and half its bytes are kept, nothing of it is
  // taken, and a value read in between would start with its count.
  send(std::string("\x05\x00\x00\x00he", 6));
  reader.readStart();
  EXPECT_EQ("", reader.ReadString());
  EXPECT_FALSE(reader.readComplete());
  send("llo");
  reader.readStart();
  EXPECT_EQ("hello", reader.ReadString());
  EXPECT_TRUE(reader.readComplete());
  EXPECT_EQ(0, events.Count(accepted, CNetworkEvent::kClose));

  // A part followed by the caller's shutdown can never be whole: the read
  // fails, and the poll after it closes the connection.
  send(std::string("\x07\x00", 2));
  caller.Close();
  Platform::WaitForSocket(accepted->GetHandle(), false, 2000);
  reader.readStart();
  EXPECT_FALSE(reader.Read(value));
  EXPECT_EQ(0, events.Count(accepted, CNetworkEvent::kClose));
  reader.OnReadable();
  EXPECT_EQ(INVALID_SOCKET, accepted->GetHandle());
  EXPECT_EQ(1, events.Count(accepted, CNetworkEvent::kClose));
  manager->Start(INT_MAX, 5000, 10);
  manager->Stop();
}

// A string longer than a connection keeps could never be read whole.
TEST_F(TcpTest, AStringLongerThanAConnectionKeepsClosesIt) {
  TCPPeerSocket caller("caller");
  TCPPeerSocket* accepted = new TCPPeerSocket("accepted");
  ASSERT_TRUE(Call(caller, *accepted));
  NetPacketiser reader(accepted, 576);
  const uint32_t count = TCPPeerSocket::kMaxValueBytes - 3;  // with its four count bytes, one too many
  const unsigned char head[4] = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
                                 static_cast<unsigned char>(count >> 16), static_cast<unsigned char>(count >> 24)};
  ASSERT_EQ(4, caller.Write(head, 4));
  Platform::WaitForSocket(accepted->GetHandle(), false, 2000);
  LogCapture log;
  reader.readStart();
  EXPECT_EQ("", reader.ReadString());
  EXPECT_FALSE(reader.readComplete());
  reader.OnReadable();
  EXPECT_EQ(INVALID_SOCKET, accepted->GetHandle());
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_EQ("[TCPPeerSocket::Read] A value of 33554433 bytes is more than a connection keeps", log.Lines().front());
}

// The reader takes the string once all of it has come, reading on each sign
// of more data as a script does.
TEST_F(TcpTest, AMegabyteStringCrossesWhole) {
  TCPPeerSocket* caller = new TCPPeerSocket("caller");
  TCPPeerSocket* accepted = new TCPPeerSocket("accepted");
  ASSERT_TRUE(Call(*caller, *accepted));
  NetPacketiser writer(caller, 576), reader(accepted, 576);
  std::string text(1 << 20, '\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 23);
  bool written = false;
  std::thread sending([&] {
    writer.writeStart();
    writer.Write(text);
    written = writer.writeComplete();
  });
  std::string received;
  bool whole = false;
  while (!whole) {
    Platform::WaitForSocket(accepted->GetHandle(), false, 5000);
    reader.readStart();
    received = reader.ReadString();
    whole = reader.readComplete();
  }
  sending.join();
  EXPECT_TRUE(written);
  ASSERT_EQ(text.size(), received.size());
  EXPECT_TRUE(received == text);
}

// Everything the other end has received so far, waiting up to `count`
// bytes or until nothing more comes for a while.
std::vector<uint8_t> Received(TCPPeerSocket& socket, size_t count) {
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  while (bytes.size() < count && Platform::WaitForSocket(socket.GetHandle(), false, 2000)) {
    int got = Platform::Recv(socket.GetHandle(), buffer, static_cast<int>(sizeof buffer), false);
    if (got <= 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  return bytes;
}

// The bytes on the wire are the values' own, in order and unchanged; a
// message's leave together at writeComplete, a value outside a message at
// once, and a message left unfinished with the next writeStart.
TEST_F(TcpTest, AMessageLeavesWholeAndByteForByte) {
  TCPPeerSocket caller("caller");
  TCPPeerSocket* accepted = new TCPPeerSocket("accepted");
  ASSERT_TRUE(Call(caller, *accepted));
  NetPacketiser writer(accepted, 576);
  writer.writeStart();
  EXPECT_TRUE(writer.Write(258));
  EXPECT_TRUE(writer.Write(static_cast<short>(-2)));
  EXPECT_TRUE(writer.Write(true));
  EXPECT_TRUE(writer.Write(1.0));
  EXPECT_TRUE(writer.Write(std::string("abc")));
  EXPECT_TRUE(writer.Write(static_cast<char>(200)));
  EXPECT_TRUE(writer.Write(0.5f));
  writer.Write(std::string());
  EXPECT_FALSE(Platform::IsReadable(caller.GetHandle()));
  EXPECT_TRUE(writer.writeComplete());
  const std::vector<uint8_t> message = {0x02, 0x01, 0x00, 0x00, 0xFE, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00,
                                        0x00, 0x00, 0xF0, 0x3F, 0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63,
                                        0xC8, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(message, Received(caller, message.size()));

  EXPECT_TRUE(writer.Write(7));
  EXPECT_EQ((std::vector<uint8_t>{7, 0, 0, 0}), Received(caller, 4));

  writer.writeStart();
  EXPECT_TRUE(writer.Write(static_cast<short>(5)));
  EXPECT_FALSE(Platform::IsReadable(caller.GetHandle()));
  writer.writeStart();
  EXPECT_EQ((std::vector<uint8_t>{5, 0}), Received(caller, 2));

  // Larger than what a message gathers: it leaves in parts, the same bytes.
  std::string text(NetPacketiser::kGatherBytes * 3 / 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 19);
  std::vector<uint8_t> expected = {0x2A, 0, 0, 0};
  const uint32_t length = static_cast<uint32_t>(text.size());
  for (int i = 0; i < 4; ++i) expected.push_back(static_cast<uint8_t>(length >> (8 * i)));
  expected.insert(expected.end(), text.begin(), text.end());
  expected.insert(expected.end(), {0x2B, 0, 0, 0});
  std::vector<uint8_t> got;
  std::thread reading([&] { got = Received(caller, expected.size()); });
  EXPECT_TRUE(writer.Write(42));
  EXPECT_TRUE(writer.Write(text));
  EXPECT_TRUE(writer.Write(43));
  EXPECT_TRUE(writer.writeComplete());
  reading.join();
  EXPECT_TRUE(got == expected);

  // A closed connection takes no value, and its message is not whole.
  accepted->Close();
  writer.writeStart();
  EXPECT_FALSE(writer.Write(1));
  EXPECT_FALSE(writer.writeComplete());
}

// A handler that reads messages until a read fails gets a poll's share of a
// backlog and the rest on the polls after, every message whole, none lost,
// none twice, in order; a message that the share cuts reads on to its end.
TEST_F(TcpTest, AHandlerTakesABacklogAPollsShareAtATimeInWholeMessages) {
  TCPPeerSocket caller("caller");
  TCPPeerSocket* accepted = new TCPPeerSocket("accepted");
  ASSERT_TRUE(Call(caller, *accepted));
  NetPacketiser reader(accepted, 576);
  // Messages of 20 ints, which the share does not divide.
  const int kMessages = 600, kValues = 20;
  std::vector<int32_t> values(kMessages * kValues);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int32_t>(i);
  const int bytes = static_cast<int>(values.size() * 4);
  ASSERT_EQ(bytes, caller.Write(values.data(), bytes));
  while (accepted->GetPendingDataSize() < static_cast<uint32_t>(bytes))
    Platform::WaitForSocket(accepted->GetHandle(), false, 100);

  struct Handler : CEventListener<CNetworkEvent> {
    explicit Handler(NetPacketiser& reader) : CEventListener<CNetworkEvent>(true, 0), reader(reader) {}
    ~Handler() override { Detach(); }
    bool OnEvent(const CNetworkEvent& event) override {
      if (event.code != CNetworkEvent::kDataAvailable) return false;
      int messages = 0;
      reader.readStart();
      for (;;) {
        int first = 0;
        if (!reader.Read(first)) break;
        for (int i = 1; i < kValues; ++i) {
          int value = 0;
          reader.Read(value);
          if (value != first + i) broken = true;
        }
        if (!reader.readComplete() || first != next) broken = true;
        next = first + kValues;
        ++messages;
      }
      shares.push_back(messages);
      return true;
    }
    NetPacketiser& reader;
    int next = 0;
    bool broken = false;
    std::vector<int> shares;
  } handler(reader);
  EXPECT_TRUE(TestSupport::WaitUntil([&] {
    reader.OnReadable();
    return handler.broken || handler.next == static_cast<int>(values.size());
  }));
  EXPECT_FALSE(handler.broken);
  EXPECT_EQ(static_cast<int>(values.size()), handler.next);
  ASSERT_FALSE(handler.shares.empty());
  EXPECT_LT(handler.shares.front(), kMessages);
  // Outside a handler a read takes what has come.
  ASSERT_EQ(4, caller.Write(values.data(), 4));
  Platform::WaitForSocket(accepted->GetHandle(), false, 2000);
  int value = -1;
  reader.readStart();
  EXPECT_TRUE(reader.Read(value));
  EXPECT_EQ(0, value);
}

TEST(UdpSocket, OpeningPublishesListenOnlyForAPort) {
  NetworkEventRecorder events;
  UDPSocket unbound("unbound"), bound("bound");
  EXPECT_TRUE(unbound.OpenAt("", 0));
  EXPECT_EQ(1, events.Count(&unbound, CNetworkEvent::kOpen));
  EXPECT_EQ(0, events.Count(&unbound, CNetworkEvent::kListen));
  EXPECT_TRUE(bound.OpenAt(OwnLoopback(), FreePort()));
  EXPECT_EQ(1, events.Count(&bound, CNetworkEvent::kListen));
  EXPECT_TRUE(bound.OpenAt("127.0.0.1", 1));  // open already: nothing happens
  UDPSocket nowhere("nowhere");
  EXPECT_FALSE(nowhere.OpenAt("no-such-host.invalid", 5000));
  EXPECT_EQ(INVALID_SOCKET, nowhere.GetHandle());
}

TEST(UdpSocket, WritesFanOutAndBannedSendersAreConsumed) {
  LogCapture log;
  UDPSocket sender("sender"), first("first"), second("second"), banned("banned");
  for (UDPSocket* socket : {&sender, &first, &second, &banned})
    ASSERT_TRUE(socket->OpenAt(OwnLoopback(), FreePort()));
  NetChannel channel;
  EXPECT_EQ(0, sender.Write("none", 4));  // an empty channel
  channel.Add(first.GetLocalAddress());
  channel.Add(second.GetLocalAddress());
  sender.SetRemoteChannel(channel);
  EXPECT_EQ(5, sender.Write("hello", 5));
  char buffer[16];
  IPAddress from;
  for (UDPSocket* socket : {&first, &second}) {
    ASSERT_TRUE(Platform::WaitForSocket(socket->GetHandle(), false, 2000));
    EXPECT_EQ(5, socket->Read(buffer, sizeof buffer, from, false));
    EXPECT_EQ(sender.GetLocalAddress(), from);
  }
  GetBannedAddressListInstance()->Add(banned.GetLocalAddress().GetDottedIPAddress());
  banned.WriteTo("bad", 3, first.GetLocalAddress());
  ASSERT_TRUE(Platform::WaitForSocket(first.GetHandle(), false, 2000));
  EXPECT_EQ(0, first.Read(buffer, sizeof buffer, from, true));  // a peek leaves it
  EXPECT_TRUE(Platform::IsReadable(first.GetHandle()));
  EXPECT_EQ(0, first.Read(buffer, sizeof buffer, from, false));
  EXPECT_FALSE(Platform::IsReadable(first.GetHandle()));
  GetBannedAddressListInstance()->Clear();
  EXPECT_NE(std::string::npos, log.Lines().back().find("send UDP data but is on the banned list."));
}

// Another thread may close a peer between a write's look at the socket and
// its send: the send then goes nowhere, as a write to a destroyed connection
// does, rather than raising the system's complaint about a closed number.
TEST(UdpSocket, ASendOnAClosedSocketSendsNothingAndRaisesNothing) {
  UDPSocket probe("probe");
  ASSERT_TRUE(probe.OpenAt(OwnLoopback(), FreePort()));
  struct Case {
    const char* address;
    uint16_t port;
  } cases[] = {{"", 0}, {"127.0.0.1", 0}, {"127.0.0.1", FreePort()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.address) + ":" + std::to_string(c.port));
    UDPSocket socket("closed");
    ASSERT_TRUE(socket.OpenAt(c.address, c.port));
    ASSERT_TRUE(socket.Close());
    EXPECT_EQ(0, socket.WriteTo("x", 1, probe.GetLocalAddress()));
    NetChannel channel;
    channel.Add(probe.GetLocalAddress());
    socket.SetRemoteChannel(channel);
    EXPECT_EQ(0, socket.Write("x", 1));
  }
}

TEST(UdpSocket, BroadcastIsAllowed) {
  UDPSocket socket("broadcast");
  ASSERT_TRUE(socket.OpenAt("", 0));
  int sent = 0;
  try {
    sent = socket.WriteTo("b", 1, IPAddress("broadcast", 9));
  } catch (const CQ47Error& error) {
    // Without a network there is no route for a broadcast; without the
    // option it would be refused ("permission denied") even with one.
    ASSERT_NE(std::string::npos, std::string(error.what()).find("WSAENETUNREACH")) << error.what();
    GTEST_SKIP() << "no network for a broadcast";
  }
  EXPECT_EQ(1, sent);
}

}  // namespace
