// The core layer's geometry against the 3D engine's own matrix, line and box
// types: scripts compute rotations and boxes without the engine, and what
// they compute must agree to the bit with how the engine turns its scene
// nodes.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstring>
#include <vector>

#include "core/Geometry.h"
#include "core/Matrix4.h"

namespace {

using irr::core::aabbox3df;
using irr::core::line3df;
using irr::core::matrix4;
using irr::core::vector3df;

vector3df ToEngine(const CVector3f& v) { return vector3df(v.x, v.y, v.z); }

// Bit for bit, so that -0 and 0 differ as they print differently.
bool Same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

::testing::AssertionResult SameVector(const CVector3f& core, const vector3df& engine) {
  // Comparing bits also lets two NaNs of the same pattern match, which == would reject.
  if (Same(core.x, engine.X) && Same(core.y, engine.Y) && Same(core.z, engine.Z))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << core.x << " " << core.y << " " << core.z << " is not " << engine.X << " "
                                       << engine.Y << " " << engine.Z;
}

// A new matrix4 is the identity, so the result holds the rotation alone, with no translation.
matrix4 EngineRotation(const CVector3f& degrees) {
  matrix4 m;
  m.setRotationDegrees(ToEngine(degrees));
  return m;
}

// Hand-picked values (axes, right angles, zeros of both signs, a degenerate
// box) and a spread of made-up ones in and around the unit cube.
std::vector<CVector3f> Points() {
  // The tests read runs of neighbouring points, so the order here decides which values meet: the
  // first two, 0 and -0, become the corners of the degenerate box.
  std::vector<CVector3f> points = {CVector3f(0, 0, 0),   CVector3f(-0.0f, 0, -0.0f), CVector3f(1, 0, 0),
                                   CVector3f(0, 1, 0),   CVector3f(0, 0, 1),         CVector3f(0, -1, 0),
                                   CVector3f(90, 0, 0),  CVector3f(0, 90, 0),        CVector3f(0, 0, 180),
                                   CVector3f(45, 45, 45), CVector3f(1, 1, 1),        CVector3f(-1, -1, -1)};
  // A fixed start gives the same points in each run, so a failing index can be reproduced.
  // Unsigned overflow wraps, as the generator needs.
  unsigned state = 4711;
  auto next = [&] {
    state = state * 1103515245u + 12345u;
    // The low eight bits, which repeat soonest in such a generator, are shifted out. The remainder
    // 0 to 39999 becomes -1.5 to 2.4999; 15000, for example, gives 0.
    return static_cast<float>((state >> 8) % 40000) / 10000.0f - 1.5f;
  };
  for (int i = 0; i < 500; ++i) {
    // Separate declarators run in order. As arguments of one call, the three next() could run in
    // any order and give other points per compiler.
    const float x = next(), y = next(), z = next();
    points.emplace_back(x, y, z);
  }
  return points;
}

TEST(GeometryConventionsTest, RotationsAgreeWithTheEnginesMatrices) {
  const std::vector<CVector3f> points = Points();
  for (size_t i = 0; i + 2 < points.size(); ++i) {
    // The factor 100 spreads the made-up values over -150 to about 250 degrees, and turns the
    // hand-picked 90 into 9000, many full turns.
    const CVector3f degrees = points[i] * 100, position = points[i + 1], scale = points[i + 2];
    const CMatrix4f core = RotationMatrix(degrees);
    const matrix4 engine = EngineRotation(degrees);
    for (int k = 0; k < 16; ++k) ASSERT_TRUE(Same(core.m[k], engine[k])) << "rotation element " << k;

    // setTranslation writes only the translation elements of the copy, so the rotation stays.
    // Multiplying by the scale on the right means that a point is scaled first, then turned, then
    // moved.
    matrix4 turn = engine;
    turn.setTranslation(ToEngine(position));
    matrix4 size;
    size.setScale(ToEngine(scale));
    const matrix4 transformation = turn * size;
    const CMatrix4f coreTransformation = TransformationMatrix(position, degrees, scale);
    for (int k = 0; k < 16; ++k)
      ASSERT_TRUE(Same(coreTransformation.m[k], transformation[k])) << "transformation element " << k;

    const matrix4 product = engine * EngineRotation(scale * 100);
    // Multiply takes its operands the other way round from the engine's operator: the right-hand
    // matrix of the product above comes first here.
    const CMatrix4f coreProduct = Multiply(RotationMatrix(scale * 100), core);
    for (int k = 0; k < 16; ++k) ASSERT_TRUE(Same(coreProduct.m[k], product[k])) << "product element " << k;

    // Elements 8 to 10 are where the rotation takes the +z axis; with no rotation that is (0, 0,
    // 1).
    ASSERT_TRUE(SameVector(GetOrientation(degrees), vector3df(engine[8], engine[9], engine[10])));
    ASSERT_TRUE(SameVector(GetHorizontalAngle(position), ToEngine(position).getHorizontalAngle()));
  }
}

TEST(GeometryConventionsTest, TurnsAroundAPivotAgreeWithTheEngine) {
  const std::vector<CVector3f> points = Points();
  for (size_t i = 0; i + 2 < points.size(); ++i) {
    const vector3df pivot = ToEngine(points[i + 1]);
    const vector3df d = ToEngine(points[i]) - pivot;
    // The extra turn acts on +z first, and the horizontal angle then swings the result towards the
    // offset from the pivot. With an extra turn of zero, the expected point is the original one,
    // up to rounding.
    const matrix4 m = EngineRotation(GetHorizontalAngle(points[i] - points[i + 1])) * EngineRotation(points[i + 2] * 100);
    const vector3df expected = pivot + vector3df(m[8], m[9], m[10]) * static_cast<float>(d.getLength());
    ASSERT_TRUE(SameVector(RotateVector(points[i], points[i + 1], points[i + 2] * 100), expected)) << i;
  }
}

TEST(GeometryConventionsTest, SegmentsAndBoxesAgreeWithTheEngine) {
  const std::vector<CVector3f> points = Points();
  for (size_t i = 0; i + 3 < points.size(); ++i) {
    const CVector3f &a = points[i], &b = points[i + 1], &c = points[i + 2], &d = points[i + 3];
    // The corners go in as they come, without sorting, so many boxes have a minimum above their
    // maximum; both sides must agree on those too.
    const aabbox3df box(ToEngine(a), ToEngine(b)), other(ToEngine(c), ToEngine(d));
    ASSERT_EQ(box.intersectsWithBox(other), BoxIntersectsBox(a, b, c, d)) << i;
    ASSERT_EQ(box.isPointInside(ToEngine(c)), BoxPointInside(a, b, c)) << i;
    ASSERT_TRUE(SameVector(BoxGetCentre(a, b), box.getCenter())) << i;
    ASSERT_TRUE(SameVector(BoxGetExtents(a, b), box.getExtent())) << i;

    aabbox3df grown = box;
    // The order of d and c matters to the bit: on a tie the box keeps the edge it has, so of 0 and
    // -0 the one added first stays.
    grown.addInternalPoint(ToEngine(d));
    grown.addInternalPoint(ToEngine(c));
    CVector3f min = a, max = b;
    BoxExtendBox(min, max, c, d);
    ASSERT_TRUE(SameVector(min, grown.MinEdge) && SameVector(max, grown.MaxEdge)) << i;

    const line3df line(ToEngine(c), ToEngine(d));
    vector3df direction = line.getVector();
    const float length = direction.getLength();
    // A segment of no length keeps a zero direction instead of becoming NaN.
    if (length != 0) direction /= length;
    ASSERT_EQ(box.intersectsWithLine(line.getMiddle(), direction, length * 0.5f), BoxIntersectsLine(a, b, c, d)) << i;
    // The engine divides by the length of a segment of none; the core answers its start.
    if (ToEngine(a) != ToEngine(b))
      ASSERT_TRUE(
          SameVector(LineClosestPoint(a, b, c), line3df(ToEngine(a), ToEngine(b)).getClosestPoint(ToEngine(c))))
          << i;
  }
}

}  // namespace
