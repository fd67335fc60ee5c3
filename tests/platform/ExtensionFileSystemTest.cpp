// The file-system calls of the q47io extension that scripts cannot reach
// directly: the PATH search and moves between file systems.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/FileProperties.h"
#include "platform/PathText.h"

namespace fs = std::filesystem;

namespace {

class ExtensionFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    root = fs::temp_directory_path() / ("q47io_" + std::to_string(random()));
    fs::create_directories(root / "bin");
    const char* path = std::getenv("PATH");
    savedPath = path ? path : "";
    savedDirectory = fs::current_path();
  }
  void TearDown() override {
    setenv("PATH", savedPath.c_str(), 1);
    fs::current_path(savedDirectory);
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  static void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

  fs::path root;
  std::string savedPath;
  fs::path savedDirectory;
};

TEST_F(ExtensionFileSystemTest, PathSearchTakesOnlyAbsoluteEntries) {
  // The current folder holds the name too: an empty entry, "." or a
  // relative entry would find it there.
  Write(root / "tool", "");
  Write(root / "bin" / "tool", "");
  fs::current_path(root);
  std::string found;

  setenv("PATH", ("::.:bin:" + (root / "bin").string() + "/").c_str(), 1);
  ASSERT_TRUE(Platform::FindOnPath("tool", found));
  EXPECT_EQ(found, (root / "bin" / "tool").string());

  setenv("PATH", ":.:bin", 1);
  EXPECT_FALSE(Platform::FindOnPath("tool", found));
  EXPECT_FALSE(Platform::FindOnPath("", found));
}

TEST_F(ExtensionFileSystemTest, FileMovesToAnotherFileSystem) {
  // /dev/shm is a memory file system on most machines: a rename cannot reach it.
  const fs::path other = "/dev/shm";
  if (!fs::is_directory(other)) GTEST_SKIP() << "no second file system to move to";
  const fs::path target = other / root.filename();
  Write(root / "moving.txt", "contents");
  ASSERT_TRUE(Platform::MovePath((root / "moving.txt").string(), target.string()));
  EXPECT_FALSE(fs::exists(root / "moving.txt"));
  std::ifstream in(target, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "contents");
  in.close();
  // Moving back over an existing file is refused, leaving both.
  Write(root / "moving.txt", "new");
  EXPECT_FALSE(Platform::MovePath(target.string(), (root / "moving.txt").string()));
  EXPECT_TRUE(fs::exists(target));
  fs::remove(target);
}

}  // namespace
