// Step cost of the physics engine (entities, callbacks, the library layer)
// against Bullet called directly on the same scene in the same run, the two
// scenes stepped 10 ms at a time in turns. Prints, with the ratio of each:
// - moving: N boxes in columns above a floor, all kept awake (100, 1,000,
//   5,000), the median cost per step;
// - resting: N boxes in columns standing on the floor, every one asleep
//   (500, 2,000, 8,000), the median cost per step;
// - settling: a pile of 2,000 boxes dropped in leaning columns, from the drop
//   until it has gone to sleep, the sum of each step's best of three runs;
// then the cost of making and of destroying N bodies at two sizes, against
// Bullet adding and removing as many, to show that both grow linearly; the
// cost that a monitored trigger crossed by N fast balls at once adds, which
// grows as their number; bodies falling onto mesh floors (MeshFloorCosts.h);
// last, how bodies come to rest and whether stacks
// stand in both (RestFigures.h). Bullet runs twice beside the engine: with
// the settings the engine's library uses and at its own defaults
// (BulletSettings.h), its own sleeping with the library's thresholds and
// time.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/physics/BenchEntity.h"
#include "bench/physics/BulletSettings.h"
#include "bench/physics/MeshFloorCosts.h"
#include "bench/physics/RestFigures.h"
#include "physics/PhysicsEngine.h"

namespace {

// Columns of boxes on a square grid, four boxes high at most.
CVector3f Place(int i, int count) {
  const int side = 1 + static_cast<int>(std::sqrt(count / 4.0));
  const int column = i % (side * side), layer = i / (side * side);
  return CVector3f(1.5f * (column % side - side / 2), 2.0f + 1.2f * layer, 1.5f * (column / side - side / 2));
}

// The same columns standing on the floor, each box on the one below.
CVector3f PlaceResting(int i, int count) {
  const int side = 1 + static_cast<int>(std::sqrt(count / 4.0));
  const int column = i % (side * side), layer = i / (side * side);
  return CVector3f(1.5f * (column % side - side / 2), 0.5f + 1.0f * layer, 1.5f * (column / side - side / 2));
}

// Columns of eight 0.2 apart, every second layer shifted by 0.1: they lean,
// some topple, and the pile settles over a few seconds.
CVector3f PlacePile(int i, int count) {
  const int columns = (count + 7) / 8;
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(columns))));
  const int column = i % columns, layer = i / columns;
  return CVector3f(1.2f * (column % side - side / 2) + (layer % 2) * 0.1f, 1.0f + 1.2f * layer,
                   1.2f * (column / side - side / 2));
}

enum class EScene { kMoving, kResting, kPile };

CVector3f PlaceIn(EScene scene, int i, int count) {
  switch (scene) {
    case EScene::kMoving:
      return Place(i, count);
    case EScene::kResting:
      return PlaceResting(i, count);
    case EScene::kPile:
      break;
  }
  return PlacePile(i, count);
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The engine's scene: the floor and N boxes as entities with bodies. Moving
// boxes are kept awake; the others sleep by the library's rule.
class CEngineScene {
 public:
  CEngineScene(int count, EScene scene) : m_engine(GetPhysicsEngineInstance()) {
    m_engine->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, 100, 0, true);
    m_engine->SetBounds(CVector3f(-1000, -1000, -1000), CVector3f(1000, 1000, 1000));
    // The floor is a static box, as in the plain scene (a tree would be
    // slower for both alike).
    m_entities.emplace_back(new CBenchEntity(CVector3f(400, 1, 400)));
    m_entities.back()->SetPosition(CVector3f(0, -0.5f, 0));
    m_entities.back()->SetMass(0.0f);
    m_engine->CreateBody(m_entities.back().get());
    for (int i = 0; i < count; ++i) {
      m_entities.emplace_back(new CBenchEntity(CVector3f(1, 1, 1)));
      m_entities.back()->SetPosition(PlaceIn(scene, i, count));
      m_entities.back()->SetMass(1.0f);
      m_engine->CreateBody(m_entities.back().get());
      if (scene == EScene::kMoving) m_entities.back()->SetThresholds(0, 0, 1);
    }
  }
  ~CEngineScene() {
    m_entities.clear();
    m_engine->Destroy();
  }
  // After each step the world takes the list of moved bodies, as a frame does.
  void Step() {
    m_engine->Step(10);
    m_engine->TakeMovedEntities();
  }
  int Awake() {
    int awake = 0;
    for (size_t i = 1; i < m_entities.size(); ++i) awake += m_entities[i]->IsActive() ? 1 : 0;
    return awake;
  }

 private:
  CPhysicsEngine* m_engine;
  std::vector<std::unique_ptr<CBenchEntity>> m_entities;
};

