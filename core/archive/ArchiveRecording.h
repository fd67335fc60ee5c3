#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/archive/Archive.h"
#include "core/archive/Serializable.h"

// An archive that keeps what is written to it, value by value, to write it
// again into a file's archive later: a record copied while the lock that
// guards its object is held, and formatted and written to the file after it
// is let go. Nothing is read from it.
class CArchiveRecording final : public CArchive {
 public:
  CArchiveRecording(const std::string& fileName, unsigned int version);
  ~CArchiveRecording() override;
  CArchiveRecording(const CArchiveRecording&) = delete;
  CArchiveRecording& operator=(const CArchiveRecording&) = delete;

  const std::string& GetFileName() const override { return m_fileName; }
  bool IsVersionAtLeast(const unsigned int& version) override { return m_version == 0 || m_version >= version; }
  unsigned int GetVersion() override { return m_version; }

  // A literal is kept without being made a string first.
  bool Write(const char* text) override;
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
  std::string ReadString() override { return std::string(); }
  void Expect(const std::string& token) override;
  bool TryExpect(const std::string&) override { return false; }
  bool IsOpen() override { return true; }

  // Writes every value kept, in the order written, into `archive`. True, as
  // the record writers answer whatever their writes did: the archive tells
  // whether its file was written.
  bool Replay(CArchive& archive) const;

 private:
  // In the order of Replay's table of ways back.
  enum class EKind : uint8_t {
    kString, kDouble, kFloat, kInt, kUnsigned, kLong, kUnsignedLong, kShort, kUnsignedShort, kChar,
    kUnsignedChar, kBool, kComment, kSpaces, kNewLine
  };
  // Each value is its kind's byte, then eight bytes of a number, or four of
  // a string's length and its bytes, whole in one block; the blocks never
  // move once made: a growing array would copy what it holds again and
  // again while the lock is held.
  // The first block is small (most records are); each next one is twice
  // the one before, up to the system's large page, from where each is
  // mapped as large pages.
  static constexpr size_t kFirstBlockSize = 16 * 1024;
  struct Block {
    char* bytes;
    size_t size, used;
    bool mapped;
  };
  // Room for `size` more bytes of one value, where they go.
  char* Room(size_t size);
  bool Keep(EKind kind, int64_t value);
  bool KeepReal(EKind kind, double value);
  bool KeepText(EKind kind, const char* text, size_t size);
  class CReader;
  // Writes the next value back into `archive` as the T it was written as.
  template <typename T>
  static void WriteBack(CReader& values, CArchive& archive);

  std::string m_fileName;
  unsigned int m_version;
  std::vector<Block> m_blocks;
};

// An object's record copied at its making, saved later as the object would
// have saved itself then (its type tag and version too).
class CRecordedObject final : public CSerializable {
 public:
  // Records what `object` writes; its lock, if it has one, is the caller's.
  CRecordedObject(CSerializable& object, const std::string& fileName);

  bool Write(CArchive& archive) override { return m_recording.Replay(archive); }
  bool Read(CArchive&) override { return false; }
  unsigned int GetVersion() override { return m_version; }
  unsigned int GetMinimumVersion() override { return m_minimumVersion; }
  const char* GetTypeName() override { return m_typeName.c_str(); }

 private:
  std::string m_typeName;
  unsigned int m_version, m_minimumVersion;
  CArchiveRecording m_recording;
};
