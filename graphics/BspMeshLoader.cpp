/*
 * Lets Irrlicht load .bsp files: the extension decides whether a file is taken, then a
 * CBspLevelMesh reads it.
 */
#include "graphics/BspMeshLoader.h"

#include "graphics/BspLevelMesh.h"
#include "host/Utilities.h"

using namespace irr;

bool CBspMeshLoader::isALoadableFileExtension(const io::path& fileName) const {
  return GetExtension(fileName.c_str()) == ".bsp";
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
  // Reached when loadFile fails or throws; mesh is still null if its constructor threw. The
  // successful return hands the reference to the caller.
  if (mesh) mesh->drop();
  return nullptr;
}
