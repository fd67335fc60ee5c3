// Walls of static meshes stop boxes slid at them, at every speed and rate: a
// box that overlaps a face deeply within one substep is pushed back out of
// that face, never along the face across an edge inside it nor on through
// the wall.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"
#include "support/CheckedTree.h"

namespace {

struct SWallCase {
  float speed;    // units a second
  unsigned rate;  // steps a second
};

// A box model from `low` to `high` whose every face is cut into quads of
// 1 x 1 (two triangles each), as a level's walls are built.
class CQuadBox : public CTestEntity {
 public:
  CQuadBox(const CVector3f& low, const CVector3f& high)
      : CTestEntity("wall", CEntityType::Terrain, high - low), m_low(low), m_high(high) {}

  int GetMeshFaces(std::vector<CVector3f>& faces, CVector3f& boxSize, CVector3f& boxCentre, float, int) override {
    const CVector3f size = m_high - m_low;
    // A face from `corner` along `u` and `v`, cut into unit quads.
    auto face = [&](const CVector3f& corner, const CVector3f& u, const CVector3f& v) {
      const int nu = std::max(1, int(std::ceil(std::sqrt(Dot(u, u)) - 1e-3f)));
      const int nv = std::max(1, int(std::ceil(std::sqrt(Dot(v, v)) - 1e-3f)));
      for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
          const CVector3f p = corner + u * (float(i) / nu) + v * (float(j) / nv);
          const CVector3f du = u * (1.0f / nu), dv = v * (1.0f / nv);
          faces.insert(faces.end(), {p, p + dv, p + du + dv, p, p + du + dv, p + du});
        }
    };
    const CVector3f x(size.x, 0, 0), y(0, size.y, 0), z(0, 0, size.z);
    face(m_low, y, x);
    face(m_low + z, x, y);
    face(m_low, z, y);
    face(m_low + x, y, z);
    face(m_low, x, z);
    face(m_low + y, z, x);
    boxSize = size;
    boxCentre = (m_low + m_high) * 0.5f;
    return static_cast<int>(faces.size() / 3);
  }

 private:
  CVector3f m_low, m_high;
};

struct SWallOutcome {
  int past = 0;          // boxes whose centre ends past the wall's face
  float sideways = 0;    // the most a box moved across its lane
};

// How many of 40 unit boxes, slid along +x over a box model's floor at a
// wall 2 high, 1 thick and 60 long cut into quads, whose near face is at
// x 10, end past that face, and how far the one knocked furthest sideways
// moved across its lane. The lanes are not spaced by whole units, so that
// the boxes meet the quads' edges and corners at every place along them.
SWallOutcome BoxesAtTheWall(const SWallCase& c) {
  CPhysicsEngine* engine = GetPhysicsEngineInstance();
  CPhysicsEngine::SetGravity(CVector3f(0, -9.8f, 0));
  EXPECT_TRUE(engine->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.01f, 1000.0f, false, c.rate, 0, false));
  engine->SetBounds(CVector3f(-100, -100, -100), CVector3f(100, 100, 100));
  SWallOutcome outcome;
  {
    CTestEntity floor("floor", CEntityType::Terrain, CVector3f(80, 1, 80));
    floor.Place(CVector3f(0, -0.5f, 0));
    floor.SetMass(1000);
    engine->CreateBody(&floor);
    CQuadBox wall(CVector3f(10, 0, -30), CVector3f(11, 2, 30));
    wall.SetMass(1000);
    engine->CreateBody(&wall);
    std::vector<std::unique_ptr<CTestEntity>> boxes;
    // The checked trees slide every fourth lane.
    const int laneStep = TestSupport::InCheckedTree() ? 4 : 1;
    for (int lane = 0; lane < 40; lane += laneStep) {
      boxes.emplace_back(new CTestEntity("box" + std::to_string(lane)));
      CTestEntity& box = *boxes.back();
      box.Place(CVector3f(0, 0.5f, -27.0f + 1.37f * lane));
      box.SetMass(1);
      engine->CreateBody(&box);
      box.AddImpulseAtOffset(CVector3f(c.speed, 0, 0), CVector3f());
    }
    // Until every box has reached the wall and stopped against it (or
    // stopped short of it), for a second at most: a box at rest stays where
    // it is, and the steps after would only cost time (at 1,000 steps a
    // second most of the test's).
    const unsigned step = 1000 / c.rate;
    auto settled = [&boxes] {
      for (const auto& box : boxes)
        if (Dot(box->GetVelocity(), box->GetVelocity()) > 1e-4f) return false;
      return true;
    };
    for (unsigned elapsed = 0; elapsed < 1000; elapsed += step) {
      engine->Step(step);
      if (settled()) break;
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
      const CVector3f at = boxes[i]->GetPosition();
      if (at.x > 10.0f) ++outcome.past;
      const float lane = -27.0f + 1.37f * float(i * laneStep);
      outcome.sideways = std::max(outcome.sideways, std::fabs(at.z - lane));
    }
  }
  engine->Destroy();
  return outcome;
}

}  // namespace

// Below the speed from which the sweep takes over, a box overlaps the wall
// by up to half its size in one substep. Before, 6, 12, 4, 4 and 1 of the
// 40 boxes ended past the wall's face at 49, 50 and 31 (60 steps a second),
// 300 (1,000) and 20 units a second. A box slid head on at the wall stops
// on its lane, as against a flat face: a box 0.4 into the wall kept one
// point on the wall's face beside three where its bottom met the wall's
// underside, and was turned and knocked up to 2.4 sideways (0.78 at 50
// units a second and 100 steps a second, 2.39 at 1,000 steps a second).
TEST(PhysicsWallTest, AMeshWallStopsBoxesAtEverySpeedAndRateOnTheirLanes) {
  std::vector<SWallCase> cases = {SWallCase{49, 100}, SWallCase{50, 100}, SWallCase{31, 60},  SWallCase{31, 100},
                                  SWallCase{50, 1000}, SWallCase{31, 1000}, SWallCase{20, 100}};
  if (TestSupport::InCheckedTree()) cases = {SWallCase{50, 100}, SWallCase{31, 60}};
  for (const SWallCase& c : cases) {
    SCOPED_TRACE("speed " + std::to_string(c.speed) + ", rate " + std::to_string(c.rate));
    const SWallOutcome outcome = BoxesAtTheWall(c);
    EXPECT_EQ(outcome.past, 0);
    EXPECT_LT(outcome.sideways, 0.1f);
  }
}

// Faster than the sweep's speed the boxes stop at the wall too.
TEST(PhysicsWallTest, AMeshWallStopsSweptBoxes) {
  for (const SWallCase& c : {SWallCase{60, 100}, SWallCase{300, 1000}}) {
    SCOPED_TRACE("speed " + std::to_string(c.speed) + ", rate " + std::to_string(c.rate));
    EXPECT_EQ(BoxesAtTheWall(c).past, 0);
  }
}
