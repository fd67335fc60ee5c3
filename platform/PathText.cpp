/*
 * Cuts path strings at separators, dots and colons, and searches PATH for a name. FileNameStart
 * and HasDrivePrefix hold the shared rules: the first decides where names and extensions begin,
 * the second what counts as a drive, so changing either shifts several answers.
 */
#include "platform/PathText.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>

namespace Platform {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

size_t FileNameStart(const std::string& path) {
  size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? 0 : separator + 1;
}

bool HasDrivePrefix(const std::string& path) {
  // The cast keeps bytes above 127 from reaching isalpha as negative values, which it does not
  // accept.
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

}  // namespace

std::string FindExtension(const std::string& path) {
  const size_t start = FileNameStart(path);
  const size_t dot = path.rfind('.');
  // A dot before the name belongs to a folder: in "a.b/c" dot is 1 and start is 4, so the result
  // is empty.
  return dot == std::string::npos || dot < start ? std::string() : path.substr(dot);
}

std::string FindFileName(const std::string& path) { return path.substr(FileNameStart(path)); }

int GetDriveNumber(const std::string& path) {
  if (!HasDrivePrefix(path)) return -1;
  return std::toupper(static_cast<unsigned char>(path[0])) - 'A';
}

bool IsRelativePath(const std::string& path) {
  return !(!path.empty() && IsSeparator(path[0])) && !HasDrivePrefix(path);
}

bool IsUncPath(const std::string& path) { return path.size() >= 2 && path[0] == '\\' && path[1] == '\\'; }

bool IsUrl(const std::string& path) {
  if (path.empty() || !std::isalpha(static_cast<unsigned char>(path[0]))) return false;
  size_t i = 1;
  while (i < path.size()) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') break;
    ++i;
  }
  // "C:\x" stops at i = 1 and stays a drive path; "http:" stops at i = 4 and is a URL.
  return i >= 2 && i < path.size() && path[i] == ':';
}

bool FindOnPath(const std::string& name, std::string& found) {
  const char* variable = std::getenv("PATH");
  if (name.empty() || variable == nullptr) return false;
  const std::string entries(variable);
  size_t begin = 0;
  while (begin <= entries.size()) {
    size_t end = entries.find(':', begin);
    if (end == std::string::npos) end = entries.size();
    const std::string entry = entries.substr(begin, end - begin);
    begin = end + 1;
    if (entry.empty() || entry[0] != '/') continue;
    std::string candidate = entry;
    if (candidate.back() != '/') candidate += '/';
    candidate += name;
    struct stat info;
    // stat takes whatever exists, folders included, and follows links; found is written only on
    // success.
    if (stat(candidate.c_str(), &info) == 0) {
      found = candidate;
      return true;
    }
  }
  return false;
}

}  // namespace Platform
