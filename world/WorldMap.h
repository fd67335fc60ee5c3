#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class CEntity;

// The entities of one kind, owned under their ids. Callers hold the world
// lock.
class CWorldMap {
 public:
  CWorldMap();
  ~CWorldMap();
  CWorldMap(const CWorldMap&) = delete;
  CWorldMap& operator=(const CWorldMap&) = delete;

  // Takes the entity under its id, replacing one of the same id.
  CEntity& Add(std::unique_ptr<CEntity> entity);
  bool Remove(const std::string& id);
  void Clear();

  bool Exists(const std::string& id) const;
  // Throws "[CWorldMap::GetUnit] Unit not found." for an id not held.
  CEntity& GetUnit(const std::string& id);
  int Count() const { return static_cast<int>(m_units.size()); }

 private:
  std::map<std::string, std::unique_ptr<CEntity>> m_units;
};

// The lookup across the maps of every kind.
class CWorldMapCollection {
 public:
  void AddMap(CWorldMap* map) { m_maps.push_back(map); }
  // The entity of the first map holding the id, or none; never throws.
  CEntity* GetUnit(const std::string& id);

 private:
  std::vector<CWorldMap*> m_maps;
};
