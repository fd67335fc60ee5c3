// The geometry that scripts reach through q47misc, done with the 3D engine's
// own matrix, line and box types so that rotations agree with how scene nodes
// are turned. Pure arithmetic on values: no device, no lock.
#include <irrlicht.h>

#include <cmath>

#include "graphics/GraphicsEngine.h"
#include "core/ValueTypes.h"

namespace {

using irr::core::aabbox3df;
using irr::core::line3df;
using irr::core::matrix4;
using irr::core::vector3df;

vector3df ToEngine(const CVector3f& v) { return vector3df(v.x, v.y, v.z); }
CVector3f FromEngine(const vector3df& v) { return CVector3f(v.X, v.Y, v.Z); }

// Brings an angle in degrees into [0, 360) with one step each way.
float WrapDegrees(float angle) {
  if (angle < 0) angle += 360;
  if (angle >= 360) angle -= 360;
  return angle;
}

// The direction a rotation faces: the third row of its matrix.
vector3df Facing(const matrix4& m) { return vector3df(m[8], m[9], m[10]); }

matrix4 RotationMatrix(const vector3df& degrees) {
  matrix4 m;
  m.setRotationDegrees(degrees);
  return m;
}

}  // namespace

// The engine's getHorizontalAngle converts with 180/pi in double precision;
// look-at rotations are defined with the float constant, so they are worked
// out here.
void CGraphicsEngine::GetLookAtRotations(CVector3f& out, const CVector3f& a, const CVector3f& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  const double toDegrees = irr::core::RADTODEG;
  const float yaw = static_cast<float>(std::atan2(static_cast<double>(dx), static_cast<double>(dz)) * toDegrees);
  const float flat = std::sqrt(dx * dx + dz * dz);
  const float pitch =
      static_cast<float>(std::atan2(static_cast<double>(flat), static_cast<double>(dy)) * toDegrees - 90.0);
  out = CVector3f(WrapDegrees(pitch), WrapDegrees(yaw), 0);
}

void CGraphicsEngine::RotateVector(CVector3f& out, const CVector3f& point, const CVector3f& pivot,
                                   const CVector3f& rotation) {
  const vector3df d = ToEngine(point) - ToEngine(pivot);
  const matrix4 look = RotationMatrix(d.getHorizontalAngle());
  const matrix4 turned = look * RotationMatrix(ToEngine(rotation));
  out = FromEngine(ToEngine(pivot) + Facing(turned) * static_cast<float>(d.getLength()));
}

void CGraphicsEngine::GetOrientation(CVector3f& out, const CVector3f& rotation) {
  out = FromEngine(Facing(RotationMatrix(ToEngine(rotation))));
}

void CGraphicsEngine::GetOrientationCross(CVector3f& out, const CVector3f& rotation, const CVector3f& v) {
  out = FromEngine(Facing(RotationMatrix(ToEngine(rotation))).crossProduct(ToEngine(v)));
}

// The 3D engine's line3d::getClosestPoint step by step, with its one square
// root shared with the test for a zero-length segment: the engine would divide
// by that length and answer not-a-number, where the one point is the nearest.
void CGraphicsEngine::LineClosestPoint(const CVector3f& start, const CVector3f& end, const CVector3f& point,
                                       CVector3f& out) {
  const vector3df origin = ToEngine(start);
  vector3df direction = ToEngine(end) - origin;
  const float length = static_cast<float>(direction.getLength());
  if (length == 0) {
    out = start;
    return;
  }
  direction /= length;
  const float t = direction.dotProduct(ToEngine(point) - origin);
  if (t < 0.0f)
    out = start;
  else if (t > length)
    out = end;
  else
    out = FromEngine(origin + direction * t);
}

void CGraphicsEngine::BoxExtendBox(CVector3f& min1, CVector3f& max1, const CVector3f& min2,
                                   const CVector3f& max2) {
  aabbox3df box(ToEngine(min1), ToEngine(max1));
  box.addInternalPoint(ToEngine(max2));
  box.addInternalPoint(ToEngine(min2));
  min1 = FromEngine(box.MinEdge);
  max1 = FromEngine(box.MaxEdge);
}

void CGraphicsEngine::BoxExtendPoint(CVector3f& min, CVector3f& max, const CVector3f& point) {
  aabbox3df box(ToEngine(min), ToEngine(max));
  box.addInternalPoint(ToEngine(point));
  min = FromEngine(box.MinEdge);
  max = FromEngine(box.MaxEdge);
}

void CGraphicsEngine::BoxGetCentre(const CVector3f& min, const CVector3f& max, CVector3f& out) {
  out = FromEngine(aabbox3df(ToEngine(min), ToEngine(max)).getCenter());
}

void CGraphicsEngine::BoxGetExtents(const CVector3f& min, const CVector3f& max, CVector3f& out) {
  out = FromEngine(aabbox3df(ToEngine(min), ToEngine(max)).getExtent());
}

bool CGraphicsEngine::BoxIntersectsBox(const CVector3f& min1, const CVector3f& max1, const CVector3f& min2,
                                       const CVector3f& max2) {
  return aabbox3df(ToEngine(min1), ToEngine(max1)).intersectsWithBox(aabbox3df(ToEngine(min2), ToEngine(max2)));
}

bool CGraphicsEngine::BoxIntersectsLine(const CVector3f& min, const CVector3f& max, const CVector3f& start,
                                        const CVector3f& end) {
  const line3df line(ToEngine(start), ToEngine(end));
  vector3df direction = line.getVector();
  const float length = direction.getLength();
  if (length != 0) direction /= length;
  return aabbox3df(ToEngine(min), ToEngine(max))
      .intersectsWithLine(line.getMiddle(), direction, length * 0.5f);
}

bool CGraphicsEngine::BoxPointInside(const CVector3f& min, const CVector3f& max, const CVector3f& point) {
  return aabbox3df(ToEngine(min), ToEngine(max)).isPointInside(ToEngine(point));
}
