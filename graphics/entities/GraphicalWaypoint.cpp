#include "graphics/entities/GraphicalWaypoint.h"

// Markers are drawn as wireframes.
CGraphicalWaypoint::CGraphicalWaypoint() { m_solid = false; }

CGraphicalWaypoint::~CGraphicalWaypoint() = default;
