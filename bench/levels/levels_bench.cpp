// Loads every level of the given ".pk3" archives or ".bsp" files (by default
// the OpenArena maps Debian installs) once with our loader and once with the
// 3D engine's own Quake-3 loader, both on the NULL driver, and prints the
// median load time of three runs of each, their ratio (ours / the engine's)
// and the buffer and vertex counts of both meshes. The engine's loader
// tessellates patches more finely and finds textures inside the archives,
// which ours looks for through the search paths only; so the last columns
// give ours without a driver, the geometry alone with every buffer kept.
//   build/bench/levels/bench_levels [maps.pk3 | level.bsp ...] 2>/dev/null
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/BspMeshLoader.h"

using namespace irr;

namespace {

const char kDefaultMaps[] = "/usr/share/games/openarena/baseoa";

struct Result {
  double milliseconds = 0;
  u32 buffers = 0;
  u32 vertices = 0;
};

void Count(scene::IMesh* mesh, Result& result) {
  result.buffers = mesh ? mesh->getMeshBufferCount() : 0;
  result.vertices = 0;
  for (u32 i = 0; i < result.buffers; ++i) result.vertices += mesh->getMeshBuffer(i)->getVertexCount();
}

template <class Load>
Result Median(Load load) {
  std::vector<Result> runs(3);
  for (Result& run : runs) {
    auto start = std::chrono::steady_clock::now();
    load(run);
    run.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  std::sort(runs.begin(), runs.end(), [](const Result& a, const Result& b) { return a.milliseconds < b.milliseconds; });
  return runs[1];
}

bool EndsWith(const std::string& s, const char* end) {
  std::string e(end);
  return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  IrrlichtDevice* device = createDevice(video::EDT_NULL);
  device->getLogger()->setLogLevel(ELL_NONE);
  io::IFileSystem* files = device->getFileSystem();
  scene::ISceneManager* scene = device->getSceneManager();

  std::vector<std::string> inputs(argv + 1, argv + argc);
  if (inputs.empty()) {
    io::IFileList* list = files->createFileList();
    files->changeWorkingDirectoryTo(kDefaultMaps);
    list->drop();
    list = files->createFileList();
    for (u32 i = 0; i < list->getFileCount(); ++i) {
      std::string name = list->getFullFileName(i).c_str();
      if (EndsWith(name, ".pk3")) inputs.push_back(name);
    }
    list->drop();
  }
  std::vector<std::string> levels;
  for (const std::string& input : inputs) {
    if (EndsWith(input, ".bsp")) {
      levels.push_back(input);
      continue;
    }
    if (!files->addFileArchive(input.c_str(), true, false, io::EFAT_ZIP)) continue;
    io::IFileArchive* archive = files->getFileArchive(files->getFileArchiveCount() - 1);
    const io::IFileList* list = archive->getFileList();
    for (u32 i = 0; i < list->getFileCount(); ++i) {
      std::string name = list->getFullFileName(i).c_str();
      if (EndsWith(name, ".bsp")) levels.push_back(name);
    }
  }
  if (levels.empty()) {
    std::printf("no levels found (install openarena-081-maps or name .pk3/.bsp files): skipped\n");
    device->drop();
    return 0;
  }

  CBspMeshLoader* ours = new CBspMeshLoader(device);
  CBspMeshLoader* geometryOnly = new CBspMeshLoader(nullptr);
  std::printf("%-28s %10s %10s %7s %8s %9s %8s %9s %11s %8s %9s\n", "level", "ours ms", "engine ms", "ratio",
              "buffers", "vertices", "engine b", "engine v", "geometry ms", "buffers", "vertices");
  for (const std::string& level : levels) {
    auto loadWith = [&](CBspMeshLoader* loader, Result& r) {
      io::IReadFile* file = files->createAndOpenFile(level.c_str());
      scene::IAnimatedMesh* mesh = file ? loader->createMesh(file) : nullptr;
      Count(mesh ? mesh->getMesh(0) : nullptr, r);
      if (mesh) mesh->drop();
      if (file) file->drop();
      device->getVideoDriver()->removeAllTextures();
    };
    Result mine = Median([&](Result& r) { loadWith(ours, r); });
    Result theirs = Median([&](Result& r) {
      scene::IAnimatedMesh* mesh = scene->getMesh(level.c_str());
      Count(mesh ? mesh->getMesh(0) : nullptr, r);
      if (mesh) scene->getMeshCache()->removeMesh(mesh);
      device->getVideoDriver()->removeAllTextures();
    });
    // Without a driver: the geometry alone, every buffer kept.
    Result geometry = Median([&](Result& r) { loadWith(geometryOnly, r); });
    std::printf("%-28s %10.1f %10.1f %7.2f %8u %9u %8u %9u %11.1f %8u %9u\n", level.c_str(), mine.milliseconds,
                theirs.milliseconds, theirs.milliseconds > 0 ? mine.milliseconds / theirs.milliseconds : 0.0,
                mine.buffers, mine.vertices, theirs.buffers, theirs.vertices, geometry.milliseconds, geometry.buffers,
                geometry.vertices);
  }
  geometryOnly->drop();
  ours->drop();
  device->drop();
  return 0;
}
