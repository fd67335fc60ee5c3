#pragma once

#include <string>
#include <vector>

#include "core/threads/CriticalSection.h"
#include "core/archive/Language.h"

// Owns a translation table and turns texts of the form text#section#key into
// the table's entry [section][key]. Archives that carry a hook offer it every
// string they read.
//
// Archive readers on any thread, script edits and saves reach the table
// without the application lock, so the hook guards its table with a lock of
// its own. That lock is always the innermost one: nothing is called out
// while it is held (files are read into a separate table and merged).
class CTranslationHook {
 public:
  CTranslationHook() = default;
  virtual ~CTranslationHook() = default;

  CTranslationHook(const CTranslationHook&) = delete;
  CTranslationHook& operator=(const CTranslationHook&) = delete;

  // True and the translation in out when the text names an entry of the
  // table; false and out unchanged otherwise.
  bool Translate(const std::string& text, std::string& out) const;
  bool Lookup(const std::string& section, const std::string& key, std::string& out) const;

  void Clear();
  bool LoadFile(const std::string& name);
  // Loads from the last name to the first, so the first name's entries win;
  // stops at the first load that fails.
  bool LoadFiles(const std::vector<std::string>& names);
  bool SaveFile(const std::string& name, bool text) const;

  bool Has(const std::string& section, const std::string& key) const;
  void Set(const std::string& section, const std::string& key, const std::string& value);
  void Remove(const std::string& section, const std::string& key);
  size_t Count() const;
  // A copy of the table, for walks that call out (into scripts) per entry.
  CLanguage GetTableCopy() const;

 private:
  mutable CCriticalSection m_lock{ELockRank::kTranslation};
  CLanguage m_table;
};
