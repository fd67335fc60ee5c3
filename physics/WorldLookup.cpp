#include "physics/WorldLookup.h"

#include "physics/PhysicalEntity.h"
#include "world/Entity.h"
#include "world/WorldMapCollectionStandIn.h"

CPhysicalEntity* FindPhysicalEntity(const std::string& id) {
  CEntity* entity = GetWorldMapCollection()->GetUnit(id);
  return entity ? entity->GetPhysicalEntity() : nullptr;
}
