#pragma once

#include <string>

// Remembers the process's working directory and, when asked to, changes back
// to it on destruction. The working directory belongs to the whole process,
// not to the thread that made the guard.
class CDirectoryGuard {
 public:
  explicit CDirectoryGuard(bool restore);
  // Changes to the path first; such a guard never restores.
  explicit CDirectoryGuard(const char* path);
  virtual ~CDirectoryGuard();
  CDirectoryGuard(const CDirectoryGuard&) = delete;
  CDirectoryGuard& operator=(const CDirectoryGuard&) = delete;

  // Reads the working directory again.
  const char* GetCurrentDirectory();
  bool ChangeDirectory(const char* path);
  const char* GetSavedDirectory() const { return m_saved.c_str(); }

 private:
  std::string m_saved;
  std::string m_current;
  bool m_restore;
};
