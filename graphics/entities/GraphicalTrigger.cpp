#include "graphics/entities/GraphicalTrigger.h"

// Markers are drawn as wireframes.
CGraphicalTrigger::CGraphicalTrigger() { m_solid = false; }

CGraphicalTrigger::~CGraphicalTrigger() = default;
