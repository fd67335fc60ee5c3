/*
 * Keeps typed values in memory blocks and later plays them back into another archive. The Write
 * overloads go through Keep, KeepReal or KeepText, which ask Room for space and store a kind byte
 * before the value. Replay walks the same bytes with a CReader, and the kind picks the table entry
 * that takes the value out and calls the target's matching method. Nothing marks the layout beyond
 * that kind byte, so the keeping and the taking side have to change together.
 */
#include "core/archive/ArchiveRecording.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#include "core/Q47Error.h"
#include "platform/Memory.h"

CArchiveRecording::CArchiveRecording(const std::string& fileName, unsigned int version)
    : m_fileName(fileName), m_version(version) {}

CArchiveRecording::~CArchiveRecording() {
  for (const Block& block : m_blocks) {
    if (block.mapped)
      Platform::UnmapLargeBlock(block.bytes, block.size);
    else
      delete[] block.bytes;
  }
}

// Hands out `size` bytes in a row, from a new block when the rest of the last one is too short.
// That rest stays unused, and CReader stops at `used`. The bytes count as used at once, so the
// caller has to fill them all.
char* CArchiveRecording::Room(size_t size) {
  if (m_blocks.empty() || m_blocks.back().size - m_blocks.back().used < size) {
    // Ordinary blocks go 16 KB, 32 KB, 64 KB and so on. A value larger than the next block gets a
    // mapped one that is big enough, and after a mapped block the doubling reaches the large page,
    // so later blocks are mapped too.
    size_t blockSize = m_blocks.empty() ? kFirstBlockSize : std::min(m_blocks.back().size * 2, Platform::kLargePageSize);
    const bool mapped = blockSize == Platform::kLargePageSize || size > blockSize;
    // Rounds up to whole large pages; the mask works only while kLargePageSize is a power of two.
    if (mapped) blockSize = (std::max(size, blockSize) + Platform::kLargePageSize - 1) & ~(Platform::kLargePageSize - 1);
    // The list's slot is made before the bytes are, so push_back cannot throw and lose a block
    // that nobody would free.
    m_blocks.reserve(m_blocks.size() + 1);
    // Not zeroed: every byte read back was written first.
    char* bytes = mapped ? static_cast<char*>(Platform::MapLargeBlock(blockSize)) : new char[blockSize];
    if (bytes == nullptr) throw std::bad_alloc();
    m_blocks.push_back(Block{bytes, blockSize, 0, mapped});
  }
  Block& last = m_blocks.back();
  char* room = last.bytes + last.used;
  last.used += size;
  return room;
}

bool CArchiveRecording::Keep(EKind kind, int64_t value) {
  // Nine bytes: the kind and the number widened to 64 bits. memcpy is used because room + 1 need
  // not be aligned for an int64_t.
  char* room = Room(1 + sizeof value);
  room[0] = static_cast<char>(kind);
  std::memcpy(room + 1, &value, sizeof value);
  return true;
}

bool CArchiveRecording::KeepReal(EKind kind, double value) {
  char* room = Room(1 + sizeof value);
  room[0] = static_cast<char>(kind);
  std::memcpy(room + 1, &value, sizeof value);
  return true;
}

bool CArchiveRecording::KeepText(EKind kind, const char* text, size_t size) {
  const uint32_t length = static_cast<uint32_t>(size);
  // A size over 32 bits is cut by the cast and so differs: 4294967301 becomes 5. Throwing before
  // Room leaves no half-kept value.
  if (length != size) throw CQ47Error("Error writing:%s, a value too long", m_fileName.c_str());
  char* room = Room(1 + sizeof length + size);
  room[0] = static_cast<char>(kind);
  std::memcpy(room + 1, &length, sizeof length);
  std::memcpy(room + 1 + sizeof length, text, size);
  return true;
}

// Reads the values back in the order kept.
class CArchiveRecording::CReader {
 public:
  explicit CReader(const CArchiveRecording& recording) : m_blocks(recording.m_blocks) {}
  // Also steps to the next block, which Take and TakeText do not do, so it has to be called before
  // each kind is taken. Within a value no step is needed, as Room keeps it whole. With no blocks
  // it is true at once.
  bool AtEnd() {
    while (m_block < m_blocks.size() && m_offset == m_blocks[m_block].used) {
      ++m_block;
      m_offset = 0;
    }
    return m_block == m_blocks.size();
  }
  template <typename T>
  T Take() {
    T value;
    std::memcpy(&value, m_blocks[m_block].bytes + m_offset, sizeof value);
    m_offset += sizeof value;
    return value;
  }
  std::string TakeText() {
    const uint32_t length = Take<uint32_t>();
    std::string text(m_blocks[m_block].bytes + m_offset, length);
    m_offset += length;
    return text;
  }

 private:
  const std::vector<Block>& m_blocks;
  size_t m_block = 0, m_offset = 0;
};

