// One frame of a world on the NULL driver with auto-processing on and every
// camera and waypoint in edit mode (the cameras draw their view lines, the
// waypoints their connections), against the same scene whose lines one
// listener draws straight through the 3D engine's driver from a prepared
// list, as a program on the engine alone would. Worlds of 10, 100, 1,000 and
// 6,000 entities: a third cameras, a third waypoints each connected to the
// next and all selected, a third units; the largest has 4,000 cameras and
// waypoints. Best of five rounds of 200 frames, frame pacing off. Prints the
// frames, their ratio and our cost per entity beyond the direct frame. Goal:
// our frame grows as the direct one does, the ratio at 6,000 entities within
// 1.5 times the ratio at 1,000.
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "graphics/GraphicsEngine.h"
#include "core/Q47Error.h"
#include "world/WorldManager.h"

using namespace irr;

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

struct Line {
  core::vector3df start, end;
  video::SColor color;
};

core::vector3df ToEngine(const CVector3f& v) { return core::vector3df(v.x, v.y, v.z); }

// Returns the lines edit mode draws, for the direct side.
std::vector<Line> Populate(CWorldManager& world, CGraphicsEngine* engine, int count) {
  std::vector<CEntity*> entities;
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
    entities.push_back(entity);
  }
  std::vector<Line> lines;
  for (size_t i = 0; i + 1 < waypoints.size(); ++i) {
    CWaypointConnection connection;
    connection.m_destination = waypoints[i + 1]->GetId();
    connection.m_cost = 1.0f;
    waypoints[i]->AddConnection(connection);
    lines.push_back({ToEngine(waypoints[i]->GetPosition()), ToEngine(waypoints[i + 1]->GetPosition()),
                     video::SColor(255, 255, 0, 0)});
  }
  for (CEntity* entity : entities)
    if (CCamera* camera = dynamic_cast<CCamera*>(entity)) {
      const CVector3f position = camera->GetPosition(), offset = camera->GetOffset();
      lines.push_back({ToEngine(CVector3f(position.x + offset.x, position.y + offset.y, position.z + offset.z)),
                       ToEngine(camera->GetLookAt()), video::SColor(255, 255, 255, 0)});
    }
  // Selected waypoints draw their connections brighter: each frame asks each
  // one whether it is selected.
  world.GetWaypoints().SelectAll();
  return lines;
}

void SetEditMode(CWorldManager& world, bool on) {
  std::vector<CEntity*> entities;
  world.GetCameras().GetUnits(entities);
  world.GetWaypoints().GetUnits(entities);
  for (CEntity* entity : entities) entity->SetEditMode(on);
}

// The lines as a program on the 3D engine draws them after the scene.
class CDirectLines : public CEventListener<CDrawPostSceneEvent> {
 public:
  explicit CDirectLines(const std::vector<Line>& lines) : m_lines(lines) {}
  ~CDirectLines() override { Detach(); }
  bool OnEvent(const CDrawPostSceneEvent& event) override {
    for (const Line& line : m_lines) {
      video::SMaterial material;
      material.AmbientColor = material.DiffuseColor = line.color;
      material.Lighting = false;
      material.FogEnable = false;
      event.videoDriver->setMaterial(material);
      event.videoDriver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
      event.videoDriver->draw3DLine(line.start, line.end, line.color);
    }
    return true;
  }

 private:
  const std::vector<Line>& m_lines;
};

}  // namespace

int main() try {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  if (!engine->Init("NULL", 640, 480, false, 16, false, false, false, 1000, false)) return 1;
  // The frame's own cost, not the frame rate's wait.
  engine->SetFramePacing(false);
  CWorldManager& world = *GetWorldManagerInstance();
  std::printf("%8s %12s %12s %8s %14s\n", "entities", "ours us", "direct us", "ratio", "us per entity");
  double ratio1000 = 0, ratioLargest = 0;
  for (int count : {10, 100, 1000, 6000}) {
    world.Unload();
    engine->ClearScene();
    MakeActiveCamera(world, engine);
    const std::vector<Line> lines = Populate(world, engine, count);
    SetEditMode(world, true);
    const double ours = FrameSeconds(engine);
    SetEditMode(world, false);
    double direct;
    {
      CDirectLines listener(lines);
      CEventPublisher<CDrawPostSceneEvent>::Add(&listener, 0);
      direct = FrameSeconds(engine);
    }
    const double perEntity = (ours - direct) / count;
    std::printf("%8d %12.2f %12.2f %8.2f %14.4f\n", count, ours * 1e6, direct * 1e6, ours / direct,
                perEntity * 1e6);
    if (count == 1000) ratio1000 = ours / direct;
    ratioLargest = ours / direct;
  }
  std::printf("growth of the ratio from 1,000 to 6,000 entities: %.2f (linear 1; goal at most 1.5)\n",
              ratioLargest / ratio1000);
  world.Unload();
  return 0;
} catch (const CQ47Error& error) {
  std::fprintf(stderr, "%s\n", error.what());
  return 1;
}
