#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CEntity;
class CWorldMapBase;

// Which of the collection's maps hold each id, and the entity of the first of
// them in collection order: a lookup by id across every kind is one search
// here, not one per map. The maps report every id they store and drop.
class CWorldMapIndex {
 public:
  // The collection's maps, in collection order; at most kMaxMaps of them.
  explicit CWorldMapIndex(const std::vector<CWorldMapBase*>& maps) : m_maps(maps) {}
  CWorldMapIndex(const CWorldMapIndex&) = delete;
  CWorldMapIndex& operator=(const CWorldMapIndex&) = delete;

  static const size_t kMaxMaps = 64;

  // The map at `position` stores `entity` under `id` (again, for an entity
  // overwritten in place).
  void Stored(size_t position, const std::string& id, CEntity* entity);
  // The map at `position` no longer holds `id`.
  void Dropped(size_t position, const std::string& id);

  // The first map holding the id and its entity there; null when none does.
  CWorldMapBase* Find(const std::string& id, CEntity** entity = nullptr) const;
  // Whether the map at `position` holds the id.
  bool Holds(size_t position, const std::string& id) const;

 private:
  struct Holders {
    uint64_t maps = 0;         // bit n: the map at position n holds the id
    CEntity* first = nullptr;  // the entity in the first of them
  };

  std::unordered_map<std::string, Holders> m_ids;
  const std::vector<CWorldMapBase*>& m_maps;
};
