#pragma once

#include <string>

#include "core/DataBag.h"

// A translation table: texts keyed "[section][key]", stored in
// ".q47language" files.
class CLanguage : public virtual CSerializable {
 public:
  CLanguage() = default;
  CLanguage(const CLanguage&) = default;
  CLanguage& operator=(const CLanguage&) = default;
  virtual ~CLanguage() = default;

  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;
  unsigned int GetVersion() override { return 1010; }
  unsigned int GetMinimumVersion() override { return 1; }
  const char* GetTypeName() override { return "Q47LANGUAGE"; }

  static std::string MakeKey(const std::string& section, const std::string& key);

  bool Has(const std::string& section, const std::string& key) const;
  std::string Get(const std::string& section, const std::string& key) const;
  void Set(const std::string& section, const std::string& key, const std::string& value);
  void Remove(const std::string& section, const std::string& key);
  size_t Count() const;

  // Adds ".q47language" when the name has no extension; entries read are
  // merged into the table, all of them or, when the read fails (a file cut
  // short included), none.
  bool Load(const std::string& name);
  // Writes under exactly the given name, as text or binary.
  bool Save(const std::string& name, bool text);

  CDataBag& GetTable() { return m_table; }
  const CDataBag& GetTable() const { return m_table; }

 private:
  CDataBag m_table;
};
