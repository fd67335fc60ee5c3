#include "bench/physics/RestFigures.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "bench/physics/BenchEntity.h"
#include "bench/physics/BulletSettings.h"
#include "physics/PhysicsEngine.h"
#include "physics/library/Newton.h"

namespace {

const float kFriction = 0.5f;
const float kBoxHalf = 0.5f;
const float kFloorHalf = 10.0f;

// A 20 x 20 square at height 0 as two triangles; its diagonal runs from
// (-10, -10) to (10, 10).
std::vector<CVector3f> TwoTriangleFloor() {
  const float h = kFloorHalf;
  return {CVector3f(-h, 0, -h), CVector3f(-h, 0, h), CVector3f(h, 0, h),
          CVector3f(-h, 0, -h), CVector3f(h, 0, h),  CVector3f(h, 0, -h)};
}

// A 20 x 1 x 20 box whose top is at height 0, as twelve triangles.
std::vector<CVector3f> BoxFloor() {
  const float h = kFloorHalf;
  auto corner = [&](int i) { return CVector3f((i & 4) ? h : -h, (i & 2) ? 0.0f : -1.0f, (i & 1) ? h : -h); };
  static const int kTriangles[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                        {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
  std::vector<CVector3f> triangles;
  for (const auto& t : kTriangles)
    for (int k = 0; k < 3; ++k) triangles.push_back(corner(t[k]));
  return triangles;
}

// A box body: its centre, its size and its mass; one kept awake never sleeps.
struct CBoxBody {
  CVector3f position;
  CVector3f size{1, 1, 1};
  float mass = 1;
  bool keptAwake = false;
  // Degrees about y.
  float turn = 0;
  // Degrees about z, after the turn about y.
  float tilt = 0;
};

// One side of the comparison: a floor of triangles and boxes.
class CRestWorld {
 public:
  virtual ~CRestWorld() = default;
  virtual void AddFloor(const std::vector<CVector3f>& triangles) = 0;
  virtual void AddBox(const CBoxBody& box) = 0;
  void AddBox(const CVector3f& position) { AddBox(CBoxBody{position}); }
  virtual void Step(unsigned milliseconds) = 0;
  // Row vectors, translation last.
  virtual void Matrix(size_t box, float* matrix) = 0;
  virtual bool Asleep(size_t box) = 0;
};

// `friction`: the static friction of every pair, and the dynamic one.
class CEngineRestWorld : public CRestWorld {
 public:
  explicit CEngineRestWorld(unsigned rate, float staticFriction = kFriction, float dynamicFriction = kFriction)
      : m_engine(GetPhysicsEngineInstance()) {
    CPhysicsEngine::SetGravity(CVector3f(0, -9.8f, 0));
    m_engine->Init(0, 0, staticFriction, dynamicFriction, 0.0f, 0.0f, 1000.0f, false, rate, 0, true);
    m_engine->SetBounds(CVector3f(-1000, -1000, -1000), CVector3f(1000, 1000, 1000));
  }
  ~CEngineRestWorld() override {
    m_floors.clear();
    m_boxes.clear();
    m_engine->Destroy();
  }
  void AddFloor(const std::vector<CVector3f>& triangles) override {
    m_floors.emplace_back(new CBenchEntity(CVector3f(2 * kFloorHalf, 1, 2 * kFloorHalf), triangles));
    m_floors.back()->SetMass(1000.0f);
    m_engine->CreateBody(m_floors.back().get());
  }
  using CRestWorld::AddBox;
  void AddBox(const CBoxBody& box) override {
    m_boxes.emplace_back(new CBenchEntity(box.size));
    m_boxes.back()->SetPosition(box.position);
    m_boxes.back()->SetRotation(CVector3f(0, box.turn, box.tilt));
    m_boxes.back()->SetMass(box.mass);
    m_engine->CreateBody(m_boxes.back().get());
    if (box.keptAwake) m_boxes.back()->SetThresholds(0.001f, 0.001f, 1000000);
  }
  void Step(unsigned milliseconds) override {
    m_engine->Step(milliseconds);
    m_engine->TakeMovedEntities();
  }
  void Matrix(size_t box, float* matrix) override { NewtonBodyGetMatrix(m_boxes[box]->GetBody(), matrix); }
  bool Asleep(size_t box) override { return !m_boxes[box]->IsActive(); }

 private:
  CPhysicsEngine* m_engine;
  std::vector<std::unique_ptr<CBenchEntity>> m_floors, m_boxes;
};

// Bullet's own sleeping and gravity; each body's friction is the square root
// of the engine's static friction, since Bullet takes the product of the two.
class CBulletRestWorld : public CRestWorld {
 public:
  // `sleeps`: Bullet's own sleeping; without it, every box is kept awake.
  explicit CBulletRestWorld(EBulletSettings settings, bool sleeps = true, float friction = kFriction)
      : m_settings(settings),
        m_sleeps(sleeps),
        m_friction(std::sqrt(friction)),
        m_dispatcher(&m_configuration),
        m_world(&m_dispatcher, &m_broadphase, &m_solver, &m_configuration) {
    m_world.setGravity(btVector3(0, -9.8f, 0));
    UseSettings(settings, m_configuration, m_dispatcher, m_world);
  }
  ~CBulletRestWorld() override {
    for (auto& body : m_bodies) m_world.removeRigidBody(body.get());
  }
  void AddFloor(const std::vector<CVector3f>& triangles) override {
    m_meshes.emplace_back(new btTriangleMesh);
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
      m_meshes.back()->addTriangle(Vec(triangles[i]), Vec(triangles[i + 1]), Vec(triangles[i + 2]));
    btBvhTriangleMeshShape* shape = new btBvhTriangleMeshShape(m_meshes.back().get(), true, true);
    m_shapes.emplace_back(shape);
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape);
    info.m_friction = m_friction;
    Add(info);
  }
  using CRestWorld::AddBox;
  void AddBox(const CBoxBody& box) override {
    const btVector3 half = Vec(box.size) * 0.5f;
    btBoxShape* shape = nullptr;
    for (const auto& made : m_boxShapes)
      if (made->getHalfExtentsWithMargin() == half) shape = made.get();
    if (!shape) {
      m_boxShapes.emplace_back(new btBoxShape(half));
      shape = m_boxShapes.back().get();
      if (m_settings == EBulletSettings::kLibrary) shape->initializePolyhedralFeatures();
    }
    btVector3 inertia;
    shape->calculateLocalInertia(box.mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(box.mass, nullptr, shape, inertia);
    info.m_startWorldTransform.setOrigin(Vec(box.position));
    info.m_startWorldTransform.setRotation(btQuaternion(btVector3(0, 0, 1), box.tilt * SIMD_RADS_PER_DEG) *
                                           btQuaternion(btVector3(0, 1, 0), box.turn * SIMD_RADS_PER_DEG));
    info.m_friction = m_friction;
    UseContinuousCollision(m_settings, Add(info), std::min(half.x(), std::min(half.y(), half.z())));
    if (!m_sleeps || box.keptAwake) m_bodies.back()->setActivationState(DISABLE_DEACTIVATION);
    m_boxes.push_back(m_bodies.back().get());
  }
  void Step(unsigned milliseconds) override { StepLikeTheLibrary(m_world, static_cast<float>(milliseconds) * 0.001f); }
  void Matrix(size_t box, float* matrix) override { m_boxes[box]->getWorldTransform().getOpenGLMatrix(matrix); }
  bool Asleep(size_t box) override { return m_boxes[box]->getActivationState() == ISLAND_SLEEPING; }

 private:
  static btVector3 Vec(const CVector3f& v) { return btVector3(v.x, v.y, v.z); }
  btRigidBody& Add(btRigidBody::btRigidBodyConstructionInfo& info) {
    info.m_restitution = 0.0f;
    m_bodies.emplace_back(new btRigidBody(info));
    m_world.addRigidBody(m_bodies.back().get());
    return *m_bodies.back();
  }

  EBulletSettings m_settings;
  bool m_sleeps;
  btScalar m_friction;
  btDefaultCollisionConfiguration m_configuration;
  btCollisionDispatcher m_dispatcher;
  btDbvtBroadphase m_broadphase;
  btSequentialImpulseConstraintSolver m_solver;
  btDiscreteDynamicsWorld m_world;
  std::vector<std::unique_ptr<btBoxShape>> m_boxShapes;
  std::vector<std::unique_ptr<btTriangleMesh>> m_meshes;
  std::vector<std::unique_ptr<btCollisionShape>> m_shapes;
  std::vector<std::unique_ptr<btRigidBody>> m_bodies;
  std::vector<btRigidBody*> m_boxes;
};

// The worst box: how far its centre rests from its true height, how far it
// slid from where it was dropped, and the angle it turned by, in degrees.
struct CRest {
  float height = 0, slide = 0, turn = 0;
};

CRest Measure(CRestWorld& world, const std::vector<CVector3f>& dropped, float restHeight) {
  CRest worst;
  for (size_t i = 0; i < dropped.size(); ++i) {
    float m[16];
    world.Matrix(i, m);
    const float cosine = std::max(-1.0f, std::min(1.0f, (m[0] + m[5] + m[10] - 1.0f) * 0.5f));
    worst.height = std::max(worst.height, std::fabs(m[13] - restHeight));
    worst.slide = std::max(worst.slide, std::hypot(m[12] - dropped[i].x, m[14] - dropped[i].z));
    worst.turn = std::max(worst.turn, std::acos(cosine) * 57.29578f);
  }
  return worst;
}

void Run(CRestWorld& world, unsigned milliseconds, float seconds) {
  const int steps = static_cast<int>(std::ceil(seconds * 1000.0f / static_cast<float>(milliseconds)));
  for (int s = 0; s < steps; ++s) world.Step(milliseconds);
}

// Five boxes dropped flat from a height of about 3, one centred on the
// floor's diagonal, four off it; 4 s of simulated time.
const std::vector<CVector3f> kDropped = {CVector3f(-6, 3, -3), CVector3f(-3, 3, -1.5f), CVector3f(0, 3, 0),
                                         CVector3f(3, 3.2f, -4), CVector3f(6, 3.4f, 2)};
// A box whose footprint lies across the diagonal off its centre.
const std::vector<CVector3f> kAcross = {CVector3f(3, 3, 3.4f)};

CRest Drop(CRestWorld& world, const std::vector<CVector3f>& floor, unsigned milliseconds,
          const std::vector<CVector3f>& dropped = kDropped) {
  world.AddFloor(floor);
  for (const CVector3f& p : dropped) world.AddBox(p);
  Run(world, milliseconds, 4.0f);
  return Measure(world, dropped, kBoxHalf);
}

// From 100 m at 10 updates a second: 8 s of simulated time.
CRest Fall(CRestWorld& world, const std::vector<CVector3f>& floor) {
  const std::vector<CVector3f> dropped = {CVector3f(1, 100, 2)};
  world.AddFloor(floor);
  world.AddBox(dropped[0]);
  Run(world, 100, 8.0f);
  return Measure(world, dropped, kBoxHalf);
}

// 64 crates, eight columns of eight on a 4 x 2 grid with gaps between them,
// every second layer shifted a little: the simulated seconds until every
// crate sleeps (at most 10), and how many rest off the floor.
void Pile(CRestWorld& world, unsigned milliseconds, float& settled, int& off) {
  world.AddFloor(TwoTriangleFloor());
  for (int layer = 0; layer < 8; ++layer)
    for (int column = 0; column < 8; ++column)
      world.AddBox(CVector3f(1.2f * (column % 4) - 1.8f + (layer % 2) * 0.1f, 1.0f + 1.2f * layer,
                             1.2f * (column / 4) - 0.6f));
  settled = -1;
  for (int step = 1; step * milliseconds <= 10000; ++step) {
    world.Step(milliseconds);
    bool all = true;
    for (size_t i = 0; i < 64 && all; ++i) all = world.Asleep(i);
    if (all) {
      settled = static_cast<float>(step * milliseconds) * 0.001f;
      break;
    }
  }
  off = 0;
  for (size_t i = 0; i < 64; ++i) {
    float m[16];
    world.Matrix(i, m);
    if (m[13] < 0 || std::fabs(m[12]) > kFloorHalf || std::fabs(m[14]) > kFloorHalf) ++off;


  }
}

// Stacks kept awake on a box-shaped floor, with the friction of crates (0.8
// while still, 0.6 sliding): a column of ten unit crates of mass 2, one of
// eight whose every other crate is turned 45 degrees about y, and a tower of 17 levels of three planks (3 x 0.5 x 1, mass 1.5), each level
// across the one below, a little apart. What is measured is how far the
// top moved, the worst of the bodies for the tower.
enum class EStack { kColumn, kTurnedColumn, kTower };

std::vector<CBoxBody> StackOf(EStack stack) {
  std::vector<CBoxBody> bodies;
  if (stack == EStack::kColumn) {
    for (int level = 0; level < 10; ++level)
      bodies.push_back(CBoxBody{CVector3f(0, 0.5f + level, 0), CVector3f(1, 1, 1), 2.0f, true});
    return bodies;
  }
  if (stack == EStack::kTurnedColumn) {
    for (int level = 0; level < 8; ++level)
      bodies.push_back(CBoxBody{CVector3f(0, 0.5f + level, 0), CVector3f(1, 1, 1), 2.0f, true, 45.0f * (level % 2)});
    return bodies;
  }
  for (int level = 0; level < 17; ++level)
    for (int k = -1; k <= 1; ++k) {
      const bool alongX = level % 2 == 0;
      bodies.push_back(CBoxBody{alongX ? CVector3f(0, 0.25f + 0.5f * level, 1.05f * k)
                                       : CVector3f(1.05f * k, 0.25f + 0.5f * level, 0),
                                alongX ? CVector3f(3, 0.5f, 1) : CVector3f(1, 0.5f, 3), 1.5f, true});
    }
  return bodies;
}

float Standing(CRestWorld& world, EStack stack, unsigned milliseconds, float seconds) {
  const std::vector<CBoxBody> bodies = StackOf(stack);
  world.AddFloor(BoxFloor());
  for (const CBoxBody& body : bodies) world.AddBox(body);
  Run(world, milliseconds, seconds);
  float worst = 0;
  for (size_t i = 0; i < bodies.size(); ++i) {
    float m[16];
    world.Matrix(i, m);
    const CVector3f& p = bodies[i].position;
    worst = std::max(worst, std::sqrt((m[12] - p.x) * (m[12] - p.x) + (m[13] - p.y) * (m[13] - p.y) +
                                      (m[14] - p.z) * (m[14] - p.z)));
  }
  return worst;
}

// A ramp turned `degrees` about z: a box 80 x 1 x 10 whose top face passes
// through the origin, as twelve triangles.
std::vector<CVector3f> Ramp(float degrees) {
  const float a = degrees * SIMD_RADS_PER_DEG, c = std::cos(a), s = std::sin(a);
  std::vector<CVector3f> triangles = BoxFloor();
  for (CVector3f& v : triangles) {
    const float x = v.x * 4.0f, y = v.y, z = v.z * 0.5f;
    v = CVector3f(c * x - s * y, s * x + c * y, z);
  }
  return triangles;
}

// Crates 1 x 0.4 x 1 of mass 1 stacked at the middle of the ramp, kept
// awake, friction 1.2 tan of its angle: how far the crate that moved most
// crept.
float SlopeCreep(CRestWorld& world, int crates, float degrees, unsigned milliseconds, float seconds) {
  const float a = degrees * SIMD_RADS_PER_DEG;
  world.AddFloor(Ramp(degrees));
  std::vector<CVector3f> start;
  for (int i = 0; i < crates; ++i) {
    const float h = 0.2005f + 0.4005f * static_cast<float>(i);
    start.push_back(CVector3f(-h * std::sin(a), h * std::cos(a), 0));
    CBoxBody crate{start.back(), CVector3f(1, 0.4f, 1), 1.0f, true};
    crate.tilt = degrees;
    world.AddBox(crate);
  }
  Run(world, milliseconds, seconds);
  float worst = 0;
  for (size_t i = 0; i < start.size(); ++i) {
    float m[16];
    world.Matrix(i, m);
    const CVector3f& p = start[i];
    worst = std::max(worst, std::sqrt((m[12] - p.x) * (m[12] - p.x) + (m[13] - p.y) * (m[13] - p.y) +
                                      (m[14] - p.z) * (m[14] - p.z)));
  }
  return worst;
}

void PrintRest(const CRest& rest) { std::printf("  %7.4f / %6.3f / %6.2f", rest.height, rest.slide, rest.turn); }

}  // namespace

void PrintRestFigures() {
  std::printf("\nrest after a drop: height error / slide / turn in degrees, the worst of five boxes\n");
  std::printf("%-6s %6s %6s   %-28s %-28s %-28s\n", "floor", "rate", "ms", "engine", NameOf(EBulletSettings::kLibrary),
              NameOf(EBulletSettings::kDefault));
  struct Row {
    unsigned rate, milliseconds;
  };
  // The four rates' own periods, then updates a script may ask for.
  const Row rows[] = {{10, 100}, {30, 33}, {60, 16}, {100, 10}, {60, 7}, {60, 45}, {60, 250}};
  auto compare = [](const char* label, const std::function<CRest(CRestWorld&)>& measure, unsigned rate) {
    CEngineRestWorld ours(rate);
    CBulletRestWorld library(EBulletSettings::kLibrary), defaults(EBulletSettings::kDefault);
    std::printf("%s", label);
    PrintRest(measure(ours));
    PrintRest(measure(library));
    PrintRest(measure(defaults));
    std::printf("\n");
  };
  char label[64];
  for (int floor = 0; floor < 2; ++floor) {
    const std::vector<CVector3f> triangles = floor == 0 ? TwoTriangleFloor() : BoxFloor();
    for (const Row& row : rows) {
      std::snprintf(label, sizeof(label), "%-6s %6u %6u ", floor == 0 ? "mesh" : "box", row.rate, row.milliseconds);
      compare(label, [&](CRestWorld& world) { return Drop(world, triangles, row.milliseconds); }, row.rate);
    }
  }
  std::printf("\na box across the two triangles' shared edge, off its centre\n");
  for (const Row& row : rows) {
    std::snprintf(label, sizeof(label), "%-6s %6u %6u ", "mesh", row.rate, row.milliseconds);
    compare(label, [&](CRestWorld& world) { return Drop(world, TwoTriangleFloor(), row.milliseconds, kAcross); },
            row.rate);
  }
  std::printf("\nfall from 100 m at rate 10: height error / slide / turn\n");
  for (int floor = 0; floor < 2; ++floor) {
    const std::vector<CVector3f> triangles = floor == 0 ? TwoTriangleFloor() : BoxFloor();
    std::snprintf(label, sizeof(label), "%-6s %13s", floor == 0 ? "mesh" : "box", "");
    compare(label, [&](CRestWorld& world) { return Fall(world, triangles); }, 10);
  }

  std::printf("\npile of 64 crates at rate 60: seconds until all sleep (-1: not in 10 s), crates off the floor\n");
  float settled;
  int off;
  {
    CEngineRestWorld ours(60);
    Pile(ours, 16, settled, off);
    std::printf("engine %.3f s, %d off", settled, off);
  }
  for (EBulletSettings settings : {EBulletSettings::kLibrary, EBulletSettings::kDefault}) {
    CBulletRestWorld bullet(settings);
    Pile(bullet, 16, settled, off);
    std::printf("; %s %.3f s, %d off", NameOf(settings), settled, off);
  }
  // Bullet again with its boxes kept awake: whether the pile stands without
  // being put to sleep.
  {
    CBulletRestWorld bullet(EBulletSettings::kLibrary, false);
    Pile(bullet, 16, settled, off);
    std::printf("; %s never sleeping: %d off\n", NameOf(EBulletSettings::kLibrary), off);
  }

  std::printf("\nstacks kept awake for 60 s: how far the top moved (the worst body of the tower)\n");
  std::printf("%-8s %6s %10s %18s %18s\n", "stack", "rate", "engine", NameOf(EBulletSettings::kLibrary),
              NameOf(EBulletSettings::kDefault));
  const float kCrate = 0.8f, kCrateSliding = 0.6f;
  struct StackRow {
    EStack stack;
    unsigned rate;
  };
  for (const StackRow& row : {StackRow{EStack::kColumn, 60}, StackRow{EStack::kColumn, 100},
                              StackRow{EStack::kColumn, 1000}, StackRow{EStack::kTurnedColumn, 60},
                              StackRow{EStack::kTurnedColumn, 100}, StackRow{EStack::kTurnedColumn, 1000},
                              StackRow{EStack::kTower, 60},
                              StackRow{EStack::kTower, 100}}) {
    const unsigned milliseconds = 1000 / row.rate;
    CEngineRestWorld ours(row.rate, kCrate, kCrateSliding);
    CBulletRestWorld library(EBulletSettings::kLibrary, true, kCrate), defaults(EBulletSettings::kDefault, true, kCrate);
    const char* name = row.stack == EStack::kColumn ? "column" : row.stack == EStack::kTurnedColumn ? "turned" : "tower";
    std::printf("%-8s %6u %10.3f %18.3f %18.3f\n", name, row.rate,
                Standing(ours, row.stack, milliseconds, 60), Standing(library, row.stack, milliseconds, 60),
                Standing(defaults, row.stack, milliseconds, 60));
  }

  PrintSlopeCreep();
}

void PrintSlopeCreep() {
  std::printf("\ncrates stacked on a ramp, friction 1.2 tan of its angle, kept awake for 20 s: how far one crept\n");
  std::printf("%-6s %6s %6s %10s %18s %18s\n", "crates", "degree", "rate", "engine", NameOf(EBulletSettings::kLibrary),
              NameOf(EBulletSettings::kDefault));
  struct SlopeRow {
    int crates;
    float degrees;
  };
  for (const SlopeRow& slope : {SlopeRow{1, 30}, SlopeRow{2, 30}, SlopeRow{3, 30}, SlopeRow{3, 5}})
    for (unsigned rate : {30u, 60u, 100u, 1000u}) {
      const float mu = 1.2f * std::tan(slope.degrees * SIMD_RADS_PER_DEG);
      const unsigned milliseconds = 1000 / rate;
      CEngineRestWorld ours(rate, mu, mu);
      CBulletRestWorld library(EBulletSettings::kLibrary, true, mu), defaults(EBulletSettings::kDefault, true, mu);
      std::printf("%-6d %6.0f %6u %10.4f %18.4f %18.4f\n", slope.crates, slope.degrees, rate,
                  SlopeCreep(ours, slope.crates, slope.degrees, milliseconds, 20),
                  SlopeCreep(library, slope.crates, slope.degrees, milliseconds, 20),
                  SlopeCreep(defaults, slope.crates, slope.degrees, milliseconds, 20));
    }
}
