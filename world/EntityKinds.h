#pragma once

#include "graphics/GraphicalAgent.h"
#include "graphics/GraphicalBillboard.h"
#include "graphics/GraphicalCursor.h"
#include "graphics/GraphicalLight.h"
#include "graphics/GraphicalParticleSystem.h"
#include "graphics/GraphicalTerrain.h"
#include "graphics/GraphicalTrigger.h"
#include "graphics/GraphicalUnit.h"
#include "graphics/GraphicalWater.h"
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
