/*
 * Resolves marked texts against one language table, which the methods here touch only under
 * m_lock. Callers get copies of texts or of the whole table, never a reference into it. Loads and
 * saves work on a table of their own, so slow file access does not hold up lookups.
 */
#include "core/archive/TranslationHook.h"

#include "core/Tokenizer.h"

bool CTranslationHook::Translate(const std::string& text, std::string& out) const {
  CTokenizer tokenizer(text);
  tokenizer.NextToken('#');  // the untranslated text
  // "Quit#menu#exit" looks up section "menu", key "exit".
  std::string section = tokenizer.NextToken('#');
  std::string key = tokenizer.NextToken('#');
  return Lookup(section, key, out);
}

bool CTranslationHook::Lookup(const std::string& section, const std::string& key, std::string& out) const {
  CScopedLock lock(m_lock);
  // Asks the bag directly because CLanguage::Get does not report whether the entry exists.
  return m_table.GetTable().Get(CLanguage::MakeKey(section, key), out);
}

void CTranslationHook::Clear() {
  CScopedLock lock(m_lock);
  m_table = CLanguage();
}

bool CTranslationHook::LoadFile(const std::string& name) {
  // Read outside the lock: a failing read raises an error whose listeners
  // may translate. A read that fails leaves the table as it was.
  CLanguage loaded;
  const bool ok = loaded.Load(name);
  CScopedLock lock(m_lock);
  for (const auto& entry : loaded.GetTable().GetEntries()) m_table.GetTable().Set(entry.first, entry.second);
  return ok;
}

bool CTranslationHook::LoadFiles(const std::vector<std::string>& names) {
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    // Files merged before the failing one stay in the table.
    if (!LoadFile(*name)) return false;
  }
  return true;
}

bool CTranslationHook::SaveFile(const std::string& name, bool text) const {
  // Edits made after this copy do not reach the file.
  CLanguage table = GetTableCopy();
  return table.Save(name, text);
}

bool CTranslationHook::Has(const std::string& section, const std::string& key) const {
  CScopedLock lock(m_lock);
  return m_table.Has(section, key);
}

void CTranslationHook::Set(const std::string& section, const std::string& key, const std::string& value) {
  CScopedLock lock(m_lock);
  m_table.Set(section, key, value);
}

void CTranslationHook::Remove(const std::string& section, const std::string& key) {
  CScopedLock lock(m_lock);
  m_table.Remove(section, key);
}

size_t CTranslationHook::Count() const {
  CScopedLock lock(m_lock);
  return m_table.Count();
}

CLanguage CTranslationHook::GetTableCopy() const {
  CScopedLock lock(m_lock);
  // The returned copy is made before the lock is released.
  return m_table;
}
