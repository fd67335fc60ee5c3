#pragma once

#include <cstdint>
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

// One directory level; fails when the path exists already or its parent does
// not.
bool CreateDirectory(const std::string& path);
bool RemoveDirectory(const std::string& path);  // empty directories only
bool DeleteFile(const std::string& path);       // not directories
// Renames a file or directory; fails when the destination exists.
bool MoveFile(const std::string& from, const std::string& to);
// Copies a file's contents and permissions; with failIfExists an existing
// destination is left alone and the copy fails. A partly written copy is
// removed. Without failIfExists an existing destination (the file a link
// leads to) is replaced only once the copy is whole, keeping its own
// permissions, owner and user extended attributes, as written over in place;
// one the caller could not write over in place (read-only) is refused.
bool CopyFile(const std::string& from, const std::string& to, bool failIfExists);

// Copies the user extended attributes ("user.") of one open file to another,
// as far as the target's file system holds them.
void CopyUserAttributes(int from, int to);

// The file that a write to `name` written beside it and renamed into place
// replaces: `name` itself, the file a link there leads to, or `name` when
// nothing is there. False, for the writer to refuse, when what is there
// could not be written over in place (read-only) or its link leads nowhere.
bool FileToReplace(const std::string& name, std::string& replaced);

// Creates a new empty file beside `name` under a name that nothing held
// ("NAME.saving", else "NAME.saving2", "NAME.saving3" ... up to
// "NAME.saving100"), for a save to write whole and rename into place, so
// that the save removes, and takes the place of, only what it made itself.
// The name made in `created`; false when none could be made.
bool CreateFileBeside(const std::string& name, std::string& created);

struct DirectoryEntry {
  std::string name;
  bool isDirectory;
};

// The entries of one directory in no particular order, "." and ".." included
// as directory search on the target reported them. False when the directory
// cannot be opened.
bool ListDirectory(const std::string& path, std::vector<DirectoryEntry>& entries);

// The path as the operating system takes it: every "\" becomes "/".
std::string ToNativePath(const std::string& path);

}  // namespace Platform
