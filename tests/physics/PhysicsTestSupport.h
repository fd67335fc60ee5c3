/*
 * Gives physics tests a box-shaped entity that needs no model file, and a fixture that sets up one
 * world per test. The entity works out its triangles, hull points and bounds from the same size,
 * centre offset and scale, so they agree, and the engine hands each step's result back through
 * OnBodyTransform. Position and rotation are shared with the physics thread and are touched under
 * the physics lock. Setters write the field first and tell the engine afterwards, and only if the
 * entity has one; Place writes fields alone, which is how a body gets its start before CreateBody.
 */
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/DataBag.h"
#include "physics/PhysicalEntity.h"
#include "physics/PhysicsEngine.h"
#include "physics/library/Newton.h"

// A world entity with a fixed mesh: an axis-aligned box of `size` whose
// centre sits `centre` off the entity's origin, scaled by the entity's scale.
// It keeps what the physics step hands it.
class CTestEntity : public CPhysicalEntity {
 public:
  explicit CTestEntity(const std::string& id, uint32_t kind = CEntityType::Unit,
                       CVector3f size = CVector3f(1, 1, 1), CVector3f centre = CVector3f())
      : m_id(id), m_kind(kind), m_size(size), m_centre(centre) {}
  ~CTestEntity() override {
    if (GetEngine()) GetEngine()->DestroyBody(this);
  }

  uint32_t GetTypeId() const override { return m_kind; }
  std::string GetId() const override { return m_id; }
  void SetId(const std::string& id) override { m_id = id; }
  void NewId() override {}
  std::string& GetName() override { return m_name; }
  void SetName(const std::string& name) override { m_name = name; }
  // The step writes position and rotation on the physics thread.
  CVector3f GetPosition() const override {
    CScopedLock lock(GetPhysicsLock());
    return m_position;
  }
  void SetPosition(const CVector3f& p) override {
    // GetRotation returns a copy and lets go of the lock before Place takes it, so the lock is not
    // held twice here.
    Place(p, GetRotation());
    if (GetEngine()) CPhysicalEntity::Refresh();
  }
  CVector3f GetRotation() const override {
    CScopedLock lock(GetPhysicsLock());
    return m_rotation;
  }
  void SetRotation(const CVector3f& r) override {
    Place(GetPosition(), r);
    if (GetEngine()) CPhysicalEntity::Refresh();
  }
  CVector3f GetScale() const override { return m_scale; }
  void SetScale(const CVector3f& s) override {
    m_scale = s;
    // Corners() multiplies the scale into the points themselves, so a body built earlier has the
    // old shape and must be built anew.
    if (GetEngine()) RecreateBody();
  }
  // A new mesh, as a new model would give.
  void SetSize(const CVector3f& size) {
    m_size = size;
    if (GetEngine()) RecreateBody();
  }
  std::string& GetScript() override { return m_script; }
  void SetScript(const std::string& script) override { m_script = script; }
  void SetEditMode(bool) override {}
  bool GetEditMode() const override { return false; }
  CDataBag& GetData() override { return m_data; }
  void Clear() override { CPhysicalEntity::Clear(); }
  bool Refresh() override {
    if (GetEngine()) CPhysicalEntity::Refresh();
    return true;
  }
  CPhysicalEntity* GetPhysicalEntity() override { return this; }
  CGraphicalEntity* GetGraphicalEntity() override { return nullptr; }
  CSonicEntity* GetSonicEntity() override { return nullptr; }

