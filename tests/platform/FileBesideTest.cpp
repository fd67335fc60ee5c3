// Writing a file whole beside the one it replaces (CFileBeside), through the
// copy that uses it: what is there is never replaced unless it is a plain
// file, the new file is private to its writer until it takes its place, and
// the file replaced keeps what it was. The cases about permissions and
// owners run again as an unprivileged user.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <linux/fs.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileBeside.h"
#include "platform/FileSystem.h"
#include "support/RenameCalls.h"
#include "support/OtherUser.h"
#include "support/ScratchFolder.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;

// A save of this program killed at one moment of its way: where
// `g_killedSaveAt` names a call, the process kills itself there (before the
// real call, or just after it with "after "), as a save killed by another
// program would die. Set only in a forked child.
namespace {
const char* g_killedSaveAt = nullptr;

template <typename Call>
Call RealCall(const char* name) {
  return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

void DieIfSaveKilledAt(const char* moment) {
  if (g_killedSaveAt != nullptr && std::string(g_killedSaveAt) == moment) raise(SIGKILL);
}

// Run once, just before the next rename, where set: another save's work at
// that moment.
std::function<void()> g_beforeRename;

// Kills at a rename's moments, and runs g_beforeRename; set once the first
// test begins, as this program's rename calls them.
void BeforeRename() {
  if (g_beforeRename) {
    const std::function<void()> meanwhile = std::move(g_beforeRename);
    g_beforeRename = nullptr;
    meanwhile();
  }
  DieIfSaveKilledAt("renameat2");
}
void AfterRename() { DieIfSaveKilledAt("after renameat2"); }
}  // namespace

extern "C" int fsetxattr(int file, const char* name, const void* value, size_t size, int flags) noexcept {
  DieIfSaveKilledAt("fsetxattr");
  static const auto real = RealCall<int (*)(int, const char*, const void*, size_t, int)>("fsetxattr");
  return real(file, name, value, size, flags);
}

extern "C" int fremovexattr(int file, const char* name) noexcept {
  static const auto real = RealCall<int (*)(int, const char*)>("fremovexattr");
  const int result = real(file, name);
  DieIfSaveKilledAt("after fremovexattr");
  return result;
}

extern "C" int fchmod(int file, mode_t mode) noexcept {
  static const auto real = RealCall<int (*)(int, mode_t)>("fchmod");
  const int result = real(file, mode);
  DieIfSaveKilledAt("after fchmod");
  return result;
}

extern "C" int unlink(const char* name) noexcept {
  if (std::string(name).find(".saving") != std::string::npos) DieIfSaveKilledAt("unlink");
  static const auto real = RealCall<int (*)(const char*)>("unlink");
  return real(name);
}

using TestSupport::AsUnprivilegedUser;
using TestSupport::IsRoot;
using TestSupport::kUnprivilegedId;

namespace {

std::string KindOf(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return "nothing";
  if (S_ISLNK(info.st_mode)) return "link";
  if (S_ISFIFO(info.st_mode)) return "pipe";
  if (S_ISCHR(info.st_mode)) return "device";
  if (S_ISDIR(info.st_mode)) return "folder";
  return S_ISREG(info.st_mode) ? "file" : "other";
}

// Mode and owner, as "640 65534".
std::string ModeAndOwner(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return "missing";
  char text[64];
  snprintf(text, sizeof text, "%o %u", info.st_mode & 07777, info.st_uid);
  return text;
}

bool HasMark(const std::string& path) { return getxattr(path.c_str(), Platform::kFileBesideMark, nullptr, 0) >= 0; }

// Runs a save of `text` over `name` in a child killed at `moment`; how it
// ended.
int SaveKilledAt(const char* moment, const std::string& name, const std::string& text) {
  const pid_t child = fork();
  if (child == 0) {
    g_killedSaveAt = moment;
    Platform::CFileBeside save;
    if (!save.Open(name) || write(save.Descriptor(), text.data(), text.size()) != static_cast<ssize_t>(text.size()))
      _exit(1);
    save.Commit();
    _exit(2);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return status;
}

// The names in the folder that a write beside left there.
std::string LeftBeside(const std::string& folder) {
  std::string left;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().find(".saving") != std::string::npos)
      left += " " + entry.path().filename().string();
  return left;
}

class FileBesideTest : public ::testing::Test, protected TestSupport::CScratchFolder {
 protected:
  void SetUp() override {
    g_beforeEachRename = &BeforeRename;
    g_afterEachRename = &AfterRename;
  }
  void TearDown() override {
    g_beforeEachRename = nullptr;
    g_afterEachRename = nullptr;
  }
  // A folder of the unprivileged user's (everyone may pass through the
  // scratch folder to it), for the cases run as that user too.
  std::string UsersFolder(const std::string& name) {
    chmod(m_root.c_str(), 0755);
    MakeDirectory(name);
    const std::string folder = Path(name);
    if (IsRoot()) EXPECT_EQ(chown(folder.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
    return folder;
  }
  // Runs `report` on the folder as this process and as the unprivileged
  // user, each on the cases `make` makes anew, answering both reports.
  void AsEach(const std::function<void(const std::string&)>& make,
              const std::function<std::string(const std::string&)>& report, const std::string& expectedAsRoot,
              const std::string& expectedAsUser) {
    const std::string mine = Path("mine"), users = UsersFolder("users");
    MakeDirectory("mine");
    make(mine);
    EXPECT_EQ(report(mine), IsRoot() ? expectedAsRoot : expectedAsUser) << "as this process";
    if (!TestSupport::UnprivilegedUserMayWriteIn(users)) {
      std::cout << "the unprivileged user cannot reach " << users << ": its half skipped\n";
      return;
    }
    make(users);
    EXPECT_EQ(AsUnprivilegedUser([&] { return report(users); }), expectedAsUser) << "as an unprivileged user";
  }
};

// Pipes, devices, folders and links that lead nowhere are refused at once
// as what a copy or a save would replace, and stay as they were: a pipe is
// never opened (nobody reads it, so an open for writing would wait for
// ever), a device never replaced by a plain file.
TEST_F(FileBesideTest, WhatIsNoPlainFileIsNeverReplaced) {
  const auto make = [](const std::string& folder) {
    TestSupport::WriteFile(folder + "/source", "bytes");
    ASSERT_EQ(mkfifo((folder + "/pipe").c_str(), 0666), 0);
    ASSERT_EQ(mkdir((folder + "/folder").c_str(), 0777), 0);
    ASSERT_EQ(symlink("pipe", (folder + "/link-to-pipe").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (folder + "/link-to-nowhere").c_str()), 0);
    ASSERT_EQ(symlink("loop", (folder + "/loop").c_str()), 0);
    // A null device of the folder's own: only root makes one.
    if (IsRoot()) ASSERT_EQ(mknod((folder + "/device").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    for (const char* name : {"source", "pipe", "folder", "link-to-pipe", "link-to-nowhere", "loop", "device"})
      lchown((folder + "/" + name).c_str(), kUnprivilegedId, kUnprivilegedId);
  };
  const auto report = [](const std::string& folder) {
    std::string text;
    for (const char* name : {"pipe", "device", "folder", "link-to-pipe", "link-to-nowhere", "loop"}) {
      const std::string target = folder + "/" + name, kind = KindOf(target);
      if (kind == "nothing") continue;
      // One after the other, as written.
      const bool copied = Platform::CopyFile(folder + "/source", target, false);
      const bool copiedNew = Platform::CopyFile(folder + "/source", target, true);
      Platform::CFileBeside save;
      const bool opened = save.Open(target);
      save.Discard();
      const std::string now = KindOf(target);
      text += std::string(name) + ": copy " + (copied ? "yes" : "no") + ", new copy " + (copiedNew ? "yes" : "no") +
              ", save " + (opened ? "yes" : "no") + ", still " + (now == kind ? "as it was" : now) + "\n";
    }
    return text + "left beside:" + LeftBeside(folder) + "\n";
  };
  const std::string device = "device: copy no, new copy no, save no, still as it was\n";
  const std::string others =
      "folder: copy no, new copy no, save no, still as it was\n"
      "link-to-pipe: copy no, new copy no, save no, still as it was\n"
      "link-to-nowhere: copy no, new copy no, save no, still as it was\n"
      "loop: copy no, new copy no, save no, still as it was\n"
      "left beside:\n";
  const std::string pipe = "pipe: copy no, new copy no, save no, still as it was\n";
  if (!IsRoot()) std::cout << "the device node case needs root to make the node: skipped\n";
  AsEach(make, report, pipe + device + others, pipe + (IsRoot() ? device : "") + others);
}

// A copy reads its source only when it is a plain file: a pipe that nobody
// writes is refused at once rather than waited on for ever, and so are a
// folder and a device.
TEST_F(FileBesideTest, ASourceThatIsNoPlainFileIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0666), 0);
  MakeDirectory("folder");
  std::vector<std::string> sources = {"pipe", "folder"};
  if (IsRoot()) {
    ASSERT_EQ(mknod(Path("device").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    sources.push_back("device");
  } else {
    std::cout << "the device node case needs root to make the node: skipped\n";
  }
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    EXPECT_FALSE(Platform::CopyFile(Path(source), Path("copy"), false));
    EXPECT_FALSE(Platform::CopyFile(Path(source), Path("copy"), true));
    EXPECT_EQ(KindOf(Path("copy")), "nothing");
    EXPECT_EQ(LeftBeside(m_root), "");
  }
}

// A copy of a private file over a private file: whenever another process
// looks at the file written beside it, from its creation on, it is private
// to its writer; a copy killed part-way leaves it private too.
TEST_F(FileBesideTest, TheFileBesideIsPrivateFromItsFirstByte) {
  WriteFile("secret", std::string(8 << 20, 's'));
  WriteFile("copy", "older");
  chmod(Path("secret").c_str(), 0600);
  chmod(Path("copy").c_str(), 0600);
  const int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, m_root.c_str(), IN_CREATE), 0);
  const pid_t copier = fork();
  ASSERT_GE(copier, 0);
  if (copier == 0) {
    for (;;) Platform::CopyFile(Path("secret"), Path("copy"), false);
  }
  // Each new file beside "copy" is looked at as soon as its creation is
  // told; one already renamed into place is gone by then.
  std::vector<std::string> seen;
  std::vector<char> events(4096);
  int created = 0;
  while (seen.size() < 10 && created < 1000) {
    const ssize_t got = read(watch, events.data(), events.size());
    ASSERT_GT(got, 0);
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(&events[at]);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->len == 0 || std::string(event->name).find(".saving") == std::string::npos) continue;
      ++created;
      const std::string mode = ModeAndOwner(Path(event->name));
      if (mode != "missing") seen.push_back(mode);
    }
  }
  kill(copier, SIGKILL);
  int status;
  waitpid(copier, &status, 0);
  close(watch);
  ASSERT_FALSE(seen.empty()) << "no file beside was seen in " << created << " copies";
  const std::string mine = " " + std::to_string(geteuid());
  for (const std::string& mode : seen) EXPECT_EQ(mode, "600" + mine);
  // What the kill left: at most a private file beside, and the old file or
  // a whole copy.
  for (const auto& entry : fs::directory_iterator(m_root))
    if (entry.path().filename().string().find(".saving") != std::string::npos)
      EXPECT_EQ(ModeAndOwner(entry.path().string()), "600" + mine);
  const std::string copy = ReadFile("copy");
  EXPECT_TRUE(copy == "older" || copy == ReadFile("secret"));
  EXPECT_EQ(ModeAndOwner(Path("copy")), "600" + mine);
}

// The file a copy replaces keeps its permissions, its owner and its user
// attributes, through a link too; what a write in place may not write (a
// read-only file, for anyone but root) and what the writer could not give
// its owner (another user's file, for anyone but root) is refused. Another
// name of the file (a hard link) keeps the old bytes.
TEST_F(FileBesideTest, TheFileReplacedKeepsWhatItWas) {
  const auto make = [](const std::string& folder) {
    for (const char* name : {"source", "linked", "shared", "private", "read-only", "marked"})
      TestSupport::WriteFile(folder + "/" + name, std::string("old ") + name);
    TestSupport::WriteFile(folder + "/source", "new");
    ASSERT_EQ(symlink("linked", (folder + "/link").c_str()), 0);
    ASSERT_EQ(link((folder + "/shared").c_str(), (folder + "/shared-too").c_str()), 0);
    chmod((folder + "/private").c_str(), 0640);
    chmod((folder + "/read-only").c_str(), 0444);
    setxattr((folder + "/marked").c_str(), "user.q47.attributes", "2", 1, 0);
    for (const char* name : {"", "/source", "/link", "/linked", "/shared", "/private", "/read-only", "/marked"})
      lchown((folder + name).c_str(), kUnprivilegedId, kUnprivilegedId);
    // Root's, where root makes the cases, for the unprivileged user to meet;
    // the unprivileged user's for root.
    if (!IsRoot()) return;
    TestSupport::WriteFile(folder + "/others", "old others");
    chmod((folder + "/others").c_str(), 0666);
    const uid_t owner = folder.find("/users") != std::string::npos ? 0 : kUnprivilegedId;
    chown((folder + "/others").c_str(), owner, owner);
  };
  const auto report = [](const std::string& folder) {
    std::string text;
    // The answer, the bytes, the mode and whether the owner stayed.
    const auto copy = [&](const char* name, const char* shown) {
      struct stat before;
      stat((folder + "/" + shown).c_str(), &before);
      const bool copied = Platform::CopyFile(folder + "/source", folder + "/" + name, false);
      const std::string mode = ModeAndOwner(folder + "/" + shown);
      text += std::string(name) + ": " + (copied ? "yes" : "no") + ", " + TestSupport::ReadFile(folder + "/" + shown) +
              " " + mode.substr(0, mode.find(' ')) +
              (mode.substr(mode.find(' ') + 1) == std::to_string(before.st_uid) ? " same owner" : " new owner");
    };
    copy("link", "linked");
    text += ", still a " + KindOf(folder + "/link") + "\n";
    copy("shared", "shared");
    text += ", other name " + TestSupport::ReadFile(folder + "/shared-too") + "\n";
    for (const char* name : {"private", "read-only", "others"}) {
      if (KindOf(folder + "/" + name) == "nothing") continue;
      copy(name, name);
      text += "\n";
    }
    copy("marked", "marked");
    char value[8] = {};
    const bool kept = getxattr((folder + "/marked").c_str(), "user.q47.attributes", value, sizeof value) == 1;
    text += std::string(", attributes ") + (kept ? value : "none") + "\n";
    return text + "left beside:" + LeftBeside(folder) + "\n";
  };
  const std::string common =
      "link: yes, new 644 same owner, still a link\n"
      "shared: yes, new 644 same owner, other name old shared\n"
      "private: yes, new 640 same owner\n";
  const std::string tail = "marked: yes, new 644 same owner, attributes 2\nleft beside:\n";
  const std::string asRoot = common + "read-only: yes, new 444 same owner\nothers: yes, new 666 same owner\n" + tail;
  std::string asUser = common + "read-only: no, old read-only 444 same owner\n";
  if (IsRoot())
    asUser += "others: no, old others 666 same owner\n";
  else
    std::cout << "another user's file needs root to make: skipped\n";
  AsEach(make, report, asRoot, asUser + tail);
}

// What another program puts at the new file's name while it is written (a
// pipe, a link to another file, a file of its own) is never renamed into the
// file's place, nor removed: the save fails, and what was at the file's name
// (or nothing) stays as it was.
TEST_F(FileBesideTest, WhatTakesTheNewFilesNameMeanwhileIsNeverRenamedIntoPlace) {
  WriteFile("victim", "victim's");
  const std::string victim = Path("victim");
  const struct {
    const char* what;
    std::function<void(const std::string&)> put;
    const char* kind;
  } cases[] = {
      {"a pipe", [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0666), 0); }, "pipe"},
      {"a link", [&](const std::string& at) { ASSERT_EQ(symlink(victim.c_str(), at.c_str()), 0); }, "link"},
      {"a file", [](const std::string& at) { TestSupport::WriteFile(at, "another program's"); }, "file"},
  };
  for (const bool fileThere : {true, false}) {
    for (const auto& taken : cases) {
      SCOPED_TRACE(std::string(taken.what) + (fileThere ? " beside a file" : " beside no file"));
      std::error_code ignored;
      fs::remove(Path("file"), ignored);
      if (fileThere) WriteFile("file", "old");
      Platform::CFileBeside save;
      ASSERT_TRUE(save.Open(Path("file")));
      ASSERT_EQ(write(save.Descriptor(), "new", 3), 3);
      const std::string beside = save.Path();
      ASSERT_EQ(unlink(beside.c_str()), 0);
      taken.put(beside);
      EXPECT_FALSE(save.Commit());
      // Read only when a file: a pipe would wait for a writer.
      const std::string now = KindOf(Path("file"));
      EXPECT_EQ(now, fileThere ? "file" : "nothing");
      if (fileThere && now == "file") {
        EXPECT_EQ(ReadFile("file"), "old");
      }
      EXPECT_EQ(KindOf(beside), taken.kind);
      EXPECT_EQ(ReadFile("victim"), "victim's");
      unlink(beside.c_str());
    }
  }
}

