/*
 * Keeps values as text in one sorted map and converts them at the edge: typed setters format and
 * hand over to Set, typed getters parse what Get finds. Write and Read exchange the map with an
 * archive as a block of key and value pairs between `Data{` and `}`.
 */
#include "core/DataBag.h"

#include <cstdio>
#include <cstdlib>

#include "core/archive/Archive.h"
#include "core/Q47Error.h"
#include "core/Utilities.h"

CDataBag::CDataBag() = default;

CDataBag::~CDataBag() = default;

bool CDataBag::Get(const std::string& key, std::string& out) const {
  Entries::const_iterator found = m_entries.find(key);
  if (found == m_entries.end()) return false;
  out = found->second;
  return true;
}

bool CDataBag::GetInt(const std::string& key, int& out) const {
  std::string value;
  if (!Get(key, value)) return false;
  out = IntegerStringToInt(value);
  return true;
}

bool CDataBag::GetDouble(const std::string& key, double& out) const {
  std::string value;
  if (!Get(key, value)) return false;
  // Text that does not start with a number gives 0, and the answer is still true because the key
  // exists.
  out = atof(value.c_str());
  return true;
}

bool CDataBag::GetBool(const std::string& key, bool& out) const {
  std::string value;
  if (!Get(key, value)) return false;
  out = IntegerStringToInt(value) != 0;
  return true;
}

void CDataBag::Set(const std::string& key, const std::string& value) { m_entries[key] = value; }

void CDataBag::SetInt(const std::string& key, int value, bool hex) {
  Set(key, hex ? ByteToHexString(value) : std::to_string(value));
}

void CDataBag::SetDouble(const std::string& key, double value) {
  char text[64];
  // %g keeps six significant digits: 1234567 is stored as 1.23457e+06 and reads back as 1234570.
  snprintf(text, sizeof(text), "%g", value);
  Set(key, text);
}

void CDataBag::SetBool(const std::string& key, bool value) { Set(key, value ? "1" : "0"); }

bool CDataBag::Has(const std::string& key) const { return m_entries.count(key) != 0; }

void CDataBag::Remove(const std::string& key) { m_entries.erase(key); }

void CDataBag::Clear() { m_entries.clear(); }

bool CDataBag::Write(CArchive& archive) {
  archive.NewLine(0);
  archive.Write("Data{");
  archive.NewLine(1);
  for (Entries::const_iterator entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
    // The dash also keeps a key `}` apart from the end of the block, since it is written as `-}`.
    if (archive.Write("-" + entry->first) && archive.WriteSpaces(1) && archive.Write(entry->second))
      archive.NewLine(0);
  }
  archive.NewLine(-1);
  archive.Write("}");
  archive.NewLine(0);
  return true;
}

bool CDataBag::Read(CArchive& archive) {
  archive.Expect("Data{");
  std::string token;
  bool more = archive.Read(token);
  // The brace is tested before `more`, so a record whose `}` is the last thing in the file still
  // counts as whole.
  while (token != "}") {
    // A record cut short by the end of the file ends the read.
    if (!more) return false;
    std::string value;
    more = archive.Read(value);
    // The first character of a key position is the "-" of the writer, whatever it is here.
    Set(token.empty() ? token : token.substr(1), value);
    if (!more) return false;
    token.clear();
    more = archive.Read(token);
  }
  return true;
}

// The qualified call bypasses virtual dispatch; an override of Read that calls ReadWhole would
// otherwise call itself without end.
void CDataBag::ReadWhole(CArchive& archive) {
  // The bag's own Read: a class built on the bag reads its record through this.
  if (!CDataBag::Read(archive))
    throw CQ47Error("Error reading:%s, Unexpected end of file", archive.GetFileName().c_str());
}

const char* CDataBag::GetTypeName() { return "Q47DATABAG"; }