// The same scene made with Bullet alone.
class CPlainScene {
 public:
  CPlainScene(int count, EScene scene, EBulletSettings settings)
      : m_dispatcher(&m_configuration),
        m_world(&m_dispatcher, &m_broadphase, &m_solver, &m_configuration),
        m_floorShape(btVector3(200, 0.5f, 200)),
        m_boxShape(btVector3(0.5f, 0.5f, 0.5f)) {
    m_world.setGravity(btVector3(0, -9.8f, 0));
    UseSettings(settings, m_configuration, m_dispatcher, m_world);
    if (settings == EBulletSettings::kLibrary) {
      m_floorShape.initializePolyhedralFeatures();
      m_boxShape.initializePolyhedralFeatures();
    }
    btRigidBody::btRigidBodyConstructionInfo floor(0, nullptr, &m_floorShape);
    floor.m_startWorldTransform.setOrigin(btVector3(0, -0.5f, 0));
    m_bodies.emplace_back(new btRigidBody(floor));
    m_world.addRigidBody(m_bodies.back().get());
    btVector3 inertia;
    m_boxShape.calculateLocalInertia(1.0f, inertia);
    for (int i = 0; i < count; ++i) {
      btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &m_boxShape, inertia);
      const CVector3f p = PlaceIn(scene, i, count);
      info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
      m_bodies.emplace_back(new btRigidBody(info));
      if (scene == EScene::kMoving) m_bodies.back()->setActivationState(DISABLE_DEACTIVATION);
      UseContinuousCollision(settings, *m_bodies.back(), 0.5f);
      m_world.addRigidBody(m_bodies.back().get());
    }
  }
  ~CPlainScene() {
    for (auto& body : m_bodies) m_world.removeRigidBody(body.get());
  }
  void Step() { StepLikeTheLibrary(m_world, 0.01f); }
  int Awake() {
    int awake = 0;
    for (size_t i = 1; i < m_bodies.size(); ++i) awake += m_bodies[i]->isActive() ? 1 : 0;
    return awake;
  }

 private:
  btDefaultCollisionConfiguration m_configuration;
  btCollisionDispatcher m_dispatcher;
  btDbvtBroadphase m_broadphase;
  btSequentialImpulseConstraintSolver m_solver;
  btDiscreteDynamicsWorld m_world;
  btBoxShape m_floorShape, m_boxShape;
  std::vector<std::unique_ptr<btRigidBody>> m_bodies;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Bullet's bodies sleep after as long calm as the library's do (its
// thresholds are the library's already); set for the rows of bodies that may
// sleep.
class CLibrarySleepTime {
 public:
  CLibrarySleepTime() : m_saved(gDeactivationTime) { gDeactivationTime = kDefaultFreezeTime; }
  ~CLibrarySleepTime() { gDeactivationTime = m_saved; }

 private:
  btScalar m_saved;
};

// A figure for each side of the comparison: the engine, and Bullet with each
// of its settings.
struct PerSide {
  double engine = 0, library = 0, defaults = 0;
};

// The three scenes live at once and are stepped in turns, one step each, so
// that the load of a shared machine falls on all alike; each one's cost is
// the median of its steps. Resting scenes are first stepped until every box
// of each sleeps.
PerSide StepCosts(int count, EScene scene, int steps) {
  const CLibrarySleepTime sleepTime;
  CEngineScene ours(count, scene);
  CPlainScene library(count, scene, EBulletSettings::kLibrary);
  CPlainScene defaults(count, scene, EBulletSettings::kDefault);
  if (scene == EScene::kResting) {
    auto awake = [&] { return ours.Awake() + library.Awake() + defaults.Awake(); };
    for (int s = 0; s < 1000 && awake() > 0; ++s) {
      ours.Step();
      library.Step();
      defaults.Step();
    }
    if (awake() > 0)
      std::printf("(not all asleep: engine %d, bullet %d and %d awake)\n", ours.Awake(), library.Awake(),
                  defaults.Awake());
  }
  std::vector<double> engineSteps, librarySteps, defaultSteps;
  for (int s = 0; s < steps; ++s) {
    auto start = std::chrono::steady_clock::now();
    ours.Step();
    engineSteps.push_back(Seconds(start));
    start = std::chrono::steady_clock::now();
    library.Step();
    librarySteps.push_back(Seconds(start));
    start = std::chrono::steady_clock::now();
    defaults.Step();
    defaultSteps.push_back(Seconds(start));
  }
  return PerSide{Median(engineSteps), Median(librarySteps), Median(defaultSteps)};
}

// A settling pile: the cost of every step from the drop on, the best of
// `runs` runs of each step, summed; and how many boxes were awake in an
// average step.
struct PileCost {
  PerSide cost;   // seconds
  PerSide awake;  // boxes
};

PileCost SettlingCost(int count, int steps, int runs) {
  const CLibrarySleepTime sleepTime;
  std::vector<PerSide> best(steps, PerSide{1e9, 1e9, 1e9});
  PileCost pile;
  for (int run = 0; run < runs; ++run) {
    CEngineScene ours(count, EScene::kPile);
    CPlainScene library(count, EScene::kPile, EBulletSettings::kLibrary);
    CPlainScene defaults(count, EScene::kPile, EBulletSettings::kDefault);
    for (int s = 0; s < steps; ++s) {
      auto start = std::chrono::steady_clock::now();
      ours.Step();
      best[s].engine = std::min(best[s].engine, Seconds(start));
      start = std::chrono::steady_clock::now();
      library.Step();
      best[s].library = std::min(best[s].library, Seconds(start));
      start = std::chrono::steady_clock::now();
      defaults.Step();
      best[s].defaults = std::min(best[s].defaults, Seconds(start));
      if (run == 0) {
        pile.awake.engine += ours.Awake();
        pile.awake.library += library.Awake();
        pile.awake.defaults += defaults.Awake();
      }
    }
  }
  for (int s = 0; s < steps; ++s) {
    pile.cost.engine += best[s].engine;
    pile.cost.library += best[s].library;
    pile.cost.defaults += best[s].defaults;
  }
  pile.awake.engine /= steps;
  pile.awake.library /= steps;
  pile.awake.defaults /= steps;
  return pile;
}

struct LifeCost {
  double create, destroy;
};

// Making every body, then destroying them in the order they were made.
LifeCost EngineLife(int count) {
  CPhysicsEngine* engine = GetPhysicsEngineInstance();
  engine->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, 100, 0, true);
  std::vector<std::unique_ptr<CBenchEntity>> entities;
  for (int i = 0; i < count; ++i) {
    entities.emplace_back(new CBenchEntity(CVector3f(1, 1, 1)));
    entities.back()->SetPosition(Place(i, count));
    entities.back()->SetMass(1.0f);
  }
  auto start = std::chrono::steady_clock::now();
  for (auto& entity : entities) engine->CreateBody(entity.get());
  LifeCost cost;
  cost.create = Seconds(start);
  start = std::chrono::steady_clock::now();
  for (auto& entity : entities) engine->DestroyBody(entity.get());
  cost.destroy = Seconds(start);
  engine->Destroy();
  return cost;
}

