#include "core/Uuid.h"

#include "core/archive/Archive.h"
#include "core/Q47Error.h"

CUuid::CUuid() : m_uuid() { Regenerate(); }

CUuid::CUuid(const CUuid& other) : m_uuid(other.m_uuid) { UpdateText(); }

CUuid& CUuid::operator=(const CUuid& other) {
  m_uuid = other.m_uuid;
  UpdateText();
  return *this;
}

CUuid::~CUuid() = default;

void CUuid::Regenerate() {
  Platform::CreateUuid(m_uuid);
  UpdateText();
}

void CUuid::SetText(const char* text) {
  // A text that is no UUID leaves the bytes as they were.
  if (text) Platform::ParseUuid(text, m_uuid);
  UpdateText();
}

const char* CUuid::GetText() const { return m_text.c_str(); }

void CUuid::UpdateText() { m_text = Platform::FormatUuid(m_uuid); }

bool CUuid::Write(CArchive& archive) {
  bool written = archive.Write("-Id") && archive.WriteSpaces(1) && archive.Write(GetText());
  return archive.NewLine(0) && written;
}

bool CUuid::Read(CArchive& archive) {
  archive.Expect("-Id");
  std::string text;
  archive.Read(text);
  // Keeping the previous bytes would give a reused record object the id of
  // the record read before it, and its map would overwrite that entity.
  if (!Platform::ParseUuid(text.c_str(), m_uuid))
    throw CQ47Error("Error reading:%s, Line: %i, Expected:a UUID, Received:%s", archive.GetFileName().c_str(),
                    archive.GetLine(), text.c_str());
  UpdateText();
  return true;
}

const char* CUuid::GetTypeName() { return "Q47UUID"; }
