#pragma once

#include <string>
#include <vector>

#include "core/threads/CriticalSection.h"

// The process-wide list of banned address patterns, "address:port" with the
// wildcards of WildcardMatch in either part. Datagrams from a banned sender
// and connections from a banned caller are refused. Every operation holds the
// list's lock, the innermost lock of the network: nothing is called out
// while it is held.
class CBannedAddressList {
 public:
  CBannedAddressList() = default;
  virtual ~CBannedAddressList();
  CBannedAddressList(const CBannedAddressList&) = delete;
  CBannedAddressList& operator=(const CBannedAddressList&) = delete;

  // A text without ':' stands for every port of that address (":*" is
  // appended). Duplicates are kept.
  void Add(const std::string& text);
  // Removes every pattern that the text (widened the same way) matches.
  void Remove(const std::string& text);
  void Clear();
  bool IsBanned(const std::string& text);
  // The patterns in order, for walks that call out per pattern.
  std::vector<std::string> GetPatterns();

 private:
  CCriticalSection m_lock{ELockRank::kNetBanned};
  std::vector<std::string> m_patterns;
};

CBannedAddressList* GetBannedAddressListInstance();
