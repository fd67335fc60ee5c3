#pragma once

#include <string>

class CTranslationHook;

// The interface through which every saved object writes and reads its records.
// Text and binary files, and network message bodies, implement it. Every bool
// result means success; format violations are thrown as CQ47Error.
//
// `long` and `unsigned long` stand for the 32-bit values of the file formats:
// they are stored in 32 bits, so files move between machines unchanged.
class CArchive {
 public:
  virtual ~CArchive();

  virtual const std::string& GetFileName() const = 0;
  // True when the archive's version is at least `version`, or is 0 (unknown).
  virtual bool IsVersionAtLeast(const unsigned int& version) = 0;
  virtual unsigned int GetVersion() = 0;
  // The line that format errors name: text files count lines, other archives
  // answer 0.
  virtual int GetLine() const;

  virtual bool Write(const char* text);
  virtual bool Write(const std::string& value) = 0;
  virtual bool Write(const double& value) = 0;
  virtual bool Write(const float& value) = 0;
  virtual bool Write(const int& value) = 0;
  virtual bool Write(const unsigned int& value) = 0;
  virtual bool Write(const long& value) = 0;
  virtual bool Write(const unsigned long& value) = 0;
  virtual bool Write(const short& value) = 0;
  virtual bool Write(const unsigned short& value) = 0;
  virtual bool Write(const char& value) = 0;
  virtual bool Write(const unsigned char& value) = 0;
  virtual bool Write(const bool& value) = 0;
  virtual bool WriteComment(const std::string& text) = 0;
  // Blanks and line ends shape text files only; other archives ignore them.
  virtual bool WriteSpaces(int count) = 0;
  virtual bool NewLine(int indentationDelta) = 0;

  virtual bool Read(std::string& value) = 0;
  virtual bool Read(double& value) = 0;
  virtual bool Read(float& value) = 0;
  virtual bool Read(int& value) = 0;
  virtual bool Read(unsigned int& value) = 0;
  virtual bool Read(long& value) = 0;
  virtual bool Read(unsigned long& value) = 0;
  virtual bool Read(short& value) = 0;
  virtual bool Read(unsigned short& value) = 0;
  virtual bool Read(char& value) = 0;
  virtual bool Read(unsigned char& value) = 0;
  virtual bool Read(bool& value) = 0;
  // The next string value, empty when it cannot be read.
  virtual std::string ReadString() = 0;
  // Reads the next string value and throws when it is not `token`.
  virtual void Expect(const std::string& token) = 0;
  // Consumes the next string value only when it is `token`.
  virtual bool TryExpect(const std::string& token) = 0;
  // The file is open and not at its end.
  virtual bool IsOpen() = 0;
  // The file was opened and nothing is left in it to read: a record that
  // was looked for here is missing because the file was cut short.
  virtual bool IsAtEnd() { return false; }

  // One keyed line: the key, a blank, the value and a line end.
  bool WriteKeyedFloat(const std::string& key, const float& value);
  bool WriteKeyedBool(const std::string& key, bool value);
};
