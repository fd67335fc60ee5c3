#pragma once

#include "graphics/entities/GraphicalEntity.h"

// The graphical part of a unit: a static mesh, drawn by an octree node or a
// plain mesh node as its octree flag says.
class CGraphicalUnit : public CGraphicalEntity {
 public:
  CGraphicalUnit();
  CGraphicalUnit(const CGraphicalUnit& other) = default;
  CGraphicalUnit& operator=(const CGraphicalUnit& other) = default;
  ~CGraphicalUnit() override;

  uint32_t GetTypeId() const override { return CEntityType::Unit; }
  const char* GetTypeName() override { return "Q47UNIT"; }
  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;

  // An added unit gets a new node of the other kind at once.
  void SetOctree(bool octree);
  bool GetOctree() const { return m_octree; }

 private:
  bool m_octree = false;
};
