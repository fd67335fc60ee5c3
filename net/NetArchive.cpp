#include "net/NetArchive.h"

#include <algorithm>
#include <cstring>

#include "core/Q47Error.h"
#include "core/archive/TranslationHook.h"

namespace {

template <class T>
uint64_t Bits(const T& value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof value);
  return bits;
}

template <class T>
T FromBits(uint64_t bits) {
  T value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

NetArchive::NetArchive(CTranslationHook* readHook, CTranslationHook* writeHook)
    : m_readHook(readHook), m_writeHook(writeHook) {}

NetArchive::~NetArchive() = default;

bool NetArchive::IsVersionAtLeast(const unsigned int& version) { return kVersion == 0 || kVersion >= version; }

bool NetArchive::WriteBytes(uint64_t value, int size) {
  unsigned char bytes[8];
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  return Write(bytes, size) > 0;
}

bool NetArchive::ReadBytes(uint64_t& value, int size) {
  unsigned char bytes[8];
  int count = Read(bytes, size, false);
  if (count <= 0) return false;
  if (count > size) count = size;
  for (int i = 0; i < count; ++i) {
    value &= ~(uint64_t{0xFF} << (8 * i));
    value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  }
  return true;
}

bool NetArchive::Write(const std::string& value) { return WriteText(value.data(), value.size()); }

bool NetArchive::Write(const char* text) {
  if (text == nullptr) text = "";
  return WriteText(text, std::strlen(text));
}

// The caller's bytes go as they are, not copied: a large string costs no
// memory of its own to write.
bool NetArchive::WriteText(const char* text, size_t size) {
  std::string translated;
  if (m_writeHook != nullptr && m_writeHook->Translate(std::string(text, size), translated)) {
    text = translated.data();
    size = translated.size();
  }
  bool countWritten = WriteBytes(static_cast<uint32_t>(size), 4);
  // The count alone is the whole of an empty string.
  bool bytesWritten = size == 0 || Write(text, static_cast<int>(size)) > 0;
  return countWritten && bytesWritten;
}

bool NetArchive::Write(const double& value) { return WriteBytes(Bits(value), 8); }
bool NetArchive::Write(const float& value) { return WriteBytes(Bits(value), 4); }
bool NetArchive::Write(const int& value) { return WriteBytes(static_cast<uint32_t>(value), 4); }
bool NetArchive::Write(const unsigned int& value) { return WriteBytes(value, 4); }
// A long is 32 bits on the wire, as it was on the machines that speak it.
bool NetArchive::Write(const long& value) { return WriteBytes(static_cast<uint32_t>(value), 4); }
bool NetArchive::Write(const unsigned long& value) { return WriteBytes(static_cast<uint32_t>(value), 4); }
bool NetArchive::Write(const short& value) { return WriteBytes(static_cast<uint16_t>(value), 2); }
bool NetArchive::Write(const unsigned short& value) { return WriteBytes(value, 2); }
bool NetArchive::Write(const char& value) { return WriteBytes(static_cast<unsigned char>(value), 1); }
bool NetArchive::Write(const unsigned char& value) { return WriteBytes(value, 1); }
bool NetArchive::Write(const bool& value) {
  char byte = value ? 1 : 0;
  return Write(byte);
}

bool NetArchive::Read(std::string& value) {
  if (!HasWholeString()) {
    SetReadFailed();
    return false;
  }
  uint64_t count = 0;
  if (!ReadBytes(count, 4)) return false;
  // The count comes from the peer: more than the message still holds cannot
  // be right, and must not decide what is allocated.
  if (count > GetUnreadMessageSize()) {
    SetReadFailed();
    return false;
  }
  // Its bytes are all there by now (a stream's string is read whole or not
  // at all, a datagram message's holds them), so the string costs no more
  // memory than the peer has really sent; it is read into a string of its
  // own, which the caller takes, so that a large string's memory goes once
  // the caller is done.
  std::string text(static_cast<size_t>(count), '\0');
  const int read = count > 0 ? Read(&text[0], static_cast<int>(count), false) : 0;
  text.resize(static_cast<size_t>(std::max(read, 0)));
  if (count > 0 && text.empty()) return false;
  // The text ends at its first zero byte, as a C string would.
  text.resize(std::strlen(text.c_str()));
  value = std::move(text);
  std::string translated;
  if (m_readHook != nullptr && m_readHook->Translate(value, translated)) value = translated;
  return true;
}

bool NetArchive::Read(double& value) {
  uint64_t bits = Bits(value);
  bool read = ReadBytes(bits, 8);
  value = FromBits<double>(bits);
  return read;
}

bool NetArchive::Read(float& value) {
  uint64_t bits = Bits(value);
  bool read = ReadBytes(bits, 4);
  value = FromBits<float>(bits);
  return read;
}

bool NetArchive::Read(int& value) {
  uint64_t bits = static_cast<uint32_t>(value);
  bool read = ReadBytes(bits, 4);
  value = static_cast<int32_t>(static_cast<uint32_t>(bits));
  return read;
}

bool NetArchive::Read(unsigned int& value) {
  uint64_t bits = value;
  bool read = ReadBytes(bits, 4);
  value = static_cast<uint32_t>(bits);
  return read;
}

bool NetArchive::Read(long& value) {
  uint64_t bits = static_cast<uint32_t>(value);
  bool read = ReadBytes(bits, 4);
  value = static_cast<int32_t>(static_cast<uint32_t>(bits));
  return read;
}

bool NetArchive::Read(unsigned long& value) {
  uint64_t bits = static_cast<uint32_t>(value);
  bool read = ReadBytes(bits, 4);
  value = static_cast<uint32_t>(bits);
  return read;
}

bool NetArchive::Read(short& value) {
  uint64_t bits = static_cast<uint16_t>(value);
  bool read = ReadBytes(bits, 2);
  value = static_cast<int16_t>(static_cast<uint16_t>(bits));
  return read;
}

bool NetArchive::Read(unsigned short& value) {
  uint64_t bits = value;
  bool read = ReadBytes(bits, 2);
  value = static_cast<uint16_t>(bits);
  return read;
}

bool NetArchive::Read(char& value) {
  uint64_t bits = static_cast<unsigned char>(value);
  bool read = ReadBytes(bits, 1);
  value = static_cast<char>(static_cast<unsigned char>(bits));
  return read;
}

bool NetArchive::Read(unsigned char& value) {
  uint64_t bits = value;
  bool read = ReadBytes(bits, 1);
  value = static_cast<unsigned char>(bits);
  return read;
}

bool NetArchive::Read(bool& value) {
  uint64_t bits = 0;
  bool read = ReadBytes(bits, 1);
  value = bits != 0;
  return read;
}

std::string NetArchive::ReadString() {
  std::string value;
  if (!Read(value)) return std::string();
  return value;
}

void NetArchive::validateString(const std::string& token) {
  std::string received;
  Read(received);
  if (received != token)
    throw CQ47Error("[NetArchive::validateString] Expected:%s Received:%s", token.c_str(), received.c_str());
}

bool NetArchive::TryExpect(const std::string& token) {
  std::string received;
  Read(received);
  return received == token;
}
