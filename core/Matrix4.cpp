/*
 * Builds and combines row-vector matrices for turning, scaling and moving points.
 * TransformationMatrix takes its turn from RotationMatrix and joins the scale to it through
 * Multiply. The functions return new values and share no state but the constants.
 */
#include "core/Matrix4.h"

#include <cmath>

namespace {

// The 3D engine's pi and degree factor are floats: rotations must be
// converted with the same rounded values.
const float kPi = 3.14159265359f;
const float kDegreesToRadians = kPi / 180.0f;

}  // namespace

CMatrix4f Multiply(const CMatrix4f& a, const CMatrix4f& b) {
  CMatrix4f r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[4 * i + j] = a.m[4 * i] * b.m[j] + a.m[4 * i + 1] * b.m[4 + j] + a.m[4 * i + 2] * b.m[8 + j] +
                       a.m[4 * i + 3] * b.m[12 + j];
  return r;
}

CVector3f TransformPoint(const CVector3f& p, const CMatrix4f& a) {
  return a.Row(0) * p.x + a.Row(1) * p.y + a.Row(2) * p.z + a.Row(3);
}

// Holds only while rows 0 to 2 are perpendicular and of unit length; a scaled matrix is not undone
// by it. With no turn and origin (5, 0, 0), row 3 becomes (-5, 0, 0).
CMatrix4f RigidInverse(const CMatrix4f& a) {
  CMatrix4f r = CMatrix4f::Identity();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[4 * i + j] = a.m[4 * j + i];
  const CVector3f origin = a.Row(3);
  r.SetOrigin(CVector3f(-Dot(origin, a.Row(0)), -Dot(origin, a.Row(1)), -Dot(origin, a.Row(2))));
  return r;
}

CMatrix4f RotationMatrix(const CVector3f& degrees) {
  const CVector3f radians = degrees * kDegreesToRadians;
  // The sines and cosines in float, their products in double.
  const double cx = std::cos(radians.x), sx = std::sin(radians.x);
  const double cy = std::cos(radians.y), sy = std::sin(radians.y);
  const double cz = std::cos(radians.z), sz = std::sin(radians.z);
  const double sxsy = sx * sy, cxsy = cx * sy;
  CMatrix4f r = CMatrix4f::Identity();
  // For 90 degrees about Y, cy is about 0 and sy is 1: row 0 becomes (0, 0, -1) and row 2 (1, 0,
  // 0), so +Z turns to +X.
  r.m[0] = static_cast<float>(cy * cz);
  r.m[1] = static_cast<float>(cy * sz);
  r.m[2] = static_cast<float>(-sy);
  r.m[4] = static_cast<float>(sxsy * cz - cx * sz);
  r.m[5] = static_cast<float>(sxsy * sz + cx * cz);
  r.m[6] = static_cast<float>(sx * cy);
  r.m[8] = static_cast<float>(cxsy * cz + sx * sz);
  r.m[9] = static_cast<float>(cxsy * sz - sx * cz);
  r.m[10] = static_cast<float>(cx * cy);
  return r;
}

CMatrix4f TransformationMatrix(const CVector3f& position, const CVector3f& rotation, const CVector3f& scale) {
  CMatrix4f turn = RotationMatrix(rotation);
  turn.SetOrigin(position);
  CMatrix4f size = CMatrix4f::Identity();
  size.m[0] = scale.x;
  size.m[5] = scale.y;
  size.m[10] = scale.z;
  // With size first, each scale factor multiplies one axis row of the turn, and row 3 stays the
  // unscaled position: scale.x of 2 doubles row 0 only.
  return Multiply(size, turn);
}
