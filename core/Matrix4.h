#pragma once

#include "core/ValueTypes.h"

// A 4x4 matrix of floats in the 3D engine's element order: points are row
// vectors, rows 0 to 2 are the turned axes and row 3 the translation, so
// m[12], m[13] and m[14] hold the position. Physics bodies and joint frames
// use the same layout.
struct CMatrix4f {
  float m[16];

  static CMatrix4f Identity() { return CMatrix4f{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

  CVector3f Row(int row) const { return CVector3f(m[4 * row], m[4 * row + 1], m[4 * row + 2]); }
  void SetRow(int row, const CVector3f& v, float w) {
    m[4 * row] = v.x;
    m[4 * row + 1] = v.y;
    m[4 * row + 2] = v.z;
    m[4 * row + 3] = w;
  }
  void SetOrigin(const CVector3f& origin) { SetRow(3, origin, 1); }
};

// First a, then b: the point p * a * b. The 3D engine writes this product b * a;
// each element is summed in the same order as there, so the two agree to the bit.
CMatrix4f Multiply(const CMatrix4f& a, const CMatrix4f& b);

// The point as a row vector times the matrix, translation included.
CVector3f TransformPoint(const CVector3f& p, const CMatrix4f& a);

// The inverse of a rotation and translation: the rotation transposed, the
// translation -(origin . each axis).
CMatrix4f RigidInverse(const CMatrix4f& a);

// The rotation of Euler angles in degrees as the 3D engine turns its scene
// nodes: about X, then Y, then Z. Sines and cosines of the float radians,
// multiplied in double, as the engine does, so that the elements agree with
// its own.
CMatrix4f RotationMatrix(const CVector3f& degrees);

// Scale first, then rotation, then translation.
CMatrix4f TransformationMatrix(const CVector3f& position, const CVector3f& rotation, const CVector3f& scale);
