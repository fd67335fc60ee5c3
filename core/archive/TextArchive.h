#pragma once

#include "core/archive/FileArchive.h"

// The human-readable archive: values as white-space-separated tokens, with
// blanks, line ends and tab indentation chosen by the record writers, and
// "//" and "/* */" comments skipped on reading. Strings that hold white space
// or a double quote are written between double quotes; there is no escape.
class CTextArchive : public CFileArchive {
 public:
  // A token, and the quoted remainder of a string, hold at most this many bytes.
  static const size_t MaxTokenSize = 4095;

  CTextArchive(const std::string& fileName, bool write, const std::string& typeTag, unsigned int version,
               CTranslationHook* hook);
  // Writes to `file`, an open stream it takes over (nullptr: none), naming
  // `fileName` in its messages.
  CTextArchive(std::FILE* file, const std::string& fileName, const std::string& typeTag, unsigned int version,
               CTranslationHook* hook);
  ~CTextArchive() override;

  using CFileArchive::Write;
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
  bool TryExpect(const std::string& token) override;

  // Moves past white space and comments; false at the end of the file.
  virtual bool SkipWhitespaceAndComments();

 private:
  int GetLine() const override;
  bool Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  template <typename T>
  bool Scan(const char* format, T& value);
  // Reads characters up to `stop` (white space when 0) into `text`. Returns
  // the character that ended the run, EOF included.
  int ReadRun(std::string& text, int stop);

  int m_iLine;
  int m_iIndentation;
};
