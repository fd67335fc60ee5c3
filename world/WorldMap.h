#pragma once

#include <algorithm>
#include <map>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/archive/Archive.h"
#include "core/archive/Serializable.h"
#include "world/EntityParts.h"
#include "world/UnitNotFoundError.h"
#include "world/WorldMapBase.h"
#include "world/WorldMapInserter.h"
#include "world/WorldMapIterator.h"

// The entities of one kind (T, the kind's entity class), held by value under
// their id texts in byte order, with a selection of ids in the order they
// were selected and a visible flag. Saved as one list record named after the
// map ("Units{" ...) holding the entities' own records.
//
// Apart from the visible flag and Insert over an entity still in the
// engines, the map leaves the engines alone: whoever adds an entity's parts
// to them removes them before the entity is destroyed. Every entity the map
// destroys withdraws from the engines' events first (T::Withdraw).
template <class T>
class CWorldMap : public CWorldMapBase, public CWorldMapInserter<T>, public CSerializable {
 public:
  using Entities = std::map<std::string, T>;

  explicit CWorldMap(const std::string& name) : m_name(name) {}
  ~CWorldMap() override {
    for (auto& entry : m_entities) entry.second.Withdraw();
  }
  CWorldMap(const CWorldMap&) = delete;
  CWorldMap& operator=(const CWorldMap&) = delete;

  const std::string& GetName() const { return m_name; }

  // --- the kind-independent operations
  void Clear() override {
    if (IsIndexed())
      for (auto& entry : m_entities) IndexDropped(entry.first);
    for (auto& entry : m_entities) entry.second.Withdraw();
    m_entities.clear();
    DeselectAll();
  }
  unsigned int Count() override { return static_cast<unsigned int>(m_entities.size()); }

  void CopyUnit(const std::string& id, CEntity*& copy) override {
    auto found = m_entities.find(id);
    if (found == m_entities.end()) throw CUnitNotFoundError(CUnitNotFoundError::kCopyUnit);
    T local(found->second);
    local.NewId();
    copy = &Store(local);
  }

  void Remove(const std::string& id) override {
    auto found = m_entities.find(id);
    if (found == m_entities.end()) return;
    Unselect(id);
    IndexDropped(id);
    found->second.Withdraw();
    m_entities.erase(found);
  }

  CEntity* GetUnit(const std::string& id, CEntity*& unit) override {
    T* typed = nullptr;
    unit = GetUnit(id, typed);
    return unit;
  }
  CEntity* GetUnit(const std::string& id) override {
    CEntity* unit = nullptr;
    return GetUnit(id, unit);
  }
  // The entity stored under the id, or null.
  T* Find(const std::string& id) {
    auto found = m_entities.find(id);
    return found != m_entities.end() ? &found->second : nullptr;
  }
  // The kind's own class, for its own operations.
  T* GetUnit(const std::string& id, T*& unit) {
    auto found = m_entities.find(id);
    if (found == m_entities.end()) throw CUnitNotFoundError(CUnitNotFoundError::kGetUnit);
    unit = &found->second;
    return unit;
  }

  void GetSelectedUnit(unsigned int index, CEntity*& unit) override {
    unit = nullptr;
    const std::string* id = SelectedId(index);
    if (id == nullptr) return;
    auto found = m_entities.find(*id);
    if (found != m_entities.end()) unit = &found->second;
  }
  CEntity* GetSelectedUnit(unsigned int index) override {
    CEntity* unit = nullptr;
    GetSelectedUnit(index, unit);
    return unit;
  }

  void GetUnits(std::vector<CEntity*>& units) override {
    for (auto& entry : m_entities) units.push_back(&entry.second);
  }
  void GetSelectedIds(std::vector<std::string>& ids) override {
    for (size_t i = m_firstSelected; i < m_selection.size(); ++i)
      if (m_selection[i].selected) ids.push_back(m_selection[i].id);
  }
  unsigned int SelectedCount() override { return static_cast<unsigned int>(m_selectedCount); }
  bool IsSelected(const std::string& id) override { return m_selected.count(id) != 0; }
  bool Select(const std::string& id) override {
    if (!Exists(id) || IsSelected(id)) return false;
    AppendToSelection(id);
    return true;
  }
  void SelectAll() override {
    DeselectAll();
    for (auto& entry : m_entities) AppendToSelection(entry.second.GetId());
  }
  bool Deselect(const std::string& id) override { return Unselect(id); }
  void DeselectAll() override {
    m_selection.clear();
    m_selected.clear();
    m_firstSelected = 0;
    m_selectedCount = 0;
  }
  // One hashed lookup while the map reports to an index (the world's maps
  // do), which knows every id it stores.
  bool Exists(const std::string& id) override { return IsIndexed() ? IndexHolds(id) : m_entities.count(id) != 0; }

  bool IsVisible() override { return m_visible; }
  // Entities stored later keep their own flag.
  void SetVisible(bool visible) override {
    m_visible = visible;
    for (auto& entry : m_entities) ShowEntity(entry.second, visible);
  }

  bool CreateIterator(CWorldMapIteratorHolder<CEntity>& holder) override { return CreateIterator(holder, ""); }
  // At the entity stored under `startId`: the first for an empty id, the end
  // for one not stored.
  virtual bool CreateIterator(CWorldMapIteratorHolder<CEntity>& holder, const std::string& startId) {
    auto* iterator = new (std::nothrow) CWorldMapKindIterator<T, CEntity>(m_entities, startId);
    if (iterator == nullptr) return false;
    holder.Reset(iterator);
    return true;
  }
  // The engines' passes walk the entities seen as one of their parts.
  template <class I>
  void CreatePartIterator(CWorldMapIteratorHolder<I>& holder, const std::string& startId = "") {
    holder.Reset(new CWorldMapKindIterator<T, I>(m_entities, startId));
  }

