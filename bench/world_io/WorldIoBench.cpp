// Worlds of 100, 1000 and 10000 units saved and loaded as text and binary,
// no engine initialised, against writing and reading the same tokens (as
// strings, the world's text file split at white space) through an archive of
// the same form. Best of five rounds each; each load starts from an unloaded
// world, so that destroying the previous entities is not timed with it. Goal:
// at most 4 times the archive alone at every size (a load that grows
// linearly keeps its ratio from 100 to 10,000 entities): the records add
// checks and entity objects, nothing per byte.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/archive/BinaryArchive.h"
#include "core/archive/TextArchive.h"
#include "core/Q47Error.h"
#include "world/WorldManager.h"

namespace {

const int kRounds = 5;

template <class Work>
double Seconds(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::unique_ptr<CArchive> Open(const std::string& path, bool write, bool text) {
  if (text) return std::make_unique<CTextArchive>(path, write, "Q47WORLDDATA", 1010, nullptr);
  return std::make_unique<CBinaryArchive>(path, write, "Q47WORLDDATA", 1010, nullptr);
}

}  // namespace

int main() try {
  const std::string root = (std::filesystem::temp_directory_path() / "world_io_bench").string();
  std::filesystem::remove_all(root);
  CWorldManager& manager = *GetWorldManagerInstance();
  std::printf("%8s %7s %12s %12s\n", "entities", "form", "save ratio", "load ratio");
  for (int count : {100, 1000, 10000}) {
    manager.Unload();
    for (int i = 0; i < count; ++i) {
      CEntity* unit = nullptr;
      manager.GetUnits().Create(unit);
      unit->SetPosition(CVector3f(float(i), 0, 0));
    }
    manager.Save(root, "w", "tokens.txt", true);
    std::vector<std::string> tokens;
    {
      std::ifstream in(root + "/w/tokens.txt");
      std::istringstream words(std::string(std::istreambuf_iterator<char>(in), {}));
      // A quoted empty value is the empty string the archive writes so.
      for (std::string word; words >> word;) tokens.push_back(word == "\"\"" ? std::string() : word);
    }
    for (bool text : {true, false}) {
      double save = 1e9, load = 1e9, write = 1e9, read = 1e9;
      for (int round = 0; round < kRounds; ++round) {
        save = std::min(save, Seconds([&] { manager.Save(root, "w", "w.dat", text); }));
        // A load first clears the world it replaces: unloaded beforehand, out
        // of the timing, it reads into an empty world.
        manager.Unload();
        load = std::min(load, Seconds([&] { manager.Load(root, "w", "w.dat"); }));
        write = std::min(write, Seconds([&] {
          auto out = Open(root + "/plain.dat", true, text);
          for (const std::string& token : tokens) out->Write(token) && out->NewLine(0);
        }));
        read = std::min(read, Seconds([&] {
          auto in = Open(root + "/plain.dat", false, text);
          for (size_t i = 0; i < tokens.size(); ++i) in->ReadString();
        }));
      }
      std::printf("%8d %7s %12.2f %12.2f\n", count, text ? "text" : "binary", save / write, load / read);
    }
  }
  manager.Unload();
  std::filesystem::remove_all(root);
  return 0;
} catch (const CQ47Error& error) {
  std::fprintf(stderr, "%s\n", error.what());
  return 1;
}
