/*
 * Turns host and port texts into an IPv4 address. Parse splits the text and reads the port, then
 * Resolve handles the host; the constructors drop the result, so their callers learn of a failure
 * from IsValid.
 */
#include "net/IPAddress.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "core/Q47Error.h"
#include "platform/Sockets.h"

IPAddress::IPAddress(const std::string& host, uint16_t port) { Resolve(host, port, *this); }

IPAddress::IPAddress(const char* text) { Parse(text != nullptr ? text : "", *this); }

bool IPAddress::Resolve(const std::string& host, uint16_t port, IPAddress& out) {
  out.m_port = port;
  // Set again because the object may still be invalid from an earlier failure.
  out.m_valid = true;
  if (host.empty()) {
    out.m_address = 0;
    return true;
  }
  if (host == "broadcast" || host == "BROADCAST" || host == "255.255.255.255") {
    out.m_address = 0xFFFFFFFFu;
    return true;
  }
  uint32_t address = 0;
  // The name lookup runs only when the text is not a dotted address.
  if (Platform::ParseDottedAddress(host.c_str(), address) ||
      Platform::ResolveHostAddress(host.c_str(), address)) {
    out.m_address = address;
    return true;
  }
  // The port given stays in the invalid address.
  out.MakeInvalid();
  return false;
}

namespace {

// As "%i" reads a number, but refusing what does not fit a port instead of
// wrapping it. A text that is no number at all is port 0.
bool ReadPort(const std::string& text, uint16_t& port) {
  const char* start = text.c_str();
  while (std::isspace(static_cast<unsigned char>(*start))) ++start;
  if (*start != '-' && *start != '+' && !std::isdigit(static_cast<unsigned char>(*start))) {
    port = 0;
    return true;
  }
  char* end = nullptr;
  // strtoll leaves errno alone on success, so an old ERANGE would otherwise look like an overflow.
  errno = 0;
  long long value = std::strtoll(start, &end, 0);
  // Reached by a lone sign such as "-", which passes the check above but holds no digits.
  if (end == start) {
    port = 0;
    return true;
  }
  // "65535" passes, "65536" and "-1" are refused; "80abc" gives 80, as trailing text is ignored.
  if (errno == ERANGE || value < 0 || value > 65535) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

bool IPAddress::Parse(const std::string& text, IPAddress& out) {
  size_t colon = text.find(':');
  if (colon == std::string::npos) return Resolve(text, 0, out);
  uint16_t port = 0;
  // A bad port fails before any host lookup is made.
  if (!ReadPort(text.substr(colon + 1), port)) {
    out.m_port = 0;
    out.MakeInvalid();
    return false;
  }
  return Resolve(text.substr(0, colon), port, out);
}

std::string IPAddress::GetDottedIPAddress() const {
  std::string text = m_valid ? Platform::FormatAddress(m_address, m_port) : std::string();
  if (text.empty()) throw CQ47Error("[IPAddress::GetDottedIPAddress] Failed to extract IP Address ");
  return text;
}
