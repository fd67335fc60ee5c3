#pragma once

#include <string>

#include "core/archive/Serializable.h"

// A named material: static and dynamic friction and elasticity, backed by one
// material group of the physics world. Registered in the engine's registry.
class CPhysicsType : public CSerializable {
 public:
  CPhysicsType() = default;
  CPhysicsType(const CPhysicsType&) = default;
  CPhysicsType& operator=(const CPhysicsType&) = default;
  virtual ~CPhysicsType() = default;

  // The "CollisionData{" record; Read answers false, with the token consumed
  // no further, when the next record is something else.
  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;
  const char* GetTypeName() override { return "Q47PHYSICSTYPE"; }

  int m_groupId = -1;
  std::string m_name;
  float m_staticFriction = 0.6f;
  float m_dynamicFriction = 0.5f;
  float m_elasticity = 0.0f;
};
