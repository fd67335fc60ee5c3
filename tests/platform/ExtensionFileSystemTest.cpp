// The file-system calls of the q47io extension that scripts cannot reach
// directly: the PATH search and moves between file systems.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/FileProperties.h"
#include "platform/FileSystem.h"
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

// Moves to /dev/shm, a memory file system on most machines, which a rename
// cannot reach; the scratch folder lies on another.
class CrossFileSystemMoveTest : public ExtensionFileSystemTest {
 protected:
  void SetUp() override {
    ExtensionFileSystemTest::SetUp();
    if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no second file system to move to";
    other = fs::path("/dev/shm") / root.filename();
    fs::create_directory(other);
  }
  void TearDown() override {
    fs::current_path(root);
    if (!other.empty()) {
      std::error_code ignored;
      fs::permissions(other, fs::perms::all, ignored);
      fs::remove_all(other, ignored);
    }
    ExtensionFileSystemTest::TearDown();
  }

  // A tree of files, folders and a link with modes and times of their own.
  void MakeTree(const fs::path& tree) {
    fs::create_directories(tree / "sub" / "deeper");
    fs::create_directory(tree / "empty");
    Write(tree / "a.txt", "alpha");
    Write(tree / "sub" / "run.sh", "#!/bin/sh\n");
    Write(tree / "sub" / "deeper" / "c.txt", std::string(200000, 'c'));
    fs::create_symlink("../a.txt", tree / "sub" / "to-a");
    ASSERT_TRUE(Platform::SetStoredAttributes((tree / "a.txt").string(), Platform::kFileAttributeHidden));
    chmod((tree / "a.txt").c_str(), 0640);
    chmod((tree / "sub" / "run.sh").c_str(), 0751);
    chmod((tree / "sub" / "deeper").c_str(), 0750);
    // Times far from now, set last, folders after what they hold.
    long when = 1000000000;
    for (const char* name : {"a.txt", "sub/run.sh", "sub/deeper/c.txt", "sub/deeper", "sub", "empty", ""}) {
      const struct timespec times[2] = {{when, 111}, {when + 7, 222}};
      utimensat(AT_FDCWD, (tree / name).c_str(), times, 0);
      when += 1000;
    }
  }

  // Every entry below the folder with its kind, mode, modification time,
  // contents or link target and stored attributes, one line each.
  static std::vector<std::string> Describe(const fs::path& tree) {
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(tree)) {
      struct stat info;
      lstat(entry.path().c_str(), &info);
      std::string line = fs::relative(entry.path(), tree).string() + " " + std::to_string(info.st_mode) + " " +
                         std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
      if (S_ISLNK(info.st_mode))
        line += " -> " + fs::read_symlink(entry.path()).string();
      else if (S_ISREG(info.st_mode))
        line += " " + TestSupport::ReadFile(entry.path().string()) + " " +
                std::to_string(Platform::GetStoredAttributes(entry.path().string()));
      lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  fs::path other;
};

TEST_F(CrossFileSystemMoveTest, AFolderGoesWholeAndComesBack) {
  MakeTree(root / "tree");
  const std::vector<std::string> before = Describe(root / "tree");
  ASSERT_EQ(before.size(), 7u);
  struct stat top;
  lstat((root / "tree").c_str(), &top);

  ASSERT_TRUE(Platform::MovePath((root / "tree").string(), (other / "tree").string()));
  EXPECT_FALSE(fs::exists(root / "tree"));
  EXPECT_EQ(Describe(other / "tree"), before);
  struct stat moved;
  lstat((other / "tree").c_str(), &moved);
  EXPECT_EQ(moved.st_mode, top.st_mode);
  EXPECT_EQ(moved.st_mtim.tv_sec, top.st_mtim.tv_sec);

  ASSERT_TRUE(Platform::MovePath((other / "tree").string(), (root / "back").string()));
  EXPECT_FALSE(fs::exists(other / "tree"));
  EXPECT_EQ(Describe(root / "back"), before);
}

// Whatever stops the copy, it takes back all it made and leaves the source
// as it was; the names sort so that the obstacle comes after other entries.
TEST_F(CrossFileSystemMoveTest, ACopyThatFailsPartWayLeavesNothingBehind) {
  struct Obstacle {
    const char* what;
    bool needsUser;  // root reads and writes whatever the modes say
    std::function<void(const fs::path&)> make;
  };
  const Obstacle obstacles[] = {
      {"a pipe", false, [](const fs::path& sub) { ASSERT_EQ(mkfifo((sub / "z-pipe").c_str(), 0644), 0); }},
      {"an unreadable file", true,
       [](const fs::path& sub) {
         Write(sub / "z-secret", "secret");
         chmod((sub / "z-secret").c_str(), 0);
       }},
      {"a folder that could not be emptied", true,
       [](const fs::path& sub) {
         fs::create_directory(sub / "z-kept");
         Write(sub / "z-kept" / "inside", "inside");
         chmod((sub / "z-kept").c_str(), 0555);
       }},
  };
  for (const Obstacle& obstacle : obstacles) {
    SCOPED_TRACE(obstacle.what);
    if (obstacle.needsUser && geteuid() == 0) continue;
    const fs::path tree = root / "tree";
    MakeTree(tree);
    obstacle.make(tree / "sub");
    const std::vector<std::string> before = Describe(tree);
    EXPECT_FALSE(Platform::MovePath(tree.string(), (other / "tree").string()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(other / "tree")));
    EXPECT_EQ(Describe(tree), before);
    std::error_code ignored;
    fs::permissions(tree / "sub" / "z-kept", fs::perms::owner_all, ignored);
    fs::remove_all(tree);
  }
}

// The removal after the copy would refuse the working folder, or a folder
// holding it: such a move is refused before anything is copied.
TEST_F(CrossFileSystemMoveTest, TheWorkingFolderStaysWhereItIs) {
  MakeTree(root / "tree");
  fs::current_path(root / "tree" / "sub");
  EXPECT_FALSE(Platform::MovePath((root / "tree").string(), (other / "tree").string()));
  EXPECT_FALSE(Platform::MovePath(".", (other / "sub").string()));
  EXPECT_FALSE(fs::exists(other / "tree"));
  EXPECT_FALSE(fs::exists(other / "sub"));
  EXPECT_TRUE(fs::exists(root / "tree" / "sub" / "deeper" / "c.txt"));
}

}  // namespace
