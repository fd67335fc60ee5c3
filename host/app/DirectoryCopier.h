#pragma once

#include <string>
#include <vector>

// Creates directories with their parents and copies directory trees. Relative
// paths are taken against the working directory of the moment the copier was
// made; every path it builds uses "/" as the separator.
class CDirectoryCopier {
 public:
  CDirectoryCopier();
  virtual ~CDirectoryCopier() = default;

  // True when the path is a directory afterwards.
  bool CreateDirectory(const std::string& path, bool withParents);
  // Copies the source tree into the destination, creating it; files that
  // already exist in the destination are left unchanged. False when the
  // source cannot be listed or the destination cannot be created.
  bool CopyDirectory(const std::string& source, const std::string& destination);

  static bool IsDirectory(const std::string& path);
  // False for a path that begins with a separator or holds a ":" anywhere.
  static bool IsRelativePath(const std::string& path);
  // The directory with every link resolved, or empty when it cannot be
  // resolved; tree walks use it to notice links that lead back into the tree.
  static std::string GetDirectoryIdentity(const std::string& path);

 private:
  std::string Resolve(const std::string& path) const;
  bool CopyTree(const std::string& from, const std::string& to, std::vector<std::string>& inside);

  std::string m_baseDirectory;
};
