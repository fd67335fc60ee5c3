#pragma once

#include "graphics/entities/GraphicalAgent.h"
#include "graphics/entities/GraphicalBillboard.h"
#include "graphics/entities/GraphicalCursor.h"
#include "graphics/entities/GraphicalLight.h"
#include "graphics/particles/GraphicalParticleSystem.h"
#include "graphics/entities/GraphicalTerrain.h"
#include "graphics/entities/GraphicalTrigger.h"
#include "graphics/entities/GraphicalUnit.h"
#include "graphics/entities/GraphicalWater.h"
#include "world/EntityKind.h"

// The kinds that add nothing to the common entity but their graphical part
// and, for lights, triggers and cursors, a body that does not collide. The
// camera and the waypoint have files of their own.
class CAgent : public CEntityKind<CGraphicalAgent, kAgentKind> {};
class CUnit : public CEntityKind<CGraphicalUnit, kUnitKind> {};
class CParticleSystem : public CEntityKind<CGraphicalParticleSystem, kParticleSystemKind> {};
class CLight : public CEntityKind<CGraphicalLight, kLightKind> {};
class CTrigger : public CEntityKind<CGraphicalTrigger, kTriggerKind> {};
class CBillboard : public CEntityKind<CGraphicalBillboard, kBillboardKind> {};
class CTerrain : public CEntityKind<CGraphicalTerrain, kTerrainKind> {};
class CWater : public CEntityKind<CGraphicalWater, kWaterKind> {};
class CCursor : public CEntityKind<CGraphicalCursor, kCursorKind> {};
