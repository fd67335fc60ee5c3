#pragma once

#include "graphics/entities/GraphicalEntity.h"

// The graphical part of a waypoint: a wireframe marker, shown only in edit
// mode.
class CGraphicalWaypoint : public CGraphicalEntity {
 public:
  CGraphicalWaypoint();
  CGraphicalWaypoint(const CGraphicalWaypoint& other) = default;
  CGraphicalWaypoint& operator=(const CGraphicalWaypoint& other) = default;
  ~CGraphicalWaypoint() override;

  uint32_t GetTypeId() const override { return CEntityType::Waypoint; }
};
