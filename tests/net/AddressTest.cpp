/*
 * Checks how address texts are parsed, ordered, collected in a channel and matched against ban
 * patterns, and how socket error codes become texts. The table tests build fresh objects for each
 * row, so no row depends on another. The last test makes real sockets fail on loopback and reads
 * the error afterwards, so there the order of the calls matters. The rows with unknown host names
 * rely on the name lookup failing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Q47Error.h"
#include "net/BannedAddressList.h"
#include "net/IPAddress.h"
#include "net/NetChannel.h"
#include "net/SocketErrors.h"
#include "platform/Sockets.h"

namespace {

TEST(IPAddress, ParsesHostAndPortTexts) {
  // The port is read in the base its prefix names, so 0x10 gives 16 and 010 gives 8, while a text
  // that is no number gives port 0. The word broadcast counts in all lower or all upper case; the
  // mixed spelling is refused like an unknown host.
  struct Case {
    const char* text;
    bool ok;
    // Null in the refused rows, so it may be compared only when ok is set.
    const char* dotted;  // for valid results
    uint16_t port;
  } cases[] = {
      {"10.1.2.3:8080", true, "10.1.2.3:8080", 8080},
      {"10.1.2.3:0x10", true, "10.1.2.3:16", 16},
      {"10.1.2.3:010", true, "10.1.2.3:8", 8},
      {"10.1.2.3:abc", true, "10.1.2.3", 0},
      {"10.1.2.3", true, "10.1.2.3", 0},
      {"", true, "0.0.0.0", 0},
      {":77", true, "0.0.0.0:77", 77},
      {"broadcast", true, "255.255.255.255", 0},
      {"BROADCAST:9", true, "255.255.255.255:9", 9},
      {"255.255.255.255", true, "255.255.255.255", 0},
      {"localhost:5", true, "127.0.0.1:5", 5},
      {"10.1.2.3:65535", true, "10.1.2.3:65535", 65535},
      // A port that does not fit is refused, not wrapped around.
      {"10.1.2.3:65536", false, nullptr, 0},
      {"10.1.2.3:-1", false, nullptr, 0},
      {"10.1.2.3:99999999999999999999", false, nullptr, 0},
      // A name that does not resolve must not become the broadcast address.
      {"no-such-host.invalid", false, nullptr, 0},
      {"Broadcast:80", false, nullptr, 0},
  };
  for (const Case& c : cases) {
    IPAddress address;
    EXPECT_EQ(c.ok, IPAddress::Parse(c.text, address)) << c.text;
    EXPECT_EQ(c.ok, address.IsValid()) << c.text;
    if (c.ok) {
      EXPECT_EQ(c.dotted, address.GetDottedIPAddress()) << c.text;
      EXPECT_EQ(c.port, address.GetPort()) << c.text;
    } else {
      EXPECT_FALSE(address.IsBroadcast()) << c.text;
    }
    // Holds for refused texts too: the constructor and a failed Parse must leave equal objects.
    EXPECT_EQ(address, IPAddress(c.text)) << c.text;
  }
}

TEST(IPAddress, InvalidAddressHasNoText) {
  IPAddress address("no-such-host.invalid", 80);
  EXPECT_FALSE(address.IsValid());
  // Caught by hand because the message is compared as well, including its trailing space; FAIL
  // ends the test if nothing is thrown.
  try {
    address.GetDottedIPAddress();
    FAIL();
  } catch (const CQ47Error& error) {
    EXPECT_STREQ("[IPAddress::GetDottedIPAddress] Failed to extract IP Address ", error.what());
  }
}

TEST(IPAddress, OrdersByStoredAddressThenPort) {
  // The address decides before the port: a sorts before b although 9000 is above 80. Only a and c
  // share an address, so there the port decides.
  IPAddress a("10.0.0.1", 9000), b("10.0.0.2", 80), c("10.0.0.1", 80);
  EXPECT_TRUE(a < b);
  EXPECT_TRUE(c < a);
  EXPECT_FALSE(a < c);
  EXPECT_FALSE(a < a);
  // The stored form is network order: compared as a number, 1.0.0.2 is
  // 0x0200'0001 and 2.0.0.1 is 0x0100'0002.
  EXPECT_TRUE(IPAddress("2.0.0.1", 0) < IPAddress("1.0.0.2", 0));
}

TEST(NetChannel, KeepsEachAddressOnceInOrder) {
  NetChannel channel;
  channel.Add(IPAddress("10.0.0.1", 80));
  channel.Add(IPAddress("10.0.0.2", 80));
  // Repeats the first entry and must be dropped, while port 81 below makes a different address, so
  // four calls leave three entries.
  channel.Add(IPAddress("10.0.0.1", 80));
  channel.Add(IPAddress("10.0.0.1", 81));
  // Fatal on failure, because the next line indexes the channel.
  ASSERT_EQ(3u, channel.GetCount());
  EXPECT_EQ(IPAddress("10.0.0.2", 80), channel[1]);
  channel.Remove(IPAddress("10.0.0.1", 80));
  EXPECT_FALSE(channel.Contains(IPAddress("10.0.0.1", 80)));
  EXPECT_TRUE(channel.Contains(IPAddress("10.0.0.1", 81)));
  channel.Clear();
  EXPECT_TRUE(channel.IsEmpty());
}

TEST(BannedAddressList, MatchesWidenedPatterns) {
  struct Case {
    std::vector<const char*> banned;
    const char* probe;
    bool isBanned;
  } cases[] = {
      {{"10.0.0.5"}, "10.0.0.5:1234", true},
      {{"10.0.0.5"}, "10.0.0.50:1234", false},
      {{"10.0.0.5:80"}, "10.0.0.5:81", false},
      {{"10.0.0.5:8?"}, "10.0.0.5:81", true},
      {{"10.0.0.*"}, "10.0.0.77:9", true},
      {{"10.0.0.*"}, "10.0.1.7:9", false},
      // A "*" stops at the first occurrence of the next pattern character.
      {{"*.5:*"}, "10.0.0.5:80", false},
      {{"10.0.0.9", "10.0.0.5"}, "10.0.0.5", true},
  };
  for (const Case& c : cases) {
    CBannedAddressList list;
    for (const char* pattern : c.banned) list.Add(pattern);
    EXPECT_EQ(c.isBanned, list.IsBanned(c.probe)) << c.probe;
  }
}

TEST(BannedAddressList, RemoveTakesEveryPatternTheProbeMatches) {
  CBannedAddressList list;
  list.Add("10.0.0.*");
  list.Add("10.0.0.7:*");
  list.Add("10.0.0.7");
  list.Add("10.0.1.1");
  // The argument is a probe, not the text of one entry: it takes out the wildcard pattern and both
  // forms of 10.0.0.7. The survivor is listed with the ":*" that Add gave it.
  list.Remove("10.0.0.7");
  EXPECT_EQ(std::vector<std::string>{"10.0.1.1:*"}, list.GetPatterns());
  list.Add("10.0.0.7:80");
  // Unlike a channel, the list keeps duplicates: the survivor and these two make three.
  list.Add("10.0.0.7:80");
  EXPECT_EQ(3u, list.GetPatterns().size());
  list.Clear();
  EXPECT_TRUE(list.GetPatterns().empty());
}

TEST(SocketErrors, TextsFollowTheWindowsSocketsCodes) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {6, "WSA_INVALID_HANDLE: Specified event object handle is invalid"},
      {997, "WSA_IO_PENDING: Overlapped operations will complete later"},
      {10035, "WSAEWOULDBLOCK: Resource temporarily unavailable"},
      {10054, "WSAECONNRESET: Connection reset by peer"},
      {10061, "WSAECONNREFUSED: Connection refused"},
      {10109, "WSATYPE_NOT_FOUND: Class type not found"},
      {11001, "WSAHOST_NOT_FOUND: Host not found"},
      {11004, "WSANO_DATA: Valid name, no data record of requested type"},
      {12345, "Unknown socket error: 12345"},
      {0, "Unknown socket error: 0"},
  };
  // A code without an entry, 0 included, gives the fallback text with its number.
  for (const Case& c : cases) EXPECT_EQ(c.text, GetSocketErrorText(c.code));
}

TEST(SocketErrors, PosixFailuresCarryTheirWindowsSocketsCode) {
  // A refused connection on loopback: nobody listens on the port a closed
  // socket had.
  Platform::SocketHandle probe = Platform::OpenSocket(Platform::SocketKind::kStream);
  uint32_t loopback = 0;
  ASSERT_TRUE(Platform::ParseDottedAddress("127.0.0.1", loopback));
  // Port 0 lets the system choose a free port, which LocalAddress then reads back for the
  // connection attempt.
  ASSERT_EQ(0, Platform::Bind(probe, loopback, 0));
  uint32_t address = 0;
  uint16_t port = 0;
  ASSERT_EQ(0, Platform::LocalAddress(probe, address, port));
  Platform::CloseSocket(probe);
  Platform::SocketHandle client = Platform::OpenSocket(Platform::SocketKind::kStream);
  EXPECT_EQ(Platform::kSocketError, Platform::Connect(client, loopback, port));
  // Without an argument the text is that of the last socket error, so no other socket call may
  // come between Connect and this line.
  EXPECT_EQ("WSAECONNREFUSED: Connection refused", GetSocketErrorText());
  char byte;
  Platform::SocketHandle datagram = Platform::OpenSocket(Platform::SocketKind::kDatagram);
  // In blocking mode the Recv below would wait forever, since nothing is sent to this socket.
  Platform::SetNonBlocking(datagram, true);
  EXPECT_EQ(Platform::kSocketError, Platform::Recv(datagram, &byte, 1, false));
  EXPECT_EQ(Platform::kWsaEWouldBlock, Platform::LastSocketError());
  // Options take an int on this platform; a byte would be refused.
  EXPECT_EQ(0, Platform::SetSocketOption(datagram, Platform::SocketOption::kBroadcast, true));
  Platform::CloseSocket(datagram);
  Platform::CloseSocket(client);
}

}  // namespace