LifeCost PlainLife(int count) {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
  btBoxShape shape(btVector3(0.5f, 0.5f, 0.5f));
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    btVector3 inertia;
    shape.calculateLocalInertia(1.0f, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &shape, inertia);
    const CVector3f p = Place(i, count);
    info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
    bodies.emplace_back(new btRigidBody(info));
    world.addRigidBody(bodies.back().get());
  }
  LifeCost cost;
  cost.create = Seconds(start);
  start = std::chrono::steady_clock::now();
  for (auto& body : bodies) {
    world.removeRigidBody(body.get());
    body.reset();
  }
  cost.destroy = Seconds(start);
  return cost;
}

// Times in ms, the engine's first, each Bullet's with the engine's ratio to it.
void PrintCosts(int bodies, const PerSide& cost, int width) {
  std::printf("%8d %14.*f %14.*f %8.2f %14.*f %8.2f", bodies, width, cost.engine * 1e3, width, cost.library * 1e3,
              cost.engine / cost.library, width, cost.defaults * 1e3, cost.engine / cost.defaults);
}

void PrintCostHeader() {
  std::printf("%8s %14s %14s %8s %14s %8s", "bodies", "engine", "bullet, lib's", "ratio", "bullet, deflt", "ratio");
}

void PrintStepCosts() {
  std::printf("moving boxes, all awake: median ms per step; bullet with the library's settings and at its defaults\n");
  PrintCostHeader();
  std::printf("\n");
  PerSide first;
  for (int count : {100, 1000, 5000}) {
    const PerSide cost = StepCosts(count, EScene::kMoving, count >= 5000 ? 300 : 600);
    if (first.engine == 0) first = cost;
    PrintCosts(count, cost, 4);
    std::printf("   growth from 100: engine %.1fx, bullet %.1fx and %.1fx\n", cost.engine / first.engine,
                cost.library / first.library, cost.defaults / first.defaults);
  }
  std::printf("\nresting boxes, all asleep: median ms per step\n");
  PrintCostHeader();
  std::printf("\n");
  for (int count : {500, 2000, 8000}) {
    PrintCosts(count, StepCosts(count, EScene::kResting, 600), 4);
    std::printf("\n");
  }
  const int pile = 2000, steps = 400;
  std::printf("\nsettling pile of %d boxes: ms for the %d steps from the drop (best of 3 each step)\n", pile, steps);
  PrintCostHeader();
  std::printf(" %24s\n", "awake per step e / b / b");
  const PileCost cost = SettlingCost(pile, steps, 3);
  PrintCosts(pile, cost.cost, 2);
  std::printf(" %10.0f / %.0f / %.0f\n", cost.awake.engine, cost.awake.library, cost.awake.defaults);
}