// A pipe another program puts at the file's name just before the new file
// would take its place (as it is given the old file's permissions, which the
// kernel tells by an attribute event) is never replaced: it stays, and the
// copy answers false, or it came after and replaced the copy.
TEST_F(FileBesideTest, APipePutAtTheFilesNameJustBeforeTheRenameIsNeverReplaced) {
  WriteFile("source", "copied");
  const int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, m_root.c_str(), IN_ATTRIB), 0);
  int stop[2];
  ASSERT_EQ(pipe(stop), 0);
  std::mutex mutex;
  std::condition_variable changed;
  bool armed = false;
  // Once armed, the first attribute event of a file beside "file" puts a
  // pipe at "file", by a rename as another program would.
  std::thread swapper([&] {
    std::vector<char> events(4096);
    for (;;) {
      pollfd ready[2] = {{watch, POLLIN, 0}, {stop[0], POLLIN, 0}};
      if (poll(ready, 2, -1) < 0) continue;
      if (ready[1].revents != 0) return;
      const ssize_t got = read(watch, events.data(), events.size());
      bool seen = false;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(&events[at]);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        // A file beside made unnamed is told of as "#" and its inode's number.
        if (event->len > 0 && (event->name[0] == '#' || std::string(event->name).find("file.saving") == 0))
          seen = true;
      }
      std::lock_guard<std::mutex> lock(mutex);
      if (!seen || !armed) continue;
      EXPECT_EQ(mkfifo(Path("made-pipe").c_str(), 0666), 0);
      EXPECT_EQ(rename(Path("made-pipe").c_str(), Path("file").c_str()), 0);
      armed = false;
      changed.notify_all();
    }
  });
  int replaced = 0, refused = 0;
  for (int round = 0; round < 200; ++round) {
    std::error_code ignored;
    fs::remove(Path("file"), ignored);
    WriteFile("file", "old");
    {
      std::lock_guard<std::mutex> lock(mutex);
      armed = true;
    }
    const bool copied = Platform::CopyFile(Path("source"), Path("file"), false);
    {
      // Every copy gives the file beside its permissions, and so one event.
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [&] { return !armed; });
    }
    if (KindOf(Path("file")) != "pipe") ++replaced;
    if (!copied) ++refused;
  }
  ASSERT_EQ(write(stop[1], "", 1), 1);
  swapper.join();
  close(stop[0]);
  close(stop[1]);
  close(watch);
  EXPECT_EQ(replaced, 0) << "pipes replaced by the copy; " << refused << " copies refused";
  EXPECT_EQ(LeftBeside(m_root), "");
}

