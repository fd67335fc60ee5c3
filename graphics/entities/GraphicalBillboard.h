#pragma once

#include "graphics/entities/GraphicalEntity.h"

// The graphical part of a billboard: a camera-facing quad sized by the
// entity's scale (x wide, z high).
class CGraphicalBillboard : public CGraphicalEntity {
 public:
  CGraphicalBillboard();
  CGraphicalBillboard(const CGraphicalBillboard& other) = default;
  CGraphicalBillboard& operator=(const CGraphicalBillboard& other) = default;
  ~CGraphicalBillboard() override;

  uint32_t GetTypeId() const override { return CEntityType::Billboard; }
};
