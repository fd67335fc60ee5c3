#pragma once

#include <string>

#include "core/archive/Archive.h"
#include "net/NetSocket.h"

class CTranslationHook;

// The archive interface over a connection: the typed writes and reads that
// save files put a message's values on the wire. Every value is its
// little-endian bytes with no tag (bool and char 1, short 2, int, long and
// float 4, double 8); a string is a u32 byte count and its bytes. The bytes
// move through this object's own socket face, which the packetiser
// implements.
class NetArchive : public CArchive, public NetSocket {
 public:
  NetArchive(CTranslationHook* readHook = nullptr, CTranslationHook* writeHook = nullptr);
  ~NetArchive() override;

  const std::string& GetFileName() const override { return m_name; }
  bool IsVersionAtLeast(const unsigned int& version) override;
  unsigned int GetVersion() override { return kVersion; }

  using CArchive::Write;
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
  bool WriteComment(const std::string& text) override { return true; }
  bool WriteSpaces(int count) override { return true; }
  bool NewLine(int indentationDelta) override { return true; }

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
  void Expect(const std::string& token) override { validateString(token); }
  bool TryExpect(const std::string& token) override;
  bool IsOpen() override { return GetHandle() != INVALID_SOCKET; }

  // The byte moves of the socket face, which the archive's own overloads
  // would otherwise hide.
  using NetSocket::Read;
  int Write(const void* bytes, int count) override = 0;

 protected:
  // The bytes of the message being read that are still unread: a string
  // count from the wire is believed only up to this.
  virtual uint64_t GetUnreadMessageSize() = 0;
  // A read of the current message failed without reading short.
  virtual void SetReadFailed() = 0;
  // Whether a string's count and all its bytes are there to be read.
  virtual bool HasWholeString() { return true; }

 private:
  static constexpr unsigned int kVersion = 1;

  void validateString(const std::string& token);
  bool WriteText(const char* text, size_t size);
  bool WriteBytes(uint64_t value, int size);
  // Reads up to `size` bytes over the low bytes of `value`; true when any came.
  bool ReadBytes(uint64_t& value, int size);

  std::string m_name;
  CTranslationHook* m_readHook;
  CTranslationHook* m_writeHook;
};
