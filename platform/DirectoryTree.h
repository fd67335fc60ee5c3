#pragma once

#include <string>

namespace Platform {

// Removes the folder and everything in it, depth first. A link met inside is
// removed as a link (its target is left alone), entry names are used exactly
// as the directory gives them and no permission is changed on the way.
// Refused, with nothing touched: the empty path, a path that is itself a
// link, and a path resolving to the root, the current folder or a folder
// holding the current folder. False when anything could not be removed.
bool RemoveDirectoryTree(const std::string& path);
// Whether RemoveDirectoryTree takes the path on: a folder that is no link,
// and none of those it refuses.
bool MayRemoveDirectoryTree(const std::string& path);

}  // namespace Platform