  int GetMeshFaces(std::vector<CVector3f>& faces, CVector3f& boxSize, CVector3f& boxCentre, float, int) override {
    // Counts requests for triangles and for hull points together.
    ++m_meshQueries;
    const std::vector<CVector3f> corners = Corners();
    // Indices into Corners(), two triangles a face in the order -x, +x, -y, +y, -z, +z, all wound
    // the same way round seen from outside. The first row, 0 2 3 and 0 3 1, uses the four corners
    // without bit 4, which is the -x face.
    static const int kTriangles[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                          {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    for (const auto& t : kTriangles)
      for (int k = 0; k < 3; ++k) faces.push_back(corners[t[k]]);
    Box(boxSize, boxCentre);
    return 12;
  }
  int GetMeshVertices(std::vector<CVector3f>& vertices, CVector3f& boxSize, CVector3f& boxCentre) override {
    ++m_meshQueries;
    const std::vector<CVector3f> corners = Corners();
    vertices.insert(vertices.end(), corners.begin(), corners.end());
    Box(boxSize, boxCentre);
    return 8;
  }
  void GetBoundingBox(CVector3f& minimum, CVector3f& maximum) override {
    CVector3f size, centre;
    Box(size, centre);
    const CVector3f m_position = GetPosition();
    // The rotation does not enter. A floor of size (40, 1, 40) with centre (0, -0.5, 0), placed at
    // the origin, spans -1 to 0 in y.
    minimum = CVector3f(m_position.x + centre.x - size.x / 2, m_position.y + centre.y - size.y / 2,
                        m_position.z + centre.z - size.z / 2);
    maximum = CVector3f(m_position.x + centre.x + size.x / 2, m_position.y + centre.y + size.y / 2,
                        m_position.z + centre.z + size.z / 2);
  }

  void OnBodyTransform(const NewtonBody*, const CBodyTransform& transform) override {
    CScopedLock lock(GetPhysicsLock());
    m_position = transform.GetPosition();
    m_rotation = transform.GetRotation();
    // Place leaves this count alone, so a rise between two readings means the engine called back,
    // which is how the sleep tests tell a sleeping body from a moving one.
    ++m_transforms;
  }

  // Sets the fields without telling the body.
  void Place(const CVector3f& position, const CVector3f& rotation = CVector3f()) {
    CScopedLock lock(GetPhysicsLock());
    m_position = position;
    m_rotation = rotation;
  }

  std::atomic<int> m_transforms{0};
  std::atomic<int> m_meshQueries{0};

 private:
  std::vector<CVector3f> Corners() const {
    std::vector<CVector3f> corners;
    // The bits of i choose the side: 4 for +x, 2 for +y, 1 for +z. Corner 5 (4 + 1) of an unscaled
    // unit box is (0.5, -0.5, 0.5). The triangle table relies on this numbering.
    for (int i = 0; i < 8; ++i)
      corners.emplace_back((m_centre.x + ((i & 4) ? 0.5f : -0.5f) * m_size.x) * m_scale.x,
                           (m_centre.y + ((i & 2) ? 0.5f : -0.5f) * m_size.y) * m_scale.y,
                           (m_centre.z + ((i & 1) ? 0.5f : -0.5f) * m_size.z) * m_scale.z);
    return corners;
  }
  void Box(CVector3f& size, CVector3f& centre) const {
    size = CVector3f(m_size.x * m_scale.x, m_size.y * m_scale.y, m_size.z * m_scale.z);
    // The offset is scaled like the size, as in Corners(), or the reported box would drift off the
    // mesh at any scale but 1.
    centre = CVector3f(m_centre.x * m_scale.x, m_centre.y * m_scale.y, m_centre.z * m_scale.z);
  }

  std::string m_id;
  uint32_t m_kind;
  CVector3f m_size;
  CVector3f m_centre;
  std::string m_name, m_script;
  CVector3f m_position, m_rotation, m_scale{1, 1, 1};
  CDataBag m_data;
};

// An engine with a world for one test: rate 100 steps a second (10 ms steps),
// defaults 0.6 / 0.5 / 0, masses 0 to 1000; the world is destroyed afterwards.
class PhysicsEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = GetPhysicsEngineInstance();
    // Gravity is set on the class, not on a world, so a value another case chose is put back here.
    CPhysicsEngine::SetGravity(CVector3f(0, -9.8f, 0));
    ASSERT_TRUE(engine->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, 100, 0, false));
    engine->SetBounds(CVector3f(-1000, -1000, -1000), CVector3f(1000, 1000, 1000));
  }
  void TearDown() override { engine->Destroy(); }

  // A body for the entity at `position` with `mass`.
  void Add(CTestEntity& entity, float mass, const CVector3f& position, int collisionType = 0) {
    // All of this comes before CreateBody, so the body is built from the final values. The
    // collision type is overwritten too: one set on the entity earlier is lost unless passed here.
    // The engine gets a plain pointer; the caller keeps ownership.
    entity.Place(position);
    entity.SetMass(mass);
    entity.SetCollisionType(collisionType);
    engine->CreateBody(&entity);
  }

  void Steps(int count, unsigned milliseconds = 10) {
    for (int i = 0; i < count; ++i) engine->Step(milliseconds);
  }

  // A floor (first) and crates of mass 2 in a column of six on it, settled
  // for half a second.
  std::vector<std::unique_ptr<CTestEntity>> StackSixCrates() {
    std::vector<std::unique_ptr<CTestEntity>> stack;
    stack.emplace_back(new CTestEntity("floor", CEntityType::Terrain, CVector3f(40, 1, 40), CVector3f(0, -0.5f, 0)));
    Add(*stack.back(), 1000, CVector3f());
    for (int level = 0; level < 6; ++level) {
      stack.emplace_back(new CTestEntity("crate" + std::to_string(level)));
      // Centres run from 0.5 to 5.5, so each unit crate just touches the one below and the lowest
      // touches the floor's top at 0. Crate n is at index n + 1.
      Add(*stack.back(), 2, CVector3f(0, 0.5f + level, 0));
    }
    // 50 steps of 10 ms.
    Steps(50);
    return stack;
  }

  CPhysicsEngine* engine = nullptr;
};
