/*
 * Presents several entity maps as one. Each map reports its ids to a shared index, which answers
 * lookups by id, while counts, selections and listings go through the maps in the order they were
 * added. The iterator chains the maps' own iterators in that same order. The maps are not owned,
 * but must outlive the collection, whose destructor still calls them.
 */
#include "world/WorldMapCollection.h"

#include <algorithm>
#include <new>

#include "core/Q47Error.h"

// --- the collection ----------------------------------------------------------------

CWorldMapCollection::~CWorldMapCollection() {
  // The index is a member and goes with the collection, so the maps must stop reporting to it
  // first.
  for (CWorldMapBase* map : m_maps) map->JoinIndex(nullptr, 0);
}

void CWorldMapCollection::AddMap(CWorldMapBase* map) {
  if (m_maps.size() >= CWorldMapIndex::kMaxMaps) throw CQ47Error("[CWorldMapCollection::AddMap] Too many maps");
  m_maps.push_back(map);
  // The position given is the map's place in m_maps; ids it already holds are reported at once.
  map->JoinIndex(&m_index, m_maps.size() - 1);
}

CWorldMapBase* CWorldMapCollection::Holder(const std::string& id) { return m_index.Find(id); }

void CWorldMapCollection::Clear() {
  for (CWorldMapBase* map : m_maps) map->Clear();
}

unsigned int CWorldMapCollection::Count() {
  unsigned int count = 0;
  for (CWorldMapBase* map : m_maps) count += map->Count();
  return count;
}

void CWorldMapCollection::CopyUnit(const std::string& id, CEntity*& copy) {
  // An id no map holds leaves copy as it was, whereas CWorldMap::CopyUnit throws for one.
  if (CWorldMapBase* map = Holder(id)) map->CopyUnit(id, copy);
}

void CWorldMapCollection::Remove(const std::string& id) {
  if (CWorldMapBase* map = Holder(id)) map->Remove(id);
}

CEntity* CWorldMapCollection::GetUnit(const std::string& id, CEntity*& unit) {
  unit = nullptr;
  m_index.Find(id, &unit);
  return unit;
}

CEntity* CWorldMapCollection::GetUnit(const std::string& id) {
  CEntity* unit = nullptr;
  return GetUnit(id, unit);
}

void CWorldMapCollection::GetSelectedUnit(unsigned int index, CEntity*& unit) {
  unit = nullptr;
  for (CWorldMapBase* map : m_maps) {
    const unsigned int selected = map->SelectedCount();
    // The index counts on across the maps: with 2, 0 and 3 selected, index 3 drops to 1, stays 1,
    // and picks the third map's entity 1.
    if (index < selected) {
      map->GetSelectedUnit(index, unit);
      return;
    }
    index -= selected;
  }
}

CEntity* CWorldMapCollection::GetSelectedUnit(unsigned int index) {
  CEntity* unit = nullptr;
  GetSelectedUnit(index, unit);
  return unit;
}

void CWorldMapCollection::GetUnits(std::vector<CEntity*>& units) {
  for (CWorldMapBase* map : m_maps) map->GetUnits(units);
}

void CWorldMapCollection::GetSelectedIds(std::vector<std::string>& ids) {
  for (CWorldMapBase* map : m_maps) map->GetSelectedIds(ids);
}

unsigned int CWorldMapCollection::SelectedCount() {
  unsigned int count = 0;
  for (CWorldMapBase* map : m_maps) count += map->SelectedCount();
  return count;
}

bool CWorldMapCollection::IsSelected(const std::string& id) {
  for (CWorldMapBase* map : m_maps)
    if (map->IsSelected(id)) return true;
  return false;
}

bool CWorldMapCollection::Select(const std::string& id) {
  CWorldMapBase* map = Holder(id);
  return map != nullptr && map->Select(id);
}

void CWorldMapCollection::SelectAll() {
  for (CWorldMapBase* map : m_maps) map->SelectAll();
}

