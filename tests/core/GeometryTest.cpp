// Orientations, segments, boxes and matrices of the core layer.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Geometry.h"
#include "core/Matrix4.h"

namespace {

::testing::AssertionResult Near(const CVector3f& actual, const CVector3f& expected, float tolerance = 1e-3f) {
  // The tolerance applies to each axis separately and is inclusive. A NaN component makes its
  // comparison false, so it ends in the failure below.
  if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
      std::fabs(actual.z - expected.z) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual.ToString() << " is not " << expected.ToString();
}

TEST(GeometryTest, RotationsSegmentsAndBoxes) {
  struct LookAt {
    CVector3f target;
    CVector3f expected;
  };
  // Angles are in degrees and compared as plain numbers, so straight up must come back as 270; an
  // equivalent -90 would fail.
  const LookAt lookAts[] = {
      {CVector3f(0, 5, 0), CVector3f(270, 0, 0)},  // straight up
      {CVector3f(0, 0, 0), CVector3f(270, 0, 0)},  // the origin itself
      {CVector3f(0, -5, 0), CVector3f(90, 0, 0)},
      {CVector3f(-1, 0, 0), CVector3f(0, 270, 0)},
  };
  for (const LookAt& c : lookAts) EXPECT_TRUE(Near(GetLookAtRotations(c.target, CVector3f()), c.expected));

  EXPECT_TRUE(Near(LineClosestPoint(CVector3f(1, 1, 1), CVector3f(1, 1, 1), CVector3f(5, 5, 5)), CVector3f(1, 1, 1)))
      << "a zero-length segment is its start";
  // Both ends coincide, so the line is a single point: inside the box it counts as a hit, at x = 2
  // it misses.
  EXPECT_TRUE(BoxIntersectsLine(CVector3f(-1, -1, -1), CVector3f(1, 1, 1), CVector3f(), CVector3f()));
  EXPECT_FALSE(BoxIntersectsLine(CVector3f(-1, -1, -1), CVector3f(1, 1, 1), CVector3f(2, 0, 0), CVector3f(2, 0, 0)));

  // A quarter turn about y carries a point in front of the pivot to its side.
  EXPECT_TRUE(Near(RotateVector(CVector3f(1, 0, 3), CVector3f(1, 0, 1), CVector3f(0, 90, 0)), CVector3f(3, 0, 1)));
  // Same turning sense as above, where the offset (0, 0, 2) from the pivot became (2, 0, 0): yaw
  // 90 takes +z to +x.
  EXPECT_TRUE(Near(GetOrientation(CVector3f(0, 90, 0)), CVector3f(1, 0, 0)));
}

TEST(GeometryTest, MatricesApplyScaleThenRotationThenTranslation) {
  // +x scaled by 2, turned 90 degrees about y, lands on -z, then moves by the
  // position.
  const CMatrix4f m = TransformationMatrix(CVector3f(10, 20, 30), CVector3f(0, 90, 0), CVector3f(2, 3, 4));
  // Unequal scales expose the order: rotating before scaling would give -4 in m[2] and 2 in m[8].
  EXPECT_NEAR(0, m.m[0], 1e-5);
  EXPECT_NEAR(-2, m.m[2], 1e-5);
  EXPECT_NEAR(3, m.m[5], 1e-5);
  EXPECT_NEAR(4, m.m[8], 1e-5);
  // Translation sits in elements 12 to 14 and comes last, so neither scale nor rotation alters it.
  EXPECT_FLOAT_EQ(10, m.m[12]);
  EXPECT_FLOAT_EQ(30, m.m[14]);
  EXPECT_FLOAT_EQ(1, m.m[15]);
  // (1, 0, 0) scales to (2, 0, 0), turns to (0, 0, -2), then moves to (10, 20, 28).
  EXPECT_TRUE(Near(TransformPoint(CVector3f(1, 0, 0), m), CVector3f(10, 20, 28)));
}

TEST(GeometryTest, ProductsApplyTheirFactorsInOrderAndRigidInversesUndoThem) {
  CMatrix4f a = RotationMatrix(CVector3f(30, 45, 60));
  a.SetOrigin(CVector3f(1, 2, 3));
  CMatrix4f b = RotationMatrix(CVector3f(-20, 10, 95));
  b.SetOrigin(CVector3f(-4, 0.5f, 7));
  const CVector3f p(0.3f, -2, 5);
  // The left factor acts first. Both matrices turn about several axes and translate, so swapping
  // them would give a different point.
  EXPECT_TRUE(Near(TransformPoint(p, Multiply(a, b)), TransformPoint(TransformPoint(p, a), b), 1e-4f));
  EXPECT_TRUE(Near(TransformPoint(TransformPoint(p, a), RigidInverse(a)), p, 1e-4f));
}

}  // namespace
