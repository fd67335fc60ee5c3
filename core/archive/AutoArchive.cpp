/*
 * Chooses between a binary and a text archive once, in the constructor, and then passes calls on
 * to the one chosen. The binary archive is tried first: when reading, it closes its file if the
 * magic is missing, IsOpen turns false, and a text archive is made for the same file name.
 * m_pArchive is set once the constructor ends, so the forwarding methods use it without a check.
 */
#include "core/archive/AutoArchive.h"

#include "core/archive/BinaryArchive.h"
#include "core/archive/TextArchive.h"

// With `write` set, a file that can be opened becomes binary, and text is tried only after that
// open failed. A binary file with a wrong type tag or too old a version throws out of this
// constructor instead of being tried as text.
CAutoArchive::CAutoArchive(const std::string& fileName, bool write, const std::string& typeTag,
                           unsigned int version, CTranslationHook* hook)
    : m_pArchive(new CBinaryArchive(fileName, write, typeTag, version, hook)) {
  if (!m_pArchive->IsOpen()) {
    // Destroys the first archive before the second is made; reset(new ...) alone would build the
    // text archive while the binary one still existed.
    m_pArchive.reset();
    m_pArchive.reset(new CTextArchive(fileName, write, typeTag, version, hook));
  }
}

CAutoArchive::~CAutoArchive() = default;

const std::string& CAutoArchive::GetFileName() const { return m_pArchive->GetFileName(); }
bool CAutoArchive::IsVersionAtLeast(const unsigned int& version) {
  return m_pArchive->IsVersionAtLeast(version);
}
unsigned int CAutoArchive::GetVersion() { return m_pArchive->GetVersion(); }

bool CAutoArchive::Write(const std::string& value) { return m_pArchive->Write(value); }
bool CAutoArchive::Write(const double& value) { return m_pArchive->Write(value); }
bool CAutoArchive::Write(const float& value) { return m_pArchive->Write(value); }
bool CAutoArchive::Write(const int& value) { return m_pArchive->Write(value); }
bool CAutoArchive::Write(const unsigned int& value) { return m_pArchive->Write(value); }
bool CAutoArchive::Write(const long& value) { return m_pArchive->Write(value); }
bool CAutoArchive::Write(const unsigned long& value) { return m_pArchive->Write(value); }
bool CAutoArchive::Write(const short& value) { return m_pArchive->Write(value); }
bool CAutoArchive::Write(const unsigned short& value) { return m_pArchive->Write(value); }
bool CAutoArchive::Write(const char& value) { return m_pArchive->Write(value); }
bool CAutoArchive::Write(const unsigned char& value) { return m_pArchive->Write(value); }
bool CAutoArchive::Write(const bool& value) { return m_pArchive->Write(value); }
bool CAutoArchive::WriteComment(const std::string& text) { return m_pArchive->WriteComment(text); }
bool CAutoArchive::WriteSpaces(int count) { return m_pArchive->WriteSpaces(count); }
bool CAutoArchive::NewLine(int indentationDelta) { return m_pArchive->NewLine(indentationDelta); }

bool CAutoArchive::Read(std::string& value) { return m_pArchive->Read(value); }
bool CAutoArchive::Read(double& value) { return m_pArchive->Read(value); }
bool CAutoArchive::Read(float& value) { return m_pArchive->Read(value); }
bool CAutoArchive::Read(int& value) { return m_pArchive->Read(value); }
bool CAutoArchive::Read(unsigned int& value) { return m_pArchive->Read(value); }
bool CAutoArchive::Read(long& value) { return m_pArchive->Read(value); }
bool CAutoArchive::Read(unsigned long& value) { return m_pArchive->Read(value); }
bool CAutoArchive::Read(short& value) { return m_pArchive->Read(value); }
bool CAutoArchive::Read(unsigned short& value) { return m_pArchive->Read(value); }
bool CAutoArchive::Read(char& value) { return m_pArchive->Read(value); }
bool CAutoArchive::Read(unsigned char& value) { return m_pArchive->Read(value); }
bool CAutoArchive::Read(bool& value) { return m_pArchive->Read(value); }
std::string CAutoArchive::ReadString() { return m_pArchive->ReadString(); }
void CAutoArchive::Expect(const std::string& token) { m_pArchive->Expect(token); }
bool CAutoArchive::TryExpect(const std::string& token) { return m_pArchive->TryExpect(token); }
bool CAutoArchive::IsOpen() { return m_pArchive->IsOpen(); }
// CArchive answers false by default, so without this override a file that was cut short would not
// show through this class.
bool CAutoArchive::IsAtEnd() { return m_pArchive->IsAtEnd(); }

// Forwarded so that an error names the line the opened archive counts; a binary one answers 0.
int CAutoArchive::GetLine() const { return m_pArchive->GetLine(); }
