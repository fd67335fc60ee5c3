#pragma once

#include <cmath>

#include "core/Matrix4.h"
#include "core/ValueTypes.h"

// The frames of joints: matrices of row vectors whose rows are front, up,
// right and origin.
namespace JointMath {

// False for a vector of zero length or not finite.
inline bool Normalise(CVector3f& v) {
  const float length = std::sqrt(Dot(v, v));
  if (!IsFinite(v) || !(length > 0) || !std::isfinite(length)) return false;
  v = v * (1.0f / length);
  return true;
}

// Front along the pin, exactly unit; right and up completing it. False for
// a pin of zero length or not finite.
inline bool FrameFromPin(const CVector3f& pin, CMatrix4f& frame) {
  CVector3f front = pin;
  if (!Normalise(front)) return false;
  const CVector3f aside = std::fabs(front.z) > 0.577f ? CVector3f(-front.y, front.z, 0) : CVector3f(-front.y, front.x, 0);
  CVector3f right = Cross(front, aside);
  if (!Normalise(right)) return false;
  const CVector3f up = Cross(right, front);
  frame = CMatrix4f::Identity();
  frame.SetRow(0, front, 0);
  frame.SetRow(1, up, 0);
  frame.SetRow(2, right, 0);
  return true;
}

}  // namespace JointMath
