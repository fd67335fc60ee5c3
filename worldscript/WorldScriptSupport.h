#pragma once

#include <string>
#include <vector>

#include "host/script/SaveMode.h"
#include "core/Color.h"
#include "core/ValueTypes.h"
#include "world/ScriptLookup.h"
#include "world/WorldMap.h"

class CEntity;
class CScriptManager;
class CWorldManager;

// What every q47world function shares: reaching the world, finding entities
// by id, the value strings of vectors and colours, and calling back into the
// calling script manager. The save functions' mode argument is read with
// IsTextSaveMode (host/script/SaveMode.h).

// The process-wide world every script state sees.
CWorldManager& ScriptWorld();

// Whether any kind's map holds the id, asked under the world lock.
bool EntityExists(const std::string& id);

// The entity with this id in any kind's map (the first in kind order). An id
// no map holds raises the CQ47Error "[CWorldMap::GetUnit] Unit not found.",
// so that the script's error handler sees it. The caller holds the world lock
// for as long as it uses the entity.
CEntity& GetEntityForScript(const std::string& id);

// The entity of one kind's map, as its own class; an id the map does not hold
// raises the same CQ47Error.
template <class T>
T& GetKindEntityForScript(CWorldMap<T>& map, const std::string& id) {
  return dynamic_cast<T&>(GetUnitForScript(map, id));
}

// "%.3f %.3f %.3f"
std::string VectorToScript(const CVector3f& vector);
// "%f %f %f"; components the text does not give are 0.
CVector3f VectorFromScript(const std::string& text);
// "%.2f %.2f %.2f %.2f"
std::string ColorToScript(const CColor& color);
// "%f %f %f %f", each channel through the colour channel rule; channels the
// text does not give are 0.
CColor ColorFromScript(const std::string& text);

// Calls the global script function once per id, with the id as its one
// argument, through the given script manager and under its lock (taken only
// around each call), with no world lock of the caller's own held. The ids are
// a snapshot taken before any script runs; an id whose entity is gone by its
// turn gets no call, so the called functions may delete and create entities
// freely.
void CallForEachEntityId(CScriptManager* manager, const std::string& functionName,
                         const std::vector<std::string>& ids);

// The ids of a map's (or the collection's) entities in its walk order: kinds
// in collection order, ids in ascending order within a kind; taken under the
// world lock.
std::vector<std::string> EntityIdsForWalk(CWorldMapBase& map);

// Registers an entity's three parts with the graphics, physics and sound
// engines, in that order; the sonic part only while sound is initialised.
void AddEntityToEngines(CEntity& entity);
// Takes an entity's parts out of the engines: sound, physics, then graphics.
void RemoveEntityFromEngines(CEntity& entity);
// Erases every waypoint connection whose destination no waypoint has any more.
void RemoveDanglingWaypointConnections();
