#include "world/DataFolder.h"

#include "host/app/DirectoryCopier.h"
#include "core/Utilities.h"

std::string JoinDataPath(const std::string& folder, const std::string& name) {
  std::string path = folder + "/" + name;
  NormalisePathSeparators(path, "/");
  return path;
}

void CarryDataFolder(bool hadFolder, const std::string& previousFolder, const std::string& folder) {
  if (folder == previousFolder) return;
  CDirectoryCopier copier;
  if (hadFolder && CDirectoryCopier::IsDirectory(previousFolder))
    copier.CopyDirectory(previousFolder, folder);
  else
    copier.CreateDirectory(folder, true);
}