// N balls in a square grid, flying at 800 units a second through a thin,
// monitored trigger as wide as the grid, which they all cross inside one
// step; without the trigger when `trigger` is false. The cost of the step
// they cross in and of the one after it, whose handlers end their contacts:
// the best of `runs` runs.
double CrowdCost(int count, bool trigger, int runs) {
  CPhysicsEngine* engine = GetPhysicsEngineInstance();
  const CVector3f gravity = CPhysicsEngine::GetGravity();
  CPhysicsEngine::SetGravity(CVector3f());
  double best = 1e9;
  for (int run = 0; run < runs; ++run) {
    engine->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, 100, 0, true);
    engine->SetBounds(CVector3f(-1000, -1000, -1000), CVector3f(1000, 1000, 1000));
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    std::vector<std::unique_ptr<CBenchEntity>> entities;
    if (trigger) {
      entities.emplace_back(new CBenchEntity(CVector3f(1.5f * side + 2, 1.5f * side + 2, 0.2f)));
      CBenchEntity& gate = *entities.back();
      gate.SetId("gate");
      gate.SetMass(5.0f);
      gate.SetCollidable(false);
      engine->CreateBody(&gate);
      gate.MonitorCollisions(true);
    }
    for (int i = 0; i < count; ++i) {
      entities.emplace_back(new CBenchEntity(CVector3f(0.54f, 0.54f, 0.54f)));
      CBenchEntity& ball = *entities.back();
      ball.SetId("ball" + std::to_string(i));
      ball.SetCollisionType(1);
      ball.SetPosition(CVector3f(1.5f * (i % side - side / 2), 1.5f * (i / side - side / 2), -4.5f));
      ball.SetMass(1.0f);
      engine->CreateBody(&ball);
      ball.SetConstantVelocity(CVector3f(0, 0, 800));
    }
    const auto start = std::chrono::steady_clock::now();
    for (int s = 0; s < 2; ++s) {
      engine->Step(10);
      engine->TakeMovedEntities();
    }
    best = std::min(best, Seconds(start));
    entities.clear();
    engine->Destroy();
  }
  CPhysicsEngine::SetGravity(gravity);
  return best;
}

