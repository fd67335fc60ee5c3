/*
 * Holds the ban patterns in one vector behind one lock. Texts to add, remove or test first pass
 * through the same widening, so stored patterns and probes share the address:port form.
 */
#include "net/BannedAddressList.h"

#include "core/Singleton.h"
#include "core/Utilities.h"

namespace {

std::string Widen(const std::string& text) {
  return text.find(':') == std::string::npos ? text + ":*" : text;
}

}  // namespace

CBannedAddressList::~CBannedAddressList() { Clear(); }

void CBannedAddressList::Add(const std::string& text) {
  CScopedLock lock(m_lock);
  m_patterns.push_back(Widen(text));
}

void CBannedAddressList::Remove(const std::string& text) {
  std::string probe = Widen(text);
  CScopedLock lock(m_lock);
  // Erasing yields the next element, so the iterator steps only past patterns that are kept.
  for (auto it = m_patterns.begin(); it != m_patterns.end();)
    it = WildcardMatch(probe, *it) ? m_patterns.erase(it) : it + 1;
}

void CBannedAddressList::Clear() {
  CScopedLock lock(m_lock);
  m_patterns.clear();
}

bool CBannedAddressList::IsBanned(const std::string& text) {
  std::string probe = Widen(text);
  CScopedLock lock(m_lock);
  for (const std::string& pattern : m_patterns)
    if (WildcardMatch(probe, pattern)) return true;
  return false;
}

std::vector<std::string> CBannedAddressList::GetPatterns() {
  CScopedLock lock(m_lock);
  // The copy is made before the lock is released.
  return m_patterns;
}

CBannedAddressList* GetBannedAddressListInstance() { return GetSingleton<CBannedAddressList>(); }
