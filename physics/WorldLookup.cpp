#include "physics/WorldLookup.h"

#include "physics/PhysicalEntity.h"
#include "world/Entity.h"
#include "world/LooseEntityList.h"

CPhysicalEntity* FindPhysicalEntity(const std::string& id) {
  CEntity* entity = GetLooseEntityList()->GetUnit(id);
  return entity ? entity->GetPhysicalEntity() : nullptr;
}
