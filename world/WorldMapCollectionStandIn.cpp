/*
 * Keeps the entities by id in one ordered map; each method holds the collection's lock only for
 * its own duration, so GetAll returns a separate list that later inserts and erases leave
 * unchanged.
 */
#include "world/WorldMapCollectionStandIn.h"

#include "world/Entity.h"

bool CWorldMapCollection::Exists(const std::string& id) {
  CScopedLock lock(m_lock);
  return m_entities.count(id) != 0;
}

CEntity* CWorldMapCollection::GetUnit(const std::string& id) {
  CScopedLock lock(m_lock);
  auto it = m_entities.find(id);
  return it == m_entities.end() ? nullptr : it->second;
}

std::vector<CEntity*> CWorldMapCollection::GetAll() {
  CScopedLock lock(m_lock);
  std::vector<CEntity*> all;
  for (auto& entry : m_entities) all.push_back(entry.second);
  return all;
}

void CWorldMapCollection::Insert(CEntity* entity) {
  CScopedLock lock(m_lock);
  // An entity already stored under the same id is replaced, not deleted.
  m_entities[entity->GetId()] = entity;
}

void CWorldMapCollection::Erase(const std::string& id) {
  CScopedLock lock(m_lock);
  m_entities.erase(id);
}

CWorldMapCollection* GetWorldMapCollection() {
  static CWorldMapCollection* collection = new CWorldMapCollection;
  return collection;
}
