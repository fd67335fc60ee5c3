#pragma once

#include <cstdint>
#include <vector>

#include "core/archive/FileArchive.h"

// The compact archive: the magic "Q47BIN", then every value as one type byte
// and its little-endian bytes, so a reader can tell when a file does not hold
// what it expects. Strings are stored bit-complemented.
class CBinaryArchive : public CFileArchive {
 public:
  enum EType : uint8_t {
    TypeBool = 0,
    TypeUnsignedChar = 1,
    TypeChar = 2,
    TypeUnsignedShort = 3,
    TypeShort = 4,
    TypeUnsignedLong = 5,
    TypeLong = 6,
    TypeUnsignedInt = 7,
    TypeInt = 8,
    TypeFloat = 9,
    TypeDouble = 10,
    TypeString = 11,
  };
  // The longest string value that a file may hold, in bytes.
  static const uint32_t MaxStringSize = 4096;

  CBinaryArchive(const std::string& fileName, bool write, const std::string& typeTag, unsigned int version,
                 CTranslationHook* hook);
  // Writes to `file`, an open stream it takes over (nullptr: none), naming
  // `fileName` in its messages.
  CBinaryArchive(std::FILE* file, const std::string& fileName, const std::string& typeTag, unsigned int version,
                 CTranslationHook* hook);
  ~CBinaryArchive() override;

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

 private:
  int GetLine() const override;
  // One value: its type byte, then `size` bytes of `bits`, lowest first.
  bool WriteValue(EType type, uint64_t bits, size_t size);
  // Throws when the next value is not of `type`; false when its bytes end early.
  bool ReadValue(EType type, uint64_t& bits, size_t size);
  void ExpectType(EType type);
  // Reads a value stored as `Stored` into a field of the caller's type.
  template <typename Stored, typename T>
  bool ReadNumber(EType type, T& value);

  std::vector<char> m_readBuffer;
};
