/*
 * Answers questions about paths and changes what they name, mostly by turning the path into its
 * native form and making one or two system calls. GetFileAttributes is the base of PathExists and
 * IsDirectory, and through them of the checks in DeleteFile and MoveFile, so these follow links.
 * Reading and copying work on an open descriptor instead, whose type is checked after the open.
 * CopyFile joins that descriptor to a CFileBeside, which puts the finished copy in place. Failures
 * come back as return values, and the working directory and the handling of SIGXFSZ are state of
 * the whole process.
 */
#include "platform/FileSystem.h"

#include <dirent.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileBeside.h"
#include "platform/FileCopying.h"
#include "platform/OwnedDescriptor.h"

namespace Platform {

std::string ToNativePath(const std::string& path) {
  std::string native(path);
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

void FailWritesPastTheFileSizeLimit() { signal(SIGXFSZ, SIG_IGN); }

std::string GetCurrentDirectory() {
  std::vector<char> buffer(4096);
  // ERANGE means the buffer was too small, so it doubles from 4096 to 8192 and so on; another
  // error, such as a removed working directory, ends the loop with an empty string.
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

bool SetCurrentDirectory(const std::string& path) {
  return !path.empty() && chdir(ToNativePath(path).c_str()) == 0;
}

// Trailing slashes go first, so "/a/.b/" gives ".b". The root keeps its one slash and gives an
// empty name, which the caller's length test then treats as not hidden.
static std::string BaseName(const std::string& native) {
  std::string trimmed(native);
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  size_t slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

uint32_t GetFileAttributes(const std::string& path) {
  if (path.empty()) return kInvalidFileAttributes;
  std::string native = ToNativePath(path);
  struct stat info;
  if (stat(native.c_str(), &info) != 0) return kInvalidFileAttributes;
  uint32_t attributes = 0;
  if (S_ISDIR(info.st_mode))
    attributes |= kFileAttributeDirectory;
  else
    attributes |= kFileAttributeArchive;
  if ((info.st_mode & S_IWUSR) == 0) attributes |= kFileAttributeReadOnly;
  std::string name = BaseName(native);
  // The name tested is the one in the path, while the mode comes from the file a link leads to.
  // "." fails the length test and ".." is excluded by name.
  if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= kFileAttributeHidden;
  return attributes;
}

bool SetFileAttributes(const std::string& path, uint32_t attributes) {
  std::string native = ToNativePath(path);
  struct stat info;
  if (path.empty() || stat(native.c_str(), &info) != 0) return false;
  mode_t mode = info.st_mode & 07777;
  // Read-only takes the write bit from everyone, but clearing it gives it back to the owner alone:
  // 0664 becomes 0444, then 0644.
  if (attributes & kFileAttributeReadOnly)
    mode &= ~(S_IWUSR | S_IWGRP | S_IWOTH);
  else
    mode |= S_IWUSR;
  return chmod(native.c_str(), mode) == 0;
}

bool PathExists(const std::string& path) {
  return GetFileAttributes(path) != kInvalidFileAttributes;
}

bool IsDirectory(const std::string& path) {
  uint32_t attributes = GetFileAttributes(path);
  return attributes != kInvalidFileAttributes && (attributes & kFileAttributeDirectory) != 0;
}

bool IsRegularFile(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(ToNativePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::FILE* OpenPlainFileToRead(const std::string& path, bool binary) {
  // O_NONBLOCK keeps the open from waiting on a pipe; the type is then read from the descriptor,
  // so a name that changes afterwards does not matter.
  const int in = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return nullptr;
  struct stat info;
  // Stands for what is neither a folder nor a plain file; the branches below replace it where the
  // cause is another.
  int error = EINVAL;
  std::FILE* file = nullptr;
  if (fstat(in, &info) != 0) {
    error = errno;
  } else if (S_ISDIR(info.st_mode)) {
    error = EISDIR;
  } else if (S_ISREG(info.st_mode)) {
    const int flags = fcntl(in, F_GETFL);
    // The stream gets a descriptor with O_NONBLOCK taken off again, as an ordinary fopen would
    // give. Once fdopen succeeds the stream owns the descriptor, and closing the stream closes
    // both.
    file = flags >= 0 && fcntl(in, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(in, binary ? "rb" : "r") : nullptr;
    if (file == nullptr) error = errno;
  }
  if (file != nullptr) return file;
  close(in);
  // Set after close, which may change errno itself.
  errno = error;
  return nullptr;
}

bool CreateDirectory(const std::string& path) {
  return !path.empty() && mkdir(ToNativePath(path).c_str(), 0777) == 0;
}

bool RemoveDirectory(const std::string& path) {
  return !path.empty() && rmdir(ToNativePath(path).c_str()) == 0;
}

bool DeleteFile(const std::string& path) {
  // A link to a folder is refused here as well, since IsDirectory follows it; for a link to a
  // file, unlink removes the link and not the file.
  if (path.empty() || IsDirectory(path)) return false;
  return unlink(ToNativePath(path).c_str()) == 0;
}

bool MoveFile(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty() || !PathExists(from) || PathExists(to)) return false;
  return rename(ToNativePath(from).c_str(), ToNativePath(to).c_str()) == 0;
}

// A descriptor open for reading on the plain file `native` names, described
// in `info`, or -1. What is no plain file is refused before it is opened (a
// device may act on being opened), and the open never waits (on a pipe
// nobody writes): the name may have become one since it was looked at.
static int OpenPlainFile(const std::string& native, struct stat& info) {
  if (stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  const int opened = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // The second look refills info from the descriptor, so the caller's mode, device and inode
  // belong to the file opened and not to one that held the name before.
  if (opened >= 0 && (fstat(opened, &info) != 0 || !S_ISREG(info.st_mode))) {
    close(opened);
    return -1;
  }
  return opened;
}

std::FILE* OpenPlainFileToRead(const std::string& path) {
  struct stat info;
  const int opened = path.empty() ? -1 : OpenPlainFile(ToNativePath(path), info);
  if (opened < 0) return nullptr;
  std::FILE* stream = fdopen(opened, "rb");
  if (stream == nullptr) close(opened);
  return stream;
}

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
  if (from.empty() || to.empty()) return false;
  const std::string source = ToNativePath(from), target = ToNativePath(to);
  struct stat info, existing;
  const OwnedDescriptor in(OpenPlainFile(source, info));
  // With failIfExists, lstat also counts a link that leads nowhere as existing. The device and
  // inode comparison catches the source under another name, such as a hard link or a link to it.
  if (in.Get() < 0 || (failIfExists && lstat(target.c_str(), &existing) == 0) ||
      // Truncating the destination must never destroy the source itself.
      (stat(target.c_str(), &existing) == 0 && existing.st_dev == info.st_dev && existing.st_ino == info.st_ino))
    return false;
  CFileBeside copy;
  // The order matters: the new file must exist before bytes go to it, and Commit runs only after a
  // complete copy. If a step fails, the destructor of copy removes the new file. Commit gets
  // failIfExists again because a target may have appeared since the check above.
  return copy.Open(target, info.st_mode & 0777) && CopyFileBytes(in.Get(), copy.Descriptor()) &&
         copy.Commit(failIfExists);
}

bool ListDirectory(const std::string& path, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  std::string native = path.empty() ? std::string(".") : ToNativePath(path);
  // Closed however the listing ends: a name that finds no memory throws.
  const std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir(native.c_str()), closedir);
  if (directory == nullptr) return false;
  std::string prefix = native;
  if (prefix.back() != '/') prefix += '/';
  while (struct dirent* entry = readdir(directory.get())) {
    std::string name(entry->d_name);
    bool isDirectory;
    if (entry->d_type == DT_DIR) {
      isDirectory = true;
    } else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      // A link, or an entry whose type the file system does not report, needs a stat: a link to a
      // folder counts as a directory, one that leads nowhere does not.
      struct stat info;
      isDirectory = stat((prefix + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    } else {
      isDirectory = false;
    }
    entries.push_back(DirectoryEntry{name, isDirectory});
  }
  return true;
}

}  // namespace Platform
