/*
 * Carries bytes, extended attributes and ownership from one file to another, writing through
 * descriptors that the caller opened and still has to close. Both CopyKeptAttributes overloads
 * pass their own way of reading the source to one template, which filters the names through
 * IsKept. Attributes that cannot be copied are passed over without a report, while the byte copy
 * and the change of owner return their outcome.
 */
#include "platform/FileCopying.h"

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/FileBeside.h"

namespace Platform {

namespace {

bool IsKept(const char* name) {
  return (strncmp(name, "user.", 5) == 0 && strcmp(name, kFileBesideMark) != 0) || strcmp(name, "system.posix_acl_access") == 0 ||
         strcmp(name, "system.posix_acl_default") == 0;
}

// `list` and `get` read the source the way its caller names it.
template <class List, class Get>
void CopyAttributes(List list, Get get, int to) {
  // The first call only measures the list. If the list outgrows that size before the second call,
  // that call gives -1 and the loop copies nothing.
  ssize_t size = list(nullptr, 0);
  if (size <= 0) return;
  std::vector<char> names(static_cast<size_t>(size));
  size = list(names.data(), names.size());
  for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(strlen(&names[at])) + 1) {
    const char* name = &names[at];
    if (!IsKept(name)) continue;
    const ssize_t length = get(name, nullptr, 0);
    if (length < 0) continue;
    // The spare byte keeps the size above 0, which would only ask for the length: an empty value
    // is read with room for 1 and stored with length 0.
    std::vector<char> value(static_cast<size_t>(length) + 1);
    const ssize_t got = get(name, value.data(), value.size());
    if (got >= 0) fsetxattr(to, name, value.data(), static_cast<size_t>(got), 0);
  }
}

}  // namespace

bool CopyFileBytes(int in, int out) {
  std::vector<char> buffer(65536);
  for (;;) {
    ssize_t got = read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got == 0;
    const char* data = buffer.data();
    while (got > 0) {
      // A write may take only part: after 4096 of 65536 bytes, data advances by 4096 and 61440
      // remain.
      const ssize_t written = write(out, data, static_cast<size_t>(got));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      data += written;
      got -= written;
    }
  }
}

void CopyKeptAttributes(int from, int to) {
  CopyAttributes([from](char* names, size_t size) { return flistxattr(from, names, size); },
                 [from](const char* name, void* value, size_t size) { return fgetxattr(from, name, value, size); }, to);
}

void CopyKeptAttributes(const std::string& from, int to) {
  const char* path = from.c_str();
  CopyAttributes([path](char* names, size_t size) { return llistxattr(path, names, size); },
                 [path](const char* name, void* value, size_t size) { return lgetxattr(path, name, value, size); },
                 to);
}

bool IsImmutableOrAppendOnly(int descriptor) {
  int flags = 0;
  return descriptor >= 0 && ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0 &&
         (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

bool GiveOwner(int descriptor, const struct stat& like) {
  struct stat now;
  if (fstat(descriptor, &now) == 0 && now.st_uid == like.st_uid && now.st_gid == like.st_gid) return true;
  if (fchown(descriptor, like.st_uid, like.st_gid) == 0) return true;
  // An owner of -1 is left unchanged; the answer stays false even if the group was given.
  const bool grouped = fchown(descriptor, static_cast<uid_t>(-1), like.st_gid) == 0;
  static_cast<void>(grouped);
  return false;
}

}  // namespace Platform
