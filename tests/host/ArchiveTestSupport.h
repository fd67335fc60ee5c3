#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "host/Q47Error.h"

// Files for the archive tests: a scratch folder per test program, fixtures
// from the source tree.
namespace ArchiveTest {
inline std::string TempPath(const std::string& name) {
  // One scratch folder for the whole program, removed when it ends.
  struct Folder {
    Folder() {
      std::random_device random;
      do path = std::filesystem::temp_directory_path() / ("q47archive_" + std::to_string(random()));
      while (!std::filesystem::create_directory(path));
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
  };
  static const Folder folder;
  return (folder.path / name).string();
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string Fixture(const std::string& name) {
  const char* root = getenv("Q47_TEST_DATA");
  return std::string(root ? root : "tests") + "/host/fixtures/" + name;
}

// The message of the CQ47Error that `action` throws, or "" when it throws none.
template <typename Action>
std::string ErrorOf(Action action) {
  try {
    action();
  } catch (const CQ47Error& error) {
    return error.what();
  }
  return std::string();
}

// A binary string value: type byte 11, 32-bit length, complemented bytes.
inline std::string BinaryString(const std::string& text) {
  std::string out(1, '\x0b');
  uint32_t size = static_cast<uint32_t>(text.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(size >> (8 * i)));
  for (char c : text) out.push_back(static_cast<char>(~c));
  return out;
}
}  // namespace ArchiveTest
