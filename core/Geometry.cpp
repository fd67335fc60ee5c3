#include "core/Geometry.h"

#include <cmath>

#include "core/Matrix4.h"

namespace {

// The 3D engine's degree factors: the float one, and the double one its
// horizontal angle uses.
const float kRadiansToDegrees = 180.0f / 3.14159265359f;
const double kRadiansToDegrees64 = 180.0 / 3.1415926535897932384626433832795028841971693993751;

// Brings an angle in degrees into [0, 360) with one step each way.
float WrapDegrees(float angle) {
  if (angle < 0) angle += 360;
  if (angle >= 360) angle -= 360;
  return angle;
}

// The direction a rotation matrix faces: its third row.
CVector3f Facing(const CMatrix4f& m) { return m.Row(2); }

float Length(const CVector3f& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Division as the 3D engine divides its vectors: by one reciprocal.
CVector3f DividedBy(const CVector3f& v, float divisor) { return v * (1.0f / divisor); }

}  // namespace

// Look-at rotations are defined with the float degree factor, unlike the
// horizontal angle: the two are kept apart.
CVector3f GetLookAtRotations(const CVector3f& a, const CVector3f& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  const double toDegrees = kRadiansToDegrees;
  const float yaw = static_cast<float>(std::atan2(static_cast<double>(dx), static_cast<double>(dz)) * toDegrees);
  const float flat = std::sqrt(dx * dx + dz * dz);
  const float pitch =
      static_cast<float>(std::atan2(static_cast<double>(flat), static_cast<double>(dy)) * toDegrees - 90.0);
  return CVector3f(WrapDegrees(pitch), WrapDegrees(yaw), 0);
}

CVector3f GetHorizontalAngle(const CVector3f& v) {
  const float yaw = static_cast<float>(std::atan2(static_cast<double>(v.x), static_cast<double>(v.z)) *
                                       kRadiansToDegrees64);
  const double flat = std::sqrt(v.x * v.x + v.z * v.z);
  const float pitch = static_cast<float>(std::atan2(flat, static_cast<double>(v.y)) * kRadiansToDegrees64 - 90.0);
  return CVector3f(WrapDegrees(pitch), WrapDegrees(yaw), 0);
}

CVector3f GetOrientation(const CVector3f& rotation) { return Facing(RotationMatrix(rotation)); }

CVector3f RotateVector(const CVector3f& point, const CVector3f& pivot, const CVector3f& rotation) {
  const CVector3f d = point - pivot;
  // The facing row of the turn, then the direction's own rotation (the
  // engine's look * turn), summed as Multiply sums it: only that row is needed.
  const CMatrix4f turn = RotationMatrix(rotation), look = RotationMatrix(GetHorizontalAngle(d));
  float facing[3];
  for (int j = 0; j < 3; ++j)
    facing[j] = turn.m[8] * look.m[j] + turn.m[9] * look.m[4 + j] + turn.m[10] * look.m[8 + j] +
                turn.m[11] * look.m[12 + j];
  return pivot + CVector3f(facing[0], facing[1], facing[2]) * Length(d);
}

// The one square root is shared with the test for a segment of no length,
// where the direction would be divided by zero.
CVector3f LineClosestPoint(const CVector3f& start, const CVector3f& end, const CVector3f& point) {
  CVector3f direction = end - start;
  const float length = Length(direction);
  if (length == 0) return start;
  direction = DividedBy(direction, length);
  const float t = Dot(direction, point - start);
  if (t < 0.0f) return start;
  if (t > length) return end;
  return start + direction * t;
}

void BoxExtendPoint(CVector3f& min, CVector3f& max, const CVector3f& point) {
  if (point.x > max.x) max.x = point.x;
  if (point.y > max.y) max.y = point.y;
  if (point.z > max.z) max.z = point.z;
  if (point.x < min.x) min.x = point.x;
  if (point.y < min.y) min.y = point.y;
  if (point.z < min.z) min.z = point.z;
}

void BoxExtendBox(CVector3f& min, CVector3f& max, const CVector3f& otherMin, const CVector3f& otherMax) {
  BoxExtendPoint(min, max, otherMax);
  BoxExtendPoint(min, max, otherMin);
}

CVector3f BoxGetCentre(const CVector3f& min, const CVector3f& max) { return DividedBy(min + max, 2); }

CVector3f BoxGetExtents(const CVector3f& min, const CVector3f& max) { return max - min; }

bool BoxIntersectsBox(const CVector3f& min1, const CVector3f& max1, const CVector3f& min2, const CVector3f& max2) {
  return min1.x <= max2.x && min1.y <= max2.y && min1.z <= max2.z && max1.x >= min2.x && max1.y >= min2.y &&
         max1.z >= min2.z;
}

bool BoxPointInside(const CVector3f& min, const CVector3f& max, const CVector3f& point) {
  return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y && point.z >= min.z &&
         point.z <= max.z;
}

bool BoxIntersectsLine(const CVector3f& min, const CVector3f& max, const CVector3f& start, const CVector3f& end) {
  CVector3f direction = end - start;
  const float length = Length(direction);
  if (length != 0) direction = DividedBy(direction, length);
  const float halfLength = length * 0.5f;
  const CVector3f middle = DividedBy(start + end, 2);

  const CVector3f e = BoxGetExtents(min, max) * 0.5f;
  const CVector3f t = BoxGetCentre(min, max) - middle;
  const CVector3f a(std::fabs(direction.x), std::fabs(direction.y), std::fabs(direction.z));
  if (std::fabs(t.x) > e.x + halfLength * a.x || std::fabs(t.y) > e.y + halfLength * a.y ||
      std::fabs(t.z) > e.z + halfLength * a.z)
    return false;
  if (std::fabs(t.y * direction.z - t.z * direction.y) > e.y * a.z + e.z * a.y) return false;
  if (std::fabs(t.z * direction.x - t.x * direction.z) > e.x * a.z + e.z * a.x) return false;
  if (std::fabs(t.x * direction.y - t.y * direction.x) > e.x * a.y + e.y * a.x) return false;
  return true;
}
