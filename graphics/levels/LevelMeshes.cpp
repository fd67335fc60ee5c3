/*
 * Chooses how a mesh is loaded: a level name is looked up in the mesh cache first and then read by
 * a temporary level loader, while other names go to the scene manager. A model name is first
 * turned into a path by the file cache.
 */
#include "graphics/levels/LevelMeshes.h"

#include "graphics/levels/BspMeshLoader.h"
#include "graphics/scene/ModelFileCache.h"

using namespace irr;

void RegisterLevelLoader(IrrlichtDevice* device) {
  CBspMeshLoader* loader = new CBspMeshLoader(device);
  device->getSceneManager()->addExternalMeshLoader(loader);
  loader->drop();
}

scene::IAnimatedMesh* LoadSceneMesh(IrrlichtDevice* device, const io::path& path) {
  scene::ISceneManager* scene = device->getSceneManager();
  if (!CBspMeshLoader::IsLevelFileName(path)) return scene->getMesh(path);
  scene::IAnimatedMesh* mesh = scene->getMeshCache()->getMeshByName(path);
  if (mesh != nullptr) return mesh;
  io::IReadFile* file = device->getFileSystem()->createAndOpenFile(path);
  if (file == nullptr) return nullptr;
  CBspMeshLoader* loader = new CBspMeshLoader(device);
  mesh = loader->createMesh(file);
  loader->drop();
  file->drop();
  if (mesh != nullptr) {
    // The cache takes its own reference, so after the drop below the mesh belongs to the cache and
    // the caller must not drop it.
    scene->getMeshCache()->addMesh(path, mesh);
    mesh->drop();
  }
  return mesh;
}

scene::IAnimatedMesh* GetSceneMesh(IrrlichtDevice* device, CModelFileCache& files, const std::string& name) {
  const CModelFileCache::Model* model = files.Find(name);
  return model == nullptr ? nullptr : LoadSceneMesh(device, model->path.c_str());
}
