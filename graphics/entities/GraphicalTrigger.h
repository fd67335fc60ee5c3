#pragma once

#include "graphics/entities/GraphicalEntity.h"

// The graphical part of a trigger: a wireframe marker, shown only in edit mode.
class CGraphicalTrigger : public CGraphicalEntity {
 public:
  CGraphicalTrigger();
  CGraphicalTrigger(const CGraphicalTrigger& other) = default;
  CGraphicalTrigger& operator=(const CGraphicalTrigger& other) = default;
  ~CGraphicalTrigger() override;

  uint32_t GetTypeId() const override { return CEntityType::Trigger; }
};