  // --- storing
  // Built where it is kept, under the fresh id its constructor gave it.
  void Create(CEntity*& unit) override {
    Entities maker;
    auto node = maker.extract(maker.try_emplace(std::string()).first);
    node.key() = node.mapped().GetId();
    auto stored = m_entities.insert(std::move(node));
    while (!stored.inserted) {  // fresh ids do not collide; if one did, another
      stored.node.mapped().NewId();
      stored.node.key() = stored.node.mapped().GetId();
      stored = m_entities.insert(std::move(stored.node));
    }
    IndexNew(stored.position);
    unit = &stored.position->second;
  }
  void Insert(const T& entity, CEntity*& unit) override { unit = &Store(entity); }
  void Insert(const T& entity) override {
    CEntity* scratch = nullptr;
    Insert(entity, scratch);
  }

  // --- the list record
  bool Write(CArchive& archive) override {
    archive.NewLine(0);
    archive.Write(m_name + "{");
    archive.NewLine(1);
    for (auto& entry : m_entities) entry.second.Write(archive);
    archive.NewLine(-1);
    archive.Write("}");
    archive.NewLine(0);
    return true;
  }
  // Adds the list's records to what the map holds; a record whose id is
  // stored already replaces that entity. The list ends with its own "}":
  // any other token there, the end of a file cut short included, is the
  // archive's read error.
  bool Read(CArchive& archive) override {
    archive.Expect(m_name + "{");
    T scratch;
    while (scratch.Read(archive)) {
      Insert(scratch);
      scratch.Clear();
    }
    archive.Expect("}");
    return true;
  }
  const char* GetTypeName() override { return "Q47WORLDMAP"; }

 private:
  // A new key gets a fresh entity of the kind, which is then assigned: what
  // assignment leaves alone (the collidable flag, subscriptions) is a fresh
  // entity's. An entity stored under the key leaves the engines before it is
  // overwritten, so its node, body and sounds are not orphaned.
  T& Store(const T& entity) {
    const std::string id = entity.GetId();
    auto found = m_entities.find(id);
    if (found == m_entities.end()) {
      found = m_entities.try_emplace(id).first;
      IndexNew(found);
    } else if (&found->second == &entity) {
      return found->second;
    } else {
      TakeEntityOutOfEngines(found->second);
    }
    found->second = entity;
    return found->second;
  }

  // An entity just stored whose index entry finds no memory is not kept
  // half-stored.
  void IndexNew(typename Entities::iterator at) {
    try {
      IndexStored(at->first, &at->second);
    } catch (...) {
      m_entities.erase(at);
      throw;
    }
  }

  void IndexStoredIds() override {
    for (auto& entry : m_entities) IndexStored(entry.first, &entry.second);
  }

  void AppendToSelection(const std::string& id) {
    m_selected[id].push_back(m_selection.size());
    m_selection.push_back(SelectionEntry{id, true});
    ++m_selectedCount;
  }
  // Takes the id's first place out of the selection, leaving a gap there.
  bool Unselect(const std::string& id) {
    auto places = m_selected.find(id);
    if (places == m_selected.end()) return false;
    m_selection[places->second.front()].selected = false;
    places->second.erase(places->second.begin());
    if (places->second.empty()) m_selected.erase(places);
    if (--m_selectedCount == 0) {
      DeselectAll();
    } else if (m_selection.size() - m_firstSelected - m_selectedCount > m_selectedCount) {
      CloseGaps();
    }
    return true;
  }
  // The index-th selected id, or null past the selection. The first is found
  // by stepping over the gaps before it, once; any other after the gaps are
  // closed.
  const std::string* SelectedId(unsigned int index) {
    if (index >= m_selectedCount) return nullptr;
    if (index == 0) {
      while (!m_selection[m_firstSelected].selected) ++m_firstSelected;
      return &m_selection[m_firstSelected].id;
    }
    if (m_selection.size() - m_firstSelected != m_selectedCount) CloseGaps();
    return &m_selection[m_firstSelected + index].id;
  }
  void CloseGaps() {
    std::vector<SelectionEntry> kept;
    kept.reserve(m_selectedCount);
    for (size_t i = m_firstSelected; i < m_selection.size(); ++i)
      if (m_selection[i].selected) kept.push_back(std::move(m_selection[i]));
    m_selection.swap(kept);
    m_firstSelected = 0;
    m_selected.clear();
    for (size_t i = 0; i < m_selection.size(); ++i) m_selected[m_selection[i].id].push_back(i);
  }

  struct SelectionEntry {
    std::string id;
    bool selected;  // false: a gap an id taken out left
  };

  Entities m_entities;
  // The ids in the order selected, with gaps where ids were taken out, so
  // that taking one out costs no walk; the gaps are closed once they
  // outnumber the ids.
  std::vector<SelectionEntry> m_selection;
  size_t m_firstSelected = 0;  // no selected id before it
  size_t m_selectedCount = 0;
  // Where each selected id stands in the selection, first place first
  // (SelectAll takes the ids the entities report, which may repeat): whether
  // an id is selected is asked for every entity drawn in edit mode, every
  // frame.
  std::unordered_map<std::string, std::vector<size_t>> m_selected;
  std::string m_name;
  bool m_visible = true;
};
