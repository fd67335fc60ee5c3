// Feeds arbitrary bytes, stored as a scenario's data file, to the scenario
// load, then saves what was read in both forms and loads each back: it must
// come back the same. Every outcome of the load but a CQ47Error is a fault.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "core/Q47Error.h"
#include "core/Singleton.h"
#include "world/ScenarioManager.h"

namespace {

// directory/"s" is the scenario's folder for the whole run.
const std::string& Directory() {
  struct Folder {
    Folder() {
      path = (std::filesystem::temp_directory_path() / ("scenario_fuzz_" + std::to_string(std::random_device()())))
                 .string();
      std::filesystem::create_directories(path + "/s");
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

struct Snapshot {
  std::string scriptName;
  CDataBag::Entries entries;
  bool operator==(const Snapshot& other) const {
    return scriptName == other.scriptName && entries == other.entries;
  }
};

Snapshot Take(CScenarioData& data) {
  return Snapshot{data.GetScriptName(), data.WithData([](CDataBag& bag) { return bag.GetEntries(); })};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CScenarioManager* manager = GetScenarioManagerInstance();
  {
    std::FILE* file = std::fopen((Directory() + "/s/in.dat").c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  bool loaded = false;
  try {
    loaded = manager->Load(Directory(), "s", "in.dat");
  } catch (const CQ47Error&) {
  }
  if (loaded) {
    const Snapshot read = Take(manager->GetData());
    for (bool text : {true, false}) {
      // A value the text form cannot hold is refused by the save, not
      // written wrong.
      if (!manager->Save(Directory(), "s", "out.dat", text)) continue;
      if (!manager->Load(Directory(), "s", "out.dat") || !(Take(manager->GetData()) == read)) std::abort();
    }
  }
  manager->Unload();
  // The scenario, the script manager its load used and the application go
  // with each input, so that what an input leaves behind shows as a leak.
  DestroySingletons();
  return 0;
}
