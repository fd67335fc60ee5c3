/*
 * Turns a model name into a mesh held by the scene's mesh cache. Files that CBspMeshLoader
 * recognises by extension are looked up, loaded and cached here; the rest go through the scene
 * manager's getMesh.
 */
#include "graphics/LevelMeshes.h"

#include "graphics/BspMeshLoader.h"
#include "host/Utilities.h"
#include "host/app/Application.h"
#include "host/app/MissingFileWarning.h"

using namespace irr;

void RegisterLevelLoader(IrrlichtDevice* device) {
  CBspMeshLoader* loader = new CBspMeshLoader(device);
  device->getSceneManager()->addExternalMeshLoader(loader);
  // The scene manager has grabbed the loader, so this gives up only the reference from new.
  loader->drop();
}

scene::IAnimatedMesh* LoadSceneMesh(IrrlichtDevice* device, const io::path& path) {
  scene::ISceneManager* scene = device->getSceneManager();
  CBspMeshLoader* loader = new CBspMeshLoader(device);
  bool level = loader->isALoadableFileExtension(path);
  scene::IAnimatedMesh* mesh = nullptr;
  if (!level) {
    mesh = scene->getMesh(path);
  } else if (!(mesh = scene->getMeshCache()->getMeshByName(path))) {
    if (io::IReadFile* file = device->getFileSystem()->createAndOpenFile(path)) {
      mesh = loader->createMesh(file);
      file->drop();
      if (mesh) {
        scene->getMeshCache()->addMesh(path, mesh);
        // addMesh took the cache's own reference, so the creation reference ends here. The
        // returned pointer is borrowed from the cache, and callers must not drop it.
        mesh->drop();
      }
    }
  }
  loader->drop();
  return mesh;
}

scene::IAnimatedMesh* GetSceneMesh(IrrlichtDevice* device, const std::string& name) {
  std::string path = FileExists(name) ? name : GetApplicationInstance()->FindFile(name);
  if (path.empty()) {
    WarnFileNotFound("Model", name);
    return nullptr;
  }
  return LoadSceneMesh(device, path.c_str());
}
