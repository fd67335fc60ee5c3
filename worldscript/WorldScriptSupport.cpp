/*
 * Gives the script functions their common access to the world and the engines. Lookups go through
 * the collection of all maps, and walks work on ids rather than entity pointers, so an entity
 * deleted between two script calls is skipped instead of being touched.
 */
#include "worldscript/WorldScriptSupport.h"

#include "core/Q47Error.h"
#include "host/script/ScriptManager.h"
#include "core/threads/CriticalSection.h"
#include "graphics/GraphicsEngine.h"
#include "physics/PhysicsEngine.h"
#include "sound/SoundEngine.h"
#include "core/Entity.h"
#include "world/UnitNotFoundError.h"
#include "world/WorldLock.h"
#include "world/WorldManager.h"

CWorldManager& ScriptWorld() { return *GetWorldManagerInstance(); }

bool EntityExists(const std::string& id) {
  // The lock ends with the return, so the answer describes the moment of the call only.
  CScopedLock lock(GetWorldLock());
  return ScriptWorld().GetCollection().Exists(id);
}

CEntity& GetEntityForScript(const std::string& id) {
  return GetUnitForScript(ScriptWorld().GetCollection(), id);
}

std::string VectorToScript(const CVector3f& vector) { return vector.ToString(); }

CVector3f VectorFromScript(const std::string& text) { return CVector3f(text); }

std::string ColorToScript(const CColor& color) { return color.ToString(); }

CColor ColorFromScript(const std::string& text) { return CColor(text); }

std::vector<std::string> EntityIdsForWalk(CWorldMapBase& map) {
  CScopedLock lock(GetWorldLock());
  std::vector<CEntity*> units;
  map.GetUnits(units);
  std::vector<std::string> ids;
  ids.reserve(units.size());
  // The ids are copied while the lock is still held, because the pointers may not outlive it.
  for (CEntity* unit : units) ids.push_back(unit->GetId());
  return ids;
}

void CallForEachEntityId(CScriptManager* manager, const std::string& functionName,
                         const std::vector<std::string>& ids) {
  for (const std::string& id : ids) {
    // Asked afresh for each id, since an earlier call may have deleted the entity. The world lock
    // is free again before the script manager is entered.
    if (!EntityExists(id)) continue;
    const CScriptManager::CEntry inside(*manager);
    manager->CallFunction(functionName, id);
  }
}

void AddEntityToEngines(CEntity& entity) {
  GetGraphicsEngineInstance()->Add(entity.GetGraphicalEntity());
  GetPhysicsEngineInstance()->CreateBody(entity.GetPhysicalEntity());
  // Only a sound engine with a device takes the sonic part; the world's sound
  // pass attaches every entity when sound starts.
  CSoundEngine* sound = GetSoundEngineInstance();
  bool initialised;
  {
    // The sound lock covers only the reading of the flag and is released before the sonic part is
    // attached.
    CScopedLock lock(GetSoundLock());
    initialised = sound->IsInitialised();
  }
  if (initialised) sound->AttachSonicEntity(entity.GetSonicEntity());
}

void RemoveEntityFromEngines(CEntity& entity) {
  // Undoes AddEntityToEngines in reverse order, but without asking whether sound is initialised.
  GetSoundEngineInstance()->DetachSonicEntity(entity.GetSonicEntity());
  GetPhysicsEngineInstance()->DestroyBody(entity.GetPhysicalEntity());
  GetGraphicsEngineInstance()->Remove(entity.GetGraphicalEntity());
}

void RemoveDanglingWaypointConnections() { ScriptWorld().GetData().RemoveInvalidWaypointConnections(); }
