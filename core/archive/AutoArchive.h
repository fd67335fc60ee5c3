/*
 * Declares an archive that is a thin front for another one, so that loading code need not know a
 * file's format beforehand. The choice is made at construction and holds for the object's life.
 */
#pragma once

#include <memory>

#include "core/archive/Archive.h"

// The archive every load uses: binary when the file begins with the binary
// magic, text otherwise. Every operation goes to the archive it opened.
class CAutoArchive : public CArchive {
 public:
  // For a binary file, `version` goes into the header when `write` is set; when reading it is the
  // lowest version accepted, and 0 skips the version in both cases.
  CAutoArchive(const std::string& fileName, bool write, const std::string& typeTag, unsigned int version,
               CTranslationHook* hook);
  ~CAutoArchive() override;

  const std::string& GetFileName() const override;
  bool IsVersionAtLeast(const unsigned int& version) override;
  unsigned int GetVersion() override;
  int GetLine() const override;

  using CArchive::Write;
  // The using line above keeps the const char* overload visible. Without it a literal would go to
  // the bool overload, since C++ prefers turning a pointer into a bool to building a std::string.
  bool Write(const std::string& value) override;
  bool Write(const double& value) override;
  bool Write(const float& value) override;
  bool Write(const int& value) override;
  bool Write(const unsigned int& value) override;
  bool Write(const long& value) override;
  bool Write(const unsigned long& value) override;
  bool Write(const short& value) override;
  bool Write(const unsigned short& value) override;
  bool Write(const char& value) override;
  bool Write(const unsigned char& value) override;
  bool Write(const bool& value) override;
  bool WriteComment(const std::string& text) override;
  bool WriteSpaces(int count) override;
  bool NewLine(int indentationDelta) override;

  bool Read(std::string& value) override;
  bool Read(double& value) override;
  bool Read(float& value) override;
  bool Read(int& value) override;
  bool Read(unsigned int& value) override;
  bool Read(long& value) override;
  bool Read(unsigned long& value) override;
  bool Read(short& value) override;
  bool Read(unsigned short& value) override;
  bool Read(char& value) override;
  bool Read(unsigned char& value) override;
  bool Read(bool& value) override;
  std::string ReadString() override;
  void Expect(const std::string& token) override;
  bool TryExpect(const std::string& token) override;
  bool IsOpen() override;
  bool IsAtEnd() override;

 private:
  // Owned here; CArchive's virtual destructor lets the real archive clean up through this pointer.
  std::unique_ptr<CArchive> m_pArchive;
};
