// Frames drawn on the NULL driver, each taking the world lock for its world
// pass, while another thread saves a world of
// 2,000 and 20,000 units, as text and binary: the longest gap between two
// frames during the save against the save's whole time. Median of five
// saves each. Goal: the gap well under the save, which holds the world only
// while it copies its records.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/Q47Error.h"
#include "graphics/GraphicsEngine.h"
#include "world/WorldManager.h"

namespace {

using Clock = std::chrono::steady_clock;

const int kRounds = 5;

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Round {
  double gap, save;
};

// One save on another thread while this one draws frames.
Round SaveBesideFrames(CWorldManager& world, CGraphicsEngine* engine, const std::string& root, bool text) {
  std::atomic<bool> saving{true};
  Clock::time_point started, ended;
  std::thread saver([&] {
    started = Clock::now();
    world.Save(root, "w", "w.dat", text);
    ended = Clock::now();
    saving = false;
  });
  std::vector<Clock::time_point> frames;
  while (saving) {
    // The frame's world pass.
    { CScopedLock pass(world.GetLock()); }
    engine->DrawFrame();
    frames.push_back(Clock::now());
  }
  saver.join();
  // The gaps that overlap the save, its start and end counted as frames.
  Clock::duration gap{};
  Clock::time_point last = started;
  for (const Clock::time_point frame : frames) {
    if (frame <= started) continue;
    gap = std::max(gap, std::min(frame, ended) - last);
    last = frame;
    if (frame >= ended) break;
  }
  gap = std::max(gap, ended - last);
  return {Milliseconds(gap), Milliseconds(ended - started)};
}

}  // namespace

int main() try {
  const std::string root = (std::filesystem::temp_directory_path() / "world_save_frames_bench").string();
  std::filesystem::remove_all(root);
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  if (!engine->Init("NULL", 640, 480, false, 16, false, false, false, 1000, false)) return 1;
  engine->SetFramePacing(false);
  CWorldManager& world = *GetWorldManagerInstance();
  std::printf("%8s %7s %14s %14s %8s\n", "units", "form", "longest gap ms", "whole save ms", "ratio");
  for (int count : {2000, 20000}) {
    world.Unload();
    engine->ClearScene();
    for (int i = 0; i < count; ++i) {
      CEntity* unit = nullptr;
      world.GetUnits().Create(unit);
      unit->SetPosition(CVector3f(float(i % 100), 0, float(i / 100)));
    }
    for (bool text : {true, false}) {
      std::vector<double> gaps, saves;
      for (int round = 0; round < kRounds; ++round) {
        const Round measured = SaveBesideFrames(world, engine, root, text);
        gaps.push_back(measured.gap);
        saves.push_back(measured.save);
      }
      std::printf("%8d %7s %14.1f %14.1f %8.2f\n", count, text ? "text" : "binary", Median(gaps), Median(saves),
                  Median(gaps) / Median(saves));
    }
  }
  world.Unload();
  std::filesystem::remove_all(root);
  return 0;
} catch (const CQ47Error& error) {
  std::fprintf(stderr, "%s\n", error.what());
  return 1;
}
