/*
 * Keeps, for each id, a bit set of the map positions holding it and the entity of the lowest one.
 * Stored and Dropped keep that pair current, and an id loses its entry with its last bit, so Find
 * and Holds never meet an empty set.
 */
#include "world/WorldMapIndex.h"

#include "world/WorldMapBase.h"

namespace {

// Needs at least one bit set, since counting the trailing zeros of 0 is undefined.
size_t FirstPosition(uint64_t maps) { return static_cast<size_t>(__builtin_ctzll(maps)); }

}  // namespace

void CWorldMapIndex::Stored(size_t position, const std::string& id, CEntity* entity) {
  Holders& holders = m_ids[id];
  const uint64_t bit = uint64_t(1) << position;
  if (holders.maps == 0 || FirstPosition(holders.maps) >= position) holders.first = entity;
  holders.maps |= bit;
}

void CWorldMapIndex::Dropped(size_t position, const std::string& id) {
  auto found = m_ids.find(id);
  if (found == m_ids.end()) return;
  Holders& holders = found->second;
  const uint64_t bit = uint64_t(1) << position;
  if ((holders.maps & bit) == 0) return;
  // Read before the bit is cleared; afterwards the lowest bit would already name the next holder.
  const bool wasFirst = FirstPosition(holders.maps) == position;
  holders.maps &= ~bit;
  if (holders.maps == 0) {
    m_ids.erase(found);
  } else if (wasFirst) {
    // Rare: two kinds hold the same id. The next holder answers now.
    holders.first = m_maps[FirstPosition(holders.maps)]->GetUnit(id);
  }
}

CWorldMapBase* CWorldMapIndex::Find(const std::string& id, CEntity** entity) const {
  auto found = m_ids.find(id);
  if (found == m_ids.end()) return nullptr;
  if (entity != nullptr) *entity = found->second.first;
  return m_maps[FirstPosition(found->second.maps)];
}

bool CWorldMapIndex::Holds(size_t position, const std::string& id) const {
  auto found = m_ids.find(id);
  return found != m_ids.end() && (found->second.maps >> position & 1) != 0;
}
