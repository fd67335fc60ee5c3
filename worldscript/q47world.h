#pragma once

#include <string>

#include "host/script/ScriptModule.h"

namespace Q47 {

// The script module q47world: world entities by kind, data bags, waypoints with path search, sky and fog.
// Its functions are added to this class and to its table in q47world.cpp.
class q47world : public CScriptModule {
 public:
  using CScriptModule::CScriptModule;

  // --- waypoint type and connections (q47worldWaypoints.cpp) ---
  std::string getWaypointType(std::string waypointId);
  void setWaypointType(std::string waypointId, std::string type);
  std::string createWaypointConnection(std::string waypointId);
  void deleteWaypointConnection(std::string waypointId, std::string connectionId);
  int getWaypointConnectionCount(std::string waypointId);
  std::string getWaypointConnectionId(std::string waypointId, int index);
  std::string getWaypointConnectionDestinationId(std::string waypointId, std::string connectionId);
  void setWaypointConnectionDestinationId(std::string waypointId, std::string connectionId, std::string destinationId);
  std::string getWaypointConnectionDestinationName(std::string waypointId, std::string connectionId);
  void setWaypointConnectionDestinationName(std::string waypointId, std::string connectionId, std::string name);
  float getWaypointConnectionCost(std::string waypointId, std::string connectionId);
  void setWaypointConnectionCost(std::string waypointId, std::string connectionId, float cost);

  // --- waypoint navigator (q47worldNavigator.cpp); handle 0 names no
  // navigator and gets fixed answers ---
  int createWaypointNavigator();
  bool destroyWaypointNavigator(int handle);
  void addWaypointNavigatorStart(int handle, std::string waypointId);
  void setWaypointNavigatorGoal(int handle, std::string waypointId);
  void resetWaypointNavigator(int handle);
  bool doWaypointNavigatorSearch(int handle);
  bool doWaypointNavigatorSearchStep(int handle);
  bool isWaypointNavigatorSearchComplete(int handle);
  int getWaypointNavigatorSearchIterations(int handle);
  int getWaypointNavigatorSolutionCount(int handle);
  float getWaypointNavigatorSolutionCost(int handle);
  bool moveWaypointNavigatorSolutionStart(int handle);
  bool moveWaypointNavigatorSolutionEnd(int handle);
  bool moveWaypointNavigatorSolutionNext(int handle);
  bool moveWaypointNavigatorSolutionPrevious(int handle);
  bool isWaypointNavigatorSolutionValid(int handle);
  std::string getWaypointNavigatorSolutionCurrentId(int handle);
};

}  // namespace Q47

// Registers Q47::q47world into the manager's script state (global "q47world").
void RegisterWorldModule(CScriptManager* manager);
