/*
 * Turns an editor step into a world offset along the axis nearest the view, then adds such an
 * offset to one of an entity's three vectors, chosen by mode.
 */
#include "worldscript/EntityManipulation.h"

#include <cmath>

#include "core/Entity.h"

CVector3f ManipulationOffset(const CVector3f& viewDirection, float x, float y, float z) {
  // The strict comparison sends a tie to the z branch. For view (0.9, 0, 0.1), x = 2 gives
  // offset.x = 2 and z = 1 gives offset.z = -1.
  const bool alongX = std::fabs(viewDirection.z) < std::fabs(viewDirection.x);
  CVector3f offset;
  if (x != 0) {
    if (alongX) {
      offset.x = viewDirection.x > 0 ? x : -x;
    } else {
      offset.z = viewDirection.z > 0 ? x : -x;
    }
  }
  if (y != 0) offset.y = y;
  if (z != 0) {
    if (alongX) {
      offset.z = viewDirection.x > 0 ? -z : z;
    } else {
      offset.x = viewDirection.z > 0 ? z : -z;
    }
  }
  return offset;
}

namespace {
CVector3f Plus(const CVector3f& a, const CVector3f& b) { return CVector3f(a.x + b.x, a.y + b.y, a.z + b.z); }
}  // namespace

void ApplyManipulation(CEntity& entity, const std::string& mode, const CVector3f& offset) {
  if (mode == "move") {
    entity.SetPosition(Plus(entity.GetPosition(), offset));
  } else if (mode == "scale") {
    entity.SetScale(Plus(entity.GetScale(), offset));
  } else if (mode == "rotate") {
    entity.SetRotation(Plus(entity.GetRotation(), offset));
  }
}