bool CWorldMapCollection::Deselect(const std::string& id) {
  CWorldMapBase* map = Holder(id);
  return map != nullptr && map->Deselect(id);
}

void CWorldMapCollection::DeselectAll() {
  for (CWorldMapBase* map : m_maps) map->DeselectAll();
}

bool CWorldMapCollection::Exists(const std::string& id) { return Holder(id) != nullptr; }

bool CWorldMapCollection::IsVisible() {
  for (CWorldMapBase* map : m_maps)
    if (!map->IsVisible()) return false;
  return true;
}

void CWorldMapCollection::SetVisible(bool visible) {
  for (CWorldMapBase* map : m_maps) map->SetVisible(visible);
}

bool CWorldMapCollection::CreateIterator(CWorldMapIteratorHolder<CEntity>& holder) {
  auto* iterator = new (std::nothrow) CWorldMapCollectionIterator(m_maps);
  if (iterator == nullptr) return false;
  holder.Reset(iterator);
  return true;
}

// --- its iterator --------------------------------------------------------------------

CWorldMapCollectionIterator::CWorldMapCollectionIterator(const std::vector<CWorldMapBase*>& maps) : m_maps(maps) {
  First();
}

void CWorldMapCollectionIterator::Enter(size_t position) {
  m_position = position;
  m_maps[position]->CreateIterator(m_current);
}

// An empty first map is not skipped here; AtEnd moves on from it.
void CWorldMapCollectionIterator::First() {
  m_position = 0;
  if (!m_maps.empty()) Enter(0);
}

void CWorldMapCollectionIterator::Last() {
  if (m_maps.empty()) return;
  Enter(m_maps.size() - 1);
  m_current->Last();
  // The end position lies one past the last map, while m_current stays on that map's iterator,
  // which AtBegin relies on.
  m_position = m_maps.size();
}

void CWorldMapCollectionIterator::Next() {
  if (m_position >= m_maps.size()) return;
  m_current->Next();
  // Passes over empty maps: with 2, 0 and 1 entities, the step after the first map's second entity
  // lands in the third map.
  while (m_current->AtEnd()) {
    if (m_position + 1 >= m_maps.size()) {
      m_position = m_maps.size();
      return;
    }
    Enter(m_position + 1);
  }
}

void CWorldMapCollectionIterator::Prev() {
  if (m_maps.empty()) return;
  if (m_position >= m_maps.size()) {
    // From the end position: stand at the last map's end first.
    Enter(m_maps.size() - 1);
    m_current->Last();
  }
  if (!m_current->AtBegin()) {
    m_current->Prev();
    return;
  }
  // Tries the maps before this one, nearest first: from position 2, that is 1 and then 0. If all
  // are empty the iterator stays at the beginning.
  for (size_t earlier = m_position; earlier-- > 0;) {
    if (m_maps[earlier]->Count() == 0) continue;
    Enter(earlier);
    m_current->Last();
    m_current->Prev();
    return;
  }
}

bool CWorldMapCollectionIterator::AtBegin() {
  if (m_maps.empty()) return true;
  if (!m_current->AtBegin()) return false;
  // At the end position m_current belongs to the last map, so only the maps before that one are
  // checked for entities.
  const size_t current = std::min(m_position, m_maps.size() - 1);
  for (size_t earlier = 0; earlier < current; ++earlier)
    if (m_maps[earlier]->Count() != 0) return false;
  return true;
}

bool CWorldMapCollectionIterator::AtEnd() {
  // Asking can move the iterator: a map that has run out or is empty is left through Next until an
  // entity or the end is reached.
  while (m_position < m_maps.size()) {
    if (!m_current->AtEnd()) return false;
    Next();
  }
  return true;
}

CEntity* CWorldMapCollectionIterator::Current() {
  return m_position < m_maps.size() ? m_current->Current() : nullptr;
}
