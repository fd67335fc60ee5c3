/*
 * Saves and loads a material as a text record of keyed values in one fixed order, so Write and
 * Read must change together.
 */
#include "physics/PhysicsType.h"

#include "core/archive/Archive.h"

bool CPhysicsType::Write(CArchive& archive) {
  // The chain stops at the first failed write, so a false answer can leave part of the record
  // written.
  return archive.Write("CollisionData{") && archive.NewLine(1) && archive.Write("-Name") && archive.WriteSpaces(1) &&
         archive.Write(m_name) && archive.NewLine(0) && archive.WriteKeyedFloat("-StaticFriction", m_staticFriction) &&
         archive.WriteKeyedFloat("-DynamicFriction", m_dynamicFriction) && archive.Write("-Elasticity") &&
         archive.WriteSpaces(1) && archive.Write(m_elasticity) && archive.NewLine(-1) && archive.Write("}") &&
         archive.NewLine(0);
}

bool CPhysicsType::Read(CArchive& archive) {
  // m_groupId is not in the record and keeps the value it had before.
  if (!archive.TryExpect("CollisionData{")) return false;
  archive.Expect("-Name");
  archive.Read(m_name);
  archive.Expect("-StaticFriction");
  archive.Read(m_staticFriction);
  archive.Expect("-DynamicFriction");
  archive.Read(m_dynamicFriction);
  archive.Expect("-Elasticity");
  archive.Read(m_elasticity);
  archive.Expect("}");
  return true;
}
