// One frame of a world on the NULL driver with auto-processing on and every
// camera and waypoint in edit mode (the cameras draw their view lines, the
// waypoints their connections), against the frame of an empty world with only
// its active camera. Worlds of 10, 100 and 1000 entities: a third cameras, a
// third waypoints each connected to the next, a third units. Best of five
// rounds of 200 frames, frame pacing off. Prints each world's frame as a
// ratio to the empty one; the frame should grow about linearly with the
// entities.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/GraphicsEngine.h"
#include "host/Q47Error.h"
#include "world/WorldManager.h"

namespace {

const int kRounds = 5;
const int kFrames = 200;

double FrameSeconds(CGraphicsEngine* engine) {
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < kFrames; ++frame) engine->DrawFrame();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, seconds / kFrames);
  }
  return best;
}

// The world's first camera, active and driven by the pivot controller.
void MakeActiveCamera(CWorldManager& world, CGraphicsEngine* engine) {
  CEntity* entity = nullptr;
  world.GetCameras().Create(entity);
  CCamera& camera = dynamic_cast<CCamera&>(*entity);
  camera.SetCameraType("pivot");
  engine->Add(camera.GetGraphicalEntity());
  world.SetActiveCameraId(camera.GetId());
  world.SetActiveCameraAutoProcessed(true);
}

void Populate(CWorldManager& world, CGraphicsEngine* engine, int count) {
  std::vector<CWaypoint*> waypoints;
  for (int i = 0; i < count; ++i) {
    CEntity* entity = nullptr;
    switch (i % 3) {
      case 0: world.GetCameras().Create(entity); break;
      case 1:
        world.GetWaypoints().Create(entity);
        waypoints.push_back(dynamic_cast<CWaypoint*>(entity));
        break;
      default: world.GetUnits().Create(entity); break;
    }
    entity->SetPosition(CVector3f(float(i % 40), 0, float(i / 40)));
    engine->Add(entity->GetGraphicalEntity());
    entity->SetEditMode(true);
    entity->Refresh();
  }
  for (size_t i = 0; i + 1 < waypoints.size(); ++i) {
    CWaypointConnection connection;
    connection.m_destination = waypoints[i + 1]->GetId();
    connection.m_cost = 1.0f;
    waypoints[i]->AddConnection(connection);
  }
}

}  // namespace

int main() try {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  if (!engine->Init("NULL", 640, 480, false, 16, false, false, false, 1000, false)) return 1;
  // The frame's own cost, not the frame rate's wait.
  engine->SetFramePacing(false);
  CWorldManager& world = *GetWorldManagerInstance();
  MakeActiveCamera(world, engine);
  const double empty = FrameSeconds(engine);
  std::printf("empty world: %.2f us per frame\n", empty * 1e6);
  std::printf("%8s %14s %8s\n", "entities", "us per frame", "ratio");
  for (int count : {10, 100, 1000}) {
    world.Unload();
    engine->ClearScene();
    MakeActiveCamera(world, engine);
    Populate(world, engine, count);
    const double seconds = FrameSeconds(engine);
    std::printf("%8d %14.2f %8.2f\n", count, seconds * 1e6, seconds / empty);
  }
  world.Unload();
  return 0;
} catch (const CQ47Error& error) {
  std::fprintf(stderr, "%s\n", error.what());
  return 1;
}
