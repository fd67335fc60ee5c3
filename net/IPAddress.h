#pragma once

#include <cstdint>
#include <string>

// One IPv4 address and port. The address is kept in network byte order, as
// the socket calls take it; 0 is any address, 0xFFFFFFFF broadcast. A host
// text that does not resolve, or a port outside 0..65535, leaves the address
// invalid: it sends nowhere, so a mistyped name never becomes a broadcast.
class IPAddress {
 public:
  IPAddress() = default;
  IPAddress(uint32_t address, uint16_t port) : m_address(address), m_port(port) {}
  // A host (name, dotted address, "broadcast") and a port.
  IPAddress(const std::string& host, uint16_t port);
  // "host" or "host:port".
  explicit IPAddress(const char* text);

  // Empty text: any address; "broadcast", "BROADCAST", "255.255.255.255":
  // broadcast; then a dotted address; then a host name. False, with `out`
  // invalid, when none of these gives an address.
  static bool Resolve(const std::string& host, uint16_t port, IPAddress& out);
  // Splits at the first ':'; the port is read as C reads "%i" (0x for hex, a
  // leading 0 for octal, no number at all for 0). False, with `out` invalid,
  // when the host does not resolve or the port is not in 0..65535.
  static bool Parse(const std::string& text, IPAddress& out);

  // "a.b.c.d", or "a.b.c.d:port" for a port other than 0. Throws for an
  // invalid address.
  std::string GetDottedIPAddress() const;

  bool IsValid() const { return m_valid; }
  bool IsBroadcast() const { return m_valid && m_address == 0xFFFFFFFFu; }
  uint32_t GetAddress() const { return m_address; }
  uint16_t GetPort() const { return m_port; }
  void SetPort(uint16_t port) { m_port = port; }

  bool operator==(const IPAddress& other) const {
    return m_valid == other.m_valid && m_address == other.m_address && m_port == other.m_port;
  }
  bool operator!=(const IPAddress& other) const { return !(*this == other); }
  // By the address as stored (an unsigned number in network byte order), then
  // the port.
  bool operator<(const IPAddress& other) const {
    if (m_address != other.m_address) return m_address < other.m_address;
    if (m_port != other.m_port) return m_port < other.m_port;
    return m_valid < other.m_valid;
  }

 private:
  void MakeInvalid() {
    m_address = 0xFFFFFFFFu;
    m_valid = false;
  }

  uint32_t m_address = 0;
  uint16_t m_port = 0;
  bool m_valid = true;
};
