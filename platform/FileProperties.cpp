#include "platform/FileProperties.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/DirectoryTree.h"
#include "platform/FileSystem.h"
#include "platform/SafeRename.h"
#include "platform/TreeCopy.h"

namespace Platform {

namespace {

const char kAttributeName[] = "user.q47.attributes";

// The moves of this process, one at a time: two threads moving one folder to
// other file systems would each copy it whole, and neither could then remove
// it whole. Never destroyed: a thread may move as the process ends.
std::mutex& MoveLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

// The names a rename takes, so that a move to another file system answers
// as one within a file system would: neither name may end in "." or "..",
// and a name ending in "/" must be a folder (not a link to one) for the
// source, and may be one only for a folder.
bool IsNameToMove(const std::string& source, const std::string& target) {
  const auto trimmed = [](const std::string& path) {
    size_t end = path.find_last_not_of('/');
    return end == std::string::npos ? std::string("/") : path.substr(0, end + 1);
  };
  const auto isDotName = [](const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    return last == "." || last == "..";
  };
  const std::string from = trimmed(source), to = trimmed(target);
  if (isDotName(from) || isDotName(to)) return false;
  if (from.size() == source.size() && to.size() == target.size()) return true;
  struct stat info;
  return lstat(from.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

const uint32_t kSystem = 0x04;
const uint32_t kStoredBits = kFileAttributeHidden | kSystem | kFileAttributeArchive;
const mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

uint32_t ReadStoredBits(const std::string& native) {
  char text[16];
  ssize_t size = getxattr(native.c_str(), kAttributeName, text, sizeof text - 1);
  if (size <= 0) return 0;
  text[size] = '\0';
  return static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) & kStoredBits;
}

bool WriteStoredBits(const std::string& native, uint32_t bits) {
  if (bits == 0) {
    if (removexattr(native.c_str(), kAttributeName) == 0) return true;
    // Nothing stored, or nowhere to store it: either way no bit is set.
    return errno == ENODATA || errno == ENOTSUP;
  }
  char text[16];
  int length = snprintf(text, sizeof text, "%u", bits);
  return setxattr(native.c_str(), kAttributeName, text, static_cast<size_t>(length), 0) == 0;
}

// Names such as ".profile" are hidden by convention; "." and ".." are not.
bool IsDotName(std::string native) {
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  const size_t slash = native.rfind('/');
  const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
  return name.size() > 1 && name[0] == '.' && name != "..";
}

}  // namespace

int64_t GetFileSize(const std::string& path) {
  struct stat info;
  if (path.empty() || stat(ToNativePath(path).c_str(), &info) != 0) return -1;
  return S_ISDIR(info.st_mode) ? 0 : static_cast<int64_t>(info.st_size);
}

uint32_t GetStoredAttributes(const std::string& path) {
  const std::string native = ToNativePath(path);
  struct stat info;
  if (path.empty() || stat(native.c_str(), &info) != 0) return kInvalidFileAttributes;
  uint32_t bits = ReadStoredBits(native);
  if ((info.st_mode & kWriteBits) == 0) bits |= kFileAttributeReadOnly;
  if (S_ISDIR(info.st_mode)) bits |= kFileAttributeDirectory;
  if (IsDotName(native)) bits |= kFileAttributeHidden;
  return bits == 0 ? kFileAttributeNormal : bits;
}

bool SetStoredAttributes(const std::string& path, uint32_t attributes) {
  const std::string native = ToNativePath(path);
  struct stat info;
  if (path.empty() || stat(native.c_str(), &info) != 0) return false;
  const mode_t mode = info.st_mode & 07777;
  const bool readOnly = (attributes & kFileAttributeReadOnly) != 0;
  const bool wasReadOnly = (mode & kWriteBits) == 0;
  // The extended attribute is written while the file is writable: made
  // writable first when it stops being read-only, made read-only last.
  if (wasReadOnly && !readOnly && chmod(native.c_str(), mode | S_IWUSR) != 0) return false;
  if (!WriteStoredBits(native, attributes & kStoredBits)) {
    if (wasReadOnly && !readOnly) chmod(native.c_str(), mode);
    return false;
  }
  if (readOnly && !wasReadOnly && chmod(native.c_str(), mode & ~kWriteBits) != 0) return false;
  return true;
}

bool DeleteFileOrLink(const std::string& path) {
  const std::string native = ToNativePath(path);
  struct stat info;
  if (path.empty() || lstat(native.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  return unlink(native.c_str()) == 0;
}

bool MovePath(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return false;
  const std::string source = ToNativePath(from), target = ToNativePath(to);
  std::lock_guard<std::mutex> moving(MoveLock());
  struct stat info, existing;
  if (!IsNameToMove(source, target) || lstat(source.c_str(), &info) != 0 || lstat(target.c_str(), &existing) == 0)
    return false;
  if (RenameWithoutReplacing(source.c_str(), target.c_str()) == 0) return true;
  // To another file system: copied whole, then removed. A folder the
  // removal would refuse (the working folder, or one holding it) is refused
  // before anything is copied.
  if (errno != EXDEV || (S_ISDIR(info.st_mode) && !MayRemoveDirectoryTree(source))) return false;
  return MoveAcrossFileSystems(source, target);
}

std::vector<std::string> GetDriveRoots() { return {"/"}; }

bool GetDiskSpace(const std::string& path, uint64_t& freeToCaller, uint64_t& total) {
  struct statvfs info;
  if (path.empty() || statvfs(ToNativePath(path).c_str(), &info) != 0) return false;
  freeToCaller = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
  total = static_cast<uint64_t>(info.f_blocks) * info.f_frsize;
  return true;
}

}  // namespace Platform
