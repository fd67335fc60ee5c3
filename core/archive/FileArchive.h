#pragma once

#include <cstdio>
#include <string>

#include "core/archive/Archive.h"
#include "core/archive/Version.h"

// What the text and the binary archive share: the file, its name, the
// translation hook, and the file header (type tag and version record). The
// archive is itself the version record of its file.
class CFileArchive : public CArchive, public CVersion {
 public:
  ~CFileArchive() override;

  // Both bases have a Write and a Read; the archive's are the ones meant.
  using CArchive::Read;
  using CArchive::Write;

  const std::string& GetFileName() const override;
  bool IsVersionAtLeast(const unsigned int& version) override;
  unsigned int GetVersion() override;
  int GetLine() const override = 0;
  std::string ReadString() override;
  void Expect(const std::string& token) override;
  bool IsOpen() override;
  bool IsAtEnd() override;
  // Closes the file; whether every write reached it.
  bool Finish();

 protected:
  CFileArchive(const std::string& fileName, CTranslationHook* hook);

  // Opens the file unless the name is empty; false leaves the archive without one.
  bool OpenFile(const char* mode);
  void CloseFile();
  // The constructors' header steps; they call the derived class's operations.
  void WriteHeader(const std::string& typeTag, unsigned int version);
  void ReadHeader(const std::string& typeTag, unsigned int minimumVersion);
  // Replaces a string just read by its translation when the hook has one.
  void Translate(std::string& value);
  // Refuses a string value that a reader could not give back whole.
  void CheckWritableString(const std::string& value, size_t writtenSize, size_t limit);

  std::string m_fileName;
  FILE* m_pFile;
  CTranslationHook* m_pHook;
};