// Saves killed before their end leave their files beside the file. A later
// save takes over such a file where no live save holds it, and never one
// that a live save holds: after 101 saves of one file killed one after the
// other, one file beside is left and a save still takes the file's place,
// where the new files stood at every name up to "file.saving100" and every
// later save answered false. The mark of a file beside never stays on the
// file that took its place.
TEST_F(FileBesideTest, AFileLeftByASaveThatDiedIsTakenOverButNeverOneALiveSaveHolds) {
  WriteFile("file", "old");
  for (int killed = 0; killed < 101; ++killed) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Platform::CFileBeside save;
      if (!save.Open(Path("file")) || write(save.Descriptor(), "half", 4) != 4) _exit(1);
      raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "save " << killed << " could not begin";
  }
  EXPECT_EQ(LeftBeside(m_root), " file.saving");
  Platform::CFileBeside live, other;
  ASSERT_TRUE(live.Open(Path("file")));
  ASSERT_EQ(write(live.Descriptor(), "live", 4), 4);
  ASSERT_TRUE(other.Open(Path("file")));
  EXPECT_NE(other.Path(), live.Path());
  ASSERT_EQ(write(other.Descriptor(), "other", 5), 5);
  EXPECT_TRUE(other.Commit());
  EXPECT_EQ(ReadFile("file"), "other");
  EXPECT_TRUE(live.Commit());
  EXPECT_EQ(ReadFile("file"), "live");
  EXPECT_EQ(LeftBeside(m_root), "");
  EXPECT_LT(getxattr(Path("file").c_str(), Platform::kFileBesideMark, nullptr, 0), 0);
}

