#pragma once

#include <string>

class CEntity;
class CWorldMapBase;

// The script modules' lookup by id in one map or in the collection. An id
// neither holds becomes the CQ47Error the script call layer reports, with the
// map's own text; the map's plain exception would reach no catch site there.
CEntity& GetUnitForScript(CWorldMapBase& map, const std::string& id);
