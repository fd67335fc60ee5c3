// A world of units through the script module, as a game builds it: each unit
// created, given a model and a place and added to the engines (graphics on
// the NULL driver, a cached mesh), then the world saved, unloaded, loaded
// and unloaded again. An editor's work follows on a world made anew: every
// unit selected, deselected one by one, selected again and deleted as the
// selection, and the kind cleared. Each phase is timed at 2,000 and 8,000
// units (best of five rounds) and printed with its ratio 8,000 / 2,000:
// linear growth is 4, the goal at most 5. Then the whole cycle of 20,000
// units, whose goal is a few seconds.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "graphics/GraphicsEngine.h"
#include "core/Q47Error.h"
#include "host/script/ScriptManager.h"

namespace {

const int kRounds = 5;
const int kSmall = 2000;
const int kLarge = 8000;
const int kWhole = 20000;

const char* const kPhases[] = {"create",   "save",         "unload",          "load", "unload again",
                               "select each", "deselect each", "delete selected", "clear"};
const int kPhaseCount = 9;
// The first phases make the whole cycle of a world.
const int kCyclePhaseCount = 5;

const char kScript[] =
    "function Create(n)\n"
    "  for i = 1, n do\n"
    "    local id = q47world:createUnit()\n"
    "    q47world:setEntityModelName(id, 'cube.obj')\n"
    "    q47world:setEntityPosition(id, string.format('%d 0 %d', math.mod(i, 100), math.floor(i / 100)))\n"
    "    q47world:addUnit(id)\n"
    "  end\n"
    "end\n"
    "function Select(id) q47world:selectEntity(id) end\n"
    "function Deselect(id) q47world:deselectEntity(id) end\n";

void Run(const std::string& code) {
  if (!GetScriptManagerInstance()->RunScriptBuffer(code.data(), code.size(), "=bench"))
    throw CQ47Error("the benchmark's script failed: %s", code.c_str());
}

template <class Work>
double Seconds(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The phases of one world of `units` units, in seconds; each but the first
// cycle's is prepared by the untimed code before it.
void Cycle(int units, double (&seconds)[kPhaseCount]) {
  const std::string create = "Create(" + std::to_string(units) + ")";
  const std::string selectEach = "q47world:forEachUnit('Select')";
  const std::string phases[kPhaseCount][2] = {{"", create},
                                              {"", "q47world:save('.', 'w', 'w.q47world')"},
                                              {"", "q47world:unload()"},
                                              {"", "q47world:load('.', 'w', 'w.q47world')"},
                                              {"", "q47world:unload()"},
                                              {create, selectEach},
                                              {"", "q47world:forEachUnit('Deselect')"},
                                              {selectEach, "q47world:deleteSelectedEntities()"},
                                              {create, "q47world:clearUnits()"}};
  for (int phase = 0; phase < kPhaseCount; ++phase) {
    if (!phases[phase][0].empty()) Run(phases[phase][0]);
    seconds[phase] = Seconds([&] { Run(phases[phase][1]); });
  }
}

}  // namespace

int main() try {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "world_cycle_bench";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  if (chdir(root.c_str()) != 0) return 1;
  std::ofstream("cube.obj") << "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nf 1 2 3\nf 1 3 4\n";
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  if (!engine->Init("NULL", 640, 480, false, 16, false, false, false, 1000, false)) return 1;
  Run(kScript);

  double small[kPhaseCount], large[kPhaseCount];
  std::fill(std::begin(small), std::end(small), 1e9);
  std::fill(std::begin(large), std::end(large), 1e9);
  for (int round = 0; round < kRounds; ++round) {
    double seconds[kPhaseCount];
    Cycle(kSmall, seconds);
    for (int phase = 0; phase < kPhaseCount; ++phase) small[phase] = std::min(small[phase], seconds[phase]);
    Cycle(kLarge, seconds);
    for (int phase = 0; phase < kPhaseCount; ++phase) large[phase] = std::min(large[phase], seconds[phase]);
  }
  std::printf("%-15s %12s %12s %8s\n", "phase", "2,000 ms", "8,000 ms", "ratio");
  for (int phase = 0; phase < kPhaseCount; ++phase)
    std::printf("%-15s %12.1f %12.1f %8.2f\n", kPhases[phase], small[phase] * 1000, large[phase] * 1000,
                large[phase] / small[phase]);
  std::printf("(linear growth is 4; goal at most 5)\n");

  double whole[kPhaseCount];
  Cycle(kWhole, whole);
  double total = 0;
  for (int phase = 0; phase < kCyclePhaseCount; ++phase) total += whole[phase];
  std::printf("20,000 units, whole cycle: %.2f s (create %.2f, save %.2f, unload %.2f, load %.2f, unload %.2f); "
              "goal a few seconds\n",
              total, whole[0], whole[1], whole[2], whole[3], whole[4]);
  engine->Destroy();
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::filesystem::remove_all(root);
  return 0;
} catch (const CQ47Error& error) {
  std::fprintf(stderr, "%s\n", error.what());
  return 1;
}
