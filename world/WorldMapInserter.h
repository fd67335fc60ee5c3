#pragma once

class CEntity;

// How entities of kind T enter their map.
template <class T>
class CWorldMapInserter {
 public:
  // A new entity of the kind under its fresh id.
  virtual void Create(CEntity*& unit) = 0;
  // Stores a copy under the entity's own id, over one stored under it.
  virtual void Insert(const T& entity, CEntity*& unit) = 0;
  virtual void Insert(const T& entity) = 0;

 protected:
  ~CWorldMapInserter() = default;
};
