#pragma once

#include <string>

namespace Platform {

// The copy half of a move to another file system: copies what `from` names
// (a file, a link as a link, or a folder with everything in it) to `to`,
// which must not exist, keeping the permissions, the access and
// modification times, the owner where the system lets it and the user
// extended attributes (hidden, system) where the target file system holds
// them. Entries are copied in the byte order of their names. Refused, as a
// failure: a folder, in the tree or holding it, that the caller could not
// remove entries from afterwards, and anything in the tree other than files,
// folders and links (devices, pipes, sockets). A copy that fails removes
// everything it made and leaves `from` as it was.
bool CopyTreeForMove(const std::string& from, const std::string& to);

}  // namespace Platform
