/*
 * Stores each value as a type byte and its bytes, lowest first, and checks the type when reading.
 * Writers turn their value into an unsigned bit pattern for WriteValue; number readers go through
 * ReadNumber to ReadValue, which calls ExpectType first. The constructors put the magic before the
 * tag and version that CFileArchive's header methods write. Without a stream, Read and Write
 * answer false, while a wrong type throws.
 */
#include "core/archive/BinaryArchive.h"

#include <climits>
#include <cstring>

#include "core/Q47Error.h"

namespace {
const char Magic[6] = {'Q', '4', '7', 'B', 'I', 'N'};

// Copies the bits, not the number: 1.0f becomes 0x3F800000.
template <typename To, typename From>
To BitCast(const From& from) {
  static_assert(sizeof(To) == sizeof(From), "sizes differ");
  To to;
  memcpy(&to, &from, sizeof(To));
  return to;
}

// Gives the unsigned type as wide as a stored one. The general case has no body, so a width other
// than 1, 2, 4 or 8 does not compile.
template <size_t Size>
struct SameWidthUnsigned;
template <>
struct SameWidthUnsigned<1> {
  using Type = uint8_t;
};
template <>
struct SameWidthUnsigned<2> {
  using Type = uint16_t;
};
template <>
struct SameWidthUnsigned<4> {
  using Type = uint32_t;
};
template <>
struct SameWidthUnsigned<8> {
  using Type = uint64_t;
};
}  // namespace

// The header is handled here and not in CFileArchive's constructor because it needs the virtual
// Write and Read, which reach this class only once the base is built. If it throws, the base's
// destructor closes the file.
CBinaryArchive::CBinaryArchive(const std::string& fileName, bool write, const std::string& typeTag,
                               unsigned int version, CTranslationHook* hook)
    : CFileArchive(fileName, hook) {
  if (write) {
    if (OpenFile("wb")) fwrite(Magic, 1, sizeof(Magic), m_pFile);
    WriteHeader(typeTag, version);
  } else {
    if (OpenFile("rb")) {
      char magic[sizeof(Magic)];
      // A file shorter than six bytes counts as not binary too. Closing it makes ReadHeader return
      // at once and IsOpen answer false, which CAutoArchive tests.
      if (fread(magic, 1, sizeof(magic), m_pFile) != sizeof(magic) ||
          memcmp(magic, Magic, sizeof(Magic)) != 0)
        CloseFile();
    }
    ReadHeader(typeTag, version);
  }
}

CBinaryArchive::CBinaryArchive(std::FILE* file, const std::string& fileName, const std::string& typeTag,
                               unsigned int version, CTranslationHook* hook)
    : CFileArchive(fileName, hook) {
  m_pFile = file;
  if (m_pFile) fwrite(Magic, 1, sizeof(Magic), m_pFile);
  WriteHeader(typeTag, version);
}

CBinaryArchive::~CBinaryArchive() = default;

// The int 300 goes out as 08 2C 01 00 00. Shifting gives the same order on any machine; bits
// beyond `size` bytes are dropped without notice.
bool CBinaryArchive::WriteValue(EType type, uint64_t bits, size_t size) {
  if (!m_pFile) return false;
  unsigned char bytes[1 + sizeof(uint64_t)];
  bytes[0] = type;
  for (size_t i = 0; i < size; ++i) bytes[1 + i] = static_cast<unsigned char>(bits >> (8 * i));
  return fwrite(bytes, 1, 1 + size, m_pFile) == 1 + size;
}

void CBinaryArchive::ExpectType(EType type) {
  // At the end of the file getc gives EOF, which equals no type, so a value missing altogether
  // throws, while one cut short makes ReadValue answer false.
  int received = getc(m_pFile);
  if (received != type)
    throw CQ47Error("Error reading:%s, Line: %i, Data type expected:%i, Received:%i", m_fileName.c_str(), 0,
                    static_cast<int>(type), received);
}

// The bits are cut to the stored width before they get their sign. A long of -5 is stored as FB FF
// FF FF and is -5 again as int32_t; the plain bits would give 4294967291 in a 64-bit long.
template <typename Stored, typename T>
bool CBinaryArchive::ReadNumber(EType type, T& value) {
  uint64_t bits;
  if (!ReadValue(type, bits, sizeof(Stored))) return false;
  value =
      static_cast<T>(BitCast<Stored>(static_cast<typename SameWidthUnsigned<sizeof(Stored)>::Type>(bits)));
  return true;
}

bool CBinaryArchive::ReadValue(EType type, uint64_t& bits, size_t size) {
  if (!m_pFile) return false;
  ExpectType(type);
  unsigned char bytes[sizeof(uint64_t)];
  if (fread(bytes, 1, size, m_pFile) != size) return false;
  bits = 0;
  for (size_t i = 0; i < size; ++i) bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  return true;
}

bool CBinaryArchive::Write(const std::string& value) {
  if (!m_pFile) return false;
  // Comes before the first byte goes out, so a refused string leaves no partial value.
  CheckWritableString(value, value.size(), MaxStringSize);
  if (!WriteValue(TypeString, value.size(), 4)) return false;
  std::vector<char> complemented(value.begin(), value.end());
  for (char& c : complemented) c = static_cast<char>(~c);
  if (!complemented.empty()) fwrite(complemented.data(), 1, complemented.size(), m_pFile);
  // The error flag stays set after a failed fwrite, so this covers the one above, whose count is
  // not looked at.
  return !feof(m_pFile) && !ferror(m_pFile);
}

