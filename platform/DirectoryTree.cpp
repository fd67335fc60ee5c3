#include "platform/DirectoryTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/FileSystem.h"

namespace Platform {

namespace {

std::string ResolvedPath(const std::string& path) {
  const std::unique_ptr<char, void (*)(void*)> resolved(realpath(path.c_str(), nullptr), free);
  if (resolved == nullptr) return std::string();
  return std::string(resolved.get());
}

// The root, the current folder and every folder above it must survive: a
// script asking to remove "." or ".." almost certainly did not mean it.
bool IsProtected(const std::string& resolved) {
  if (resolved.empty() || resolved == "/") return true;
  const std::string current = ResolvedPath(".");
  if (current.empty()) return true;
  return current == resolved ||
         (current.size() > resolved.size() && current.compare(0, resolved.size(), resolved) == 0 &&
          current[resolved.size()] == '/');
}

// Empties the folder open as `folder` (the descriptor is consumed).
bool EmptyFolder(int folder) {
  // Closed however the walk ends: a name that finds no memory throws.
  const std::unique_ptr<DIR, int (*)(DIR*)> owner(fdopendir(folder), closedir);
  DIR* listing = owner.get();
  if (listing == nullptr) {
    close(folder);
    return false;
  }
  // The names are read before anything is removed: removing while reading
  // may make the listing skip entries.
  std::vector<std::string> names;
  while (struct dirent* entry = readdir(listing)) {
    const std::string name(entry->d_name);
    if (name != "." && name != "..") names.push_back(name);
  }
  bool ok = true;
  for (const std::string& name : names) {
    struct stat info;
    if (fstatat(dirfd(listing), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      ok = false;
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      int child = openat(dirfd(listing), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0 || !EmptyFolder(child) || unlinkat(dirfd(listing), name.c_str(), AT_REMOVEDIR) != 0) ok = false;
    } else if (unlinkat(dirfd(listing), name.c_str(), 0) != 0) {
      ok = false;
    }
    if (!ok) break;
  }
  return ok;
}

}  // namespace

bool MayRemoveDirectoryTree(const std::string& path) {
  if (path.empty()) return false;
  std::string native = ToNativePath(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  struct stat info;
  return lstat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && !IsProtected(ResolvedPath(native));
}

bool RemoveDirectoryTree(const std::string& path) {
  if (path.empty()) return false;
  std::string native = ToNativePath(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  int folder = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return false;
  struct stat opened, named;
  std::string resolved;
  bool same = false;
  try {
    resolved = ResolvedPath(native);
    // The name must still be the folder that was opened once it is resolved.
    same = fstat(folder, &opened) == 0 && !IsProtected(resolved) && lstat(resolved.c_str(), &named) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
  } catch (...) {
    close(folder);  // a path that found no memory
    throw;
  }
  if (!same) {
    close(folder);
    return false;
  }
  return EmptyFolder(folder) && rmdir(resolved.c_str()) == 0;
}

}  // namespace Platform
