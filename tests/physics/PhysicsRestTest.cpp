// Bodies that land come to rest where they land: boxes dropped flat on a
// floor of two triangles and on a box-shaped floor, at the update rates'
// own periods and at updates a script may ask for; a box falling from 100 m
// at ten updates a second. Every case steps the engine by simulated time on
// the test's thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"

namespace {

const float kFloorHalf = 10.0f;

// A static floor of two triangles, a 20 x 20 square at height 0 whose
// diagonal runs from (-10, -10) to (10, 10).
class CTriangleFloor : public CTestEntity {
 public:
  CTriangleFloor() : CTestEntity("floor", CEntityType::Terrain, CVector3f(2 * kFloorHalf, 0, 2 * kFloorHalf)) {}
  int GetMeshFaces(std::vector<CVector3f>& faces, CVector3f& boxSize, CVector3f& boxCentre, float, int) override {
    const float h = kFloorHalf;
    faces = {CVector3f(-h, 0, -h), CVector3f(-h, 0, h), CVector3f(h, 0, h),
             CVector3f(-h, 0, -h), CVector3f(h, 0, h),  CVector3f(h, 0, -h)};
    boxSize = CVector3f(2 * h, 0, 2 * h);
    boxCentre = CVector3f();
    return 2;
  }
};

enum class EFloor { kTriangles, kBox };

// A 20 x 20 floor whose top is at height 0, static (mass 1000), with
// friction 0.5 and no elasticity, in a world stepping `rate` times a second.
class CRestScene {
 public:
  CRestScene(EFloor kind, unsigned rate) : m_engine(GetPhysicsEngineInstance()) {
    CPhysicsEngine::SetGravity(CVector3f(0, -9.8f, 0));
    EXPECT_TRUE(m_engine->Init(0, 0, 0.5f, 0.5f, 0.0f, 0.0f, 1000.0f, false, rate, 0, false));
    m_engine->SetBounds(CVector3f(-1000, -1000, -1000), CVector3f(1000, 1000, 1000));
    if (kind == EFloor::kTriangles)
      m_floor.reset(new CTriangleFloor);
    else
      m_floor.reset(new CTestEntity("floor", CEntityType::Terrain, CVector3f(2 * kFloorHalf, 1, 2 * kFloorHalf),
                                    CVector3f(0, -0.5f, 0)));
    m_floor->SetMass(1000.0f);
    m_engine->CreateBody(m_floor.get());
  }
  ~CRestScene() {
    m_boxes.clear();
    m_floor.reset();
    m_engine->Destroy();
  }

  // A unit box of mass 1, level, its centre at `position`.
  CTestEntity& Drop(const CVector3f& position) {
    m_boxes.emplace_back(new CTestEntity("box" + std::to_string(m_boxes.size())));
    m_boxes.back()->Place(position);
    m_boxes.back()->SetMass(1.0f);
    m_engine->CreateBody(m_boxes.back().get());
    return *m_boxes.back();
  }

  // Steps of `milliseconds` until `seconds` of simulated time have passed.
  void Run(unsigned milliseconds, float seconds) {
    const int steps = static_cast<int>(std::ceil(seconds * 1000.0f / static_cast<float>(milliseconds)));
    for (int s = 0; s < steps; ++s) m_engine->Step(milliseconds);
  }

  const std::vector<std::unique_ptr<CTestEntity>>& Boxes() const { return m_boxes; }

 private:
  CPhysicsEngine* m_engine;
  std::unique_ptr<CTestEntity> m_floor;
  std::vector<std::unique_ptr<CTestEntity>> m_boxes;
};

// Where a box is and the angle its body turned by, in degrees.
struct CPose {
  CVector3f position;
  float turn;
};

CPose PoseOf(CTestEntity& box) {
  float m[16];
  NewtonBodyGetMatrix(box.GetBody(), m);
  const float cosine = std::max(-1.0f, std::min(1.0f, (m[0] + m[5] + m[10] - 1.0f) * 0.5f));
  return CPose{CVector3f(m[12], m[13], m[14]), std::acos(cosine) * 57.29578f};
}

// Level, 0.01 from its true height, 0.05 from where it was dropped, turned by
// half a degree at most.
void ExpectRestsWhereDropped(CTestEntity& box, const CVector3f& dropped) {
  const CPose pose = PoseOf(box);
  EXPECT_NEAR(pose.position.y, 0.5f, 0.01f) << box.GetId();
  EXPECT_LE(std::hypot(pose.position.x - dropped.x, pose.position.z - dropped.z), 0.05f) << box.GetId();
  EXPECT_LE(pose.turn, 0.5f) << box.GetId();
}

}  // namespace

