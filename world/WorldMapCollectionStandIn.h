#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/threads/CriticalSection.h"

class CEntity;

// Stand-in for the world data's collection of the entities of every kind,
// until the world maps exist: what the physics module needs of it, the
// lookup by id and the walk over every entity. Entities are not owned.
class CWorldMapCollection {
 public:
  bool Exists(const std::string& id);
  // The entity, or null; never throws.
  CEntity* GetUnit(const std::string& id);
  // Every entity, in id order.
  std::vector<CEntity*> GetAll();

  void Insert(CEntity* entity);
  void Erase(const std::string& id);

 private:
  CCriticalSection m_lock;
  std::map<std::string, CEntity*> m_entities;
};

// The collection of the one world.
CWorldMapCollection* GetWorldMapCollection();
