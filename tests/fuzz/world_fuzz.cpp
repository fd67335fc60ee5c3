// Feeds arbitrary bytes, stored as a world file, to the world load with no
// engine initialised, then saves what was read in both forms and loads each
// back: it must hold as many entities again. Every outcome of the load but a
// CQ47Error is a fault.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "core/Q47Error.h"
#include "core/Singleton.h"
#include "world/WorldManager.h"

namespace {

// directory/"w" is the world's folder for the whole run.
const std::string& Directory() {
  struct Folder {
    Folder() {
      path = (std::filesystem::temp_directory_path() / ("world_fuzz_" + std::to_string(std::random_device()())))
                 .string();
      std::filesystem::create_directories(path + "/w");
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    std::string path;
  };
  static const Folder folder;
  return folder.path;
}

std::string Shape(CWorldManager& manager) {
  std::string shape = manager.GetData().GetScriptName();
  for (CWorldMapBase* map : manager.GetData().GetPassOrder()) shape += " " + std::to_string(map->Count());
  return shape;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CWorldManager* manager = GetWorldManagerInstance();
  {
    std::FILE* file = std::fopen((Directory() + "/w/in.dat").c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  bool loaded = false;
  try {
    loaded = manager->Load(Directory(), "w", "in.dat");
  } catch (const CQ47Error&) {
  }
  if (loaded) {
    const std::string read = Shape(*manager);
    for (bool text : {true, false}) {
      // A value the text form cannot hold is refused by the save, not
      // written wrong.
      if (!manager->Save(Directory(), "w", "out.dat", text)) continue;
      if (!manager->Load(Directory(), "w", "out.dat") || Shape(*manager) != read) std::abort();
    }
  }
  manager->Unload();
  // The world, the engines its records created and the application go with
  // each input, so that what an input leaves behind shows as a leak.
  DestroySingletons();
  return 0;
}
