#pragma once

#include <vector>

#include "net/IPAddress.h"

// The addresses a UDP socket sends to, in the order added, each once; also
// the one peer of a TCP socket and the recipients a reliable packet still
// waits for. A plain value: copies are independent.
class NetChannel {
 public:
  // Leaves the channel as it is when an equal address (and port) is there.
  void Add(const IPAddress& address);
  bool Contains(const IPAddress& address) const;
  // The first equal entry, if any.
  void Remove(const IPAddress& address);
  void Clear() { m_addresses.clear(); }

  size_t GetCount() const { return m_addresses.size(); }
  bool IsEmpty() const { return m_addresses.empty(); }
  const IPAddress& operator[](size_t index) const { return m_addresses[index]; }
  std::vector<IPAddress>::const_iterator begin() const { return m_addresses.begin(); }
  std::vector<IPAddress>::const_iterator end() const { return m_addresses.end(); }

 private:
  std::vector<IPAddress> m_addresses;
};
