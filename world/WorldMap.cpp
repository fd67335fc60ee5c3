/*
 * Owns entities under their ids and looks them up, in one map or across a collection's maps.
 */
#include "world/WorldMap.h"

#include "host/Q47Error.h"
#include "world/Entity.h"

CWorldMap::CWorldMap() = default;

CWorldMap::~CWorldMap() = default;

CEntity& CWorldMap::Add(std::unique_ptr<CEntity> entity) {
  // The id is read before the entity is moved; one already stored under it is destroyed by the
  // assignment.
  std::unique_ptr<CEntity>& slot = m_units[entity->GetId()];
  slot = std::move(entity);
  return *slot;
}

bool CWorldMap::Remove(const std::string& id) { return m_units.erase(id) != 0; }

void CWorldMap::Clear() { m_units.clear(); }

bool CWorldMap::Exists(const std::string& id) const { return m_units.count(id) != 0; }

CEntity& CWorldMap::GetUnit(const std::string& id) {
  auto it = m_units.find(id);
  if (it == m_units.end()) throw CQ47Error("[CWorldMap::GetUnit] Unit not found.");
  return *it->second;
}

CEntity* CWorldMapCollection::GetUnit(const std::string& id) {
  // The first map holding the id wins.
  for (CWorldMap* map : m_maps)
    if (map->Exists(id)) return &map->GetUnit(id);
  return nullptr;
}
