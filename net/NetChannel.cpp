/*
 * Keeps a list of addresses in insertion order and free of duplicates, by searching it from the
 * front before each insertion and removal.
 */
#include "net/NetChannel.h"

#include <algorithm>

void NetChannel::Add(const IPAddress& address) {
  if (!Contains(address)) m_addresses.push_back(address);
}

bool NetChannel::Contains(const IPAddress& address) const {
  return std::find(m_addresses.begin(), m_addresses.end(), address) != m_addresses.end();
}

void NetChannel::Remove(const IPAddress& address) {
  auto it = std::find(m_addresses.begin(), m_addresses.end(), address);
  if (it != m_addresses.end()) m_addresses.erase(it);
}
