#include "bench/physics/MeshFloorCosts.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/physics/BenchEntity.h"
#include "bench/physics/BulletSettings.h"
#include "physics/PhysicsEngine.h"

namespace {

// A square grid of `cells` x `cells` quads of `size` each, centred on the
// origin, at the height `height` gives each corner: two triangles a quad.
template <class Height>
std::vector<CVector3f> GridFloor(int cells, float size, Height height) {
  std::vector<CVector3f> triangles;
  const float half = 0.5f * cells * size;
  auto corner = [&](int i, int j) {
    const float x = i * size - half, z = j * size - half;
    return CVector3f(x, height(x, z), z);
  };
  for (int i = 0; i < cells; ++i)
    for (int j = 0; j < cells; ++j) {
      const CVector3f a = corner(i, j), b = corner(i, j + 1), c = corner(i + 1, j + 1), d = corner(i + 1, j);
      for (const CVector3f& p : {a, b, c, a, c, d}) triangles.push_back(p);
    }
  return triangles;
}

// A scene on a mesh floor: its triangles, and bodies of one shape (boxes of
// 1 or balls of radius 0.5) dropped in columns above it, all kept awake.
struct CMeshScene {
  std::vector<CVector3f> floor;
  bool balls = false;
  std::vector<CVector3f> bodies;
};

// Columns of bodies 1.5 apart on a square grid, `high` bodies high from
// `bottom` up, 1.2 apart.
std::vector<CVector3f> Columns(int count, int high, float bottom) {
  const int side = static_cast<int>(std::ceil(std::sqrt(count / static_cast<double>(high))));
  std::vector<CVector3f> places;
  for (int i = 0; i < count; ++i) {
    const int column = i % (side * side), layer = i / (side * side);
    places.emplace_back(1.5f * (column % side - side / 2), bottom + 1.2f * layer, 1.5f * (column / side - side / 2));
  }
  return places;
}

// 1,000 unit boxes falling onto a flat floor of 10 x 10 quads of 4.
CMeshScene BoxesOnAFlatMesh() {
  return CMeshScene{GridFloor(10, 4.0f, [](float, float) { return 0.0f; }), false, Columns(1000, 4, 2.0f)};
}

// 500 balls falling into a bowl of 30 x 30 quads of 1.5, a paraboloid
// rising 0.02 for each square unit off its middle.
CMeshScene BallsInABowl() {
  return CMeshScene{GridFloor(30, 1.5f, [](float x, float z) { return 0.02f * (x * x + z * z); }), true,
                    Columns(500, 4, 3.0f)};
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class CEngineMeshScene {
 public:
  explicit CEngineMeshScene(const CMeshScene& scene) : m_engine(GetPhysicsEngineInstance()) {
    m_engine->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, 100, 0, true);
    m_engine->SetBounds(CVector3f(-1000, -1000, -1000), CVector3f(1000, 1000, 1000));
    m_entities.emplace_back(new CBenchEntity(CVector3f(60, 1, 60), scene.floor));
    m_entities.back()->SetMass(1000.0f);
    m_engine->CreateBody(m_entities.back().get());
    for (const CVector3f& place : scene.bodies) {
      m_entities.emplace_back(new CBenchEntity(CVector3f(1, 1, 1)));
      CBenchEntity& body = *m_entities.back();
      if (scene.balls) body.SetCollisionType(1);
      body.SetPosition(place);
      body.SetMass(1.0f);
      m_engine->CreateBody(&body);
      body.SetThresholds(0, 0, 1);
    }
  }
  ~CEngineMeshScene() {
    m_entities.clear();
    m_engine->Destroy();
  }
  void Step() {
    m_engine->Step(10);
    m_engine->TakeMovedEntities();
  }

 private:
  CPhysicsEngine* m_engine;
  std::vector<std::unique_ptr<CBenchEntity>> m_entities;
};

// Bullet's own handling of a mesh's inner edges: the points it adds on the
// tree are turned to the faces' normals where they lean over an edge two
// triangles share.
bool AdjustInternalEdge(btManifoldPoint& point, const btCollisionObjectWrapper* object0, int part0, int index0,
                        const btCollisionObjectWrapper* object1, int part1, int index1) {
  if (object0->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
    btAdjustInternalEdgeContacts(point, object0, object1, part0, index0);
  else
    btAdjustInternalEdgeContacts(point, object1, object0, part1, index1);
  return false;
}

// Bullet called directly with the library's settings, given the same
// triangles and its own handling of their seams, which the library does
// for itself.
class CBulletMeshScene {
 public:
  explicit CBulletMeshScene(const CMeshScene& scene)
      : m_dispatcher(&m_configuration),
        m_world(&m_dispatcher, &m_broadphase, &m_solver, &m_configuration),
        m_box(btVector3(0.5f, 0.5f, 0.5f)),
        m_ball(0.5f) {
    m_world.setGravity(btVector3(0, -9.8f, 0));
    UseSettings(EBulletSettings::kLibrary, m_configuration, m_dispatcher, m_world);
    m_box.initializePolyhedralFeatures();
    for (size_t i = 0; i + 2 < scene.floor.size(); i += 3)
      m_mesh.addTriangle(Vec(scene.floor[i]), Vec(scene.floor[i + 1]), Vec(scene.floor[i + 2]));
    m_floorShape.reset(new btBvhTriangleMeshShape(&m_mesh, true, true));
    btGenerateInternalEdgeInfo(m_floorShape.get(), &m_edges);
    btRigidBody::btRigidBodyConstructionInfo floor(0, nullptr, m_floorShape.get());
    m_bodies.emplace_back(new btRigidBody(floor));
    m_bodies.back()->setCollisionFlags(m_bodies.back()->getCollisionFlags() |
                                       btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    m_world.addRigidBody(m_bodies.back().get());
    btConvexShape& shape = scene.balls ? static_cast<btConvexShape&>(m_ball) : m_box;
    btVector3 inertia;
    shape.calculateLocalInertia(1.0f, inertia);
    for (const CVector3f& place : scene.bodies) {
      btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &shape, inertia);
      info.m_startWorldTransform.setOrigin(Vec(place));
      m_bodies.emplace_back(new btRigidBody(info));
      m_bodies.back()->setActivationState(DISABLE_DEACTIVATION);
      UseContinuousCollision(EBulletSettings::kLibrary, *m_bodies.back(), 0.5f);
      m_world.addRigidBody(m_bodies.back().get());
    }
  }
  ~CBulletMeshScene() {
    for (auto& body : m_bodies) m_world.removeRigidBody(body.get());
  }
  // The callback for added points is one for the process: the engine's
  // world has its own in place between these steps.
  void Step() {
    const ContactAddedCallback engines = gContactAddedCallback;
    gContactAddedCallback = &AdjustInternalEdge;
    StepLikeTheLibrary(m_world, 0.01f);
    gContactAddedCallback = engines;
  }

 private:
  static btVector3 Vec(const CVector3f& v) { return btVector3(v.x, v.y, v.z); }

  btDefaultCollisionConfiguration m_configuration;
  btCollisionDispatcher m_dispatcher;
  btDbvtBroadphase m_broadphase;
  btSequentialImpulseConstraintSolver m_solver;
  btDiscreteDynamicsWorld m_world;
  btTriangleMesh m_mesh;
  btTriangleInfoMap m_edges;
  std::unique_ptr<btBvhTriangleMeshShape> m_floorShape;
  btBoxShape m_box;
  btSphereShape m_ball;
  std::vector<std::unique_ptr<btRigidBody>> m_bodies;
};

double MedianStep(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The two scenes live at once and are stepped in turns, one step each, from
// the drop on; each one's cost is the median of its steps.
void PrintSceneCost(const char* name, const CMeshScene& scene, int steps) {
  CEngineMeshScene ours(scene);
  CBulletMeshScene bullet(scene);
  auto timed = [](auto& side) {
    const auto start = std::chrono::steady_clock::now();
    side.Step();
    return SecondsSince(start);
  };
  std::vector<double> engineSteps, bulletSteps;
  for (int s = 0; s < steps; ++s) {
    engineSteps.push_back(timed(ours));
    bulletSteps.push_back(timed(bullet));
  }
  const double engine = MedianStep(engineSteps), plain = MedianStep(bulletSteps);
  std::printf("%-28s %8zu %10zu %10.3f %10.3f %8.2f\n", name, scene.bodies.size(), scene.floor.size() / 3, engine * 1e3,
              plain * 1e3, engine / plain);
}

}  // namespace

void PrintMeshFloorCosts() {
  std::printf("\nbodies on mesh floors, kept awake, from the drop on: median ms per step of 10 ms;\n"
              "bullet with the library's settings, the same triangles and its own internal-edge handling\n");
  std::printf("%-28s %8s %10s %10s %10s %8s\n", "scene", "bodies", "triangles", "engine", "bullet", "ratio");
  PrintSceneCost("boxes falling on a flat mesh", BoxesOnAFlatMesh(), 300);
  PrintSceneCost("balls falling into a bowl", BallsInABowl(), 300);
}
