/*
 * Makes a uniquely named folder and resolves relative names against it. The constructor notes the
 * working directory before anything else, and the destructor goes back there before deleting the
 * tree. One folder, made at the first request, serves the whole program.
 */
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "support/TestFiles.h"

namespace TestSupport {

CScratchFolder::CScratchFolder(const std::string& prefix) : m_savedDirectory(std::filesystem::current_path()) {
  std::string pattern = (std::filesystem::path(::testing::TempDir()) / (prefix + "-XXXXXX")).string();
  // mkdtemp writes the chosen name over the X's in place, so the pattern holds the real path
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder like " + pattern);
  m_root = std::filesystem::canonical(pattern).string();
}

CScratchFolder::~CScratchFolder() {
  // Errors are collected here instead of thrown, since an exception leaving a destructor would end
  // the program.
  std::error_code ignored;
  std::filesystem::current_path(m_savedDirectory, ignored);
  std::filesystem::remove_all(m_root, ignored);
}

std::string CScratchFolder::Path(const std::string& relative) const { return m_root + "/" + relative; }

void CScratchFolder::MakeDirectory(const std::string& relative) const {
  std::filesystem::create_directories(Path(relative));
}

void CScratchFolder::WriteFile(const std::string& relative, const std::string& contents) const {
  std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
  TestSupport::WriteFile(Path(relative), contents);
}

std::string CScratchFolder::ReadFile(const std::string& relative) const {
  return TestSupport::ReadFile(Path(relative));
}

std::string ScratchPath(const std::string& name) {
  static const CScratchFolder folder("q47test");
  return folder.Path(name);
}

}  // namespace TestSupport
