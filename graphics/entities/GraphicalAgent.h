#pragma once

#include "graphics/entities/GraphicalEntity.h"

// The graphical part of an agent: an animated mesh whose node plays named
// animations of its own, even when other agents share the mesh.
class CGraphicalAgent : public CGraphicalEntity {
 public:
  CGraphicalAgent();
  CGraphicalAgent(const CGraphicalAgent& other) = default;
  CGraphicalAgent& operator=(const CGraphicalAgent& other) = default;
  ~CGraphicalAgent() override;

  uint32_t GetTypeId() const override { return CEntityType::Agent; }
};
