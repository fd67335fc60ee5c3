/*
 * Walks search directories in ascending key order and reports the entries that match a pattern.
 * FindFirst stores the pattern and SearchFromCurrent opens directories until one has a match;
 * FindNext steps through that directory's matches, then goes on to the next directory. The
 * position is a map iterator plus an index, so a change of the directory map must be followed by
 * ResetPosition. The getters combine that position with the current match.
 */
#include "host/app/FileFinder.h"

#include <algorithm>
#include <cctype>

#include "host/app/DirectoryCopier.h"
#include "core/Utilities.h"
#include "platform/FileSystem.h"

namespace {

char FoldCase(char c) {
  // tolower is undefined for negative values other than EOF, which a plain char can hold, hence
  // the step through unsigned char.
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Matches a file name the way directory search did on the target: "*" is any
// run of characters (also none), "?" any one character, letters match in
// either case, and "*.*" matches every name, also one without a dot.
bool MatchesFileNamePattern(const std::string& name, const std::string& pattern) {
  if (pattern == "*.*") return true;
  size_t n = 0, p = 0;
  size_t starPattern = std::string::npos, starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starPattern = p++;
      starName = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
      ++p;
      ++n;
    } else if (starPattern != std::string::npos) {
      // On a mismatch the last star takes one more character and matching resumes after it: for
      // "*b" and "abcb" the "b" at index 1 is tried first, fails at "c", and the star grows until
      // the "b" at index 3 ends the name.
      p = starPattern + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Anything but stars left in the pattern means no match: "a?" does not match "a".
  return p == pattern.size();
}

std::string Normalised(std::string path) {
  NormalisePathSeparators(path, "/");
  return path;
}

}  // namespace

CFileFinder::CFileFinder() { ResetPosition(); }

CFileFinder::~CFileFinder() { Close(); }

void CFileFinder::AddSearchDirectory(const std::string& path, bool recursive, int32_t key) {
  std::vector<std::string> ancestors;
  AddTree(path, recursive, key, ancestors);
}

void CFileFinder::AddTree(const std::string& path, bool recursive, int32_t key,
                          std::vector<std::string>& ancestors) {
  std::string stored = Normalised(path + "/");
  if (!CDirectoryCopier::IsDirectory(path)) return;
  // A key's list is created together with its first directory, so no list is ever empty and index
  // 0 is valid under each key.
  m_directories[key].push_back(stored);
  ResetPosition();
  if (!recursive) return;

  // A link back to a directory on the current branch would make the walk
  // endless; such a link is not followed.
  std::string identity = CDirectoryCopier::GetDirectoryIdentity(path);
  if (identity.empty() || std::find(ancestors.begin(), ancestors.end(), identity) != ancestors.end())
    return;
  ancestors.push_back(identity);

  CFileFinder children;
  children.m_directories[0].push_back(stored);
  children.ResetPosition();
  for (bool found = children.FindFirst("*"); found; found = children.FindNext()) {
    if (!children.IsDirectory() || children.IsDots()) continue;
    std::string child = children.GetFilePath();
    std::string childIdentity = CDirectoryCopier::GetDirectoryIdentity(child);
    // Checked here as well, because AddTree stores a directory before it looks at the ancestors;
    // without this a link back would still be added once.
    if (std::find(ancestors.begin(), ancestors.end(), childIdentity) != ancestors.end()) continue;
    AddTree(child, recursive, key, ancestors);
  }
  ancestors.pop_back();
}

void CFileFinder::ClearSearchDirectories() {
  m_directories.clear();
  ResetPosition();
}

void CFileFinder::RemoveSearchPriority(int32_t key) {
  m_directories.erase(key);
  ResetPosition();
}

void CFileFinder::ResetPosition() {
  m_currentKey = m_directories.begin();
  m_currentIndex = 0;
}

bool CFileFinder::AtEnd() const { return m_currentKey == m_directories.end(); }

void CFileFinder::Advance() {
  if (AtEnd()) return;
  if (++m_currentIndex >= m_currentKey->second.size()) {
    ++m_currentKey;
    m_currentIndex = 0;
  }
}

bool CFileFinder::FindFirst(const std::string& pattern) {
  Close();
  ResetPosition();
  m_pattern = pattern;
  m_patternDirectory = Normalised(pattern);
  size_t slash = m_patternDirectory.rfind('/');
  m_patternDirectory = slash == std::string::npos ? std::string() : m_patternDirectory.substr(0, slash + 1);
  return SearchFromCurrent();
}

bool CFileFinder::FindNext() {
  if (AtEnd()) return false;
  if (m_searchOpen && m_matchIndex + 1 < m_matches.size()) {
    ++m_matchIndex;
    return true;
  }
  Advance();
  return SearchFromCurrent();
}

bool CFileFinder::SearchFromCurrent() {
  for (; !AtEnd(); Advance()) {
    if (OpenSearch(m_currentKey->second[m_currentIndex])) return true;
  }
  return false;
}

// Lists the directory named by the search directory joined with the pattern,
// keeping the names that match the pattern's last part, sorted so that every
// search reports the same order.
bool CFileFinder::OpenSearch(const std::string& directory) {
  Close();
  std::string full = directory + m_pattern;
  size_t separator = full.find_last_of("/\\");
  std::string listed = full.substr(0, separator + 1);
  std::string namePattern = full.substr(separator + 1);
  // An empty pattern, or one that ends in a separator, names no entry and so finds nothing.
  if (namePattern.empty()) return false;

  std::vector<Platform::DirectoryEntry> entries;
  if (!Platform::ListDirectory(listed, entries)) return false;
  for (const Platform::DirectoryEntry& entry : entries) {
    if (MatchesFileNamePattern(entry.name, namePattern)) m_matches.push_back(Match{entry.name, entry.isDirectory});
  }
  if (m_matches.empty()) return false;
  // The order is by bytes: "B.txt" comes before "a.txt", although matching ignores case.
  std::sort(m_matches.begin(), m_matches.end(),
            [](const Match& a, const Match& b) { return a.name < b.name; });
  m_searchOpen = true;
  m_matchIndex = 0;
  return true;
}

void CFileFinder::Close() {
  m_searchOpen = false;
  m_matches.clear();
  m_matchIndex = 0;
}

const CFileFinder::Match* CFileFinder::CurrentMatch() const {
  return m_searchOpen && m_matchIndex < m_matches.size() ? &m_matches[m_matchIndex] : nullptr;
}

std::string CFileFinder::GetFilePath() const {
  if (AtEnd()) return std::string();
  const Match* match = CurrentMatch();
  // Without a current match, as after Close, this gives the search directory joined with the
  // pattern's own directory.
  return Normalised(m_currentKey->second[m_currentIndex] + m_patternDirectory + (match ? match->name : std::string()));
}

std::string CFileFinder::GetFileName() const {
  const Match* match = CurrentMatch();
  return match ? match->name : std::string();
}

bool CFileFinder::IsDirectory() const {
  const Match* match = CurrentMatch();
  return match && match->directory;
}

bool CFileFinder::IsDots() const {
  const Match* match = CurrentMatch();
  return match && match->directory && (match->name == "." || match->name == "..");
}
