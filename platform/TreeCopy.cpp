#include "platform/TreeCopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/DirectoryTree.h"
#include "platform/FileSystem.h"

namespace Platform {

namespace {

// A descriptor closed however the copy ends: a name that finds no memory
// throws.
class OwnedDescriptor {
 public:
  explicit OwnedDescriptor(int descriptor) : m_descriptor(descriptor) {}
  ~OwnedDescriptor() {
    if (m_descriptor >= 0) close(m_descriptor);
  }
  OwnedDescriptor(const OwnedDescriptor&) = delete;
  OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
  int Get() const { return m_descriptor; }
  // Closes it, answering whether everything written reached the file.
  bool Close() {
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    return close(descriptor) == 0;
  }

 private:
  int m_descriptor;
};

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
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

bool CopyFileBytes(int in, int out) {
  std::vector<char> buffer(65536);
  for (;;) {
    ssize_t got = read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got == 0;
    const char* data = buffer.data();
    while (got > 0) {
      const ssize_t written = write(out, data, static_cast<size_t>(got));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      data += written;
      got -= written;
    }
  }
}

// The owner first, as a change of owner clears the set-user-id bits; an
// owner or group the caller may not give stays the caller's.
bool KeepOwnerModeTimes(int to, const struct stat& info) {
  const bool owned = fchown(to, info.st_uid, info.st_gid) == 0 || fchown(to, static_cast<uid_t>(-1), info.st_gid) == 0;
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

bool CopyEntryInto(int fromFolder, const std::string& fromName, int toFolder, const std::string& toName, bool& made);

bool CopyRegularFile(int fromFolder, const std::string& fromName, int toFolder, const std::string& toName,
                     bool& made) {
  // Never waits on what the name became meanwhile (a pipe), never follows a link.
  OwnedDescriptor in(openat(fromFolder, fromName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info;
  if (in.Get() < 0 || fstat(in.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  OwnedDescriptor out(
      openat(toFolder, toName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (out.Get() < 0) return false;
  made = true;
  if (!CopyFileBytes(in.Get(), out.Get())) return false;
  CopyUserAttributes(in.Get(), out.Get());
  return KeepOwnerModeTimes(out.Get(), info) && out.Close();
}

bool CopyLink(int fromFolder, const std::string& fromName, const struct stat& info, int toFolder,
              const std::string& toName, bool& made) {
  std::vector<char> target(static_cast<size_t>(info.st_size) + 1);
  for (;;) {
    const ssize_t length = readlinkat(fromFolder, fromName.c_str(), target.data(), target.size());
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

bool CopyFolder(int fromFolder, const std::string& fromName, const struct stat& info, int toFolder,
                const std::string& toName, bool& made) {
  // The move removes the source afterwards: a folder it could not empty
  // would leave the tree in two places.
  if (faccessat(fromFolder, fromName.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return false;
  OwnedDescriptor from(openat(fromFolder, fromName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  std::vector<std::string> names;
  if (from.Get() < 0 || !SortedFolderNames(from.Get(), names)) return false;
  // Owner-only until it is whole; its own mode, which may forbid adding
  // entries, comes last.
  if (mkdirat(toFolder, toName.c_str(), S_IRWXU) != 0) return false;
  made = true;
  OwnedDescriptor to(openat(toFolder, toName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (to.Get() < 0) return false;
  for (const std::string& name : names) {
    bool inner = false;
    if (!CopyEntryInto(from.Get(), name, to.Get(), name, inner)) return false;
  }
  CopyUserAttributes(from.Get(), to.Get());
  return KeepOwnerModeTimes(to.Get(), info);
}

bool CopyEntryInto(int fromFolder, const std::string& fromName, int toFolder, const std::string& toName, bool& made) {
  struct stat info;
  if (fstatat(fromFolder, fromName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISREG(info.st_mode)) return CopyRegularFile(fromFolder, fromName, toFolder, toName, made);
  if (S_ISLNK(info.st_mode)) return CopyLink(fromFolder, fromName, info, toFolder, toName, made);
  if (S_ISDIR(info.st_mode)) return CopyFolder(fromFolder, fromName, info, toFolder, toName, made);
  return false;
}

}  // namespace

bool CopyTreeForMove(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return false;
  const std::string source = WithoutTrailingSlashes(ToNativePath(from));
  const std::string target = WithoutTrailingSlashes(ToNativePath(to));
  struct stat info;
  if (lstat(source.c_str(), &info) != 0 ||
      faccessat(AT_FDCWD, ParentFolder(source).c_str(), W_OK | X_OK, AT_EACCESS) != 0 ||
      (S_ISDIR(info.st_mode) && IsInside(ParentFolder(target), source)))
    return false;
  bool made = false;
  const auto takeBack = [&] {
    if (!made) return;
    if (lstat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
      RemoveDirectoryTree(target);
    else
      unlink(target.c_str());
  };
  try {
    if (CopyEntryInto(AT_FDCWD, source, AT_FDCWD, target, made)) return true;
  } catch (...) {
    takeBack();  // a name or a buffer that found no memory
    throw;
  }
  takeBack();
  return false;
}

}  // namespace Platform
