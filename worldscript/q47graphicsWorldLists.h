#pragma once

#include <string>

namespace Q47 {

// The list boxes of q47graphics filled from the world's maps, a waypoint's
// connections and the data bags: bound into q47graphics's table after its
// own list box rows. Holds nothing; the world and the GUI hold the state.
class q47graphicsWorldLists {
 public:
  int loadListboxCameras(int id);
  int loadListboxAgents(int id);
  int loadListboxUnits(int id);
  int loadListboxBillboards(int id);
  int loadListboxWaters(int id);
  int loadListboxTerrains(int id);
  int loadListboxParticleSystems(int id);
  int loadListboxLights(int id);
  int loadListboxTriggers(int id);
  int loadListboxWaypoints(int id);
  int loadListboxWaypointConnections(int id, std::string waypointId);
  int loadListboxEntityData(int id, std::string entityId);
  int loadListboxWorldData(int id);
  int loadListboxScenarioData(int id);
};

}  // namespace Q47

class ScriptClassBinder;
class CScriptManager;

// Binds the rows of q47graphicsWorldLists into q47graphics's table.
void BindGraphicsWorldListRows(ScriptClassBinder& binder);
// Registers q47graphics with its list boxes filled from the world: the
// registration that the host's table of modules names.
void RegisterGraphicsModuleWithWorldLists(CScriptManager* manager);