// A save killed at any moment leaves at most one file beside that bears the
// mark, which a later save takes over: killed as the new file is marked,
// just after its permissions were set, just after its mark went, or as the
// old file it replaced is removed. The file never bears the mark (killed as
// the old file was removed, it did, where random kills of saves in a loop
// left it on the file a third of the time). Only in the moment between the
// mark's going and the rename, and between the rename and the old file's
// removal, does a kill leave a file beside unmarked, which stays; after 101
// saves a save still takes the file's place.
TEST_F(FileBesideTest, ASaveKilledAtAnyMomentLeavesOnlyAFileThatIsTakenOver) {
  if (setxattr(m_root.c_str(), "user.q47.probe", "1", 1, 0) != 0 && errno == ENOTSUP)
    GTEST_SKIP() << "the file system keeps no user attributes";
  struct Moment {
    const char* call;
    bool leavesUnmarked;
  };
  const Moment kMoments[] = {{"fsetxattr", false}, {"after fchmod", false}, {"after fremovexattr", true}, {"unlink", true}};
  WriteFile("file", "old");
  int unmarkedLeft = 0;
  for (int killed = 0; killed < 101; ++killed) {
    const Moment& moment = kMoments[killed % 4];
    SCOPED_TRACE(moment.call);
    const int status = SaveKilledAt(moment.call, Path("file"), "version " + std::to_string(killed));
    ASSERT_TRUE(WIFSIGNALED(status)) << "save " << killed << " ended " << WEXITSTATUS(status);
    if (moment.leavesUnmarked) ++unmarkedLeft;
    int marked = 0, unmarked = 0;
    for (const auto& entry : fs::directory_iterator(m_root))
      if (entry.path().filename().string().find(".saving") != std::string::npos)
        ++(HasMark(entry.path()) ? marked : unmarked);
    ASSERT_LE(marked, 1) << "after save " << killed;
    ASSERT_EQ(unmarked, unmarkedLeft) << "after save " << killed;
    ASSERT_FALSE(HasMark(Path("file"))) << "after save " << killed;
  }
  Platform::CFileBeside save;
  ASSERT_TRUE(save.Open(Path("file")));
  ASSERT_EQ(write(save.Descriptor(), "last", 4), 4);
  EXPECT_TRUE(save.Commit());
  EXPECT_EQ(ReadFile("file"), "last");
  EXPECT_FALSE(HasMark(Path("file")));
}

