#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the file-system extension asks of a file beyond the host's own calls:
// full sizes, the four attributes scripts set, moves across file systems, the
// drives and their space.
namespace Platform {

// The size in bytes, 0 for a folder, -1 when nothing is there.
int64_t GetFileSize(const std::string& path);

// The attribute bits as on the target (read-only 0x01, hidden 0x02, system
// 0x04, directory 0x10, archive 0x20, normal 0x80). Read-only means no write
// permission bit; hidden, system and archive are kept in one user extended
// attribute of the file, and a name starting with "." counts as hidden too;
// normal stands alone, when no other bit is set. kInvalidFileAttributes (from
// FileSystem.h) when the path does not exist.
uint32_t GetStoredAttributes(const std::string& path);
// Replaces the read-only, hidden, system and archive bits; other bits are
// ignored. False when the path does not exist or a bit cannot be kept (a
// file system without user extended attributes keeps only read-only).
bool SetStoredAttributes(const std::string& path, uint32_t attributes);

// Removes a file or a link (never what the link points to); folders are
// refused.
bool DeleteFileOrLink(const std::string& path);
// Renames a file, link or folder; to another file system it is copied there
// and removed (MoveAcrossFileSystems). Fails when the destination exists,
// for a name ending in "." or "..", and for a name ending in "/" that is not
// a folder's (a link to a folder included), and changes nothing then.
bool MovePath(const std::string& from, const std::string& to);

// The roots of the drives: one, "/".
std::vector<std::string> GetDriveRoots();
// Bytes free to the caller and in total on the file system holding the path.
bool GetDiskSpace(const std::string& path, uint64_t& freeToCaller, uint64_t& total);

}  // namespace Platform
