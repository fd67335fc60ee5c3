#pragma once

#include <cstdint>
#include <string>

#include "world/Camera.h"
#include "world/EntityKinds.h"
#include "world/Waypoint.h"
#include "world/WorldManager.h"
#include "world/WorldMap.h"
#include "worldscript/WorldScriptSupport.h"

// Where the script modules find each entity kind: its map in the world and
// its type id.
template <class T>
struct WorldKind;

#define Q47_WORLD_KIND(Class, Getter, Bit)                                           \
  template <>                                                                        \
  struct WorldKind<Class> {                                                          \
    static CWorldMap<Class>& Map(CWorldManager& world) { return world.Getter(); }    \
    static constexpr uint32_t kTypeId = CEntityType::Bit;                            \
  };
#define Q47_WORLD_KIND_ROW(Stem, Maps, ...) Q47_WORLD_KIND(C##Stem, Get##Maps, Stem)
Q47_ENTITY_KINDS(Q47_WORLD_KIND_ROW)
#undef Q47_WORLD_KIND_ROW
#undef Q47_WORLD_KIND

// The kind's map in the world manager singleton.
template <class T>
CWorldMap<T>& WorldMapOf() {
  return WorldKind<T>::Map(ScriptWorld());
}

// The entity of this kind with this id; an id the kind's map does not hold
// is the script error "[CWorldMap::GetUnit] Unit not found.".
template <class T>
T& GetKindForScript(const std::string& id) {
  return GetKindEntityForScript(WorldMapOf<T>(), id);
}