bool CArchiveRecording::Write(const char* text) {
  return text == nullptr ? KeepText(EKind::kString, "", 0) : KeepText(EKind::kString, text, std::strlen(text));
}
bool CArchiveRecording::Write(const std::string& value) {
  return KeepText(EKind::kString, value.data(), value.size());
}
bool CArchiveRecording::Write(const double& value) { return KeepReal(EKind::kDouble, value); }
bool CArchiveRecording::Write(const float& value) { return KeepReal(EKind::kFloat, value); }
bool CArchiveRecording::Write(const int& value) { return Keep(EKind::kInt, value); }
bool CArchiveRecording::Write(const unsigned int& value) { return Keep(EKind::kUnsigned, value); }
bool CArchiveRecording::Write(const long& value) { return Keep(EKind::kLong, value); }
bool CArchiveRecording::Write(const unsigned long& value) {
  // A value above the int64_t range turns negative here, and WriteBack's cast turns it back:
  // 18446744073709551615 is kept as -1.
  return Keep(EKind::kUnsignedLong, static_cast<int64_t>(value));
}
bool CArchiveRecording::Write(const short& value) { return Keep(EKind::kShort, value); }
bool CArchiveRecording::Write(const unsigned short& value) { return Keep(EKind::kUnsignedShort, value); }
bool CArchiveRecording::Write(const char& value) { return Keep(EKind::kChar, value); }
bool CArchiveRecording::Write(const unsigned char& value) { return Keep(EKind::kUnsignedChar, value); }
bool CArchiveRecording::Write(const bool& value) { return Keep(EKind::kBool, value); }
bool CArchiveRecording::WriteComment(const std::string& text) {
  return KeepText(EKind::kComment, text.data(), text.size());
}
bool CArchiveRecording::WriteSpaces(int count) { return Keep(EKind::kSpaces, count); }
bool CArchiveRecording::NewLine(int indentationDelta) { return Keep(EKind::kNewLine, indentationDelta); }

// A recording is only written: its object reads from its file.
bool CArchiveRecording::Read(std::string&) { return false; }
bool CArchiveRecording::Read(double&) { return false; }
bool CArchiveRecording::Read(float&) { return false; }
bool CArchiveRecording::Read(int&) { return false; }
bool CArchiveRecording::Read(unsigned int&) { return false; }
bool CArchiveRecording::Read(long&) { return false; }
bool CArchiveRecording::Read(unsigned long&) { return false; }
bool CArchiveRecording::Read(short&) { return false; }
bool CArchiveRecording::Read(unsigned short&) { return false; }
bool CArchiveRecording::Read(char&) { return false; }
bool CArchiveRecording::Read(unsigned char&) { return false; }
bool CArchiveRecording::Read(bool&) { return false; }

void CArchiveRecording::Expect(const std::string& token) {
  throw CQ47Error("Error reading:%s, Expected:%s, Received:", m_fileName.c_str(), token.c_str());
}

// The cast to T picks the Write overload that was called when recording. A short thus reaches a
// binary archive as two bytes with the type byte of a short, though it was kept in eight.
template <typename T>
void CArchiveRecording::WriteBack(CReader& values, CArchive& archive) {
  if constexpr (std::is_same<T, std::string>::value)
    archive.Write(values.TakeText());
  else if constexpr (std::is_floating_point<T>::value)
    archive.Write(static_cast<T>(values.Take<double>()));
  else
    archive.Write(static_cast<T>(values.Take<int64_t>()));
}

bool CArchiveRecording::Replay(CArchive& archive) const {
  // Each kind's way back, in the order of EKind.
  static constexpr void (*kWriteBack[])(CReader&, CArchive&) = {
      WriteBack<std::string>, WriteBack<double>, WriteBack<float>, WriteBack<int>, WriteBack<unsigned int>,
      WriteBack<long>, WriteBack<unsigned long>, WriteBack<short>, WriteBack<unsigned short>, WriteBack<char>,
      WriteBack<unsigned char>, WriteBack<bool>,
      [](CReader& values, CArchive& archive) { archive.WriteComment(values.TakeText()); },
      [](CReader& values, CArchive& archive) { archive.WriteSpaces(static_cast<int>(values.Take<int64_t>())); },
      [](CReader& values, CArchive& archive) { archive.NewLine(static_cast<int>(values.Take<int64_t>())); }};
  // Checks only the number of entries; two entries in the wrong order would still compile and
  // write values back as the wrong type.
  static_assert(sizeof kWriteBack / sizeof kWriteBack[0] == static_cast<size_t>(EKind::kNewLine) + 1,
                "a way back for every kind");
  for (CReader values(*this); !values.AtEnd();) kWriteBack[static_cast<size_t>(values.Take<EKind>())](values, archive);
  return true;
}

// m_recording takes m_version, so that field has to stay declared before it. If the object's Write
// throws, m_recording is already complete and frees its blocks.
CRecordedObject::CRecordedObject(CSerializable& object, const std::string& fileName)
    : m_typeName(object.GetTypeName()),
      m_version(object.GetVersion()),
      m_minimumVersion(object.GetMinimumVersion()),
      m_recording(fileName, m_version) {
  object.Write(m_recording);
}
