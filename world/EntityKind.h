#pragma once

#include <cstdint>

#include "world/ManagedEntity.h"

// What tells one entity kind from another in files and in the physics world.
struct CEntityKindInfo {
  uint32_t bit;
  const char* typeTag;
  const char* blockName;
  // Bodies pass through entities of kinds that are not collidable.
  bool collidable;
  // Whether the record opens on a line of its own; triggers and waypoints
  // open where the archive stands.
  bool leadingLineBreak;
};

inline constexpr CEntityKindInfo kAgentKind{CEntityType::Agent, "Q47AGENT", "Agent{", true, true};
inline constexpr CEntityKindInfo kUnitKind{CEntityType::Unit, "Q47UNIT", "Unit{", true, true};
inline constexpr CEntityKindInfo kParticleSystemKind{CEntityType::ParticleSystem, "Q47PARTICLESYSTEM",
                                                     "ParticleSystem{", true, true};
inline constexpr CEntityKindInfo kLightKind{CEntityType::Light, "Q47LIGHT", "Light{", false, true};
inline constexpr CEntityKindInfo kWaypointKind{CEntityType::Waypoint, "Q47WAYPOINT", "Waypoint{", false, false};
inline constexpr CEntityKindInfo kTriggerKind{CEntityType::Trigger, "Q47TRIGGER", "Trigger{", false, false};
inline constexpr CEntityKindInfo kBillboardKind{CEntityType::Billboard, "Q47BILLBOARD", "Billboard{", true, true};
inline constexpr CEntityKindInfo kTerrainKind{CEntityType::Terrain, "Q47TERRAIN", "Terrain{", true, true};
inline constexpr CEntityKindInfo kWaterKind{CEntityType::Water, "Q47WATER", "Water{", true, true};
inline constexpr CEntityKindInfo kCameraKind{CEntityType::Camera, "Q47CAMERA", "Camera{", false, true};
inline constexpr CEntityKindInfo kCursorKind{CEntityType::Cursor, "Q47CURSOR", "Cursor{", false, true};

// An entity class of one kind: the managed layer over the kind's graphical
// part, wrapped in the kind's block. The kind bit comes from the graphical
// part.
template <class G, const CEntityKindInfo& Kind>
class CEntityKind : public CManagedEntity<G> {
 public:
  CEntityKind() {
    if (!Kind.collidable) CPhysicalEntity::SetCollidable(false);
  }

  bool Write(CArchive& archive) override {
    return this->WriteRecord(archive, Kind.blockName, Kind.leadingLineBreak);
  }
  bool Read(CArchive& archive) override { return this->ReadRecord(archive, Kind.blockName); }
  const char* GetTypeName() override { return Kind.typeTag; }
};
