#pragma once

#include "graphics/entities/GraphicalEntity.h"

// The graphical part of a cursor: a wireframe marker, shown only in edit mode,
// whose node is named "cursor".
class CGraphicalCursor : public CGraphicalEntity {
 public:
  CGraphicalCursor();
  CGraphicalCursor(const CGraphicalCursor& other) = default;
  CGraphicalCursor& operator=(const CGraphicalCursor& other) = default;
  ~CGraphicalCursor() override;

  uint32_t GetTypeId() const override { return CEntityType::Cursor; }
};
