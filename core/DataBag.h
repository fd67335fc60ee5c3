#pragma once

#include <map>
#include <string>

#include "core/archive/Serializable.h"

// Keyed texts with typed getters and setters: script data of worlds,
// scenarios and entities, the options document and the translation table.
// Entries stay in ascending byte order of their keys, which is also the order
// in which they are written.
class CDataBag : public virtual CSerializable {
 public:
  typedef std::map<std::string, std::string> Entries;

  CDataBag();
  virtual ~CDataBag();

  // The getters answer false and leave `out` unchanged when the key is absent.
  bool Get(const std::string& key, std::string& out) const;
  // "0x" text is read as hexadecimal, anything else as atoi reads it, held
  // at the ends of an int (IntegerStringToInt).
  bool GetInt(const std::string& key, int& out) const;
  bool GetDouble(const std::string& key, double& out) const;
  // Whether the value read as GetInt reads it is not 0.
  bool GetBool(const std::string& key, bool& out) const;

  void Set(const std::string& key, const std::string& value);
  void SetInt(const std::string& key, int value, bool hex);
  void SetDouble(const std::string& key, double value);
  void SetBool(const std::string& key, bool value);

  bool Has(const std::string& key) const;
  void Remove(const std::string& key);
  void Clear();
  const Entries& GetEntries() const { return m_entries; }

  bool Write(CArchive& archive) override;
  // Adds the entries read; entries the file does not mention stay. False
  // when the end of the file cut the record short.
  bool Read(CArchive& archive) override;
  // Read, with a record cut short by the end of the file the archive's read
  // error ("Error reading:NAME, Unexpected end of file"). The entries read
  // before the error stay: a caller that must change nothing on an error
  // reads into a bag of its own.
  void ReadWhole(CArchive& archive);
  const char* GetTypeName() override;

 private:
  Entries m_entries;
};
