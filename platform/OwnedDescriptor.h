#pragma once

#include <unistd.h>

namespace Platform {

// A descriptor closed however its user ends: a name that finds no memory
// throws.
class OwnedDescriptor {
 public:
  explicit OwnedDescriptor(int descriptor) : m_descriptor(descriptor) {}
  ~OwnedDescriptor() {
    if (m_descriptor >= 0) close(m_descriptor);
  }
  OwnedDescriptor(const OwnedDescriptor&) = delete;
  OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
  int Get() const { return m_descriptor; }
  // Hands the descriptor over, to be closed by the caller.
  int Release() {
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    return descriptor;
  }
  // Closes it, answering whether everything written reached the file.
  bool Close() {
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    return close(descriptor) == 0;
  }

 private:
  int m_descriptor;
};

}  // namespace Platform
