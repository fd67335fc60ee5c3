// The file-system calls of the q47io extension that scripts cannot reach
// directly: the PATH search and moves between file systems.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/FileProperties.h"
#include "platform/PathText.h"
#include "support/ScratchFolder.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

class ExtensionFileSystemTest : public ::testing::Test, protected TestSupport::CScratchFolder {
 protected:
  void SetUp() override {
    fs::create_directories(root / "bin");
    const char* path = std::getenv("PATH");
    savedPath = path ? path : "";
  }
  void TearDown() override { setenv("PATH", savedPath.c_str(), 1); }
  static void Write(const fs::path& file, const std::string& text) { TestSupport::WriteFile(file.string(), text); }

  const fs::path root{m_root};
  std::string savedPath;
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
  EXPECT_EQ(TestSupport::ReadFile(target.string()), "contents");
  // Moving back over an existing file is refused, leaving both.
  Write(root / "moving.txt", "new");
  EXPECT_FALSE(Platform::MovePath(target.string(), (root / "moving.txt").string()));
  EXPECT_TRUE(fs::exists(target));
  fs::remove(target);
}

}  // namespace
