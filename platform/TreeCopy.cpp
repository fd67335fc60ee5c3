#include "platform/TreeCopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/DirectoryTree.h"
#include "platform/FileCopying.h"
#include "platform/FileSystem.h"
#include "platform/OwnedDescriptor.h"

namespace Platform {

namespace {

// One entry the copy took, as it was when it was taken: the removal takes
// out only what is still that entry.
struct CopiedEntry {
  std::string name;
  struct stat info;
  std::vector<CopiedEntry> children;  // a folder's, in the order copied
};

bool SameEntry(const struct stat& now, const struct stat& copied) {
  if (now.st_dev != copied.st_dev || now.st_ino != copied.st_ino || (now.st_mode & S_IFMT) != (copied.st_mode & S_IFMT))
    return false;
  // A folder's own times change as the removal empties it; a file's change
  // time changes as the removal takes out another of its names.
  if (S_ISDIR(now.st_mode)) return true;
  return now.st_size == copied.st_size && now.st_mtim.tv_sec == copied.st_mtim.tv_sec &&
         now.st_mtim.tv_nsec == copied.st_mtim.tv_nsec;
}

std::string ParentFolder(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string RealPath(const std::string& path) {
  const std::unique_ptr<char, void (*)(void*)> resolved(realpath(path.c_str(), nullptr), free);
  return resolved == nullptr ? std::string() : std::string(resolved.get());
}

// A target inside the source (on a file system mounted there) would be
// copied into itself without end.
bool IsInside(const std::string& path, const std::string& folder) {
  const std::string inner = RealPath(path), outer = RealPath(folder);
  if (inner.empty() || outer.empty()) return true;
  return inner == outer ||
         (inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 && inner[outer.size()] == '/');
}

// The mount that the open file or folder lies on, as the system numbers
// them; 0 where it does not tell.
uint64_t MountOf(int open) {
  struct statx info;
  if (statx(open, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &info) != 0 ||
      (info.stx_mask & STATX_MNT_ID) == 0)
    return 0;
  return info.stx_mnt_id;
}

// Whether the removal could take the entry `info` (open as `entry`, or -1)
// out of the folder `folder` (open, or -1; described by `folderInfo`): a
// sticky folder lets only the owner of the entry or of the folder do it, an
// immutable or append-only entry or folder lets nobody, and nothing mounted
// there can be.
bool MayTakeOut(int folder, const struct stat& folderInfo, const struct stat& info, int entry) {
  const uid_t caller = geteuid();
  if ((folderInfo.st_mode & S_ISVTX) != 0 && caller != 0 && caller != folderInfo.st_uid && caller != info.st_uid)
    return false;
  if (IsImmutableOrAppendOnly(folder) || IsImmutableOrAppendOnly(entry)) return false;
  // A file system mounted inside the tree cannot be taken out with it, nor
  // a folder or file of the same one mounted there again (a bind mount): the
  // removal would empty that folder where it lies, outside the tree.
  return info.st_dev == folderInfo.st_dev && (folder < 0 || entry < 0 || MountOf(folder) == MountOf(entry));
}

// An owner or group the caller may not give stays the caller's.
bool KeepModeAndTimes(int to, const struct stat& info) {
  const bool owned = GiveOwner(to, info);
  static_cast<void>(owned);
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  return fchmod(to, info.st_mode & 07777) == 0 && futimens(to, times) == 0;
}

bool SortedFolderNames(int folder, std::vector<std::string>& names) {
  const int listed = dup(folder);
  if (listed < 0) return false;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(fdopendir(listed), closedir);
  if (listing == nullptr) {
    close(listed);
    return false;
  }
  errno = 0;
  while (struct dirent* entry = readdir(listing.get())) {
    const std::string name(entry->d_name);
    if (name != "." && name != "..") names.push_back(name);
  }
  if (errno != 0) return false;
  std::sort(names.begin(), names.end());
  return true;
}

bool CopyEntry(int fromFolder, const struct stat* fromFolderInfo, int opened, CopiedEntry& entry, int toFolder,
               const std::string& toName, bool& made);

bool CopyRegularFile(int fromFolder, const struct stat* fromFolderInfo, CopiedEntry& entry, int toFolder,
                                const std::string& toName, bool& made) {
  // Never waits on what the name became meanwhile (a pipe), never follows a link.
  OwnedDescriptor in(openat(fromFolder, entry.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  // Described before a byte is read: a write meanwhile changes what the
  // removal compares.
  if (in.Get() < 0 || fstat(in.Get(), &entry.info) != 0 || !S_ISREG(entry.info.st_mode)) return false;
  if (fromFolderInfo != nullptr && !MayTakeOut(fromFolder, *fromFolderInfo, entry.info, in.Get())) return false;
  OwnedDescriptor out(
      openat(toFolder, toName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (out.Get() < 0) return false;
  made = true;
  if (!CopyFileBytes(in.Get(), out.Get())) return false;
  CopyKeptAttributes(in.Get(), out.Get());
  return KeepModeAndTimes(out.Get(), entry.info) && out.Close();
}

bool CopyLink(CopiedEntry& entry, int fromFolder, int toFolder, const std::string& toName, bool& made) {
  const struct stat& info = entry.info;
  std::vector<char> target(static_cast<size_t>(info.st_size) + 1);
  for (;;) {
    const ssize_t length = readlinkat(fromFolder, entry.name.c_str(), target.data(), target.size());
    if (length < 0) return false;
    if (static_cast<size_t>(length) < target.size()) {
      target[static_cast<size_t>(length)] = '\0';
      break;
    }
    target.resize(target.size() * 2);
  }
  if (symlinkat(target.data(), toFolder, toName.c_str()) != 0) return false;
  made = true;
  // The link's own owner and times: best effort, as nothing reads them.
  fchownat(toFolder, toName.c_str(), info.st_uid, info.st_gid, AT_SYMLINK_NOFOLLOW);
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  utimensat(toFolder, toName.c_str(), times, AT_SYMLINK_NOFOLLOW);
  return true;
}

bool CopyFolder(int fromFolder, const struct stat* fromFolderInfo, int opened, CopiedEntry& entry,
                           int toFolder, const std::string& toName, bool& made) {
  // The move removes the source afterwards: a folder it could not empty
  // would leave the tree in two places.
  if (faccessat(fromFolder, entry.name.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return false;
  OwnedDescriptor own(opened >= 0 ? -1
                                  : openat(fromFolder, entry.name.c_str(),
                                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  const int from = opened >= 0 ? opened : own.Get();
  std::vector<std::string> names;
  if (from < 0 || fstat(from, &entry.info) != 0 || !SortedFolderNames(from, names)) return false;
  if (fromFolderInfo != nullptr && !MayTakeOut(fromFolder, *fromFolderInfo, entry.info, from)) return false;
  // Owner-only until it is whole; its own mode, which may forbid adding
  // entries, comes last.
  if (mkdirat(toFolder, toName.c_str(), S_IRWXU) != 0) return false;
  made = true;
  OwnedDescriptor to(openat(toFolder, toName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (to.Get() < 0) return false;
  entry.children.reserve(names.size());
  for (const std::string& name : names) {
    entry.children.push_back(CopiedEntry{name, {}, {}});
    bool inner = false;
    if (!CopyEntry(from, &entry.info, -1, entry.children.back(), to.Get(), name, inner)) return false;
  }
  CopyKeptAttributes(from, to.Get());
  return KeepModeAndTimes(to.Get(), entry.info);
}

// `opened`: the entry already open as a folder, or -1.
bool CopyEntry(int fromFolder, const struct stat* fromFolderInfo, int opened, CopiedEntry& entry,
                          int toFolder, const std::string& toName, bool& made) {
  if (opened >= 0) return CopyFolder(fromFolder, fromFolderInfo, opened, entry, toFolder, toName, made);
  if (fstatat(fromFolder, entry.name.c_str(), &entry.info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISREG(entry.info.st_mode)) return CopyRegularFile(fromFolder, fromFolderInfo, entry, toFolder, toName, made);
  if (S_ISLNK(entry.info.st_mode)) {
    if (fromFolderInfo != nullptr && !MayTakeOut(fromFolder, *fromFolderInfo, entry.info, -1)) return false;
    return CopyLink(entry, fromFolder, toFolder, toName, made);
  }
  if (S_ISDIR(entry.info.st_mode)) return CopyFolder(fromFolder, fromFolderInfo, -1, entry, toFolder, toName, made);
  return false;
}

// Takes the entry `name` out of `folder` where it is still `copied`. It is
// first renamed aside, under a name of the move's own in the same folder,
// and looked at only there: what another program puts at the name, up to
// the very moment it is taken, is what gets renamed, and is found not to be
// the entry copied, never removed. Such an entry goes back to its name,
// unless something took the name meanwhile: then it stays under the name
// it was put aside under. A file system that cannot rename without
// replacing is looked at, then taken out, by the name.
bool TakeOut(int folder, const std::string& name, const struct stat& copied) {
  static std::atomic<unsigned> taken{0};
  // Beside the entry: the top one is named by its path.
  const size_t slash = name.rfind('/');
  const std::string aside = name.substr(0, slash == std::string::npos ? 0 : slash + 1) + ".moving-" +
                            std::to_string(getpid()) + "-" + std::to_string(taken++);
  const bool renamed = renameat2(folder, name.c_str(), folder, aside.c_str(), RENAME_NOREPLACE) == 0;
  if (!renamed && errno != EINVAL) return false;
  const std::string& now = renamed ? aside : name;
  struct stat info;
  if (fstatat(folder, now.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && SameEntry(info, copied) &&
      unlinkat(folder, now.c_str(), S_ISDIR(info.st_mode) ? AT_REMOVEDIR : 0) == 0)
    return true;
  if (renamed) renameat2(folder, aside.c_str(), folder, name.c_str(), RENAME_NOREPLACE);
  return false;
}

// Takes out of `folder` what the copy took, as far as each entry is still
// what was copied; `removed` tells whether anything went, the answer whether
// everything did.
bool RemoveCopied(int folder, const CopiedEntry& entry, bool& removed) {
  struct stat now;
  if (fstatat(folder, entry.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !SameEntry(now, entry.info)) return false;
  if (!S_ISDIR(now.st_mode)) {
    if (!TakeOut(folder, entry.name, entry.info)) return false;
    removed = true;
    return true;
  }
  bool whole = true;
  {
    OwnedDescriptor inner(openat(folder, entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (inner.Get() < 0 || fstat(inner.Get(), &now) != 0 || !SameEntry(now, entry.info)) return false;
    for (const CopiedEntry& child : entry.children) whole = RemoveCopied(inner.Get(), child, removed) && whole;
  }
  // A folder that gained an entry meanwhile is not empty, and stays.
  if (!whole || !TakeOut(folder, entry.name, entry.info)) return false;
  removed = true;
  return true;
}

// Takes back what a move made at `target`, a file, link or folder of its own.
void TakeBack(const std::string& target) {
  struct stat info;
  if (lstat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    RemoveDirectoryTree(target);
  else
    unlink(target.c_str());
}

}  // namespace

bool MoveAcrossFileSystems(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return false;
  std::string source = ToNativePath(from), target = ToNativePath(to);
  while (source.size() > 1 && source.back() == '/') source.pop_back();
  while (target.size() > 1 && target.back() == '/') target.pop_back();
  const std::string parent = ParentFolder(source);
  CopiedEntry top{source, {}, {}};
  struct stat parentInfo;
  // Open only to be described: the folder need not be readable.
  const OwnedDescriptor parentFolder(open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (lstat(source.c_str(), &top.info) != 0 || parentFolder.Get() < 0 || fstat(parentFolder.Get(), &parentInfo) != 0 ||
      faccessat(AT_FDCWD, parent.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return false;
  const bool isFolder = S_ISDIR(top.info.st_mode);
  if (isFolder && IsInside(ParentFolder(target), source)) return false;
  OwnedDescriptor folder(isFolder ? open(source.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1);
  if (isFolder) {
    // Another process moving the folder waits here until this move is
    // done, and then finds it gone, rather than copying it too and each
    // removing part of it.
    struct stat locked;
    if (folder.Get() < 0 || flock(folder.Get(), LOCK_EX) != 0 || fstat(folder.Get(), &locked) != 0 ||
        lstat(source.c_str(), &top.info) != 0 || !SameEntry(top.info, locked))
      return false;
  }
  // A file's own descriptor, for what is mounted at its name.
  const OwnedDescriptor file(isFolder ? -1 : open(source.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!MayTakeOut(parentFolder.Get(), parentInfo, top.info, isFolder ? folder.Get() : file.Get())) return false;
  bool made = false;
  bool copied;
  try {
    copied = CopyEntry(AT_FDCWD, nullptr, folder.Get(), top, AT_FDCWD, target, made);
  } catch (...) {
    if (made) TakeBack(target);  // a name or a buffer that found no memory
    throw;
  }
  if (!copied) {
    if (made) TakeBack(target);
    return false;
  }
  bool removed = false;
  if (RemoveCopied(AT_FDCWD, top, removed)) return true;
  if (!removed) TakeBack(target);
  return false;
}

}  // namespace Platform
