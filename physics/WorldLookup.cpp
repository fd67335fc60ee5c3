#include "physics/WorldLookup.h"

#include "physics/PhysicalEntity.h"
#include "core/Entity.h"
#include "world/WorldManager.h"

CPhysicalEntity* FindPhysicalEntity(const std::string& id) {
  CEntity* entity = GetWorldManagerInstance()->GetCollection().GetUnit(id);
  return entity ? entity->GetPhysicalEntity() : nullptr;
}
