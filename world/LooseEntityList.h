#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/threads/CriticalSection.h"

class CEntity;

// The entities the physics module finds by id and walks, until the world maps
// hold every kind. Entities are not owned.
class CLooseEntityList {
 public:
  bool Exists(const std::string& id);
  // The entity, or null; never throws.
  CEntity* GetUnit(const std::string& id);
  // Every entity, in id order.
  std::vector<CEntity*> GetAll();

  void Insert(CEntity* entity);
  void Erase(const std::string& id);

 private:
  CCriticalSection m_lock{ELockRank::kLooseEntities};
  std::map<std::string, CEntity*> m_entities;
};

// The one list of the process.
CLooseEntityList* GetLooseEntityList();
