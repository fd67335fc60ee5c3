#pragma once

#include <cmath>

#include "core/Matrix4.h"
#include "core/ValueTypes.h"

// The frames of joints: matrices of row vectors whose rows are front, up,
// right and origin.
namespace JointMath {

// A whole turn, in radians.
const float kTurn = 6.2831853f;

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

// The frame of a pivot and pin in world space: given in the frame of the
// parent's matrix where there is one, else in the world's. False as
// FrameFromPin, and for a pivot that lies at no finite point.
inline bool PivotFrame(const CVector3f& pivot, const CVector3f& pin, const CMatrix4f* parent, CMatrix4f& frame) {
  if (!FrameFromPin(pin, frame)) return false;
  if (parent) {
    frame = Multiply(frame, *parent);
    frame.SetOrigin(TransformPoint(pivot, *parent));
  } else {
    frame.SetOrigin(pivot);
  }
  return IsFinite(frame.Row(3));
}

// How far a frame of `front0` and `up0` is turned about that front from
// one whose up is `up1`: the angle grows as it turns backwards about it.
inline float TurnAngle(const CVector3f& front0, const CVector3f& up0, const CVector3f& up1) {
  return std::atan2(Dot(Cross(up0, up1), front0), Dot(up0, up1));
}

// The angle between two directions of unit length, from 0 to pi.
inline float AngleBetween(const CVector3f& a, const CVector3f& b) {
  const CVector3f across = Cross(a, b);
  return std::atan2(std::sqrt(Dot(across, across)), Dot(a, b));
}

}  // namespace JointMath
