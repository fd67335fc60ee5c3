/*
 * Composes a keyed line from the simpler writes, stopping at the first that fails, so the line end
 * is then not written.
 */
#include "core/archive/Archive.h"

CArchive::~CArchive() = default;

bool CArchive::Write(const char* text) { return Write(std::string(text ? text : "")); }

bool CArchive::WriteKeyedFloat(const std::string& key, const float& value) {
  return Write(key) && WriteSpaces(1) && Write(value) && NewLine(0);
}

bool CArchive::WriteKeyedBool(const std::string& key, bool value) {
  return Write(key) && WriteSpaces(1) && Write(value) && NewLine(0);
}

int CArchive::GetLine() const { return 0; }
