/*
 * Holds what file archives share: the stream, its opening and closing, the type tag and version at
 * the start, and token checks. Derived classes supply the virtual Read and Write that the header
 * methods and ReadString rely on. m_pFile is nullptr while no file is open, and the methods that
 * use the stream test it first.
 */
#include "core/archive/FileArchive.h"

#include <cstdio>
#include <cstring>

#include "core/Q47Error.h"
#include "core/archive/TranslationHook.h"
#include "platform/FileSystem.h"

CFileArchive::CFileArchive(const std::string& fileName, CTranslationHook* hook)
    : CVersion(0), m_fileName(fileName), m_pFile(nullptr), m_pHook(hook) {}

CFileArchive::~CFileArchive() { CloseFile(); }

const std::string& CFileArchive::GetFileName() const { return m_fileName; }

bool CFileArchive::IsVersionAtLeast(const unsigned int& version) {
  return m_uVersion == 0 || m_uVersion >= version;
}

unsigned int CFileArchive::GetVersion() { return m_uVersion; }

// feof is set only after a read ran past the end, so this can be true with nothing left; IsAtEnd
// looks one byte ahead instead.
bool CFileArchive::IsOpen() { return m_pFile != nullptr && !feof(m_pFile); }

// A file read is a plain file, refused at once otherwise: a pipe nobody
// writes would be waited on for ever, a device read without end.
bool CFileArchive::OpenFile(const char* mode) {
  if (m_fileName.empty()) return false;
  m_pFile = mode[0] == 'r' ? Platform::OpenPlainFileToRead(m_fileName) : fopen(m_fileName.c_str(), mode);
  return m_pFile != nullptr;
}

bool CFileArchive::IsAtEnd() {
  if (!m_pFile) return false;
  const int next = std::fgetc(m_pFile);
  // A read error gives EOF as well, but does not mean that the file was used up.
  if (next == EOF) return !ferror(m_pFile);
  std::ungetc(next, m_pFile);
  return false;
}

bool CFileArchive::Finish() {
  if (!m_pFile) return false;
  bool good = ferror(m_pFile) == 0;
  // fclose stands first so that an earlier error does not skip it. It also writes out the buffer,
  // so a full disk may show only here.
  good = fclose(m_pFile) == 0 && good;
  m_pFile = nullptr;
  return good;
}

void CFileArchive::CloseFile() {
  if (m_pFile) fclose(m_pFile);
  m_pFile = nullptr;
}

void CFileArchive::WriteHeader(const std::string& typeTag, unsigned int version) {
  if (!m_pFile) return;
  if (!typeTag.empty()) Write(typeTag);
  if (version != 0) {
    m_uVersion = version;
    CVersion::Write(*this);
  }
}

void CFileArchive::ReadHeader(const std::string& typeTag, unsigned int minimumVersion) {
  if (!m_pFile) return;
  if (!typeTag.empty()) Expect(typeTag);
  if (minimumVersion != 0) {
    CVersion::Read(*this);
    // With a minimum of 5, version 4 throws, while 5 and the unknown version 0 pass.
    if (m_uVersion != 0 && m_uVersion < minimumVersion)
      throw CQ47Error("Error reading:%s, Minimum expected version: %i, Received:%i", m_fileName.c_str(),
                      minimumVersion, m_uVersion);
  }
}

void CFileArchive::Translate(std::string& value) {
  std::string translated;
  if (m_pHook && m_pHook->Translate(value, translated)) value = translated;
}

std::string CFileArchive::ReadString() {
  std::string value;
  Read(value);
  return value;
}

void CFileArchive::Expect(const std::string& token) {
  // A value that cannot be read comes back empty and is reported as a mismatch. The binary reader
  // has already passed the text through Translate, so `token` is compared with the result.
  std::string received = ReadString();
  if (received != token)
    throw CQ47Error("Error reading:%s, Line: %i, Expected:%s, Received:%s", m_fileName.c_str(), GetLine(),
                    token.c_str(), received.c_str());
}

// `writtenSize` is the length of the stored form, which the limit applies to. A NUL is refused
// because the binary reader ends a string there.
void CFileArchive::CheckWritableString(const std::string& value, size_t writtenSize, size_t limit) {
  if (!m_pFile) return;
  if (memchr(value.data(), '\0', value.size()))
    throw CQ47Error("Error writing:%s, String holds a NUL byte", m_fileName.c_str());
  if (writtenSize > limit) throw CQ47Error("Error writing:%s, String size too large", m_fileName.c_str());
}
