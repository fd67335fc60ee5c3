// The file-system calls of the q47io extension that scripts cannot reach
// directly: the PATH search and moves between file systems.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "platform/FileProperties.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "support/OtherUser.h"
#include "support/ScratchFolder.h"
#include "support/RenameCalls.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;

// Every unlinkat and renameat2 of this program, the move's removal's among
// them, runs `g_beforeTakingOut` first, when set, with the entry's folder and
// name: a test puts another program's work at the very moment an entry is
// taken out.
namespace {
std::function<void(int, const char*)> g_beforeTakingOut;
}  // namespace

extern "C" int unlinkat(int folder, const char* name, int flags) noexcept {
  using Unlink = int (*)(int, const char*, int);
  static const Unlink real = reinterpret_cast<Unlink>(dlsym(RTLD_NEXT, "unlinkat"));
  if (g_beforeTakingOut) g_beforeTakingOut(folder, name);
  return real(folder, name, flags);
}

void (*g_beforeEachRename)() = nullptr;
void (*g_afterEachRename)() = nullptr;

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) noexcept {
  using Rename = int (*)(int, const char*, int, const char*, unsigned);
  static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "renameat2"));
  // Only a rename within one folder may take an entry out of the way; a
  // move's first try, to the other file system, is none.
  const std::string fromPath(from), toPath(to);
  if (g_beforeTakingOut && fromFolder == toFolder &&
      fromPath.substr(0, fromPath.rfind('/') + 1) == toPath.substr(0, toPath.rfind('/') + 1))
    g_beforeTakingOut(fromFolder, from);
  if (g_beforeEachRename != nullptr) g_beforeEachRename();
  const int result = real(fromFolder, from, toFolder, to, flags);
  if (g_afterEachRename != nullptr) g_afterEachRename();
  return result;
}

