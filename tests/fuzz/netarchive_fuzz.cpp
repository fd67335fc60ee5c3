// Reads a message body with the network archive's typed reads. The first
// byte gives how many of the next bytes choose the reads; the rest is the
// message. No read may reach past the message or allocate more than it holds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/Q47Error.h"
#include "net/NetArchive.h"

namespace {

// Serves the base class's typed reads from a plain byte range, so that they run without a socket.
// The entry point splits the input into read choices and a message body, builds one archive over
// the body, and makes the chosen reads in order. They share one position that only moves forward,
// so each read starts where the last one stopped. Writes are dropped but reported as complete.
class BodyArchive : public NetArchive {
 public:
  BodyArchive(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  using NetArchive::Read;
  using NetArchive::Write;
  const std::string& GetName() const override { return m_name; }
  void SetName(const std::string&) override {}
  int Write(const void*, int count) override { return count; }
  int Read(void* buffer, int count, IPAddress&, bool) override {
    // Caught before the cast below, which would turn -1 into a huge size that the clamp would then
    // hide.
    if (count < 0) __builtin_trap();
    // m_position never passes m_size, so the subtraction cannot wrap; at the end of the body a
    // read gives 0 bytes.
    size_t n = std::min<size_t>(static_cast<size_t>(count), m_size - m_position);
    if (n > 0) std::memcpy(buffer, m_data + m_position, n);
    m_position += n;
    return static_cast<int>(n);
  }
  void GetRemoteChannel(NetChannel&) override {}
  void SetRemoteChannel(const NetChannel&) override {}
  bool IsConnectionOriented() override { return false; }
  SOCKET GetHandle() override { return INVALID_SOCKET; }
  void SetHandle(SOCKET) override {}
  bool IsReliable() override { return false; }

 protected:
  uint64_t GetUnreadMessageSize() override { return m_size - m_position; }
  void SetReadFailed() override {}

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_position = 0;
  std::string m_name;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // With 10 bytes and a first byte of 40, 40 % 32 gives 8 choices and leaves a body of 1 byte.
  size_t operations = std::min<size_t>(data[0] % 32, size - 1);
  const uint8_t* choices = data + 1;
  BodyArchive archive(data + 1 + operations, size - 1 - operations);
  for (size_t i = 0; i < operations; ++i) {
    // Caught per read, so a refused value does not stop the remaining choices.
    try {
      switch (choices[i] % 14) {
        case 0: { std::string v; if (archive.Read(v) && v.size() > size) __builtin_trap(); break; }
        case 1: { double v = 0; archive.Read(v); break; }
        case 2: { float v = 0; archive.Read(v); break; }
        case 3: { int v = 0; archive.Read(v); break; }
        case 4: { unsigned int v = 0; archive.Read(v); break; }
        // Where long has 64 bits, the value must still fit in 32.
        case 5: { long v = 0; archive.Read(v); if (v < INT32_MIN || v > INT32_MAX) __builtin_trap(); break; }
        case 6: { unsigned long v = 0; archive.Read(v); if (v > UINT32_MAX) __builtin_trap(); break; }
        case 7: { short v = 0; archive.Read(v); break; }
        case 8: { unsigned short v = 0; archive.Read(v); break; }
        case 9: { char v = 0; archive.Read(v); break; }
        case 10: { unsigned char v = 0; archive.Read(v); break; }
        case 11: { bool v = false; archive.Read(v); break; }
        case 12: archive.Expect("token"); break;
        case 13: archive.TryExpect("token"); break;
      }
    } catch (const CQ47Error&) {
    }
  }
  return 0;
}