void PrintCrowdCosts() {
  std::printf("\nballs crossing a monitored trigger inside one step: ms for that step and the next\n");
  std::printf("%8s %14s %14s %14s\n", "balls", "with trigger", "without", "trigger's");
  double first = 0;
  for (int count : {1000, 8000}) {
    const double with = CrowdCost(count, true, 5), without = CrowdCost(count, false, 5);
    if (first == 0) first = with - without;
    std::printf("%8d %14.2f %14.2f %14.2f", count, with * 1e3, without * 1e3, (with - without) * 1e3);
    if (count != 1000) std::printf("   growth for %dx the balls: %.1fx", count / 1000, (with - without) / first);
    std::printf("\n");
  }
}

}  // namespace

// With the argument "rest", only the figures of bodies at rest; with
// "steps", only the step costs; with "crowd", only the trigger crossed by a
// crowd; with "mesh", only the bodies on mesh floors; with "slope", only the
// crates stacked on a ramp.
int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  if (only == "rest") {
    PrintRestFigures();
    return 0;
  }
  if (only == "slope") {
    PrintSlopeCreep();
    return 0;
  }
  if (only == "crowd") {
    PrintCrowdCosts();
    return 0;
  }
  if (only == "mesh") {
    PrintMeshFloorCosts();
    return 0;
  }
  PrintStepCosts();
  if (only == "steps") return 0;
  std::printf("\n%8s %14s %14s %8s %14s %14s %8s\n", "bodies", "create ms", "bullet ms", "ratio", "destroy ms",
              "bullet ms", "ratio");
  LifeCost firstOurs{0, 0}, firstBullet{0, 0};
  const int smaller = 2000, larger = 10000;
  for (int count : {smaller, larger}) {
    LifeCost ours{1e9, 1e9}, bullet{1e9, 1e9};
    for (int run = 0; run < 5; ++run) {
      const LifeCost p = PlainLife(count), e = EngineLife(count);
      bullet = {std::min(bullet.create, p.create), std::min(bullet.destroy, p.destroy)};
      ours = {std::min(ours.create, e.create), std::min(ours.destroy, e.destroy)};
    }
    if (firstOurs.create == 0) {
      firstOurs = ours;
      firstBullet = bullet;
    }
    std::printf("%8d %14.2f %14.2f %8.2f %14.2f %14.2f %8.2f\n", count, ours.create * 1e3, bullet.create * 1e3,
                ours.create / bullet.create, ours.destroy * 1e3, bullet.destroy * 1e3, ours.destroy / bullet.destroy);
    if (count == larger)
      std::printf("growth for %dx the bodies (linear: %dx): create %.1fx (bullet %.1fx), destroy %.1fx (bullet %.1fx)\n",
                  larger / smaller, larger / smaller, ours.create / firstOurs.create, bullet.create / firstBullet.create,
                  ours.destroy / firstOurs.destroy, bullet.destroy / firstBullet.destroy);
  }
  PrintCrowdCosts();
  PrintMeshFloorCosts();
  PrintRestFigures();
  return 0;
}
