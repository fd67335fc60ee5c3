#pragma once

#include <sys/stat.h>

#include <string>

// What the platform layer's own copies and saves share: the bytes, and what
// a file made in another's place keeps of it besides them.
namespace Platform {

// Copies what is left to read of `in` to `out`; false when a read or a write
// failed.
bool CopyFileBytes(int in, int out);

// Copies the extended attributes that belong to a file's meaning here: the
// user ones ("user.": hidden, system) and the access control lists, as far
// as the target's file system holds them. From an open file, or from the
// file a path names (never through a link).
void CopyKeptAttributes(int from, int to);
void CopyKeptAttributes(const std::string& from, int to);

// Whether the open file or folder is marked immutable or append-only: such a
// file may not be renamed over or removed, nor may anything in such a folder.
// False where the file system does not tell.
bool IsImmutableOrAppendOnly(int descriptor);

// Gives the open file the owner and group of `like`, or the group alone where
// only that is the caller's to give. The owner first, as a change of owner
// clears the set-user-id bits. True when the file has both afterwards.
bool GiveOwner(int descriptor, const struct stat& like);

}  // namespace Platform
