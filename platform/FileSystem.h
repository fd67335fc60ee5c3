#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// File-system calls of the host, with the Win32 meaning they had on the
// target: paths may use "\" or "/" as separator; every call returns whether it
// succeeded and changes nothing when it did not.
namespace Platform {

// File attribute bits, numbered as on the target so that values scripts see
// keep their meaning.
enum : uint32_t {
  kFileAttributeReadOnly = 0x01,
  kFileAttributeHidden = 0x02,
  kFileAttributeDirectory = 0x10,
  kFileAttributeArchive = 0x20,
  kFileAttributeNormal = 0x80,
  kInvalidFileAttributes = 0xFFFFFFFFu,
};

// The process's working directory; empty when it cannot be read.
std::string GetCurrentDirectory();
bool SetCurrentDirectory(const std::string& path);

// kInvalidFileAttributes when the path does not exist. A name starting with
// "." counts as hidden, an entry the owner may not write as read-only, and a
// plain file carries the archive bit.
uint32_t GetFileAttributes(const std::string& path);
// Only the read-only bit can be changed; the others are ignored.
bool SetFileAttributes(const std::string& path, uint32_t attributes);

bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);
// A plain file, not a directory, device or pipe (links are followed).
bool IsRegularFile(const std::string& path);

// Opens a plain file to read, as the C library's fopen with "r" does (with
// "rb" when binary), following links. The name is opened as it stands (a
// backslash is part of a file name), as the language's loaders take it.
// Anything else is refused at once, with errno EISDIR for a folder and
// EINVAL for a pipe or a device, and the open never waits (on a pipe nobody
// writes): the name may have become one since it was looked at. Null when
// refused or not opened.
std::FILE* OpenPlainFileToRead(const std::string& path, bool binary);

// One directory level; fails when the path exists already or its parent does
// not.
bool CreateDirectory(const std::string& path);
bool RemoveDirectory(const std::string& path);  // empty directories only
bool DeleteFile(const std::string& path);       // not directories
// Renames a file or directory; fails when the destination exists.
bool MoveFile(const std::string& from, const std::string& to);
// Copies a plain file's contents and permissions. Anything else (a folder,
// a pipe, a device) is refused at once, as a source and as what stands at
// the target. The copy is written beside the target and renamed into place
// once whole (CFileBeside, in FileBeside.h): a copy that fails leaves what
// was there as it was. With failIfExists a target that exists (by then) is
// left alone and the copy fails; without, a file there (the file a link
// there leads to) is replaced, keeping its own owner, permissions and user
// extended attributes.
bool CopyFile(const std::string& from, const std::string& to, bool failIfExists);
// Opens a plain file (through a link) for reading, as a stream the caller
// closes. Anything else (a folder, a pipe, a device) is refused at once
// (nullptr), never waited on (a pipe nobody writes) nor read.
std::FILE* OpenPlainFileToRead(const std::string& path);

struct DirectoryEntry {
  std::string name;
  bool isDirectory;
};

// The entries of one directory in no particular order, "." and ".." included
// as directory search on the target reported them. False when the directory
// cannot be opened.
bool ListDirectory(const std::string& path, std::vector<DirectoryEntry>& entries);

// Has a write past the process's file-size limit (ulimit -f) fail with
// EFBIG, as a full disk's does, where the system's default ends the process
// (SIGXFSZ) and leaves a save's file beside its file. Called once, at start;
// programs the host starts get the default back.
void FailWritesPastTheFileSizeLimit();

// The path as the operating system takes it: every "\" becomes "/".
std::string ToNativePath(const std::string& path);

}  // namespace Platform
