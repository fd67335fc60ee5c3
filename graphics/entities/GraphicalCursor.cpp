#include "graphics/entities/GraphicalCursor.h"

// Markers are drawn as wireframes.
CGraphicalCursor::CGraphicalCursor() { m_solid = false; }

CGraphicalCursor::~CGraphicalCursor() = default;
