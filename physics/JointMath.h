#pragma once

#include <cmath>

#include "core/ValueTypes.h"

// The small vector and matrix algebra of joint frames: 4x4 matrices of row
// vectors (rows front, up, right, origin), points transformed as row vector
// times matrix.
namespace JointMath {

struct Matrix {
  float m[16];
};

inline Matrix Identity() { return Matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

inline CVector3f Add(const CVector3f& a, const CVector3f& b) { return CVector3f(a.x + b.x, a.y + b.y, a.z + b.z); }
inline CVector3f Sub(const CVector3f& a, const CVector3f& b) { return CVector3f(a.x - b.x, a.y - b.y, a.z - b.z); }
inline CVector3f Scale(const CVector3f& a, float s) { return CVector3f(a.x * s, a.y * s, a.z * s); }
inline float Dot(const CVector3f& a, const CVector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline CVector3f Cross(const CVector3f& a, const CVector3f& b) {
  return CVector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline bool IsFinite(const CVector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// False for a vector of zero length or not finite.
inline bool Normalise(CVector3f& v) {
  const float length = std::sqrt(Dot(v, v));
  if (!IsFinite(v) || !(length > 0) || !std::isfinite(length)) return false;
  v = Scale(v, 1.0f / length);
  return true;
}

inline Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[4 * i + k] * b.m[4 * k + j];
      r.m[4 * i + j] = sum;
    }
  return r;
}

inline CVector3f Row(const Matrix& a, int row) { return CVector3f(a.m[4 * row], a.m[4 * row + 1], a.m[4 * row + 2]); }

inline void SetRow(Matrix& a, int row, const CVector3f& v, float w) {
  a.m[4 * row] = v.x;
  a.m[4 * row + 1] = v.y;
  a.m[4 * row + 2] = v.z;
  a.m[4 * row + 3] = w;
}

inline void SetOrigin(Matrix& a, const CVector3f& origin) { SetRow(a, 3, origin, 1); }

inline CVector3f TransformPoint(const CVector3f& p, const Matrix& a) {
  return Add(Add(Add(Scale(Row(a, 0), p.x), Scale(Row(a, 1), p.y)), Scale(Row(a, 2), p.z)), Row(a, 3));
}

// Transposed rotation; translation -(origin . each axis).
inline Matrix RigidInverse(const Matrix& a) {
  Matrix r = Identity();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[4 * i + j] = a.m[4 * j + i];
  const CVector3f origin = Row(a, 3);
  SetOrigin(r, CVector3f(-Dot(origin, Row(a, 0)), -Dot(origin, Row(a, 1)), -Dot(origin, Row(a, 2))));
  return r;
}

// Front along the pin, exactly unit; right and up completing it. False for
// a pin of zero length or not finite.
inline bool FrameFromPin(const CVector3f& pin, Matrix& frame) {
  CVector3f front = pin;
  if (!Normalise(front)) return false;
  const CVector3f aside = std::fabs(front.z) > 0.577f ? CVector3f(-front.y, front.z, 0) : CVector3f(-front.y, front.x, 0);
  CVector3f right = Cross(front, aside);
  if (!Normalise(right)) return false;
  const CVector3f up = Cross(right, front);
  frame = Identity();
  SetRow(frame, 0, front, 0);
  SetRow(frame, 1, up, 0);
  SetRow(frame, 2, right, 0);
  return true;
}

}  // namespace JointMath
