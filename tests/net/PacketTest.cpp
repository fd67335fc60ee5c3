/*
 * Pins down the packet's wire format and the limits its methods enforce, working in memory without
 * a socket. A packet is a 17-byte header followed by its data: sequence number at 0, stream id at
 * 4, flags at 8, capacity at 9, data length at 11 and CRC at 13. The CRC depends on header and
 * data alike, so StampCrc has to come after the last change to either. Calls that cannot be
 * carried out whole leave the packet as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/LogCapture.h"
#include "core/Q47Error.h"
#include "net/NetPacket.h"
#include "net/NetTestSupport.h"

namespace {

using nettest::WireBytes;

TEST(NetPacket, CrcIsZlibsCrc32) {
  // The standard check value of CRC-32 for these nine digits.
  EXPECT_EQ(0xCBF43926u, NetPacket::Crc32("123456789", 9));
  // Continuing over a split input gives the same value.
  EXPECT_EQ(0xCBF43926u, NetPacket::Crc32("6789", 4, NetPacket::Crc32("12345", 5)));
}

TEST(NetPacket, ConstructionClampsCapacityAndSetsTheLastFlag) {
  struct Case {
    uint16_t asked, capacity;
  } cases[] = {{20, 64}, {63, 64}, {64, 64}, {576, 576}, {1500, 1500}, {2000, 1500}};
  for (const Case& c : cases) {
    NetPacket packet(c.asked);
    EXPECT_EQ(c.capacity, packet.GetCapacity()) << c.asked;
    EXPECT_EQ(NetPacket::kLastPacket, packet.GetFlags());
    EXPECT_EQ(0, packet.GetDataLength());
    // Capacity includes the header, so a packet of 64 has room for 47 data bytes.
    EXPECT_EQ(c.capacity - 17, packet.GetFreeSpace());
    // The whole buffer past the header starts as zeros, even beyond the packet's own capacity.
    for (size_t i = 17; i < NetPacket::kBufferSize; ++i) ASSERT_EQ(0, packet.GetBytes()[i]);
  }
}

TEST(NetPacket, WireBytesAreTheLittleEndianHeaderAndTheData) {
  NetPacket packet(576);
  packet.SetSequenceNumber(0x04030201);
  packet.SetStreamId(0x0D0C0B0A);
  packet.SetFlag(NetPacket::kReliable);
  packet.Write("xyz", 3);
  packet.StampCrc();
  uint32_t crc = packet.GetCrc();
  // The flags byte also holds 8, which construction sets and SetFlag leaves alone. The capacity
  // 576 is 0x0240, hence 0x40 before 0x02.
  std::vector<uint8_t> expected = {1, 2, 3, 4, 0x0A, 0x0B, 0x0C, 0x0D, 2 | 8, 0x40, 0x02, 3, 0,
                                   uint8_t(crc), uint8_t(crc >> 8), uint8_t(crc >> 16), uint8_t(crc >> 24),
                                   'x', 'y', 'z'};
  EXPECT_EQ(expected, WireBytes(packet));
  // The CRC covers the header with its own field as 0, then the data.
  std::vector<uint8_t> covered = expected;
  std::memset(&covered[13], 0, 4);
  EXPECT_EQ(NetPacket::Crc32(covered.data(), covered.size()), crc);
}

TEST(NetPacket, CrcCoversHeaderAndDataButNotItsFieldOrSpareBytes) {
  NetPacket packet = nettest::MakePacket(3, 77, NetPacket::kReliable, "hello");
  uint32_t crc = packet.ComputeCrc();
  EXPECT_TRUE(packet.IsCrcValid());
  packet.SetCrc(0x12345678);
  EXPECT_EQ(crc, packet.ComputeCrc());
  packet.SetCrc(crc);
  // The data "hello" ends at offset 21, so offset 27 is spare.
  packet.GetBytes()[17 + 10] = 0x55;  // beyond the data length
  EXPECT_EQ(crc, packet.ComputeCrc());
  // Touches sequence number, stream id, flags, capacity, length, and the first and last data byte.
  // At 11 the length turns from 5 into 4, which also shortens the data covered.
  for (size_t offset : {0u, 5u, 8u, 9u, 11u, 17u, 21u}) {
    NetPacket changed = packet;
    changed.GetBytes()[offset] ^= 0x01;
    EXPECT_NE(crc, changed.ComputeCrc()) << offset;
  }
}

TEST(NetPacket, WritesAndReadsThatDoNotFitAreRefusedWhole) {
  LogCapture log;
  NetPacket packet(576);
  // One byte more than fits: 576 - 17 = 559.
  std::vector<uint8_t> bytes(560, 0xAB);
  EXPECT_EQ(0, packet.Write(bytes.data(), 560));
  EXPECT_EQ(0, packet.GetDataLength());
  ASSERT_EQ(1u, log.Lines().size());
  EXPECT_EQ("[NetPacket::Write] Not enough packet space", log.Lines()[0]);
  EXPECT_EQ(559, packet.Write(bytes.data(), 559));
  EXPECT_EQ(0, packet.GetFreeSpace());

  NetPacket small(576);
  small.Write("abcd", 4);
  char buffer[10] = {};
  // Only 4 bytes are there, so a request for 10 takes none and leaves the read position at 0. The
  // later request for 3 then starts at the first byte.
  EXPECT_EQ(0, small.Read(buffer, 10));
  EXPECT_EQ(0, small.GetReadPosition());
  EXPECT_EQ("[NetPacket::Read] Not enough packet data available", log.Lines().back());
  EXPECT_EQ(3, small.Read(buffer, 3));
  EXPECT_EQ(1, small.GetUnreadSize());
  EXPECT_EQ(std::string("abc"), std::string(buffer, 3));
}

// The flag argument is limited by value, not by bit: 9 is refused although it contains the valid
// flag 8.
TEST(NetPacket, FlagsAboveEightThrow) {
  NetPacket packet;
  // Set by construction, before any call to SetFlag.
  EXPECT_TRUE(packet.GetFlag(8));
  EXPECT_FALSE(packet.GetFlag(2));
  packet.SetFlag(4);
  EXPECT_TRUE(packet.IsReliable());
  packet.ResetFlag(8);
  EXPECT_EQ(4, packet.GetFlags());
  struct Case {
    void (*call)(NetPacket&);
    const char* message;
  } cases[] = {
      {[](NetPacket& p) { p.GetFlag(9); }, "[NetPacket::GetFlag] Invalid flag"},
      {[](NetPacket& p) { p.SetFlag(16); }, "[NetPacket::SetFlag] Invalid flag"},
      {[](NetPacket& p) { p.ResetFlag(16); }, "[NetPacket::ResetFlag] Invalid flag"},
  };
  for (const Case& c : cases) {
    try {
      c.call(packet);
      // Does not end the test, so the remaining cases still run.
      ADD_FAILURE() << c.message;
    } catch (const CQ47Error& error) {
      EXPECT_STREQ(c.message, error.what());
    }
  }
  // The refused calls changed nothing.
  EXPECT_EQ(4, packet.GetFlags());
}

TEST(NetPacket, AcknowledgementCopiesTheHeaderAddsFlagOneAndCarriesZeros) {
  NetPacket packet(576);
  packet.SetSequenceNumber(3);
  packet.SetStreamId(77);
  packet.SetFlag(NetPacket::kReliable);
  // Filled with non-zero bytes so that the zeros in the acknowledgement cannot be mistaken for a
  // copy of the data.
  std::vector<uint8_t> data(100, 0xEE);
  packet.Write(data.data(), 100);
  packet.StampCrc();
  NetPacket acknowledgement = packet.MakeAcknowledgement();
  std::vector<uint8_t> wire = WireBytes(acknowledgement);
  // The acknowledgement is as long as the packet it answers, 17 + 100 bytes, and its length field
  // still says 100.
  ASSERT_EQ(117u, wire.size());
  std::vector<uint8_t> header = {3, 0, 0, 0, 77, 0, 0, 0, 1 | 2 | 8, 0x40, 0x02, 100, 0};
  EXPECT_EQ(header, std::vector<uint8_t>(wire.begin(), wire.begin() + 13));
  EXPECT_EQ(std::vector<uint8_t>(100, 0), std::vector<uint8_t>(wire.begin() + 17, wire.end()));
  EXPECT_TRUE(acknowledgement.IsCrcValid());
  EXPECT_NE(packet.GetCrc(), acknowledgement.GetCrc());
}

}  // namespace
