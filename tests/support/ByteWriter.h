#pragma once

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>

// Builds the bytes of a binary test fixture in the order they are put, with
// numbers in this machine's order (little-endian, as the model formats the
// tests write are).
namespace TestSupport {

class ByteWriter {
 public:
  void Put(const void* data, size_t size) { m_bytes.append(static_cast<const char*>(data), size); }
  void I16(int16_t v) { Put(&v, sizeof(v)); }
  void I32(int32_t v) { Put(&v, sizeof(v)); }
  void F32(float v) { Put(&v, sizeof(v)); }
  // A text field of the given width, cut and padded with zeros.
  void Text(const char* text, size_t width) {
    std::string field(width, '\0');
    std::memcpy(field.data(), text, std::min(std::strlen(text), width - 1));
    m_bytes += field;
  }
  const std::string& Bytes() const { return m_bytes; }

 private:
  std::string m_bytes;
};

}  // namespace TestSupport
