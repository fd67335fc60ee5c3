/*
 * Stores one key and its value on a line, and reads them back by expecting that same key before
 * taking the value.
 */
#include "core/archive/Text.h"

#include "core/archive/Archive.h"

CText::CText(const char* key) : m_key(key ? key : "") {}

CText::CText(const CText& other) = default;

CText::~CText() = default;

bool CText::Write(CArchive& archive) {
  return archive.Write(m_key) && archive.WriteSpaces(1) && archive.Write(m_value) && archive.NewLine(0);
}

bool CText::Read(CArchive& archive) {
  archive.Expect(m_key);
  return archive.Read(m_value);
}

const char* CText::GetTypeName() { return "Q47TEXT"; }
