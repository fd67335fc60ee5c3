#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/Q47Error.h"
#include "support/ErrorOf.h"
#include "support/ScratchFolder.h"
#include "support/TestFiles.h"

// Files for the archive tests: a scratch folder per test program, fixtures
// from the source tree.
namespace ArchiveTest {
using TestSupport::ReadFile;
using TestSupport::WriteFile;

inline std::string TempPath(const std::string& name) { return TestSupport::ScratchPath(name); }

inline std::string Fixture(const std::string& name) { return TestSupport::DataPath("host/fixtures/" + name); }

using TestSupport::ErrorOf;

// A binary string value: type byte 11, 32-bit length, complemented bytes.
inline std::string BinaryString(const std::string& text) {
  std::string out(1, '\x0b');
  uint32_t size = static_cast<uint32_t>(text.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(size >> (8 * i)));
  for (char c : text) out.push_back(static_cast<char>(~c));
  return out;
}
}  // namespace ArchiveTest
