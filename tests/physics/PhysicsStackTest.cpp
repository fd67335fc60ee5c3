// Stacks kept awake stand: crates (friction 0.8 still, 0.6 sliding) stacked
// straight on a static box-shaped floor, with thresholds that never let them
// sleep, stepped by hand: a column of ten at the update rates, and a tower
// of 17 levels of three planks, each level across the one below. What held
// them up was lost a little every step, and they crept and fell.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"

namespace {

// A 40 x 40 static floor whose top is at height 0, stepping `rate` times a
// second.
class CStackScene {
 public:
  explicit CStackScene(unsigned rate) : m_engine(GetPhysicsEngineInstance()), m_milliseconds(1000 / rate) {
    CPhysicsEngine::SetGravity(CVector3f(0, -9.8f, 0));
    EXPECT_TRUE(m_engine->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, rate, 0, false));
    m_engine->SetBounds(CVector3f(-1000, -1000, -1000), CVector3f(1000, 1000, 1000));
    EXPECT_TRUE(m_engine->CreateType("crate", 0.8f, 0.6f, 0.0f));
    m_floor.reset(new CTestEntity("floor", CEntityType::Terrain, CVector3f(40, 1, 40), CVector3f(0, -0.5f, 0)));
    m_floor->SetMass(1000.0f);
    m_engine->CreateBody(m_floor.get());
  }
  ~CStackScene() {
    m_bodies.clear();
    m_floor.reset();
    m_engine->Destroy();
  }

  // A crate of `size` and `mass` whose centre is at `position`, kept awake.
  void Add(const CVector3f& position, const CVector3f& size, float mass) {
    m_bodies.emplace_back(new CTestEntity("crate" + std::to_string(m_bodies.size()), CEntityType::Unit, size));
    m_bodies.back()->Place(position);
    m_bodies.back()->SetMass(mass);
    m_engine->CreateBody(m_bodies.back().get());
    m_bodies.back()->SetPhysicsType("crate");
    m_bodies.back()->SetThresholds(0.001f, 0.001f, 100000);
    m_start.push_back(position);
  }

  void Run(float seconds) {
    const int steps = static_cast<int>(std::lround(seconds * 1000.0f / static_cast<float>(m_milliseconds)));
    for (int s = 0; s < steps; ++s) m_engine->Step(m_milliseconds);
  }

  // How far crate `i` is from where it was put.
  float Moved(size_t i) const {
    const CVector3f p = m_bodies[i]->GetPosition(), &from = m_start[i];
    return std::sqrt((p.x - from.x) * (p.x - from.x) + (p.y - from.y) * (p.y - from.y) +
                     (p.z - from.z) * (p.z - from.z));
  }
  size_t Count() const { return m_bodies.size(); }

 private:
  CPhysicsEngine* m_engine;
  unsigned m_milliseconds;
  std::unique_ptr<CTestEntity> m_floor;
  std::vector<std::unique_ptr<CTestEntity>> m_bodies;
  std::vector<CVector3f> m_start;
};

class PhysicsStackTest : public ::testing::TestWithParam<unsigned> {};

}  // namespace

// Two columns of ten unit crates of mass 2, one standing on the floor's
// diagonal (where its top's two triangles meet), one beside it. Each crate
// moves at most 0.1 a minute; at 1,000 steps a second the test runs 5 s.
TEST_P(PhysicsStackTest, AnAlignedColumnOfTenCratesKeptAwakeStands) {
  const unsigned rate = GetParam();
  CStackScene scene(rate);
  for (const CVector3f& foot : {CVector3f(0, 0, 0), CVector3f(5, 0, -4)})
    for (int level = 0; level < 10; ++level) scene.Add(CVector3f(foot.x, 0.5f + level, foot.z), CVector3f(1, 1, 1), 2);
  const float seconds = rate >= 1000 ? 5.0f : 60.0f;
  scene.Run(seconds);
  for (size_t i = 0; i < scene.Count(); ++i) EXPECT_LE(scene.Moved(i), 0.1f * seconds / 60.0f) << "crate " << i;
}

INSTANTIATE_TEST_SUITE_P(Rates, PhysicsStackTest, ::testing::Values(60u, 100u, 1000u),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                           return std::to_string(info.param) + "StepsASecond";
                         });

// 17 levels of three planks 3 x 0.5 x 1 (mass 1.5) 1.05 apart, each level
// across the one below, on the floor's diagonal: after a minute at 60 steps
// a second no plank is 0.2 from where it was put.
TEST(PhysicsTowerTest, ATowerOf17LevelsKeptAwakeStandsAMinute) {
  CStackScene scene(60);
  for (int level = 0; level < 17; ++level)
    for (int k = -1; k <= 1; ++k) {
      const float y = 0.25f + 0.5f * level;
      if (level % 2 == 0)
        scene.Add(CVector3f(0, y, 1.05f * k), CVector3f(3, 0.5f, 1), 1.5f);
      else
        scene.Add(CVector3f(1.05f * k, y, 0), CVector3f(1, 0.5f, 3), 1.5f);
    }
  scene.Run(60);
  for (size_t i = 0; i < scene.Count(); ++i) EXPECT_LE(scene.Moved(i), 0.2f) << "plank " << i;
}
