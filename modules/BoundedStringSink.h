#pragma once

#include <cstddef>
#include <string>

#include <cryptopp/simple.h>

namespace Q47 {

// A Crypto++ sink that appends to a string up to a limit and then drops the
// rest, noting that it did: a stream that expands without end (a zlib bomb)
// stops costing memory there, and the caller stops feeding once it sees the
// note. It never throws, so nothing of ours unwinds through the library.
class CBoundedStringSink : public CryptoPP::Bufferless<CryptoPP::Sink> {
 public:
  CBoundedStringSink(std::string& output, size_t limit) : m_output(output), m_limit(limit), m_overflowed(false) {}

  bool Overflowed() const { return m_overflowed; }

  void IsolatedInitialize(const CryptoPP::NameValuePairs&) override {}
  size_t Put2(const CryptoPP::byte* data, size_t length, int, bool) override {
    const size_t room = m_limit - m_output.size();
    if (length > room) {
      m_overflowed = true;
      length = room;
    }
    m_output.append(reinterpret_cast<const char*>(data), length);
    return 0;
  }

 private:
  std::string& m_output;
  size_t m_limit;
  bool m_overflowed;
};

}  // namespace Q47