// A file whose name is what another file's new file is called ("notes.saving"
// beside "notes") never bears the mark, whenever a save onto it is killed:
// the next save of "notes" would take it over as the file a save that died
// left, and its contents were gone. The old file was marked just before the
// rename, and the new one until just after it.
TEST_F(FileBesideTest, AFileAtItsOwnNameNeverBearsTheMarkWheneverItsSaveIsKilled) {
  if (setxattr(m_root.c_str(), "user.q47.probe", "1", 1, 0) != 0 && errno == ENOTSUP)
    GTEST_SKIP() << "the file system keeps no user attributes";
  for (const bool fileThere : {true, false}) {
    for (const char* moment : {"fsetxattr", "after fremovexattr", "renameat2", "after renameat2", "unlink"}) {
      SCOPED_TRACE(std::string(moment) + (fileThere ? ", a file there" : ", no file there"));
      fs::remove_all(m_root);
      fs::create_directories(m_root);
      if (fileThere) WriteFile("notes.saving", "the user's");
      SaveKilledAt(moment, Path("notes.saving"), "saved");
      const bool there = fs::exists(Path("notes.saving"));
      const std::string kept = there ? ReadFile("notes.saving") : "";
      EXPECT_FALSE(there && HasMark(Path("notes.saving")));
      Platform::CFileBeside later;
      ASSERT_TRUE(later.Open(Path("notes")));
      ASSERT_EQ(write(later.Descriptor(), "notes", 5), 5);
      EXPECT_TRUE(later.Commit());
      EXPECT_EQ(there ? ReadFile("notes.saving") : "", kept);
    }
  }
}

