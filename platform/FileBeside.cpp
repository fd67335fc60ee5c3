#include "platform/FileBeside.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/FileSystem.h"
#include "platform/FileCopying.h"
#include "platform/OwnedDescriptor.h"
#include "platform/SafeRename.h"

namespace Platform {

namespace {

// How often a save looks again at the file's name that another save made or
// removed between its look and its rename.
constexpr int kLooksAtTheFile = 100;

// The file a write in place of `native` writes: the name itself, or the file
// a link there leads to. False for a link that leads nowhere or round in a
// loop, and for what a write in place could not write.
bool FileToReplace(const std::string& native, std::string& target) {
  struct stat info;
  if (lstat(native.c_str(), &info) != 0) {
    target = native;
    return errno == ENOENT;
  }
  if (S_ISLNK(info.st_mode)) {
    const std::unique_ptr<char, void (*)(void*)> resolved(realpath(native.c_str(), nullptr), free);
    if (resolved == nullptr || lstat(resolved.get(), &info) != 0) return false;
    target = resolved.get();
  } else {
    target = native;
  }
  // Never opened: opening a pipe for writing waits for a reader, and a
  // device may act on being opened.
  return S_ISREG(info.st_mode) && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

// Whether the folder holding `native` lets nothing in it be renamed over or
// removed (append-only or immutable): the new file could then neither take
// the file's place nor go. A folder the caller may not read is not asked.
bool FolderKeepsItsEntries(const std::string& native) {
  const size_t slash = native.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
  const OwnedDescriptor opened(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return IsImmutableOrAppendOnly(opened.Get());
}

// Makes `candidate` as a new file of this save's, held (locked) and bearing
// the mark of a file beside from before it has the name: a file that bears
// it and that no save holds was left by a save that died, and is taken
// over. It is made unnamed in the folder and then linked in, so that a save
// killed before its rename leaves no file beside without the mark, but for
// the moment between the mark's going and the rename (DropMark). Where the
// file system makes no unnamed file, it is made at its name and marked just
// after; where it keeps no mark, a file left behind stays.
int MakeNewFile(const std::string& candidate) {
  const size_t slash = candidate.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : candidate.substr(0, slash);
  OwnedDescriptor unnamed(open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (unnamed.Get() >= 0) {
    if (flock(unnamed.Get(), LOCK_EX | LOCK_NB) != 0) return -1;
    fsetxattr(unnamed.Get(), kFileBesideMark, "1", 1, 0);
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", unnamed.Get());
    if (linkat(AT_FDCWD, self, AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) return unnamed.Release();
    const int error = errno;
    // Without /proc the unnamed file cannot be given its name.
    if (error != ENOENT || access("/proc/self/fd", F_OK) == 0) {
      errno = error;
      return -1;
    }
  } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    return -1;
  }
  const int made =
      open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (made < 0) return -1;
  if (flock(made, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    unlink(candidate.c_str());
    close(made);
    errno = error == EWOULDBLOCK ? EEXIST : error;
    return -1;
  }
  fsetxattr(made, kFileBesideMark, "1", 1, 0);
  return made;
}

// Takes over the file beside at `candidate` that a save which died left:
// a plain file of the caller's own, with no other name, that bears the mark
// and that no live save holds; anything else there is left alone (-1). It
// is held, made private again and emptied.
int TakeOverLeftFile(const std::string& candidate) {
  struct stat seen, held, now;
  if (lstat(candidate.c_str(), &seen) != 0 || !S_ISREG(seen.st_mode) || seen.st_uid != geteuid() ||
      seen.st_nlink != 1)
    return -1;
  OwnedDescriptor opened(open(candidate.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  const int file = opened.Get();
  // Looked at again once held: the save that held it may have ended since,
  // and its file taken the place of the file it replaced.
  if (file < 0 || flock(file, LOCK_EX | LOCK_NB) != 0 || fstat(file, &held) != 0 || !S_ISREG(held.st_mode) ||
      held.st_uid != geteuid() || held.st_nlink != 1 || fgetxattr(file, kFileBesideMark, nullptr, 0) < 0 ||
      lstat(candidate.c_str(), &now) != 0 || now.st_dev != held.st_dev || now.st_ino != held.st_ino ||
      fchmod(file, S_IRUSR | S_IWUSR) != 0 || ftruncate(file, 0) != 0)
    return -1;
  return opened.Release();
}

// Creates the new file under a name that nothing held, or that a save which
// died left, open for writing and private to its writer. Where the added
// part makes the name longer than the file system takes, the name's last
// part gives up as many bytes as were added, so that the new name is no
// longer than the one the save writes: if that one can be made, so can this.
int CreateBeside(const std::string& native, std::string& created) {
  const size_t slash = native.rfind('/');
  const size_t last = slash == std::string::npos ? native.size() : native.size() - slash - 1;
  bool shorten = false;
  int attempt = 1;
  while (attempt <= 100) {
    const std::string added = attempt == 1 ? std::string(".saving") : ".saving" + std::to_string(attempt);
    if (shorten && added.size() >= last) return -1;
    std::string candidate = (shorten ? native.substr(0, native.size() - added.size()) : native) + added;
    // A name cut short may come out as the file's own (one that ends in
    // what is added), which is never the new file's.
    if (candidate == native) {
      ++attempt;
      continue;
    }
    int made = MakeNewFile(candidate);
    const bool taken = made < 0 && errno == EEXIST;
    if (taken) made = TakeOverLeftFile(candidate);
    if (made >= 0) {
      created.swap(candidate);  // never allocates, with the file made
      return made;
    }
    if (taken) {
      ++attempt;
    } else if (errno == ENAMETOOLONG && !shorten) {
      shorten = true;
    } else {
      return -1;
    }
  }
  return -1;
}

// The process's umask, read without changing it: umask() sets it too, and
// another thread may create a file meanwhile. Where it cannot be read, a new
// file is kept to its owner.
mode_t CurrentUmask() {
  std::FILE* status = std::fopen("/proc/self/status", "re");
  if (status == nullptr) return 077;
  char line[256];
  mode_t mask = 077;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    unsigned value;
    if (std::sscanf(line, "Umask: %o", &value) == 1) {
      mask = static_cast<mode_t>(value) & 0777;
      break;
    }
  }
  std::fclose(status);
  return mask;
}

// How a rename into the file's place came out.
enum class EPlaced { kPlaced, kRefused, kChangedMeanwhile };

// Puts `from` (the new file: `device` and `inode`) in the place of `to`, a
// plain file when last looked at, by exchanging the two names: what came out
// is looked at then. A plain file (the old one, or one another save put
// there meanwhile, as a rename would replace it) is removed; anything else
// (a pipe or a link another program put there after it was looked at) is
// given its name back, unless another save's file has taken the place since.
// A file system that cannot exchange names renames. A file that went
// meanwhile is the caller's to look at again.
EPlaced ExchangePlainFile(const char* from, const char* to, uint64_t device, uint64_t inode) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) != 0) {
    if (errno == EINVAL) return rename(from, to) == 0 ? EPlaced::kPlaced : EPlaced::kRefused;
    return errno == ENOENT ? EPlaced::kChangedMeanwhile : EPlaced::kRefused;
  }
  struct stat out, in;
  if (lstat(from, &out) == 0 && S_ISREG(out.st_mode)) {
    unlink(from);  // the old file's name here; other names keep it
    return EPlaced::kPlaced;
  }
  if (lstat(to, &in) == 0 && in.st_dev == device && in.st_ino == inode)
    renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE);
  return EPlaced::kRefused;
}

// Gives the new file the name `to`, where nothing stood when last looked at:
// what another save put there meanwhile is the caller's to look at again.
EPlaced RenameIntoFreeName(const char* from, const char* to) {
  if (RenameWithoutReplacing(from, to) == 0) return EPlaced::kPlaced;
  return errno == EEXIST ? EPlaced::kChangedMeanwhile : EPlaced::kRefused;
}

// The new file loses the mark while it still stands beside: a name the user
// gave never bears it, not even for a moment, as the next save of a file
// whose own file beside that name would be takes over what bears it there.
bool DropMark(int file) {
  return fremovexattr(file, kFileBesideMark) == 0 || errno == ENODATA || errno == ENOTSUP;
}

}  // namespace

CFileBeside::~CFileBeside() { Discard(); }

bool CFileBeside::Open(const std::string& name, uint32_t newFileMode) {
  Discard();
  m_newFileMode = newFileMode & 0777;
  if (name.empty() || !FileToReplace(ToNativePath(name), m_target) || FolderKeepsItsEntries(m_target)) return false;
  m_descriptor = CreateBeside(m_target, m_written);
  struct stat made;
  if (m_descriptor >= 0 && fstat(m_descriptor, &made) == 0) {
    m_device = made.st_dev;
    m_inode = made.st_ino;
    return true;
  }
  if (m_descriptor >= 0) {
    unlink(m_written.c_str());
    close(m_descriptor);
  }
  m_descriptor = -1;
  m_written.clear();
  return false;
}

std::FILE* CFileBeside::OpenStream() {
  if (m_descriptor < 0 || ftruncate(m_descriptor, 0) != 0 || lseek(m_descriptor, 0, SEEK_SET) != 0) return nullptr;
  const int copy = fcntl(m_descriptor, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return nullptr;
  std::FILE* stream = fdopen(copy, "wb");
  if (stream == nullptr) close(copy);
  return stream;
}

bool CFileBeside::HoldsItsName() const {
  struct stat now;
  return !m_written.empty() && lstat(m_written.c_str(), &now) == 0 && now.st_dev == m_device &&
         now.st_ino == m_inode;
}

bool CFileBeside::Commit(bool keepExisting) {
  if (m_descriptor < 0) return false;
  const int out = m_descriptor;
  // A second descriptor holds it until it has taken the file's place:
  // closing the first reports a write the file system reports only on a
  // close.
  const int held = fcntl(out, F_DUPFD_CLOEXEC, 0);
  bool ok = held >= 0;
  m_descriptor = held;
  if (close(out) != 0) ok = false;
  // Another save may make the file or replace it at any moment up to the
  // rename; what stands there then decides, as a rename would decide. Each
  // look is the last unless the name changed between it and the rename.
  for (int look = 0; ok && look < kLooksAtTheFile; ++look) {
    struct stat old;
    const bool exists = lstat(m_target.c_str(), &old) == 0;
    if (exists) {
      ok = !keepExisting && S_ISREG(old.st_mode) && faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) == 0 &&
           GiveOwner(held, old);
      if (ok) CopyKeptAttributes(m_target, held);
      ok = ok && fchmod(held, old.st_mode & 07777) == 0;
    } else {
      ok = errno == ENOENT && fchmod(held, m_newFileMode & ~CurrentUmask()) == 0;
    }
    // Whatever another program put at the new file's name stays where it is.
    ok = ok && HoldsItsName() && DropMark(held);
    if (!ok) break;
    const EPlaced placed = exists ? ExchangePlainFile(m_written.c_str(), m_target.c_str(), m_device, m_inode)
                                  : RenameIntoFreeName(m_written.c_str(), m_target.c_str());
    if (placed == EPlaced::kPlaced) {
      close(held);
      m_descriptor = -1;
      m_written.clear();
      return true;
    }
    ok = placed == EPlaced::kChangedMeanwhile;
  }
  Discard();
  return false;
}

void CFileBeside::Discard() {
  // Removed while still held, so that no other save takes it over meanwhile.
  if (HoldsItsName()) unlink(m_written.c_str());
  if (m_descriptor >= 0) close(m_descriptor);
  m_descriptor = -1;
  m_written.clear();
}

}  // namespace Platform
