#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "world/WorldMapBase.h"
#include "world/WorldMapIndex.h"

// Every entity map of the world seen as one, in the search order of the
// kind table (core/EntityKindTable.h). That order fixes the lists it fills,
// the index space of the selection, the order of iteration and which map
// answers for an id two maps hold: the first. Unlike a single map, an id no
// map holds is answered with null, false or nothing, never with an
// exception.
class CWorldMapCollection : public CWorldMapBase {
 public:
  CWorldMapCollection() = default;
  // The maps outlive the collection; they stop reporting to its index here.
  ~CWorldMapCollection() override;
  CWorldMapCollection(const CWorldMapCollection&) = delete;
  CWorldMapCollection& operator=(const CWorldMapCollection&) = delete;

  // The world appends its maps once, in collection order; they are not owned.
  // At most CWorldMapIndex::kMaxMaps.
  void AddMap(CWorldMapBase* map);

  void Clear() override;
  unsigned int Count() override;
  void CopyUnit(const std::string& id, CEntity*& copy) override;
  void Remove(const std::string& id) override;
  CEntity* GetUnit(const std::string& id, CEntity*& unit) override;
  CEntity* GetUnit(const std::string& id) override;
  // Counts through each map's selection in turn: index 0 is the first
  // selected cursor when there is one, else the first selected unit...
  void GetSelectedUnit(unsigned int index, CEntity*& unit) override;
  CEntity* GetSelectedUnit(unsigned int index) override;
  void GetUnits(std::vector<CEntity*>& units) override;
  void GetSelectedIds(std::vector<std::string>& ids) override;
  unsigned int SelectedCount() override;
  bool IsSelected(const std::string& id) override;
  bool Select(const std::string& id) override;
  void SelectAll() override;
  bool Deselect(const std::string& id) override;
  void DeselectAll() override;
  bool Exists(const std::string& id) override;
  // True only while every map is visible.
  bool IsVisible() override;
  void SetVisible(bool visible) override;
  bool CreateIterator(CWorldMapIteratorHolder<CEntity>& holder) override;

 private:
  // The first map holding the id, or null.
  CWorldMapBase* Holder(const std::string& id);

  std::vector<CWorldMapBase*> m_maps;
  CWorldMapIndex m_index{m_maps};
};

// Walks every entity of the world: the maps in collection order, each map's
// entities in id order. AtEnd steps over exhausted and empty maps, so it may
// move the iterator.
class CWorldMapCollectionIterator : public CWorldMapIterator<CEntity> {
 public:
  explicit CWorldMapCollectionIterator(const std::vector<CWorldMapBase*>& maps);

  void First() override;
  // The end position, after the last entity of the last map.
  void Last() override;
  // Nothing at the end position.
  void Next() override;
  // Back one entity, across empty maps into the nearest earlier one; at the
  // first entity of the first non-empty map it does not move.
  void Prev() override;
  // True where Prev cannot move: no entity lies before the position, so a
  // backward walk ends even when the first maps are empty.
  bool AtBegin() override;
  bool AtEnd() override;
  CEntity* Current() override;

 private:
  // Puts the current iterator at the first entity of the map at `position`.
  void Enter(size_t position);

  CWorldMapIteratorHolder<CEntity> m_current;
  size_t m_position = 0;
  const std::vector<CWorldMapBase*>& m_maps;
};
