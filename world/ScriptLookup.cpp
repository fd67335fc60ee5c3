/*
 * Finds an entity by id for a script, turning both forms of a miss, the map's exception and a
 * null, into a CQ47Error.
 */
#include "world/ScriptLookup.h"

#include "core/Q47Error.h"
#include "world/UnitNotFoundError.h"
#include "world/WorldMapBase.h"

CEntity& GetUnitForScript(CWorldMapBase& map, const std::string& id) {
  CEntity* unit = nullptr;
  try {
    unit = map.GetUnit(id);
  } catch (const CUnitNotFoundError& error) {
    throw CQ47Error(error.what());
  }
  if (unit == nullptr) throw CQ47Error(CUnitNotFoundError::kGetUnit);
  return *unit;
}
