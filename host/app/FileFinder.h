#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Searches a set of directories, kept under signed keys (lower keys first),
// for files that match a pattern with wildcards. Every path it builds uses
// "/" as the separator.
class CFileFinder {
 public:
  CFileFinder();
  virtual ~CFileFinder();

  CFileFinder(const CFileFinder&) = delete;
  CFileFinder& operator=(const CFileFinder&) = delete;

  // A path that is no existing directory adds nothing. With recursive, every
  // directory below it follows, each before its own sub-directories.
  void AddSearchDirectory(const std::string& path, bool recursive, int32_t key);
  void ClearSearchDirectories();
  void RemoveSearchPriority(int32_t key);

  bool FindFirst(const std::string& pattern);
  bool FindNext();
  void Close();

  // Of the current match; empty when the search is past its last directory.
  std::string GetFilePath() const;
  std::string GetFileName() const;
  bool IsDirectory() const;
  bool IsDots() const;

 private:
  using DirectoryMap = std::map<int32_t, std::vector<std::string>>;

  // One entry of the open search: the matches of one directory.
  struct Match {
    std::string name;
    bool directory;
  };

  const Match* CurrentMatch() const;
  void ResetPosition();
  bool AtEnd() const;
  void Advance();
  bool SearchFromCurrent();
  bool OpenSearch(const std::string& directory);
  void AddTree(const std::string& path, bool recursive, int32_t key,
               std::vector<std::string>& ancestors);

  // The open search: matches of the current directory and the one reported.
  bool m_searchOpen = false;
  std::vector<Match> m_matches;
  size_t m_matchIndex = 0;

  std::string m_pattern;
  std::string m_patternDirectory;

  DirectoryMap m_directories;
  DirectoryMap::const_iterator m_currentKey;
  size_t m_currentIndex = 0;
};
