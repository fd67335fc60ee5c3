/*
 * Folds section and key into one string so that a single flat data bag can hold the whole table,
 * and leaves the file work to the shared load and save helpers, which call back into Write and
 * Read.
 */
#include "core/archive/Language.h"

#include "core/archive/SerializableFile.h"

bool CLanguage::Write(CArchive& archive) {
  m_table.Write(archive);
  return true;
}

// Taken whole or not at all: a file cut short, or broken anywhere, changes
// nothing.
bool CLanguage::Read(CArchive& archive) {
  CDataBag loaded;
  loaded.ReadWhole(archive);
  for (const auto& entry : loaded.GetEntries()) m_table.Set(entry.first, entry.second);
  return true;
}

// Section "menu" and key "quit" give "[menu][quit]". The translation hook's lookup builds its keys
// here too, and saved tables hold them in this form.
std::string CLanguage::MakeKey(const std::string& section, const std::string& key) {
  return "[" + section + "][" + key + "]";
}

bool CLanguage::Has(const std::string& section, const std::string& key) const {
  return m_table.Has(MakeKey(section, key));
}

// The bag's found-or-not answer is dropped here; Has tells an absent entry from an empty text.
std::string CLanguage::Get(const std::string& section, const std::string& key) const {
  std::string value;
  m_table.Get(MakeKey(section, key), value);
  return value;
}

void CLanguage::Set(const std::string& section, const std::string& key, const std::string& value) {
  m_table.Set(MakeKey(section, key), value);
}

void CLanguage::Remove(const std::string& section, const std::string& key) { m_table.Remove(MakeKey(section, key)); }

size_t CLanguage::Count() const { return m_table.GetEntries().size(); }

bool CLanguage::Load(const std::string& name) { return LoadSerializableFile(*this, name, ".q47language"); }

bool CLanguage::Save(const std::string& name, bool text) { return SaveSerializableFile(*this, name, text); }