namespace {

class ExtensionFileSystemTest : public ::testing::Test, protected TestSupport::CScratchFolder {
 protected:
  void SetUp() override {
    fs::create_directories(root / "bin");
    const char* path = std::getenv("PATH");
    savedPath = path ? path : "";
  }
  void TearDown() override { setenv("PATH", savedPath.c_str(), 1); }
  // Makes the folders on the way too.
  static void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    TestSupport::WriteFile(file.string(), text);
  }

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

// Files a program adds to the folder while the copy runs are never copied
// (the copy lists each folder once) and stay where they were: the removal
// takes out only what was copied, and the move answers false then, leaving
// the copy whole.
TEST_F(CrossFileSystemMoveTest, FilesAddedMeanwhileStayInTheSource) {
  const fs::path tree = root / "tree";
  for (int i = 0; i < 200; ++i) Write(tree / ("d" + std::to_string(i)) / "f", std::string(65536, 'a' + i % 26));
  std::atomic<bool> done{false};
  std::vector<std::string> added;
  std::thread adder([&] {
    // The copy has listed the top folder once the target is there.
    while (!done && !fs::exists(other / "tree")) std::this_thread::yield();
    for (int i = 0; !done; ++i) {
      const std::string name = "new" + std::to_string(i);
      const int made = open((tree / name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (made < 0) break;  // the folder went
      close(made);
      added.push_back(name);
    }
  });
  const bool moved = Platform::MovePath(tree.string(), (other / "tree").string());
  done = true;
  adder.join();
  EXPECT_EQ(moved, added.empty());
  for (const std::string& name : added) EXPECT_TRUE(fs::exists(tree / name)) << name << " was lost";
  for (int i = 0; i < 200; ++i) {
    const std::string folder = "d" + std::to_string(i);
    EXPECT_EQ(TestSupport::ReadFile((other / "tree" / folder / "f").string()), std::string(65536, 'a' + i % 26));
    EXPECT_FALSE(fs::exists(tree / folder));
  }
}

// While the move removes what it copied, another program saves a new
// version of copied files (writes it beside the file and renames it over the
// file) at the very moment the removal takes that file out. The new versions
// stay in the source and the move answers false: the copy of a folder stays
// whole, as part of the folder went; a file moved alone stays where it was,
// and the copy goes. The removal took new versions out by the name it had
// looked at, answered true, and they were lost.
TEST_F(CrossFileSystemMoveTest, AFileSavedAgainAsTheMoveTakesItOutStays) {
  const std::vector<std::string> names = {"tree/a", "tree/b", "tree/sub/c", "single"};
  Write(root / "tree" / "kept", "kept");
  std::map<std::pair<dev_t, ino_t>, std::string> copied;
  for (const std::string& name : names) {
    Write(root / name, "old " + name);
    struct stat info;
    ASSERT_EQ(stat((root / name).c_str(), &info), 0);
    copied[{info.st_dev, info.st_ino}] = name;
  }
  std::vector<std::string> saved;
  g_beforeTakingOut = [&](int folder, const char* entry) {
    struct stat info;
    if (fstatat(folder, entry, &info, AT_SYMLINK_NOFOLLOW) != 0) return;
    const auto found = copied.find({info.st_dev, info.st_ino});
    if (found == copied.end()) return;
    const std::string name = found->second;
    copied.erase(found);
    const fs::path file = root / name;
    TestSupport::WriteFile(file.string() + ".saving", "new " + name);
    ASSERT_EQ(rename((file.string() + ".saving").c_str(), file.c_str()), 0);
    saved.push_back(file.string());
  };
  const bool movedTree = Platform::MovePath((root / "tree").string(), (other / "tree").string());
  const bool movedFile = Platform::MovePath((root / "single").string(), (other / "single").string());
  g_beforeTakingOut = nullptr;
  EXPECT_EQ(saved.size(), names.size());
  EXPECT_FALSE(movedTree);
  EXPECT_FALSE(movedFile);
  for (const std::string& name : names)
    EXPECT_EQ(TestSupport::ReadFile((root / name).string()), "new " + name) << "the new version was lost";
  for (const std::string& name : {"tree/a", "tree/b", "tree/sub/c"})
    EXPECT_EQ(TestSupport::ReadFile((other / name).string()), "old " + name);
  EXPECT_EQ(TestSupport::ReadFile((other / "tree" / "kept").string()), "kept");
  EXPECT_FALSE(fs::exists(root / "tree" / "kept"));
  EXPECT_FALSE(fs::exists(other / "single"));
}

// Two processes move one folder to two places at once: one of them moves it
// whole, the other answers false and leaves nothing where it would have put
// it.
TEST_F(CrossFileSystemMoveTest, TwoProcessesMovingOneFolderGoOneAtATime) {
  const fs::path tree = root / "tree";
  int whole = 0;
  const int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (int i = 0; i < 40; ++i) Write(tree / ("d" + std::to_string(i)) / "f", std::string(20000, 'a' + i % 26));
    const std::vector<std::string> before = Describe(tree);
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t movers[2];
    for (int i = 0; i < 2; ++i) {
      movers[i] = fork();
      ASSERT_GE(movers[i], 0);
      if (movers[i] == 0) {
        close(go[1]);
        char byte;
        // Both start when the parent closes its end.
        const ssize_t got = read(go[0], &byte, 1);
        static_cast<void>(got);
        _exit(Platform::MovePath(tree.string(), (other / ("to" + std::to_string(i))).string()) ? 0 : 1);
      }
    }
    close(go[0]);
    close(go[1]);
    int answers[2];
    for (int i = 0; i < 2; ++i) {
      int status = 0;
      waitpid(movers[i], &status, 0);
      ASSERT_TRUE(WIFEXITED(status));
      answers[i] = WEXITSTATUS(status) == 0;
    }
    EXPECT_NE(answers[0], answers[1]);
    const int winner = answers[0] ? 0 : 1;
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_EQ(Describe(other / ("to" + std::to_string(winner))), before);
    EXPECT_FALSE(fs::exists(other / ("to" + std::to_string(1 - winner))));
    if (answers[0] != answers[1] && !fs::exists(other / ("to" + std::to_string(1 - winner)))) ++whole;
    std::error_code ignored;
    fs::remove_all(other / "to0", ignored);
    fs::remove_all(other / "to1", ignored);
    fs::remove_all(tree, ignored);
  }
  EXPECT_EQ(whole, kRounds);
}

// What the removal could not take out is found before the copy ends: the
// move answers false with nothing changed. A sticky folder lets only the
// owner of an entry, or of the folder, take it out (an unprivileged user's
// move meets root's entries); an immutable file lets nobody.
TEST_F(CrossFileSystemMoveTest, WhatCouldNotBeRemovedIsRefusedBeforeTheCopy) {
  if (!TestSupport::IsRoot()) {
    std::cout << "these cases need root to make another user's entries: skipped\n";
    return;
  }
  const auto nobody = TestSupport::kUnprivilegedId;
  chmod(root.c_str(), 0755);
  chown(other.c_str(), nobody, nobody);
  if (!TestSupport::UnprivilegedUserMayWriteIn(other.string()) ||
      TestSupport::AsUnprivilegedUser([&] { return std::string(access(root.c_str(), X_OK) == 0 ? "yes" : "no"); }) !=
          "yes") {
    std::cout << "the unprivileged user cannot reach the scratch folders: skipped\n";
    return;
  }
  struct Case {
    const char* what;
    bool asUser;
    std::function<void(const fs::path& tree)> make;
    std::function<void(const fs::path& tree)> undo;
  };
  const Case cases[] = {
      {"a sticky folder in the tree holding root's file", true,
       [&](const fs::path& tree) {
         fs::create_directory(tree / "sticky");
         chmod((tree / "sticky").c_str(), 01777);
         Write(tree / "sticky" / "roots", "root's");
         Write(tree / "sticky" / "z-users", "the user's");
         chown((tree / "sticky" / "z-users").c_str(), nobody, nobody);
       },
       [](const fs::path&) {}},
      {"root's folder in a sticky folder", true,
       [&](const fs::path& tree) {
         chown(tree.c_str(), 0, 0);
         chmod(tree.c_str(), 0777);
         chmod(tree.parent_path().c_str(), 01777);
         chown(tree.parent_path().c_str(), 0, 0);
       },
       [](const fs::path& tree) { chmod(tree.parent_path().c_str(), 0755); }},
      {"an immutable file", false,
       [&](const fs::path& tree) {
         Write(tree / "sub" / "fixed", "fixed");
         const int file = open((tree / "sub" / "fixed").c_str(), O_RDONLY);
         int flags = FS_IMMUTABLE_FL;
         if (ioctl(file, FS_IOC_SETFLAGS, &flags) != 0) std::cout << "no immutable files here: case skipped\n";
         close(file);
       },
       [](const fs::path& tree) {
         const int file = open((tree / "sub" / "fixed").c_str(), O_RDONLY);
         int flags = 0;
         ioctl(file, FS_IOC_SETFLAGS, &flags);
         close(file);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path holder = root / "holder", tree = holder / "tree";
    fs::create_directories(holder);
    MakeTree(tree);
    for (const auto& entry : fs::recursive_directory_iterator(holder))
      lchown(entry.path().c_str(), nobody, nobody);
    chown(holder.c_str(), nobody, nobody);
    c.make(tree);
    const std::vector<std::string> before = Describe(tree);
    const auto move = [&] {
      return std::string(Platform::MovePath(tree.string(), (other / "tree").string()) ? "moved" : "not moved");
    };
    EXPECT_EQ(c.asUser ? TestSupport::AsUnprivilegedUser(move) : move(), "not moved");
    EXPECT_EQ(Describe(tree), before);
    EXPECT_FALSE(fs::exists(fs::symlink_status(other / "tree")));
    c.undo(tree);
    std::error_code ignored;
    fs::remove_all(holder, ignored);
    fs::remove_all(other / "tree", ignored);
  }
}

// A file with two names in the folder goes under both: taking out one name
// changes what the other's file tells of itself, but not its contents.
TEST_F(CrossFileSystemMoveTest, AFileWithTwoNamesMovesUnderBoth) {
  Write(root / "tree" / "a.txt", "alpha");
  fs::create_hard_link(root / "tree" / "a.txt", root / "tree" / "b.txt");
  ASSERT_TRUE(Platform::MovePath((root / "tree").string(), (other / "tree").string()));
  EXPECT_FALSE(fs::exists(root / "tree"));
  EXPECT_EQ(TestSupport::ReadFile((other / "tree" / "a.txt").string()), "alpha");
  EXPECT_EQ(TestSupport::ReadFile((other / "tree" / "b.txt").string()), "alpha");
}

// A name ending in "/." or "/.." is refused, and so is a link to a folder
// named with a "/" at its end, whether the target is on the same file system
// or on another: the link stays a link and the folder stays where it was.
// A folder named with a "/" at its end moves.
TEST_F(CrossFileSystemMoveTest, NamesEndingInADotAnswerAsARenameDoes) {
  MakeTree(root / "tree");
  fs::create_directory_symlink("tree", root / "link");
  const std::vector<std::string> before = Describe(root / "tree");
  for (const fs::path& place : {root, other}) {
    for (const char* name : {"link/.", "link/", "tree/.", "tree/..", "tree/a.txt/", "link/sub/.."}) {
      SCOPED_TRACE((place / name).string());
      EXPECT_FALSE(Platform::MovePath((root / name).string(), (place / "moved").string()));
      EXPECT_FALSE(fs::exists(fs::symlink_status(place / "moved")));
      EXPECT_TRUE(fs::is_symlink(root / "link"));
      EXPECT_EQ(Describe(root / "link/"), before);
    }
    EXPECT_FALSE(Platform::MovePath((root / "tree/a.txt").string(), (place / "moved/").string()));
    ASSERT_TRUE(Platform::MovePath((root / "tree/").string(), (place / "moved").string()));
    ASSERT_TRUE(Platform::MovePath((place / "moved").string(), (root / "tree").string()));
  }
}

// What is mounted inside the folder is refused before the copy, a folder or
// file of the same file system mounted there again (a bind mount) too: the
// removal would empty that folder where it really lies, outside the folder
// moved, and then fail. The folder mounted, and its source, stay as they
// were.
TEST_F(CrossFileSystemMoveTest, WhatIsMountedInsideIsRefusedBeforeTheCopy) {
  const fs::path tree = root / "tree", elsewhere = root / "elsewhere";
  const struct {
    const char* what;
    fs::path source, mountedAt;
  } cases[] = {
      {"a folder", elsewhere, tree / "sub" / "deeper"},
      {"a file", elsewhere / "kept.txt", tree / "a.txt"},
      {"the folder itself", elsewhere, tree},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MakeTree(tree);
    Write(elsewhere / "kept.txt", "kept");
    if (mount(c.source.c_str(), c.mountedAt.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      std::cout << "no bind mount here (" << c.what << "): skipped\n";
    } else {
      const std::vector<std::string> before = Describe(tree), outside = Describe(elsewhere);
      const bool moved = Platform::MovePath(tree.string(), (other / "tree").string());
      EXPECT_FALSE(moved);
      EXPECT_FALSE(fs::exists(fs::symlink_status(other / "tree")));
      EXPECT_EQ(Describe(tree), before);
      EXPECT_EQ(umount2(c.mountedAt.c_str(), MNT_DETACH), 0);
      EXPECT_EQ(Describe(elsewhere), outside);
    }
    std::error_code ignored;
    fs::remove_all(other / "tree", ignored);
    fs::remove_all(tree, ignored);
    fs::remove_all(elsewhere, ignored);
  }
}

}  // namespace
