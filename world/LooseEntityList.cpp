/*
 * Keeps a map from id to entity pointer, each method locking only for its own duration.
 */
#include "world/LooseEntityList.h"

#include "world/Entity.h"

bool CLooseEntityList::Exists(const std::string& id) {
  CScopedLock lock(m_lock);
  return m_entities.count(id) != 0;
}

CEntity* CLooseEntityList::GetUnit(const std::string& id) {
  CScopedLock lock(m_lock);
  auto it = m_entities.find(id);
  return it == m_entities.end() ? nullptr : it->second;
}

std::vector<CEntity*> CLooseEntityList::GetAll() {
  CScopedLock lock(m_lock);
  std::vector<CEntity*> all;
  for (auto& entry : m_entities) all.push_back(entry.second);
  return all;
}

void CLooseEntityList::Insert(CEntity* entity) {
  CScopedLock lock(m_lock);
  // Keyed by the id at this moment; a second entity with that id replaces the first pointer.
  m_entities[entity->GetId()] = entity;
}

void CLooseEntityList::Erase(const std::string& id) {
  CScopedLock lock(m_lock);
  m_entities.erase(id);
}

CLooseEntityList* GetLooseEntityList() {
  // Made on the first call and never deleted, so it stays usable during static destruction.
  static CLooseEntityList* collection = new CLooseEntityList;
  return collection;
}