// Two first saves of one file: the second to rename finds the file the
// first made after it looked, and replaces it as a rename would (it
// answered false), and a file that went after the look is made anew.
TEST_F(FileBesideTest, AFileMadeOrRemovedJustBeforeTheRenameIsTakenAsItIsThen) {
  for (const bool made : {true, false}) {
    SCOPED_TRACE(made ? "made meanwhile" : "removed meanwhile");
    fs::remove(Path("file"));
    if (!made) WriteFile("file", "old");
    Platform::CFileBeside save, other;
    ASSERT_TRUE(save.Open(Path("file")));
    ASSERT_EQ(write(save.Descriptor(), "last", 4), 4);
    ASSERT_TRUE(other.Open(Path("file")));
    ASSERT_EQ(write(other.Descriptor(), "first", 5), 5);
    bool otherSaved = false;
    g_beforeRename = [&] {
      if (made) {
        otherSaved = other.Commit();
      } else {
        other.Discard();
        otherSaved = fs::remove(Path("file"));
      }
    };
    EXPECT_TRUE(save.Commit());
    EXPECT_TRUE(otherSaved);
    EXPECT_EQ(ReadFile("file"), "last");
    EXPECT_EQ(LeftBeside(m_root), "");
  }
}

// Copies over one file from several threads at once: each answers true,
// the file is always one of them whole, and no file is left beside it.
TEST_F(FileBesideTest, CopiesOverOneFileFromSeveralThreadsEachTakeItsPlaceWhole) {
  const int kThreads = 6, kRounds = 100;
  std::vector<std::string> contents;
  for (int t = 0; t < kThreads; ++t) {
    contents.push_back(std::string(4096 * (t + 1), static_cast<char>('a' + t)));
    WriteFile("source" + std::to_string(t), contents.back());
  }
  WriteFile("file", "old");
  std::vector<int> refused(kThreads, 0), torn(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        if (!Platform::CopyFile(Path("source" + std::to_string(t)), Path("file"), false)) ++refused[t];
        const std::string now = TestSupport::ReadFile(Path("file"));
        if (std::find(contents.begin(), contents.end(), now) == contents.end()) ++torn[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(refused[t], 0) << "thread " << t;
    EXPECT_EQ(torn[t], 0) << "thread " << t;
  }
  EXPECT_EQ(LeftBeside(m_root), "");
}

// First copies of one file from two threads at once, round after round:
// both answer true and the file is one of them whole (the second to rename
// answered false in some rounds).
TEST_F(FileBesideTest, FirstCopiesOfOneFileFromTwoThreadsBothTakeItsPlace) {
  const std::string contents[] = {std::string(4096, 'a'), std::string(8192, 'b')};
  WriteFile("source0", contents[0]);
  WriteFile("source1", contents[1]);
  int refused = 0, torn = 0;
  for (int round = 0; round < 200; ++round) {
    fs::remove(Path("file"));
    std::atomic<int> ready{0};
    bool copied[2] = {false, false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
      threads.emplace_back([&, t] {
        // Both start together: the one ready first waits for the other.
        ++ready;
        while (ready.load() < 2) std::this_thread::yield();
        copied[t] = Platform::CopyFile(Path("source" + std::to_string(t)), Path("file"), false);
      });
    for (std::thread& thread : threads) thread.join();
    refused += !copied[0] + !copied[1];
    const std::string now = ReadFile("file");
    torn += now != contents[0] && now != contents[1];
  }
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(LeftBeside(m_root), "");
}

// A name as long as a folder's entry may be whose end is what the new file's
// name would end in: the name cut short for the new file is the file's own,
// which is never taken for the new file. A new file there kept nothing (or
// took the new file's private mode), and a file there was kept as it was.
TEST_F(FileBesideTest, ANameThatEndsAsTheNewFilesWouldIsNeverItsOwnNewFile) {
  WriteFile("source", "copied");
  ASSERT_TRUE(Platform::CopyFile(Path("source"), Path("short"), false));
  const std::string mode = ModeAndOwner(Path("short"));
  for (const std::string& end : {std::string(".saving"), std::string(".saving2")}) {
    const std::string name = std::string(255 - end.size(), 'n') + end;
    // The name the new file would take first, taken where the second is.
    const std::string first = name.substr(0, 248) + ".saving";
    for (const bool fileThere : {false, true}) {
      SCOPED_TRACE(end + (fileThere ? ", a file there" : ", no file there"));
      if (fileThere) WriteFile(name, "old");
      if (first != name) WriteFile(first, "another program's");
      EXPECT_TRUE(Platform::CopyFile(Path("source"), Path(name), false));
      EXPECT_EQ(ReadFile(name), "copied");
      EXPECT_EQ(ModeAndOwner(Path(name)), mode);
      fs::remove(Path(name));
      fs::remove(Path(first));
      EXPECT_EQ(LeftBeside(m_root), "");
    }
  }
}

// A folder that takes new entries only (append-only: nothing in it may be
// renamed over or removed) is refused before anything is made there: the
// new file could neither take the file's place nor go, and every save left
// one more behind.
TEST_F(FileBesideTest, AFolderThatOnlyTakesNewEntriesIsRefusedWithNothingMade) {
  MakeDirectory("kept");
  WriteFile("kept/file", "old");
  WriteFile("source", "copied");
  const auto setFlags = [&](int flags) {
    const int folder = open(Path("kept").c_str(), O_RDONLY | O_DIRECTORY);
    const bool set = folder >= 0 && ioctl(folder, FS_IOC_SETFLAGS, &flags) == 0;
    if (folder >= 0) close(folder);
    return set;
  };
  if (!setFlags(FS_APPEND_FL)) {
    std::cout << "no append-only folders here (root on a file system that has them): skipped\n";
    return;
  }
  const bool over = Platform::CopyFile(Path("source"), Path("kept/file"), false);
  const bool made = Platform::CopyFile(Path("source"), Path("kept/new"), false);
  Platform::CFileBeside save;
  const bool opened = save.Open(Path("kept/file"));
  save.Discard();
  const std::string left = LeftBeside(Path("kept"));
  ASSERT_TRUE(setFlags(0));
  EXPECT_FALSE(over);
  EXPECT_FALSE(made);
  EXPECT_FALSE(opened);
  EXPECT_EQ(ReadFile("kept/file"), "old");
  EXPECT_EQ(left, "");
}

}  // namespace