TEST(PhysicsRestTest, BoxesDroppedFlatRestWhereTheyLandAtEveryUpdate) {
  struct Case {
    unsigned rate, milliseconds;
  };
  // The four rates' own periods, then updates a script may ask for, the
  // longest of which simulates 10 s in substeps as short as ever.
  const Case cases[] = {{10, 100}, {30, 33},  {60, 16},   {100, 10},       {60, 7},
                        {60, 45},  {60, 250}, {60, 1000}, {10, 10000000}, {100, 10000000}};
  // One box centred on the triangles' shared edge, one across it off its
  // centre, four off it.
  const std::vector<CVector3f> dropped = {CVector3f(-6, 3, -3),    CVector3f(-3, 3, -1.5f), CVector3f(0, 3, 0),
                                          CVector3f(3, 3.2f, -4), CVector3f(6, 3.4f, 2),   CVector3f(3, 3, 3.4f)};
  for (EFloor floor : {EFloor::kTriangles, EFloor::kBox})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(floor == EFloor::kTriangles ? "two triangles" : "box") + ", rate " +
                   std::to_string(c.rate) + ", update " + std::to_string(c.milliseconds) + " ms");
      CRestScene scene(floor, c.rate);
      for (const CVector3f& p : dropped) scene.Drop(p);
      scene.Run(c.milliseconds, 4.0f);
      for (size_t i = 0; i < dropped.size(); ++i) ExpectRestsWhereDropped(*scene.Boxes()[i], dropped[i]);
    }
}

TEST(PhysicsRestTest, BoxFallingFrom100MetresAtTenUpdatesASecondRestsOnTheFloor) {
  for (EFloor floor : {EFloor::kTriangles, EFloor::kBox}) {
    SCOPED_TRACE(floor == EFloor::kTriangles ? "two triangles" : "box");
    CRestScene scene(floor, 10);
    const CVector3f dropped(1, 100, 2);
    CTestEntity& box = scene.Drop(dropped);
    scene.Run(100, 8.0f);
    ExpectRestsWhereDropped(box, dropped);
    EXPECT_FALSE(box.IsActive());
  }
}

// 64 crates in eight columns of eight on a 4 x 2 grid with gaps between the
// columns, every second layer shifted a little: every crate sleeps within
// 3 s of simulated time, and each rests on the floor. (Bullet called
// directly on the same pile at 60 steps a second, at its own defaults, has
// it asleep after 3.1 s: build/bench/physics/bench_physics rest.)
TEST(PhysicsRestTest, PileOf64CratesFallsAsleepWithin3SecondsOnTheFloor) {
  struct Case {
    unsigned rate, milliseconds;
  };
  for (const Case& c : {Case{30, 33}, Case{60, 16}, Case{100, 10}}) {
    SCOPED_TRACE("rate " + std::to_string(c.rate) + ", update " + std::to_string(c.milliseconds) + " ms");
    CRestScene scene(EFloor::kTriangles, c.rate);
    for (int layer = 0; layer < 8; ++layer)
      for (int column = 0; column < 8; ++column)
        scene.Drop(CVector3f(1.2f * (column % 4) - 1.8f + (layer % 2) * 0.1f, 1.0f + 1.2f * layer,
                             1.2f * (column / 4) - 0.6f));
    auto allAsleep = [&] {
      return std::none_of(scene.Boxes().begin(), scene.Boxes().end(), [](const auto& box) { return box->IsActive(); });
    };
    unsigned elapsed = 0;
    while (!allAsleep() && elapsed < 3000) {
      scene.Run(c.milliseconds, 0.001f);
      elapsed += c.milliseconds;
    }
    EXPECT_TRUE(allAsleep()) << elapsed << " ms";
    for (const auto& box : scene.Boxes()) {
      const CPose pose = PoseOf(*box);
      EXPECT_GT(pose.position.y, 0.0f) << box->GetId();
      EXPECT_LE(std::max(std::fabs(pose.position.x), std::fabs(pose.position.z)), kFloorHalf) << box->GetId();
    }
  }
}
