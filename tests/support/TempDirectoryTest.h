#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A fresh directory under the test temporary directory, removed with its
// contents at the end of the test. The working directory is restored too,
// since several tests change it.
class TempDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_savedDirectory = std::filesystem::current_path();
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "q47-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_root = std::filesystem::canonical(pattern).string();
  }

  void TearDown() override {
    std::filesystem::current_path(m_savedDirectory);
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }

  // The absolute path of a name below the root.
  std::string Path(const std::string& relative) const { return m_root + "/" + relative; }

  void MakeDirectory(const std::string& relative) { std::filesystem::create_directories(Path(relative)); }

  void WriteFile(const std::string& relative, const std::string& contents = "x") {
    std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
    std::ofstream(Path(relative), std::ios::binary) << contents;
  }

  std::string ReadFile(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string m_root;
  std::filesystem::path m_savedDirectory;
};
