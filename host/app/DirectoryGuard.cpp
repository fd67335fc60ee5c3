/*
 * Captures the working directory at construction, keeps a second copy that the calls refresh, and
 * may restore the first in the destructor.
 */
#include "host/app/DirectoryGuard.h"

#include "platform/FileSystem.h"

CDirectoryGuard::CDirectoryGuard(bool restore)
    : m_saved(Platform::GetCurrentDirectory()), m_current(m_saved), m_restore(restore) {}

CDirectoryGuard::CDirectoryGuard(const char* path) : m_restore(false) {
  if (path != nullptr) Platform::SetCurrentDirectory(path);
  m_saved = m_current = Platform::GetCurrentDirectory();
}

CDirectoryGuard::~CDirectoryGuard() {
  if (m_restore && !m_saved.empty()) Platform::SetCurrentDirectory(m_saved);
}

const char* CDirectoryGuard::GetCurrentDirectory() {
  m_current = Platform::GetCurrentDirectory();
  // The pointer leads into m_current, so the next call of this method or of ChangeDirectory may
  // invalidate it.
  return m_current.c_str();
}

bool CDirectoryGuard::ChangeDirectory(const char* path) {
  bool changed = path != nullptr && Platform::SetCurrentDirectory(path);
  m_current = Platform::GetCurrentDirectory();
  return changed;
}
