#include "world/DataFolder.h"

#include "host/app/DirectoryCopier.h"
#include "core/Utilities.h"

std::string JoinDataPath(const std::string& folder, const std::string& name) {
  std::string path = folder + "/" + name;
  NormalisePathSeparators(path, "/");
  return path;
}

void CarryDataFolder(bool hadFolder, const std::string& previousFolder, const std::string& folder) {
  CDirectoryCopier copier;
  if (folder != previousFolder && hadFolder && CDirectoryCopier::IsDirectory(previousFolder))
    copier.CopyDirectory(previousFolder, folder);
  // The same folder need not exist yet: a load that found no file names its
  // folder without making it, and a folder may have been removed since.
  if (!CDirectoryCopier::IsDirectory(folder)) copier.CreateDirectory(folder, true);
}
