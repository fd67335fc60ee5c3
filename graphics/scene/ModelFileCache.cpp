#include "graphics/scene/ModelFileCache.h"

#include "core/Utilities.h"
#include "host/app/Application.h"
#include "host/app/MissingFileWarning.h"

const CModelFileCache::Model* CModelFileCache::Find(const std::string& name) {
  CApplication* application = GetApplicationInstance();
  // Read before the lookup: a change of the search paths during it makes the
  // next call start afresh.
  const uint32_t version = application->GetSearchPathsVersion();
  if (version != m_searchPathsVersion) {
    m_models.clear();
    m_searchPathsVersion = version;
  }
  auto known = m_models.find(name);
  if (known != m_models.end()) return &known->second;
  const std::string path = application->FindFile(name);
  if (path.empty()) {
    WarnFileNotFound("Model", name);
    return nullptr;
  }
  // The directory keeps its separator; a file in the working folder has its
  // textures there too, not at the root.
  std::string folder = GetDirectory(path);
  if (folder.empty()) folder = "./";
  return &m_models.emplace(name, Model{path, folder}).first->second;
}
