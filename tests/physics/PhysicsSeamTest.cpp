// Edges inside a flat floor where a vertex lies on another triangle's edge
// (T-junctions) are crossed as smoothly as the floor's middles: balls slid
// fast across a row of quads cut in pieces beside whole ones stay on the
// floor.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"
#include "support/CheckedTree.h"

namespace {

// A flat 60 x 60 floor at height 0 of 2 x 2 quads, two triangles each; the
// quads of the row from z 0 to 2 are cut across into `pieces` narrower ones,
// whose corners lie on the edges of the whole quads beside them. With
// `flatTriangles`, each quad also has triangles of no area along its
// diagonal, as exporters leave them: two with a corner twice, one with a
// corner in the diagonal's middle.
class CCutFloor : public CTestEntity {
 public:
  explicit CCutFloor(int pieces, bool flatTriangles = false)
      : CTestEntity("floor", CEntityType::Terrain, CVector3f(60, 0, 60)),
        m_pieces(pieces),
        m_flatTriangles(flatTriangles) {}

  int GetMeshFaces(std::vector<CVector3f>& faces, CVector3f& boxSize, CVector3f& boxCentre, float, int) override {
    auto quad = [&](float x0, float z0, float x1, float z1) {
      faces.insert(faces.end(), {CVector3f(x0, 0, z0), CVector3f(x0, 0, z1), CVector3f(x1, 0, z1)});
      faces.insert(faces.end(), {CVector3f(x0, 0, z0), CVector3f(x1, 0, z1), CVector3f(x1, 0, z0)});
      if (!m_flatTriangles) return;
      const CVector3f from(x0, 0, z0), to(x1, 0, z1), middle((x0 + x1) / 2, 0, (z0 + z1) / 2);
      faces.insert(faces.end(), {from, to, to, from, from, to, from, middle, to});
    };
    for (int i = 0; i < 30; ++i)
      for (int j = 0; j < 30; ++j) {
        const float x = -30.0f + 2 * i, z = -30.0f + 2 * j;
        const int pieces = z == 0 ? m_pieces : 1;
        for (int k = 0; k < pieces; ++k) quad(x + 2.0f * k / pieces, z, x + 2.0f * (k + 1) / pieces, z + 2);
      }
    boxSize = CVector3f(60, 0, 60);
    boxCentre = CVector3f();
    return static_cast<int>(faces.size() / 3);
  }

 private:
  int m_pieces;
  bool m_flatTriangles;
};

}  // namespace

// 18 balls (ellipsoids of a 0.5 box) slid diagonally at 100 units a second
// from z -12 across the cut row: none rises 0.05 off the floor. Cut in
// halves, the whole quads' edges hold a vertex in their middle and the
// halves' edges lie along half of them; in thirds, the middle piece's edge
// lies inside a whole one, touching neither of its ends.
TEST(PhysicsSeamTest, FastBallsCrossTJunctionsInAFlatFloorAsSmoothlyAsItsMiddles) {
  CPhysicsEngine* engine = GetPhysicsEngineInstance();
  CPhysicsEngine::SetGravity(CVector3f(0, -9.8f, 0));
  for (int pieces : {2, 3})
    for (unsigned rate : {100u, 1000u}) {
      SCOPED_TRACE("quads cut in " + std::to_string(pieces) + ", rate " + std::to_string(rate));
      ASSERT_TRUE(engine->Init(0, 0, 0.5f, 0.4f, 0.3f, 0.01f, 1000.0f, false, rate, 0, false));
      engine->SetBounds(CVector3f(-100, -100, -100), CVector3f(100, 100, 100));
      {
        CCutFloor floor(pieces);
        floor.SetMass(1000);
        engine->CreateBody(&floor);
        std::vector<std::unique_ptr<CTestEntity>> balls;
        for (int lane = 0; lane < 18; ++lane) {
          balls.emplace_back(
              new CTestEntity("ball" + std::to_string(lane), CEntityType::Unit, CVector3f(0.5f, 0.5f, 0.5f)));
          CTestEntity& ball = *balls.back();
          ball.SetCollisionType(1);
          ball.Place(CVector3f(-26.0f + 1.13f * lane, 0.25f, -12.0f));
          ball.SetMass(1);
          engine->CreateBody(&ball);
          ball.AddImpulseAtOffset(CVector3f(70.71f, 0, 70.71f), CVector3f());
        }
        // 0.3 s: every ball crosses the row (z 0 to 2) and stays on the floor.
        std::vector<float> highest(balls.size(), 0);
        for (unsigned elapsed = 0; elapsed < 300; elapsed += 1000 / rate) {
          engine->Step(1000 / rate);
          for (size_t lane = 0; lane < balls.size(); ++lane)
            highest[lane] = std::max(highest[lane], balls[lane]->GetPosition().y - 0.25f);
        }
        for (size_t lane = 0; lane < balls.size(); ++lane) {
          EXPECT_LT(highest[lane], 0.05f) << "lane " << lane;
          EXPECT_GT(balls[lane]->GetPosition().z, 2.0f) << "lane " << lane;
        }
      }
      engine->Destroy();
    }
}

