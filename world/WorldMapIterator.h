#pragma once

#include <map>
#include <string>

// Walks the entities of one map, or of every map of the world, seen as I (the
// entity interface, or one of its parts for the engines' passes). Positions
// follow the map's key order; the end position lies after the last entity.
// Callers test AtEnd before Current and Next.
template <class I>
class CWorldMapIterator {
 public:
  virtual ~CWorldMapIterator() = default;
  virtual void First() = 0;
  virtual void Last() = 0;
  virtual void Next() = 0;
  virtual void Prev() = 0;
  virtual bool AtBegin() = 0;
  virtual bool AtEnd() = 0;
  virtual I* Current() = 0;
  virtual bool IsValid() { return true; }
};

// Hands an iterator from the map that made it to its user, who never deletes
// it by hand. Assigning one holder to another passes ownership on; the source
// keeps pointing at the iterator but no longer destroys it.
template <class I>
class CWorldMapIteratorHolder {
 public:
  CWorldMapIteratorHolder() = default;
  explicit CWorldMapIteratorHolder(CWorldMapIterator<I>* iterator) : m_iterator(iterator), m_owns(iterator != nullptr) {}
  CWorldMapIteratorHolder(CWorldMapIteratorHolder& source) : m_iterator(source.m_iterator), m_owns(source.m_owns) {
    source.m_owns = false;
  }
  ~CWorldMapIteratorHolder() {
    if (m_owns) delete m_iterator;
  }

  CWorldMapIteratorHolder& operator=(CWorldMapIteratorHolder& source) {
    if (m_iterator != source.m_iterator) {
      if (m_owns) delete m_iterator;
      m_owns = source.m_owns;
    } else {
      m_owns = m_owns || source.m_owns;
    }
    m_iterator = source.m_iterator;
    if (&source != this) source.m_owns = false;
    return *this;
  }

  // Takes ownership of a new iterator; the one owned before is destroyed
  // unless it is the same.
  void Reset(CWorldMapIterator<I>* iterator) {
    if (iterator != m_iterator && m_owns) delete m_iterator;
    m_iterator = iterator;
    m_owns = iterator != nullptr;
  }

  CWorldMapIterator<I>* Get() const { return m_iterator; }
  CWorldMapIterator<I>* operator->() const { return m_iterator; }
  CWorldMapIterator<I>& operator*() const { return *m_iterator; }
  bool Owns() const { return m_owns; }

 private:
  CWorldMapIterator<I>* m_iterator = nullptr;
  bool m_owns = false;
};

// The iterator over one kind's entities (stored as T, handed out as I). It
// stays usable while other entities come and go; removing the entity it
// stands on, or clearing the map, ends its use.
template <class T, class I>
class CWorldMapKindIterator : public CWorldMapIterator<I> {
 public:
  using Entities = std::map<std::string, T>;

  // At the entity stored under `startId`; the first entity for an empty id,
  // the end position for an id not stored.
  CWorldMapKindIterator(Entities& entities, const std::string& startId)
      : m_entities(entities), m_position(startId.empty() ? entities.begin() : entities.find(startId)) {}

  void First() override { m_position = m_entities.begin(); }
  void Last() override { m_position = m_entities.end(); }
  void Next() override {
    if (!AtEnd()) ++m_position;
  }
  void Prev() override {
    if (!AtBegin()) --m_position;
  }
  bool AtBegin() override { return m_position == m_entities.begin(); }
  bool AtEnd() override { return m_position == m_entities.end(); }
  I* Current() override { return AtEnd() ? nullptr : &m_position->second; }

 private:
  Entities& m_entities;
  typename Entities::iterator m_position;
};
