/*
 * Gives tests one table row per map entity kind, so a loop can build each kind and compare what it
 * reports with the literals written here. Because the expected values are literals, a changed bit,
 * tag or block name in a kind shows up as a mismatch.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "world/Camera.h"
#include "world/EntityKinds.h"
#include "world/Waypoint.h"

// The eleven kinds that live in world maps, as tests and fuzz targets walk
// them: how to make one and what it must report.
struct EntityKindCase {
  std::function<std::unique_ptr<CEntity>()> make;
  uint32_t bit;
  const char* typeTag;
  const char* blockName;
  bool collidable;
  // True when the text record puts an empty line before its block name; waypoints and triggers
  // start directly after the version record.
  bool leadingLineBreak;
};

template <class T>
std::unique_ptr<CEntity> MakeEntity() {
  return std::make_unique<T>();
}

inline const std::vector<EntityKindCase>& EntityKindCases() {
  // Built on the first call and shared by later ones, so the returned reference stays valid
  // between tests.
  static const std::vector<EntityKindCase> cases = {
      {MakeEntity<CAgent>, 16, "Q47AGENT", "Agent{", true, true},
      {MakeEntity<CUnit>, 32, "Q47UNIT", "Unit{", true, true},
      {MakeEntity<CParticleSystem>, 64, "Q47PARTICLESYSTEM", "ParticleSystem{", true, true},
      {MakeEntity<CLight>, 128, "Q47LIGHT", "Light{", false, true},
      {MakeEntity<CWaypoint>, 256, "Q47WAYPOINT", "Waypoint{", false, false},
      {MakeEntity<CTrigger>, 512, "Q47TRIGGER", "Trigger{", false, false},
      {MakeEntity<CBillboard>, 1024, "Q47BILLBOARD", "Billboard{", true, true},
      {MakeEntity<CTerrain>, 4096, "Q47TERRAIN", "Terrain{", true, true},
      {MakeEntity<CWater>, 8192, "Q47WATER", "Water{", true, true},
      {MakeEntity<CCamera>, 16384, "Q47CAMERA", "Camera{", false, true},
      {MakeEntity<CCursor>, 32768, "Q47CURSOR", "Cursor{", false, true},
  };
  return cases;
}
