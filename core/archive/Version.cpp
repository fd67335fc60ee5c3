/*
 * Stores the version number as a small braced block and reads it back in the same order, replacing
 * m_uVersion with the file's number.
 */
#include "core/archive/Version.h"

#include "core/archive/Archive.h"

CVersion::CVersion(unsigned int version) : m_uVersion(version) {}

CVersion::~CVersion() = default;

bool CVersion::Write(CArchive& archive) {
  archive.NewLine(0);
  // Name and brace form one token, which Read expects whole.
  archive.Write("Version{");
  archive.NewLine(1);
  if (archive.Write("-Version") && archive.WriteSpaces(1) && archive.Write(m_uVersion)) archive.NewLine(0);
  archive.NewLine(-1);
  archive.Write("}");
  archive.NewLine(0);
  return true;
}

bool CVersion::Read(CArchive& archive) {
  archive.Expect("Version{");
  archive.Expect("-Version");
  archive.Read(m_uVersion);
  archive.Expect("}");
  return true;
}

const char* CVersion::GetTypeName() { return "Q47VERSION"; }
