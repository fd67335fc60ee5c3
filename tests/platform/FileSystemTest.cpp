/*
 * Exercises the Platform file functions against real files in a scratch folder, mostly by
 * comparing their answers with what the test has just written there. The fixture inherits the
 * folder and its Path, WriteFile and ReadFile helpers, so tests name files relative to that
 * folder. Failing calls are checked as closely as successful ones, including what they leave
 * behind on disk or in an output argument. The last test changes the working directory, which
 * belongs to the whole process, and has to put it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/FileSystem.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

class FileSystemTest : public ::testing::Test, protected TestSupport::CScratchFolder {
 protected:
  // Gives the owner full access again in case an assertion ended the test while locked.txt was
  // read-only. GoogleTest calls this before the fixture and its base classes are destroyed.
  void TearDown() override {
    std::error_code ignored;
    // The overload with an error code does not throw, which matters because most tests never
    // create locked.txt.
    fs::permissions(root / "locked.txt", fs::perms::owner_all, ignored);
  }

  // Base classes are constructed before members, so m_root can already be read here.
  const fs::path root{m_root};
};

TEST_F(FileSystemTest, AttributesTellFilesFromDirectories) {
  WriteFile("a.txt", "x");
  EXPECT_TRUE(Platform::PathExists(Path("a.txt")));
  EXPECT_TRUE(Platform::PathExists(root.string()));  // a directory exists too
  EXPECT_FALSE(Platform::PathExists(Path("missing")));
  EXPECT_FALSE(Platform::PathExists(""));
  EXPECT_TRUE(Platform::IsDirectory(root.string()));
  EXPECT_FALSE(Platform::IsDirectory(Path("a.txt")));
  // The invalid value is compared whole, before any bit is tested, because a mask alone could not
  // tell a failure from a set attribute.
  EXPECT_EQ(Platform::GetFileAttributes(Path("missing")), Platform::kInvalidFileAttributes);
  EXPECT_EQ(Platform::GetFileAttributes(Path("a.txt")) & Platform::kFileAttributeDirectory, 0u);
  EXPECT_NE(Platform::GetFileAttributes(root.string()) & Platform::kFileAttributeDirectory, 0u);

  // Nothing sets an attribute on this file: the leading dot of its name is what makes it hidden.
  WriteFile(".hidden", "");
  EXPECT_NE(Platform::GetFileAttributes(Path(".hidden")) & Platform::kFileAttributeHidden, 0u);

  WriteFile("locked.txt", "");
  ASSERT_TRUE(Platform::SetFileAttributes(Path("locked.txt"), Platform::kFileAttributeReadOnly));
  EXPECT_NE(Platform::GetFileAttributes(Path("locked.txt")) & Platform::kFileAttributeReadOnly, 0u);
  ASSERT_TRUE(Platform::SetFileAttributes(Path("locked.txt"), Platform::kFileAttributeNormal));
  EXPECT_EQ(Platform::GetFileAttributes(Path("locked.txt")) & Platform::kFileAttributeReadOnly, 0u);
}

TEST_F(FileSystemTest, BackslashesSeparateToo) {
  ASSERT_TRUE(Platform::CreateDirectory(Path("sub")));
  WriteFile("sub/f.txt", "x");
  // Mixes both separators in one path, since root keeps its native form and only the tail uses
  // backslashes.
  EXPECT_TRUE(Platform::PathExists(root.string() + "\\sub\\f.txt"));
}

TEST_F(FileSystemTest, DirectoriesAreCreatedOneLevelAtATime) {
  EXPECT_TRUE(Platform::CreateDirectory(Path("one")));
  EXPECT_FALSE(Platform::CreateDirectory(Path("one")));  // exists already
  EXPECT_FALSE(Platform::CreateDirectory(Path("x/y")));  // parent missing
  EXPECT_TRUE(Platform::RemoveDirectory(Path("one")));
  EXPECT_FALSE(Platform::IsDirectory(Path("one")));
}

TEST_F(FileSystemTest, CopyHonoursFailIfExists) {
  WriteFile("from.txt", "new contents");
  WriteFile("to.txt", "old");
  EXPECT_FALSE(Platform::CopyFile(Path("from.txt"), Path("to.txt"), true));
  EXPECT_EQ(ReadFile("to.txt"), "old");
  EXPECT_TRUE(Platform::CopyFile(Path("from.txt"), Path("to.txt"), false));
  EXPECT_EQ(ReadFile("to.txt"), "new contents");
  EXPECT_TRUE(Platform::CopyFile(Path("from.txt"), Path("fresh.txt"), true));
  EXPECT_EQ(ReadFile("fresh.txt"), "new contents");
  EXPECT_FALSE(Platform::CopyFile(Path("missing"), Path("other.txt"), false));
  // A failed copy must not leave an empty destination behind.
  EXPECT_FALSE(Platform::PathExists(Path("other.txt")));
  // Copying a file onto itself must not empty it.
  EXPECT_FALSE(Platform::CopyFile(Path("from.txt"), Path("from.txt"), false));
  EXPECT_EQ(ReadFile("from.txt"), "new contents");
}

TEST_F(FileSystemTest, MoveAndDelete) {
  WriteFile("a", "1");
  WriteFile("b", "2");
  EXPECT_FALSE(Platform::MoveFile(Path("a"), Path("b")));  // destination exists
  EXPECT_TRUE(Platform::MoveFile(Path("a"), Path("c")));
  EXPECT_EQ(ReadFile("c"), "1");
  EXPECT_TRUE(Platform::DeleteFile(Path("c")));
  EXPECT_FALSE(Platform::DeleteFile(Path("c")));
  EXPECT_FALSE(Platform::DeleteFile(root.string()));  // not a directory
}

TEST_F(FileSystemTest, ListsEntriesWithTheirKind) {
  WriteFile("file.txt", "");
  ASSERT_TRUE(Platform::CreateDirectory(Path("dir")));
  std::vector<Platform::DirectoryEntry> entries;
  ASSERT_TRUE(Platform::ListDirectory(root.string(), entries));
  // The test relies on no listing order. After sorting, "." comes before ".." as its prefix, and
  // both come before the letters.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  // Two created entries plus "." and ".." make four. The size is asserted because the lines below
  // index the vector.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].name, ".");
  EXPECT_TRUE(entries[0].isDirectory);
  EXPECT_EQ(entries[1].name, "..");
  EXPECT_EQ(entries[2].name, "dir");
  EXPECT_TRUE(entries[2].isDirectory);
  EXPECT_EQ(entries[3].name, "file.txt");
  EXPECT_FALSE(entries[3].isDirectory);
  EXPECT_FALSE(Platform::ListDirectory(Path("missing"), entries));
  // The vector still held the four entries of the first listing, so this shows that a failed
  // listing clears it.
  EXPECT_TRUE(entries.empty());
}

TEST_F(FileSystemTest, WorkingDirectoryCanBeChangedAndRead) {
  // Kept so that the last line can restore it for tests that run later in the same process.
  std::string before = Platform::GetCurrentDirectory();
  ASSERT_FALSE(before.empty());
  ASSERT_TRUE(Platform::SetCurrentDirectory(root.string()));
  // The canonical form is compared because root may lead through a symbolic link, which the system
  // resolves when it reports the working directory.
  EXPECT_EQ(fs::path(Platform::GetCurrentDirectory()), fs::canonical(root));
  EXPECT_FALSE(Platform::SetCurrentDirectory(Path("missing")));
  ASSERT_TRUE(Platform::SetCurrentDirectory(before));
}

}  // namespace
