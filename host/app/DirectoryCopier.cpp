/*
 * Creates directories and copies trees, taking relative paths from the base directory captured at
 * construction. CopyDirectory resolves both ends once, then CopyTree lists one level with its own
 * CFileFinder, copies the files and calls itself for sub-directories. Those calls share one list
 * of directory identities, which holds just the current branch.
 */
#include "host/app/DirectoryCopier.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "host/app/FileFinder.h"
#include "core/Utilities.h"
#include "platform/FileSystem.h"

CDirectoryCopier::CDirectoryCopier() {
  m_baseDirectory = Platform::GetCurrentDirectory() + "/";
  NormalisePathSeparators(m_baseDirectory, "/");
}

bool CDirectoryCopier::IsDirectory(const std::string& path) { return Platform::IsDirectory(path); }

bool CDirectoryCopier::IsRelativePath(const std::string& path) {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return false;
  return path.find(':') == std::string::npos;
}

std::string CDirectoryCopier::GetDirectoryIdentity(const std::string& path) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::canonical(Platform::ToNativePath(path), error);
  return error ? std::string() : canonical.string();
}

std::string CDirectoryCopier::Resolve(const std::string& path) const {
  std::string resolved = IsRelativePath(path) ? m_baseDirectory + path : path;
  NormalisePathSeparators(resolved, "/");
  return resolved;
}

bool CDirectoryCopier::CreateDirectory(const std::string& path, bool withParents) {
  std::string target = Resolve(path);
  // For "/a/b/c" this creates "/a" and "/a/b" and leaves "/a/b/c" to the call below; starting at 1
  // passes over the leading slash.
  if (withParents) {
    // Parts that exist already fail and are skipped.
    for (size_t slash = target.find('/', 1); slash != std::string::npos; slash = target.find('/', slash + 2))
      Platform::CreateDirectory(target.substr(0, slash));
  }
  Platform::CreateDirectory(target);
  // A directory that was there before counts as success, because the result comes from what exists
  // now and not from the creating call.
  return IsDirectory(target);
}

bool CDirectoryCopier::CopyDirectory(const std::string& source, const std::string& destination) {
  std::string to = Resolve(destination);
  // The copy must not descend into the directories it is copying into, nor
  // follow a link back up its own branch: either would never end. The
  // destination's identity is only known once it exists.
  std::vector<std::string> inside;
  return CopyTree(Resolve(source), to, inside);
}

bool CDirectoryCopier::CopyTree(const std::string& from, const std::string& to, std::vector<std::string>& inside) {
  CFileFinder finder;
  finder.AddSearchDirectory(from, false, 0);
  if (!finder.FindFirst("*.*")) return false;
  if (!CreateDirectory(to, true)) return false;

  inside.push_back(GetDirectoryIdentity(from));
  inside.push_back(GetDirectoryIdentity(to));
  do {
    std::string target = to + "/" + finder.GetFileName();
    if (!finder.IsDirectory()) {
      Platform::CopyFile(finder.GetFilePath(), target, true);
    } else if (!finder.IsDots()) {
      std::string child = finder.GetFilePath();
      // When "a" is copied to an existing "a/b", the walk meets "a/b", finds its identity pushed
      // as the destination, and passes over it.
      if (std::find(inside.begin(), inside.end(), GetDirectoryIdentity(child)) == inside.end())
        CopyTree(child, target, inside);
    }
  } while (finder.FindNext());
  // Both entries leave with this level, so a sibling branch may still copy a directory that was
  // entered here.
  inside.pop_back();
  inside.pop_back();
  return true;
}
