// Step cost of the physics engine (entities, callbacks, the library layer)
// against Bullet called directly on the same scene in the same run: N boxes
// in columns above a floor, all kept awake, stepped 10 ms at a time. Prints
// the cost per step of each and their ratio for 100, 1,000 and 5,000 bodies,
// each the best of three runs.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/values/DataBag.h"
#include "physics/PhysicalEntity.h"
#include "physics/PhysicsEngine.h"

namespace {

// An entity whose mesh is a unit box.
class CBenchEntity : public CPhysicalEntity {
 public:
  explicit CBenchEntity(const CVector3f& size) : m_size(size) {}
  ~CBenchEntity() override {
    if (GetEngine()) GetEngine()->DestroyBody(this);
  }
  uint32_t GetTypeId() const override { return CEntityType::Unit; }
  std::string GetId() const override { return "bench"; }
  void SetId(const std::string&) override {}
  void NewId() override {}
  std::string& GetName() override { return m_text; }
  void SetName(const std::string&) override {}
  CVector3f GetPosition() const override { return m_position; }
  void SetPosition(const CVector3f& p) override { m_position = p; }
  CVector3f GetRotation() const override { return m_rotation; }
  void SetRotation(const CVector3f& r) override { m_rotation = r; }
  CVector3f GetScale() const override { return CVector3f(1, 1, 1); }
  void SetScale(const CVector3f&) override {}
  std::string& GetScript() override { return m_text; }
  void SetScript(const std::string&) override {}
  void SetEditMode(bool) override {}
  bool GetEditMode() const override { return false; }
  CDataBag& GetData() override { return m_data; }
  void Clear() override {}
  bool Refresh() override { return GetEngine() ? CPhysicalEntity::Refresh() : true; }
  CPhysicalEntity* GetPhysicalEntity() override { return this; }
  CGraphicalEntity* GetGraphicalEntity() override { return nullptr; }
  CSonicEntity* GetSonicEntity() override { return nullptr; }
  int GetMeshFaces(std::vector<CVector3f>&, CVector3f& size, CVector3f& centre, float, int) override {
    size = m_size;
    centre = CVector3f();
    return 0;
  }
  int GetMeshVertices(std::vector<CVector3f>&, CVector3f& size, CVector3f& centre) override {
    size = m_size;
    centre = CVector3f();
    return 0;
  }
  void GetBoundingBox(CVector3f&, CVector3f&) override {}
  void OnBodyTransform(const NewtonBody*, const CVector3f& position, const CVector3f& rotation,
                       const CVector3f&) override {
    m_position = position;
    m_rotation = rotation;
  }

 private:
  CVector3f m_size, m_position, m_rotation;
  std::string m_text;
  CDataBag m_data;
};

CVector3f Place(int i, int count) {
  const int side = 1 + static_cast<int>(std::sqrt(count / 4.0));
  const int column = i % (side * side), layer = i / (side * side);
  return CVector3f(1.5f * (column % side - side / 2), 2.0f + 1.2f * layer, 1.5f * (column / side - side / 2));
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double EngineStep(int count, int steps) {
  CPhysicsEngine* engine = GetPhysicsEngineInstance();
  engine->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, 100, 0, true);
  engine->SetBounds(CVector3f(-1000, -1000, -1000), CVector3f(1000, 1000, 1000));
  // The floor is a static box, as in the plain scene (a tree would be slower
  // for both alike).
  std::vector<std::unique_ptr<CBenchEntity>> entities;
  entities.emplace_back(new CBenchEntity(CVector3f(400, 1, 400)));
  entities.back()->SetPosition(CVector3f(0, -0.5f, 0));
  entities.back()->SetMass(0.0f);
  engine->CreateBody(entities.back().get());
  for (int i = 0; i < count; ++i) {
    entities.emplace_back(new CBenchEntity(CVector3f(1, 1, 1)));
    entities.back()->SetPosition(Place(i, count));
    entities.back()->SetMass(1.0f);
    engine->CreateBody(entities.back().get());
    entities.back()->SetThresholds(0, 0, 1);
  }
  const auto start = std::chrono::steady_clock::now();
  for (int s = 0; s < steps; ++s) engine->Step(10);
  const double perStep = Seconds(start) / steps;
  entities.clear();
  engine->Destroy();
  return perStep;
}

double PlainStep(int count, int steps) {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
  world.setGravity(btVector3(0, -9.8f, 0));
  btBoxShape floorShape(btVector3(200, 0.5f, 200));
  btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  {
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &floorShape);
    info.m_startWorldTransform.setOrigin(btVector3(0, -0.5f, 0));
    bodies.emplace_back(new btRigidBody(info));
    world.addRigidBody(bodies.back().get());
  }
  btVector3 inertia;
  boxShape.calculateLocalInertia(1.0f, inertia);
  for (int i = 0; i < count; ++i) {
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &boxShape, inertia);
    const CVector3f p = Place(i, count);
    info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
    bodies.emplace_back(new btRigidBody(info));
    bodies.back()->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(bodies.back().get());
  }
  const auto start = std::chrono::steady_clock::now();
  for (int s = 0; s < steps; ++s) world.stepSimulation(0.01f, 0, 0.01f);
  const double perStep = Seconds(start) / steps;
  for (auto& body : bodies) world.removeRigidBody(body.get());
  return perStep;
}

}  // namespace

int main() {
  std::printf("%8s %14s %14s %8s\n", "bodies", "engine ms", "bullet ms", "ratio");
  double firstEngine = 0, firstPlain = 0;
  for (int count : {100, 1000, 5000}) {
    const int steps = count >= 5000 ? 100 : 300;
    // The best of three alternating runs: the machine is shared.
    double plain = 1e9, engine = 1e9;
    for (int run = 0; run < 3; ++run) {
      plain = std::min(plain, PlainStep(count, steps));
      engine = std::min(engine, EngineStep(count, steps));
    }
    if (firstEngine == 0) {
      firstEngine = engine;
      firstPlain = plain;
    }
    std::printf("%8d %14.4f %14.4f %8.2f   growth from 100: engine %.1fx, bullet %.1fx\n", count, engine * 1e3,
                plain * 1e3, engine / plain, engine / firstEngine, plain / firstPlain);
  }
  return 0;
}
