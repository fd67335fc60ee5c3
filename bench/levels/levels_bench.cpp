// Loads levels once with our loader and once with the 3D engine's own Quake-3
// loader, both on the NULL driver, and prints the median load time of nine
// runs of each, their ratio (ours / the engine's) and the buffer and vertex
// counts of both meshes. The levels: a synthetic one written here, the size
// of a large game level (tens of thousands of vertices, dozens of textures and
// lightmaps, curved patches), which needs no game data; then every level of
// the given ".pk3" archives or ".bsp" files, by default the OpenArena maps
// Debian installs, when there are any. The engine's loader tessellates
// patches more finely and finds textures inside the archives, which ours looks
// for through the search paths only; so the last columns give ours without a
// driver, the geometry alone with every buffer kept.
//   build/bench/levels/bench_levels [maps.pk3 | level.bsp ...] 2>/dev/null
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BspWriter.h"
#include "graphics/levels/BspMeshLoader.h"

using namespace irr;

namespace {

const char kDefaultMaps[] = "/usr/share/games/openarena/baseoa";
const int kRuns = 9;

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
  std::vector<Result> runs(kRuns);
  for (Result& run : runs) {
    auto start = std::chrono::steady_clock::now();
    load(run);
    run.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  std::sort(runs.begin(), runs.end(), [](const Result& a, const Result& b) { return a.milliseconds < b.milliseconds; });
  return runs[kRuns / 2];
}

BspVertexSpec Vertex(float x, float y, float z, float u, float v) {
  BspVertexSpec vertex;
  vertex.position[0] = x;
  vertex.position[1] = y;
  vertex.position[2] = z;
  vertex.texture[0] = u;
  vertex.texture[1] = v;
  vertex.lightmap[0] = u * 0.25f;
  vertex.lightmap[1] = v * 0.25f;
  return vertex;
}

// A level of `rooms` × `rooms` rooms, each with a floor, a ceiling and four
// walls of 3 × 3 quads, every room with a curved 3 × 3 patch on its floor;
// 40 textures and 24 lightmaps in turn. 16 × 16 rooms give about 110,000
// vertices and 27,000 faces, as many as the largest game levels.
std::string SyntheticLevel(int rooms) {
  BspSpec spec;
  spec.entities = "{\n\"classname\" \"worldspawn\"\n}\n";
  for (int i = 0; i < 40; ++i) spec.textures.push_back("textures/synthetic/wall" + std::to_string(i));
  spec.lightmapCount = 24;
  spec.meshVertices = {0, 1, 2, 0, 2, 3};
  const float size = 256, step = size / 3;
  int face = 0;
  auto quad = [&](const BspVertexSpec& a, const BspVertexSpec& b, const BspVertexSpec& c, const BspVertexSpec& d) {
    BspFaceSpec f;
    f.texture = face % 40;
    f.lightmap = face % 24;
    f.firstVertex = static_cast<int32_t>(spec.vertices.size());
    f.vertexCount = 4;
    f.meshVertexCount = 6;
    spec.vertices.insert(spec.vertices.end(), {a, b, c, d});
    spec.faces.push_back(f);
    ++face;
  };
  for (int rx = 0; rx < rooms; ++rx) {
    for (int ry = 0; ry < rooms; ++ry) {
      const float x0 = rx * size, y0 = ry * size;
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
          const float a = i * step, b = j * step, u = i / 3.0f, v = j / 3.0f, w = 1 / 3.0f;
          for (float z : {0.0f, size}) {  // floor and ceiling
            quad(Vertex(x0 + a, y0 + b, z, u, v), Vertex(x0 + a + step, y0 + b, z, u + w, v),
                 Vertex(x0 + a + step, y0 + b + step, z, u + w, v + w), Vertex(x0 + a, y0 + b + step, z, u, v + w));
          }
          for (float wall : {0.0f, size}) {  // walls along x, then along y
            quad(Vertex(x0 + a, y0 + wall, b, u, v), Vertex(x0 + a + step, y0 + wall, b, u + w, v),
                 Vertex(x0 + a + step, y0 + wall, b + step, u + w, v + w), Vertex(x0 + a, y0 + wall, b + step, u, v + w));
            quad(Vertex(x0 + wall, y0 + a, b, u, v), Vertex(x0 + wall, y0 + a + step, b, u + w, v),
                 Vertex(x0 + wall, y0 + a + step, b + step, u + w, v + w), Vertex(x0 + wall, y0 + a, b + step, u, v + w));
          }
        }
      }
      BspFaceSpec patch;
      patch.texture = face % 40;
      patch.lightmap = face % 24;
      patch.type = 2;
      patch.firstVertex = static_cast<int32_t>(spec.vertices.size());
      patch.vertexCount = 9;
      patch.patchWidth = 3;
      patch.patchHeight = 3;
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
          spec.vertices.push_back(Vertex(x0 + 64 + c * 64, y0 + 64 + r * 64, r == 1 && c == 1 ? 48 : 8, c * 0.5f, r * 0.5f));
      spec.faces.push_back(patch);
      ++face;
    }
  }
  BspModelSpec world;
  world.maxs[0] = world.maxs[1] = rooms * size;
  world.maxs[2] = size;
  world.faceCount = static_cast<int32_t>(spec.faces.size());
  spec.models.push_back(world);
  return BuildBsp(spec);
}

// An 8 × 8 uncompressed TGA image of one colour, a texture both loaders read.
std::string SmallTga(unsigned char shade) {
  std::string image(18, '\0');
  image[2] = 2;  // true colour, uncompressed
  image[12] = 8;
  image[14] = 8;
  image[16] = 24;
  for (int i = 0; i < 64; ++i) image += std::string{static_cast<char>(shade), static_cast<char>(shade / 2), 64};
  return image;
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

  // The synthetic level and its textures in a folder of their own, the
  // working folder while the levels load: both loaders look for textures by
  // the level's names relative to it.
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() /
      ("q47_synthetic_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(folder / "textures" / "synthetic");
  for (int i = 0; i < 40; ++i)
    std::ofstream(folder / "textures" / "synthetic" / ("wall" + std::to_string(i) + ".tga"), std::ios::binary)
        << SmallTga(static_cast<unsigned char>(i * 6));
  const fs::path synthetic = folder / "synthetic.bsp";
  std::ofstream(synthetic, std::ios::binary) << SyntheticLevel(16);
  std::vector<std::string> levels = {synthetic.string()};

  std::vector<std::string> inputs(argv + 1, argv + argc);
  if (inputs.empty() && std::filesystem::is_directory(kDefaultMaps)) {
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
  // Names given relative to the working folder, before it moves.
  for (std::string& input : inputs) input = fs::absolute(input).string();
  const fs::path workingFolder = fs::current_path();
  fs::current_path(folder);
  files->changeWorkingDirectoryTo(folder.c_str());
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
    const std::string label = level == synthetic.string() ? "synthetic, 16 x 16 rooms" : level;
    std::printf("%-28s %10.1f %10.1f %7.2f %8u %9u %8u %9u %11.1f %8u %9u\n", label.c_str(), mine.milliseconds,
                theirs.milliseconds, theirs.milliseconds > 0 ? mine.milliseconds / theirs.milliseconds : 0.0,
                mine.buffers, mine.vertices, theirs.buffers, theirs.vertices, geometry.milliseconds, geometry.buffers,
                geometry.vertices);
  }
  geometryOnly->drop();
  ours->drop();
  device->drop();
  fs::current_path(workingFolder);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return 0;
}
