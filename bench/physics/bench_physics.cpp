// Step cost of the physics engine (entities, callbacks, the library layer)
// against Bullet called directly on the same scene in the same run: N boxes
// in columns above a floor, all kept awake, stepped 10 ms at a time, the two
// scenes in turns. Prints the median cost per step of each and their ratio
// for 100, 1,000 and 5,000 bodies; then the cost of making and of destroying N
// bodies at two sizes, against Bullet adding and removing as many, to show
// that both grow linearly; last, how bodies come to rest in both
// (RestFigures.h). Bullet gets the settings the engine's library uses
// (BulletSettings.h).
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
#include "bench/physics/RestFigures.h"
#include "physics/PhysicsEngine.h"

namespace {

CVector3f Place(int i, int count) {
  const int side = 1 + static_cast<int>(std::sqrt(count / 4.0));
  const int column = i % (side * side), layer = i / (side * side);
  return CVector3f(1.5f * (column % side - side / 2), 2.0f + 1.2f * layer, 1.5f * (column / side - side / 2));
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The engine's scene: the floor and N boxes as entities with bodies.
class CEngineScene {
 public:
  explicit CEngineScene(int count) : m_engine(GetPhysicsEngineInstance()) {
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
      m_entities.back()->SetPosition(Place(i, count));
      m_entities.back()->SetMass(1.0f);
      m_engine->CreateBody(m_entities.back().get());
      m_entities.back()->SetThresholds(0, 0, 1);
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

 private:
  CPhysicsEngine* m_engine;
  std::vector<std::unique_ptr<CBenchEntity>> m_entities;
};

// The same scene made with Bullet alone.
class CPlainScene {
 public:
  explicit CPlainScene(int count)
      : m_dispatcher(&UseMultipointContacts(m_configuration)),
        m_world(&m_dispatcher, &m_broadphase, &m_solver, &m_configuration),
        m_floorShape(btVector3(200, 0.5f, 200)),
        m_boxShape(btVector3(0.5f, 0.5f, 0.5f)) {
    m_world.setGravity(btVector3(0, -9.8f, 0));
    UseLibrarySettings(m_world);
    m_floorShape.initializePolyhedralFeatures();
    m_boxShape.initializePolyhedralFeatures();
    btRigidBody::btRigidBodyConstructionInfo floor(0, nullptr, &m_floorShape);
    floor.m_startWorldTransform.setOrigin(btVector3(0, -0.5f, 0));
    m_bodies.emplace_back(new btRigidBody(floor));
    m_world.addRigidBody(m_bodies.back().get());
    btVector3 inertia;
    m_boxShape.calculateLocalInertia(1.0f, inertia);
    for (int i = 0; i < count; ++i) {
      btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &m_boxShape, inertia);
      const CVector3f p = Place(i, count);
      info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
      m_bodies.emplace_back(new btRigidBody(info));
      m_bodies.back()->setActivationState(DISABLE_DEACTIVATION);
      UseContinuousCollision(*m_bodies.back(), 0.5f);
      m_world.addRigidBody(m_bodies.back().get());
    }
  }
  ~CPlainScene() {
    for (auto& body : m_bodies) m_world.removeRigidBody(body.get());
  }
  void Step() { StepLikeTheLibrary(m_world, 0.01f); }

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

// Both scenes live at once and are stepped in turns, one step each, so that
// the load of a shared machine falls on both alike; each side's cost is the
// median of its steps.
void StepCosts(int count, int steps, double& engine, double& plain) {
  CEngineScene ours(count);
  CPlainScene bullet(count);
  std::vector<double> engineSteps, plainSteps;
  for (int s = 0; s < steps; ++s) {
    auto start = std::chrono::steady_clock::now();
    ours.Step();
    engineSteps.push_back(Seconds(start));
    start = std::chrono::steady_clock::now();
    bullet.Step();
    plainSteps.push_back(Seconds(start));
  }
  engine = Median(engineSteps);
  plain = Median(plainSteps);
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

}  // namespace

// With the argument "rest", only the figures of bodies at rest.
int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "rest") {
    PrintRestFigures();
    return 0;
  }
  std::printf("%8s %14s %14s %8s\n", "bodies", "engine ms", "bullet ms", "ratio");
  double firstEngine = 0, firstPlain = 0;
  for (int count : {100, 1000, 5000}) {
    double engine = 0, plain = 0;
    StepCosts(count, count >= 5000 ? 300 : 600, engine, plain);
    if (firstEngine == 0) {
      firstEngine = engine;
      firstPlain = plain;
    }
    std::printf("%8d %14.4f %14.4f %8.2f   growth from 100: engine %.1fx, bullet %.1fx\n", count, engine * 1e3,
                plain * 1e3, engine / plain, engine / firstEngine, plain / firstPlain);
  }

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
  PrintRestFigures();
  return 0;
}
