#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

std::string ToNativePath(const std::string& path) {
  std::string native(path);
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

std::string GetCurrentDirectory() {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

bool SetCurrentDirectory(const std::string& path) {
  return !path.empty() && chdir(ToNativePath(path).c_str()) == 0;
}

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
  if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= kFileAttributeHidden;
  return attributes;
}

bool SetFileAttributes(const std::string& path, uint32_t attributes) {
  std::string native = ToNativePath(path);
  struct stat info;
  if (path.empty() || stat(native.c_str(), &info) != 0) return false;
  mode_t mode = info.st_mode & 07777;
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

bool CreateDirectory(const std::string& path) {
  return !path.empty() && mkdir(ToNativePath(path).c_str(), 0777) == 0;
}

bool RemoveDirectory(const std::string& path) {
  return !path.empty() && rmdir(ToNativePath(path).c_str()) == 0;
}

bool DeleteFile(const std::string& path) {
  if (path.empty() || IsDirectory(path)) return false;
  return unlink(ToNativePath(path).c_str()) == 0;
}

bool MoveFile(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty() || !PathExists(from) || PathExists(to)) return false;
  return rename(ToNativePath(from).c_str(), ToNativePath(to).c_str()) == 0;
}

static bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

void CopyUserAttributes(int from, int to) {
  ssize_t size = flistxattr(from, nullptr, 0);
  if (size <= 0) return;
  std::vector<char> names(static_cast<size_t>(size));
  size = flistxattr(from, names.data(), names.size());
  for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(strlen(&names[at])) + 1) {
    const char* name = &names[at];
    if (strncmp(name, "user.", 5) != 0) continue;
    const ssize_t length = fgetxattr(from, name, nullptr, 0);
    if (length < 0) continue;
    std::vector<char> value(static_cast<size_t>(length) + 1);
    const ssize_t got = fgetxattr(from, name, value.data(), value.size());
    if (got >= 0) fsetxattr(to, name, value.data(), static_cast<size_t>(got), 0);
  }
}

namespace {

// The file a copy replaces keeps what it had besides its bytes, as when it
// was written over in place: its permissions, its owner where the system
// lets it, and its user extended attributes (hidden, system).
bool KeepReplacedFile(const std::string& replaced, const struct stat& info, int out) {
  const int old = open(replaced.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (old >= 0) {
    CopyUserAttributes(old, out);
    close(old);
  }
  const bool owned = fchown(out, info.st_uid, info.st_gid) == 0;
  static_cast<void>(owned);
  return fchmod(out, info.st_mode & 07777) == 0;
}

}  // namespace

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
  if (from.empty() || to.empty()) return false;
  std::string source = ToNativePath(from), target = ToNativePath(to);
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat info;
  if (fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(in);
    return false;
  }
  // Truncating the destination must never destroy the source itself.
  struct stat existing;
  const bool exists = stat(target.c_str(), &existing) == 0;
  if (exists && existing.st_dev == info.st_dev && existing.st_ino == info.st_ino) {
    close(in);
    return false;
  }
  // A file that exists is replaced only once the copy is whole: the copy is
  // written beside it and renamed over it, so that a copy that fails (a full
  // disk, a source that cannot be read) leaves it as it was. A link is
  // written through, to the file it leads to.
  std::string written = target, replaced;
  if (exists && !failIfExists && (!FileToReplace(target, replaced) || !CreateFileBeside(replaced, written))) {
    close(in);
    return false;
  }
  const int flags = O_WRONLY | O_CLOEXEC | (replaced.empty() ? O_CREAT | O_EXCL : O_TRUNC);
  int out = open(written.c_str(), flags, info.st_mode & 0777);
  if (out < 0) {
    close(in);
    if (!replaced.empty()) unlink(written.c_str());
    return false;
  }
  bool ok = true;
  char buffer[65536];
  for (;;) {
    ssize_t got = read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    if (!WriteAll(out, buffer, static_cast<size_t>(got))) {
      ok = false;
      break;
    }
  }
  close(in);
  if (ok && !replaced.empty()) ok = KeepReplacedFile(replaced, existing, out);
  if (close(out) != 0) ok = false;
  if (ok && !replaced.empty()) ok = rename(written.c_str(), replaced.c_str()) == 0;
  if (!ok) unlink(written.c_str());
  return ok;
}

bool FileToReplace(const std::string& name, std::string& replaced) {
  if (name.empty()) return false;
  const std::string native = ToNativePath(name);
  struct stat info;
  if (lstat(native.c_str(), &info) != 0) {
    replaced = native;
    return errno == ENOENT;
  }
  const std::unique_ptr<char, void (*)(void*)> resolved(realpath(native.c_str(), nullptr), free);
  if (resolved == nullptr || faccessat(AT_FDCWD, resolved.get(), W_OK, AT_EACCESS) != 0) return false;
  replaced = resolved.get();
  return true;
}

bool CreateFileBeside(const std::string& name, std::string& created) {
  if (name.empty()) return false;
  const std::string native = ToNativePath(name);
  // Where the added part makes the name longer than the file system takes,
  // the name's last part gives up as many bytes as were added, so that the
  // new name is no longer than the one the save writes: if that one can be
  // made, so can this.
  const size_t slash = native.rfind('/');
  const size_t last = slash == std::string::npos ? native.size() : native.size() - slash - 1;
  bool shorten = false;
  int attempt = 1;
  while (attempt <= 100) {
    const std::string added = attempt == 1 ? std::string(".saving") : ".saving" + std::to_string(attempt);
    if (shorten && added.size() >= last) return false;
    std::string candidate = (shorten ? native.substr(0, native.size() - added.size()) : native) + added;
    // The mode is a new file's, as the C library's fopen gives it.
    const int made = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (made >= 0) {
      close(made);
      // Handed over without a copy: a copy that found no memory would leave
      // the file made with nobody to remove it.
      created.swap(candidate);
      return true;
    }
    if (errno == ENAMETOOLONG && !shorten) {
      shorten = true;
    } else if (errno == EEXIST) {
      ++attempt;
    } else {
      return false;
    }
  }
  return false;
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
