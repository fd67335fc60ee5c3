/*
 * Tests the packetiser in both directions over an in-memory socket. Outgoing messages run through
 * writeStart, Write and writeComplete, and the datagrams they were cut into are then examined in
 * the socket's sent list. Incoming datagrams are queued on the socket and taken by OnReadable,
 * which files them by sender and stream id, announces a message once it is whole and leaves it for
 * Read. Reliable packets are also held by the shared packet manager, whose limits decide how long
 * unfinished messages are kept. The last tests cover stream sockets, where bytes pass without
 * packet headers.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "host/LogCapture.h"
#include "core/Q47Error.h"
#include "net/NetClock.h"
#include "net/NetPacketManager.h"
#include "net/NetPacketiser.h"
#include "net/NetTestSupport.h"
#include "platform/Clock.h"
#include "support/Wait.h"

namespace {

using nettest::MakePacket;
using nettest::MemorySocket;
using nettest::NetworkEventRecorder;

const IPAddress kPeer("10.0.0.2", 4000);
const IPAddress kOtherPeer("10.0.0.3", 4000);

class PacketiserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager = GetNetPacketManager();
    socket = new MemorySocket();
    NetChannel channel;
    channel.Add(kPeer);
    socket->SetRemoteChannel(channel);
    packetiser.reset(new NetPacketiser(socket, 576));
  }
  void TearDown() override {
    // Destroys the socket as well, so the step that Start runs at once no longer meets anything
    // from this test, and socket must not be used after this line.
    packetiser.reset();
    // Back to the default resend window.
    manager->Start(INT_MAX, 5000, 10);
    manager->Stop();
  }

  // Copies the raw datagram into a packet's buffer, so header fields and CRC are read exactly as
  // sent. An index past the last datagram throws.
  NetPacket SentPacket(size_t index) {
    NetPacket packet;
    const std::vector<uint8_t>& bytes = socket->sent.at(index).bytes;
    std::copy(bytes.begin(), bytes.end(), packet.GetBytes());
    return packet;
  }

  NetPacketManager* manager = nullptr;
  MemorySocket* socket = nullptr;  // owned by the packetiser
  std::unique_ptr<NetPacketiser> packetiser;
  LogCapture log;
};

// 559 bytes fill a packet of 576 exactly, so Write sends it before knowing whether more will
// follow, and without the last flag. writeComplete then has to send a packet of header only, 17
// bytes, to mark the end.
TEST_F(PacketiserTest, AFullPacketGoesAtOnceAndCompleteSendsTheRest) {
  std::vector<char> bytes(559, 'a');
  packetiser->writeStart();
  EXPECT_EQ(559, packetiser->Write(bytes.data(), 559));
  ASSERT_EQ(1u, socket->sent.size());
  EXPECT_EQ(576u, socket->sent[0].bytes.size());
  EXPECT_EQ(kPeer, socket->sent[0].address);
  NetPacket first = SentPacket(0);
  EXPECT_EQ(0, first.GetFlags());
  EXPECT_EQ(1u, first.GetSequenceNumber());
  EXPECT_TRUE(first.IsCrcValid());
  EXPECT_TRUE(packetiser->writeComplete());
  ASSERT_EQ(2u, socket->sent.size());
  NetPacket last = SentPacket(1);
  EXPECT_EQ(17u, socket->sent[1].bytes.size());
  EXPECT_EQ(NetPacket::kLastPacket, last.GetFlags());
  EXPECT_EQ(2u, last.GetSequenceNumber());
  EXPECT_EQ(first.GetStreamId(), last.GetStreamId());
  EXPECT_EQ(0u, manager->GetPendingCount());
}

// One byte short of a full packet: 500 + 58 = 558, so nothing leaves before writeComplete, which
// sends 558 + 17 = 575 bytes.
TEST_F(PacketiserTest, APartPacketWaitsForComplete) {
  std::vector<char> bytes(558, 'b');
  packetiser->writeStart();
  // Values of any size fill packets alike: the split depends on the total.
  EXPECT_EQ(500, packetiser->Write(bytes.data(), 500));
  EXPECT_EQ(58, packetiser->Write(bytes.data(), 58));
  EXPECT_TRUE(socket->sent.empty());
  EXPECT_TRUE(packetiser->writeComplete());
  ASSERT_EQ(1u, socket->sent.size());
  EXPECT_EQ(575u, socket->sent[0].bytes.size());
  EXPECT_EQ(NetPacket::kLastPacket, SentPacket(0).GetFlags());
  EXPECT_EQ(1u, SentPacket(0).GetSequenceNumber());
}

TEST_F(PacketiserTest, ReliableMessagesMarkEveryPacketAndStayPending) {
  packetiser->SetReliable(true);
  // Splits into 559 + 559 + 82, which makes three packets.
  std::vector<char> bytes(1200, 'c');
  packetiser->writeStart();
  packetiser->Write(bytes.data(), 1200);
  ASSERT_TRUE(packetiser->writeComplete());
  ASSERT_EQ(3u, socket->sent.size());
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(SentPacket(i).GetFlag(NetPacket::kReliable)) << i;
    EXPECT_EQ(i + 1, SentPacket(i).GetSequenceNumber());
  }
  EXPECT_EQ(3u, manager->GetPendingCount());
}

TEST_F(PacketiserTest, MessagesStartedTogetherGetTheirOwnStreamIds) {
  uint32_t previous = 0;
  for (int i = 0; i < 50; ++i) {
    packetiser->writeStart();
    packetiser->Write("x", 1);
    packetiser->writeComplete();
    uint32_t id = SentPacket(socket->sent.size() - 1).GetStreamId();
    if (i > 0) {
      // The signed difference keeps the order right across a wrap: from 0xFFFFFFFF to 0 it is 1.
      EXPECT_GT(static_cast<int32_t>(id - previous), 0);
    }
    previous = id;
  }
}

TEST_F(PacketiserTest, APacketThatCannotGoEndsTheMessage) {
  // Without a recipient the first packet cannot be sent.
  socket->SetRemoteChannel(NetChannel());
  std::vector<char> bytes(1200, 'd');
  packetiser->writeStart();
  // The 559 bytes that filled the first packet are counted as taken before the send fails, and the
  // rest is refused. After that Write returns 0 and writeComplete false until the next writeStart.
  EXPECT_EQ(559, packetiser->Write(bytes.data(), 1200));
  EXPECT_EQ(0, packetiser->Write(bytes.data(), 10));
  EXPECT_FALSE(packetiser->writeComplete());
  EXPECT_EQ("[NetPacketiser::sendPacketToNetwork] Failed to write the packet data to the network", log.Lines().at(0));
  // A fresh message may go again once the channel has a recipient.
  NetChannel channel;
  channel.Add(kPeer);
  socket->SetRemoteChannel(channel);
  packetiser->writeStart();
  packetiser->Write(bytes.data(), 10);
  EXPECT_TRUE(packetiser->writeComplete());
}

// A refused write does not fail a reliable message, because the manager holds a copy to send
// again. All 1200 bytes are accepted and the three packets stay pending.
TEST_F(PacketiserTest, AReliablePacketWithAPendingCopyCountsAsSent) {
  packetiser->SetReliable(true);
  socket->RefuseWrites(true);
  std::vector<char> bytes(1200, 'e');
  packetiser->writeStart();
  EXPECT_EQ(1200, packetiser->Write(bytes.data(), 1200));
  EXPECT_TRUE(packetiser->writeComplete());
  EXPECT_EQ(3u, manager->GetPendingCount());
}

TEST_F(PacketiserTest, ReassemblesOutOfOrderAndAnnouncesOnce) {
  NetworkEventRecorder events;
  socket->Queue(MakePacket(2, 900, 0, "56789a"), kPeer);
  socket->Queue(MakePacket(3, 900, NetPacket::kLastPacket, "bcd"), kPeer);
  socket->Queue(MakePacket(2, 900, 0, "56789a"), kPeer);  // a duplicate
  // Packets 2 and 3 are here, the latter marked last, but without packet 1 the message is not
  // whole and is not announced.
  packetiser->OnReadable();
  EXPECT_EQ(0, events.Count(socket, CNetworkEvent::kDataAvailable));
  socket->Queue(MakePacket(1, 900, 0, "1234"), kPeer);
  packetiser->OnReadable();
  EXPECT_EQ(1, events.Count(socket, CNetworkEvent::kDataAvailable));

  packetiser->readStart();
  char buffer[16] = {};
  IPAddress sender;
  // Reads across the packet boundary: 4 bytes from packet 1 and 6 from packet 2, with the
  // duplicate leaving no trace.
  EXPECT_EQ(10, packetiser->Read(buffer, 10, sender, false));
  EXPECT_EQ("123456789a", std::string(buffer, 10));
  EXPECT_EQ(kPeer, sender);
  // True although 3 bytes are still unread: it tells whether the reads since readStart got all
  // they asked for, not whether the message is used up. The next read asks for 5 and gets 3, which
  // makes it false until readStart clears it.
  EXPECT_TRUE(packetiser->readComplete());
  EXPECT_EQ(3, packetiser->Read(buffer, 5, sender, false));
  EXPECT_EQ("bcd", std::string(buffer, 3));
  EXPECT_FALSE(packetiser->readComplete());
  packetiser->readStart();
  EXPECT_TRUE(packetiser->readComplete());

  // A late resend of a packet of that message is not filed or announced.
  socket->Queue(MakePacket(3, 900, NetPacket::kLastPacket, "bcd"), kPeer);
  socket->Queue(MakePacket(1, 900, 0, "1234"), kPeer);
  packetiser->OnReadable();
  EXPECT_EQ(1, events.Count(socket, CNetworkEvent::kDataAvailable));
  EXPECT_EQ(0, packetiser->Read(buffer, 1, sender, false));
}

// Filed by stream id alone, these two packets would make one whole message. Instead each sender
// has its own unfinished stream.
TEST_F(PacketiserTest, SendersWithTheSameStreamIdAreFiledApart) {
  NetworkEventRecorder events;
  socket->Queue(MakePacket(1, 5, 0, "AA"), kPeer);
  socket->Queue(MakePacket(2, 5, NetPacket::kLastPacket, "bb"), kOtherPeer);
  packetiser->OnReadable();
  EXPECT_EQ(0, events.Count(socket, CNetworkEvent::kDataAvailable));
  EXPECT_EQ(2u, packetiser->GetStoredStreamCount());
}

// The channel names kPeer, yet the acknowledgements go to kOtherPeer, where the packets came from.
// Either reliable flag earns one and the plain packet gets none, so three messages lead to two
// replies.
TEST_F(PacketiserTest, ReliablePacketsAreAcknowledgedToTheirSenderOnly) {
  socket->Queue(MakePacket(1, 42, NetPacket::kReliable | NetPacket::kLastPacket, "zz"), kOtherPeer);
  socket->Queue(MakePacket(1, 43, NetPacket::kReliableAlternative | NetPacket::kLastPacket, "z"), kOtherPeer);
  socket->Queue(MakePacket(1, 44, NetPacket::kLastPacket, "plain"), kOtherPeer);
  packetiser->OnReadable();
  ASSERT_EQ(2u, socket->sent.size());
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(kOtherPeer, socket->sent[i].address);
    NetPacket acknowledgement = SentPacket(i);
    EXPECT_TRUE(acknowledgement.GetFlag(NetPacket::kAcknowledgement));
    EXPECT_EQ(42u + i, acknowledgement.GetStreamId());
    EXPECT_TRUE(acknowledgement.IsCrcValid());
  }
}

// Both messages are announced within one OnReadable with no read in between, so the second takes
// the place of the first and one stream remains.
TEST_F(PacketiserTest, ANewAnnouncementDropsTheUnreadRestOfTheLast) {
  socket->Queue(MakePacket(1, 1, NetPacket::kLastPacket, "first"), kPeer);
  socket->Queue(MakePacket(1, 2, NetPacket::kLastPacket, "second"), kPeer);
  packetiser->OnReadable();
  EXPECT_EQ(1u, packetiser->GetStoredStreamCount());
  char buffer[16];
  IPAddress sender;
  EXPECT_EQ(6, packetiser->Read(buffer, 16, sender, false));
  EXPECT_EQ("second", std::string(buffer, 6));
}

// A flood of whole messages: a poll announces a share and leaves the rest
// waiting in the socket for the polls after, each message once.
TEST_F(PacketiserTest, APollAnnouncesAShareOfAFloodAndTheRestLater) {
  const int kMessages = 1000;
  for (int i = 0; i < kMessages; ++i)
    socket->Queue(MakePacket(1, 5000 + i, NetPacket::kLastPacket, std::to_string(i)), kPeer);
  NetworkEventRecorder events;
  packetiser->OnReadable();
  const int first = events.Count(socket, CNetworkEvent::kDataAvailable);
  // The size of the share is left open: it only has to be more than none and less than the whole
  // flood.
  EXPECT_GT(first, 0);
  EXPECT_LT(first, kMessages);
  EXPECT_TRUE(TestSupport::WaitUntil([&] {
    packetiser->OnReadable();
    return socket->incoming.empty();
  }));
  // The exact total shows that no message was lost or announced twice over all the polls.
  EXPECT_EQ(kMessages, events.Count(socket, CNetworkEvent::kDataAvailable));
  EXPECT_EQ(5000u + kMessages - 1, packetiser->GetReadStreamId());
}

TEST_F(PacketiserTest, UnfinishedMessagesExpireAfterTheResendWindow) {
  manager->Start(INT_MAX, 0, 0);  // a window of 0 ms
  manager->Stop();
  // A first packet without the last flag, so the message stays unfinished.
  socket->Queue(MakePacket(1, 7, 0, "part"), kPeer);
  packetiser->OnReadable();
  EXPECT_EQ(1u, packetiser->GetStoredStreamCount());
  Platform::Sleep(3);
  // Nothing new is queued, yet this call is enough to drop the expired message and give back its
  // bytes.
  packetiser->OnReadable();
  EXPECT_EQ(0u, packetiser->GetStoredStreamCount());
  EXPECT_EQ(0u, packetiser->GetStoredBytes());
}

TEST_F(PacketiserTest, StoredBytesPerConnectionAreCapped) {
  // Enough packets to pass the cap by 50 even if each took no more than the size of a NetPacket.
  // They all have sequence number 2, so without a first packet none of their messages can
  // complete.
  size_t packets = NetPacketiser::kMaxStoredBytes / sizeof(NetPacket) + 50;
  for (size_t i = 0; i < packets; ++i) socket->Queue(MakePacket(2, 1000 + i, 0, "never complete"), kPeer);
  packetiser->OnReadable();
  EXPECT_LE(packetiser->GetStoredBytes(), NetPacketiser::kMaxStoredBytes);
  EXPECT_GE(log.Lines().size(), 50u);
  EXPECT_EQ(0u, log.Lines()[0].find("[NetPacketiser::OnReadable] Too much unfinished message data"));
  // The oldest went first.
  socket->Queue(MakePacket(1, 1000, NetPacket::kLastPacket, "x"), kPeer);
  // The newest stream also gets its first packet, but neither of its packets is marked last, so it
  // stays unfinished. The single announcement comes from stream 1000, whose new packet is first
  // and last at once.
  socket->Queue(MakePacket(1, 1000 + packets - 1, 0, "y"), kPeer);
  NetworkEventRecorder events;
  packetiser->OnReadable();
  EXPECT_EQ(1, events.Count(socket, CNetworkEvent::kDataAvailable));
}

TEST(PacketiserStream, StreamConnectionsPassBytesThroughAndStayReliable) {
  GetNetPacketManager();
  MemorySocket* stream = new MemorySocket(true);
  NetPacketiser packetiser(stream, 576);
  // Has no effect on a stream connection, which goes on reporting itself as reliable.
  packetiser.SetReliable(false);
  EXPECT_TRUE(packetiser.IsReliable());
  packetiser.writeStart();
  // The value goes out as its four bytes alone, low byte first and with no packet header: 1234 is
  // 0x04D2.
  EXPECT_TRUE(packetiser.Write(1234));
  EXPECT_TRUE(packetiser.writeComplete());
  ASSERT_EQ(1u, stream->sent.size());
  EXPECT_EQ((std::vector<uint8_t>{0xD2, 0x04, 0, 0}), stream->sent[0].bytes);
  // Waiting bytes are announced on every poll until they are read.
  NetworkEventRecorder events;
  stream->stream = {0x2A, 0, 0, 0};
  packetiser.OnReadable();
  packetiser.OnReadable();
  EXPECT_EQ(2, events.Count(stream, CNetworkEvent::kDataAvailable));
  int value = 0;
  EXPECT_TRUE(packetiser.Read(value));
  EXPECT_EQ(42, value);
  // With the four bytes read nothing is waiting, so this poll adds no event.
  packetiser.OnReadable();
  EXPECT_EQ(2, events.Count(stream, CNetworkEvent::kDataAvailable));
}

// The constructor itself refuses a null socket, so no packetiser without one comes into being.
TEST(PacketiserStream, ANullSocketThrows) {
  try {
    NetPacketiser packetiser(nullptr, 576);
    FAIL();
  } catch (const CQ47Error& error) {
    EXPECT_STREQ("[NetPacketiser::NetPacketiser] NetSocket not specified.", error.what());
  }
}

}  // namespace
