#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "world/WorldMapIndex.h"
#include "world/WorldMapIterator.h"

class CEntity;

// What every entity map answers whatever its kind, and what the collection
// answers across all of them, so that callers reach an entity by id without
// knowing its kind. Entity pointers designate the stored entities and stay
// valid until that entity is removed or its map cleared.
//
// No lock: the world's phases hold the world lock, and the script modules use
// the maps from one thread at a time.
class CWorldMapBase {
 public:
  virtual ~CWorldMapBase() = default;

  // Destroys every entity and empties the selection.
  virtual void Clear() = 0;
  virtual unsigned int Count() = 0;
  // Stores a copy under a fresh id and hands it back.
  virtual void CopyUnit(const std::string& id, CEntity*& copy) = 0;
  // Deselects and destroys; an id not stored does nothing.
  virtual void Remove(const std::string& id) = 0;
  virtual CEntity* GetUnit(const std::string& id, CEntity*& unit) = 0;
  virtual CEntity* GetUnit(const std::string& id) = 0;
  // The entity of the index-th selected id; null past the selection.
  virtual void GetSelectedUnit(unsigned int index, CEntity*& unit) = 0;
  virtual CEntity* GetSelectedUnit(unsigned int index) = 0;
  // Both append without emptying the list first.
  virtual void GetUnits(std::vector<CEntity*>& units) = 0;
  virtual void GetSelectedIds(std::vector<std::string>& ids) = 0;
  virtual unsigned int SelectedCount() = 0;
  virtual bool IsSelected(const std::string& id) = 0;
  // False for an id not stored or already selected.
  virtual bool Select(const std::string& id) = 0;
  virtual void SelectAll() = 0;
  virtual bool Deselect(const std::string& id) = 0;
  virtual void DeselectAll() = 0;
  virtual bool Exists(const std::string& id) = 0;
  virtual bool IsVisible() = 0;
  virtual void SetVisible(bool visible) = 0;
  // Puts a new iterator at the first entity into the holder; false, with the
  // holder unchanged, when none could be made.
  virtual bool CreateIterator(CWorldMapIteratorHolder<CEntity>& holder) = 0;

  // The collection over this map indexes the ids of all its maps: from now
  // on the map reports to `index`, as the map at `position`, each id it
  // stores or drops, starting with those it holds. Null ends the reports.
  void JoinIndex(CWorldMapIndex* index, size_t position) {
    m_index = index;
    m_indexPosition = position;
    if (index != nullptr) IndexStoredIds();
  }

 protected:
  void IndexStored(const std::string& id, CEntity* entity) {
    if (m_index != nullptr) m_index->Stored(m_indexPosition, id, entity);
  }
  void IndexDropped(const std::string& id) {
    if (m_index != nullptr) m_index->Dropped(m_indexPosition, id);
  }
  bool IsIndexed() const { return m_index != nullptr; }
  // Whether the index has this map holding the id; only while indexed.
  bool IndexHolds(const std::string& id) const { return m_index->Holds(m_indexPosition, id); }
  // Reports every id held now (IndexStored).
  virtual void IndexStoredIds() {}

 private:
  CWorldMapIndex* m_index = nullptr;
  size_t m_indexPosition = 0;
};