// 18 boxes of 0.5 slid diagonally at 100 and 400 units a second across a
// floor whose quads hold triangles of no area along their diagonals: none
// rises 0.1 off the floor or sinks 0.05 into it. A point on such a triangle
// had a normal of rounding noise, and boxes were flung up to 12 high or
// fell through the floor.
TEST(PhysicsSeamTest, BoxesSlideAcrossTrianglesOfNoAreaAsAcrossTheFloor) {
  CPhysicsEngine* engine = GetPhysicsEngineInstance();
  CPhysicsEngine::SetGravity(CVector3f(0, -9.8f, 0));
  for (float speed : {100.0f, 400.0f})
    for (unsigned rate : {100u, 1000u}) {
      SCOPED_TRACE("speed " + std::to_string(speed) + ", rate " + std::to_string(rate));
      ASSERT_TRUE(engine->Init(0, 0, 0.5f, 0.4f, 0.0f, 0.01f, 1000.0f, false, rate, 0, false));
      engine->SetBounds(CVector3f(-100, -100, -100), CVector3f(100, 100, 100));
      {
        CCutFloor floor(1, true);
        floor.SetMass(1000);
        engine->CreateBody(&floor);
        std::vector<std::unique_ptr<CTestEntity>> boxes;
        for (int lane = 0; lane < 18; ++lane) {
          boxes.emplace_back(new CTestEntity("box" + std::to_string(lane), CEntityType::Unit, CVector3f(0.5f, 0.5f, 0.5f)));
          CTestEntity& box = *boxes.back();
          box.Place(CVector3f(-26.0f + 1.13f * lane, 0.25f, -20.0f));
          box.SetMass(1);
          engine->CreateBody(&box);
          box.AddImpulseAtOffset(CVector3f(speed * 0.7071f, 0, speed * 0.7071f), CVector3f());
        }
        // Until the boxes have slid some 25 units.
        float highest = 0, lowest = 0;
        const unsigned milliseconds = static_cast<unsigned>(25000 / speed);
        for (unsigned elapsed = 0; elapsed < milliseconds; elapsed += 1000 / rate) {
          engine->Step(1000 / rate);
          for (const auto& box : boxes) {
            highest = std::max(highest, box->GetPosition().y - 0.25f);
            lowest = std::min(lowest, box->GetPosition().y - 0.25f);
          }
        }
        EXPECT_LT(highest, 0.1f);
        EXPECT_GT(lowest, -0.05f);
      }
      engine->Destroy();
    }
}

namespace {

// A flat floor at height 0 of 1 x 1 quads, two triangles each, `length`
// along x from -length / 2 and 4 across z from -2: no vertex lies on
// another triangle's edge.
class CQuadFloor : public CTestEntity {
 public:
  explicit CQuadFloor(int length)
      : CTestEntity("floor", CEntityType::Terrain, CVector3f(float(length), 0, 4)), m_length(length) {}

  int GetMeshFaces(std::vector<CVector3f>& faces, CVector3f& boxSize, CVector3f& boxCentre, float, int) override {
    for (int i = 0; i < m_length; ++i)
      for (int j = 0; j < 4; ++j) {
        const float x0 = -m_length / 2.0f + i, z0 = -2.0f + j, x1 = x0 + 1, z1 = z0 + 1;
        faces.insert(faces.end(), {CVector3f(x0, 0, z0), CVector3f(x0, 0, z1), CVector3f(x1, 0, z1)});
        faces.insert(faces.end(), {CVector3f(x0, 0, z0), CVector3f(x1, 0, z1), CVector3f(x1, 0, z0)});
      }
    boxSize = CVector3f(float(m_length), 0, 4);
    boxCentre = CVector3f();
    return static_cast<int>(faces.size() / 3);
  }

 private:
  int m_length;
};

}  // namespace

