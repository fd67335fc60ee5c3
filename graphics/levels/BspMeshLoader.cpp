#include "graphics/levels/BspMeshLoader.h"

#include <cstring>

#include "graphics/levels/BspLevelMesh.h"

using namespace irr;

bool CBspMeshLoader::IsLevelFileName(const io::path& fileName) {
  // The same as the extension being ".bsp", without taking the path apart: a
  // name ending so has its last dot there and no separator after it.
  const u32 size = fileName.size();
  return size >= 4 && std::strcmp(fileName.c_str() + size - 4, ".bsp") == 0;
}

scene::IAnimatedMesh* CBspMeshLoader::createMesh(io::IReadFile* file) {
  CBspLevelMesh* mesh = nullptr;
  try {
    mesh = new CBspLevelMesh(m_device ? m_device->getFileSystem() : nullptr,
                             m_device ? m_device->getVideoDriver() : nullptr,
                             m_device ? m_device->getSceneManager() : nullptr);
    if (mesh->loadFile(file)) return mesh;
  } catch (...) {
    // Out of memory or a failure of the host's file lookup: no level.
  }
  if (mesh) mesh->drop();
  return nullptr;
}