bool CBinaryArchive::Write(const double& value) {
  return WriteValue(TypeDouble, BitCast<uint64_t>(value), 8);
}
bool CBinaryArchive::Write(const float& value) { return WriteValue(TypeFloat, BitCast<uint32_t>(value), 4); }
bool CBinaryArchive::Write(const int& value) { return WriteValue(TypeInt, static_cast<uint32_t>(value), 4); }
bool CBinaryArchive::Write(const unsigned int& value) { return WriteValue(TypeUnsignedInt, value, 4); }
bool CBinaryArchive::Write(const short& value) {
  return WriteValue(TypeShort, static_cast<uint16_t>(value), 2);
}
bool CBinaryArchive::Write(const unsigned short& value) { return WriteValue(TypeUnsignedShort, value, 2); }
bool CBinaryArchive::Write(const char& value) {
  return WriteValue(TypeChar, static_cast<unsigned char>(value), 1);
}
bool CBinaryArchive::Write(const unsigned char& value) { return WriteValue(TypeUnsignedChar, value, 1); }
bool CBinaryArchive::Write(const bool& value) { return WriteValue(TypeBool, value ? 1 : 0, 1); }

// A long is 32 bits in the file; a value that does not fit would come back changed.
bool CBinaryArchive::Write(const long& value) {
  // Without a stream nothing is thrown and WriteValue answers false. Where long has 32 bits this
  // test is never true.
  if (m_pFile && (value < INT32_MIN || value > INT32_MAX))
    throw CQ47Error("Error writing:%s, Value out of range: %li", m_fileName.c_str(), value);
  return WriteValue(TypeLong, static_cast<uint32_t>(value), 4);
}

bool CBinaryArchive::Write(const unsigned long& value) {
  if (m_pFile && value > UINT32_MAX)
    throw CQ47Error("Error writing:%s, Value out of range: %lu", m_fileName.c_str(), value);
  return WriteValue(TypeUnsignedLong, value, 4);
}

bool CBinaryArchive::WriteComment(const std::string&) { return true; }
bool CBinaryArchive::WriteSpaces(int) { return true; }
bool CBinaryArchive::NewLine(int) { return true; }

bool CBinaryArchive::Read(std::string& value) {
  uint64_t size;
  if (!ReadValue(TypeString, size, 4)) return false;
  // Tested before the buffer grows, so a damaged length cannot ask for up to 4 GB.
  if (size > MaxStringSize) throw CQ47Error("String size too large");
  if (size == 0) {
    value.clear();
  } else {
    if (m_readBuffer.size() < size + 1) m_readBuffer.resize(size + 1);
    if (fread(m_readBuffer.data(), 1, size, m_pFile) != size) return false;
    for (size_t i = 0; i < size; ++i) m_readBuffer[i] = static_cast<char>(~m_readBuffer[i]);
    m_readBuffer[size] = '\0';
    value.assign(m_readBuffer.data(), strnlen(m_readBuffer.data(), size));
  }
  Translate(value);
  // feof is set only by reading past the end, so a string that ends the file still counts as read.
  return !feof(m_pFile);
}

bool CBinaryArchive::Read(double& value) { return ReadNumber<double>(TypeDouble, value); }
bool CBinaryArchive::Read(float& value) { return ReadNumber<float>(TypeFloat, value); }
bool CBinaryArchive::Read(int& value) { return ReadNumber<int32_t>(TypeInt, value); }
bool CBinaryArchive::Read(unsigned int& value) { return ReadNumber<uint32_t>(TypeUnsignedInt, value); }
bool CBinaryArchive::Read(long& value) { return ReadNumber<int32_t>(TypeLong, value); }
bool CBinaryArchive::Read(unsigned long& value) { return ReadNumber<uint32_t>(TypeUnsignedLong, value); }
bool CBinaryArchive::Read(short& value) { return ReadNumber<int16_t>(TypeShort, value); }
bool CBinaryArchive::Read(unsigned short& value) { return ReadNumber<uint16_t>(TypeUnsignedShort, value); }
bool CBinaryArchive::Read(char& value) { return ReadNumber<char>(TypeChar, value); }
bool CBinaryArchive::Read(unsigned char& value) { return ReadNumber<uint8_t>(TypeUnsignedChar, value); }
// Taken as a byte and then converted, so a stored 2 gives true and not an invalid bool.
bool CBinaryArchive::Read(bool& value) { return ReadNumber<uint8_t>(TypeBool, value); }

int CBinaryArchive::GetLine() const { return 0; }

bool CBinaryArchive::TryExpect(const std::string& token) {
  if (!m_pFile) return false;
  // The place is kept so that a different string can be read again; fseek also clears an
  // end-of-file flag set by the attempt. A next value that is no string throws in ExpectType.
  long position = ftell(m_pFile);
  if (ReadString() == token) return true;
  fseek(m_pFile, position, SEEK_SET);
  return false;
}
