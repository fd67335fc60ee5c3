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
//
// Each constructor joins the frames last: a frame on another thread may call
// the entity at once, so it joins as the most derived class, once all of it
// stands, and no class derives from these. The destructor leaves first, for
// an entity dropped without Withdraw (a copy or a record read on the stack).
#define Q47_PLAIN_ENTITY_KIND(Class, Part, Kind)                     \
  class Class final : public CEntityKind<Part, Kind> {               \
   public:                                                           \
    Class() { JoinFrames(); }                                        \
    Class(const Class& other) : CEntityKind(other) { JoinFrames(); } \
    Class& operator=(const Class& other) = default;                  \
    ~Class() override { Class::Withdraw(); }                         \
  };
Q47_PLAIN_ENTITY_KIND(CAgent, CGraphicalAgent, kAgentKind)
Q47_PLAIN_ENTITY_KIND(CUnit, CGraphicalUnit, kUnitKind)
Q47_PLAIN_ENTITY_KIND(CParticleSystem, CGraphicalParticleSystem, kParticleSystemKind)
Q47_PLAIN_ENTITY_KIND(CLight, CGraphicalLight, kLightKind)
Q47_PLAIN_ENTITY_KIND(CTrigger, CGraphicalTrigger, kTriggerKind)
Q47_PLAIN_ENTITY_KIND(CBillboard, CGraphicalBillboard, kBillboardKind)
Q47_PLAIN_ENTITY_KIND(CTerrain, CGraphicalTerrain, kTerrainKind)
Q47_PLAIN_ENTITY_KIND(CWater, CGraphicalWater, kWaterKind)
Q47_PLAIN_ENTITY_KIND(CCursor, CGraphicalCursor, kCursorKind)
#undef Q47_PLAIN_ENTITY_KIND