// Balls and boxes (as hulls) rolled or slid along a floor of small quads
// rise off it no more than over one flat face: they cross a seam every unit,
// many of them within a substep of a corner where six triangles meet. Each
// body starts resting on the floor at -55 and moves along x, a little
// across. Balls were pushed where the normal leaning from a seam met them,
// off the point under their middles, and rose up to 1.96 (radius 0.1),
// 0.32 (0.25), 0.24 (0.5) and 0.10 (1).
TEST(PhysicsSeamTest, RoundBodiesCrossEverySeamOfAFloorOfSmallQuadsAsItsMiddles) {
  CPhysicsEngine* engine = GetPhysicsEngineInstance();
  CPhysicsEngine::SetGravity(CVector3f(0, -9.8f, 0));
  struct SShape {
    int collisionType;
    float radius;
  };
  // The checked trees roll at 60 and 100 steps a second, once across.
  const bool checked = TestSupport::InCheckedTree();
  const std::vector<unsigned> rates = checked ? std::vector<unsigned>{60, 100} : std::vector<unsigned>{60, 100, 1000};
  const std::vector<float> crossings = checked ? std::vector<float>{0.013f} : std::vector<float>{0.0f, 0.013f, -0.021f};
  for (const SShape& shape : {SShape{1, 0.1f}, SShape{1, 0.25f}, SShape{1, 0.5f}, SShape{1, 1.0f}, SShape{2, 0.5f}})
    for (unsigned rate : rates)
      for (float speed : {20.0f, 100.0f})
        for (float across : crossings) {
          SCOPED_TRACE("shape " + std::to_string(shape.collisionType) + ", radius " + std::to_string(shape.radius) +
                       ", rate " + std::to_string(rate) + ", speed " + std::to_string(speed) + ", across " +
                       std::to_string(across));
          ASSERT_TRUE(engine->Init(0, 0, 0.9f, 0.5f, 0.0f, 0.01f, 1000.0f, false, rate, 0, false));
          engine->SetBounds(CVector3f(-100, -100, -100), CVector3f(100, 100, 100));
          float highest = 0;
          {
            CQuadFloor floor(120);
            floor.SetMass(1000);
            engine->CreateBody(&floor);
            const float size = 2 * shape.radius;
            CTestEntity body("body", CEntityType::Unit, CVector3f(size, size, size));
            body.SetCollisionType(shape.collisionType);
            body.Place(CVector3f(-55.0f, shape.radius, across * 20));
            body.SetMass(1);
            engine->CreateBody(&body);
            body.AddImpulseAtOffset(CVector3f(speed, 0, speed * across), CVector3f());
            // Until it nears the floor's end or stops.
            for (unsigned elapsed = 0; elapsed < 1000; elapsed += 1000 / rate) {
              engine->Step(1000 / rate);
              const CVector3f at = body.GetPosition();
              if (at.x < 59 && std::fabs(at.z) < 2) highest = std::max(highest, at.y - shape.radius);
            }
          }
          EXPECT_LT(highest, 0.05f);
          engine->Destroy();
        }
}

// Balls and boxes resting on a floor of quads, thrown up off it at 45
// degrees, leave it at the speed they were thrown, less a substep's
// gravity. A point on a triangle takes the face's normal on the side where
// the body's centre lay a substep before; found by the velocity it was just
// given, a body thrown up faster than its half height a substep lay under
// the floor, and the point, turned over, pulled it back: a box thrown at
// 400 left at 71 to 141, a ball at 202.
TEST(PhysicsSeamTest, BodiesThrownUpOffAFloorLeaveItAtTheSpeedTheyWereThrown) {
  CPhysicsEngine* engine = GetPhysicsEngineInstance();
  CPhysicsEngine::SetGravity(CVector3f(0, -9.8f, 0));
  for (int collisionType : {1, 0})
    for (unsigned rate : {30u, 60u, 100u, 1000u})
      for (float speed : {30.0f, 400.0f}) {
        SCOPED_TRACE("shape " + std::to_string(collisionType) + ", rate " + std::to_string(rate) + ", speed " +
                     std::to_string(speed));
        ASSERT_TRUE(engine->Init(0, 0, 0.9f, 0.5f, 0.0f, 0.01f, 1000.0f, false, rate, 0, false));
        engine->SetBounds(CVector3f(-100, -100, -100), CVector3f(100, 100, 100));
        {
          CCutFloor floor(1);
          floor.SetMass(1000);
          engine->CreateBody(&floor);
          CTestEntity body("body", CEntityType::Unit, CVector3f(0.5f, 0.5f, 0.5f));
          body.SetCollisionType(collisionType);
          body.Place(CVector3f(-25.0f, 0.2505f, 1.0f));
          body.SetMass(1);
          engine->CreateBody(&body);
          // It comes to rest on the floor first.
          const unsigned milliseconds = 1000 / rate;
          for (unsigned elapsed = 0; elapsed < 500; elapsed += milliseconds) engine->Step(milliseconds);
          const float along = speed * 0.7071f;
          body.AddImpulseAtOffset(CVector3f(along, along, 0), CVector3f());
          engine->Step(milliseconds);
          const CVector3f velocity = body.GetVelocity();
          EXPECT_NEAR(velocity.x, along, along * 1e-3f);
          EXPECT_NEAR(velocity.y, along - 9.8f * milliseconds / 1000, along * 1e-3f);
        }
        engine->Destroy();
      }
}
