#pragma once

#include <filesystem>
#include <string>

namespace TestSupport {

// A new folder of its own under the test temporary directory, removed with
// its contents when the object goes. Tests run in parallel processes, and
// other build trees may run the same tests at the same time, so no fixed
// name is safe. The working directory is restored too, since several tests
// change it.
class CScratchFolder {
 public:
  explicit CScratchFolder(const std::string& prefix = "q47");
  ~CScratchFolder();
  CScratchFolder(const CScratchFolder&) = delete;
  CScratchFolder& operator=(const CScratchFolder&) = delete;

  // The absolute path of a name below the folder.
  std::string Path(const std::string& relative) const;

  void MakeDirectory(const std::string& relative) const;
  // Writes the file, making the folders on its way.
  void WriteFile(const std::string& relative, const std::string& contents = "x") const;
  std::string ReadFile(const std::string& relative) const;

  // The folder itself, canonical (no symbolic links on the way).
  std::string m_root;
  // The working directory when the folder was made, given back at the end.
  std::filesystem::path m_savedDirectory;
};

// A path in one scratch folder for the whole test program, removed when the
// program ends.
std::string ScratchPath(const std::string& name);

}  // namespace TestSupport
