#include "worldscript/q47world.h"

#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"

namespace Q47 {

void RegisterWorldFunctions(CScriptManager* manager) {
  static const ScriptFunction<q47world> functions[] = {
      // waypoints' type and connections
      {"getWaypointType", &q47world::getWaypointType},
      {"setWaypointType", &q47world::setWaypointType},
      {"createWaypointConnection", &q47world::createWaypointConnection},
      {"deleteWaypointConnection", &q47world::deleteWaypointConnection},
      {"getWaypointConnectionCount", &q47world::getWaypointConnectionCount},
      {"getWaypointConnectionId", &q47world::getWaypointConnectionId},
      {"getWaypointConnectionDestinationId", &q47world::getWaypointConnectionDestinationId},
      {"setWaypointConnectionDestinationId", &q47world::setWaypointConnectionDestinationId},
      {"getWaypointConnectionDestinationName", &q47world::getWaypointConnectionDestinationName},
      {"setWaypointConnectionDestinationName", &q47world::setWaypointConnectionDestinationName},
      {"getWaypointConnectionCost", &q47world::getWaypointConnectionCost},
      {"setWaypointConnectionCost", &q47world::setWaypointConnectionCost},
      // the waypoint navigator
      {"createWaypointNavigator", &q47world::createWaypointNavigator},
      {"destroyWaypointNavigator", &q47world::destroyWaypointNavigator},
      {"addWaypointNavigatorStart", &q47world::addWaypointNavigatorStart},
      {"setWaypointNavigatorGoal", &q47world::setWaypointNavigatorGoal},
      {"resetWaypointNavigator", &q47world::resetWaypointNavigator},
      {"doWaypointNavigatorSearch", &q47world::doWaypointNavigatorSearch},
      {"doWaypointNavigatorSearchStep", &q47world::doWaypointNavigatorSearchStep},
      {"isWaypointNavigatorSearchComplete", &q47world::isWaypointNavigatorSearchComplete},
      {"getWaypointNavigatorSearchIterations", &q47world::getWaypointNavigatorSearchIterations},
      {"getWaypointNavigatorSolutionCount", &q47world::getWaypointNavigatorSolutionCount},
      {"getWaypointNavigatorSolutionCost", &q47world::getWaypointNavigatorSolutionCost},
      {"moveWaypointNavigatorSolutionStart", &q47world::moveWaypointNavigatorSolutionStart},
      {"moveWaypointNavigatorSolutionEnd", &q47world::moveWaypointNavigatorSolutionEnd},
      {"moveWaypointNavigatorSolutionNext", &q47world::moveWaypointNavigatorSolutionNext},
      {"moveWaypointNavigatorSolutionPrevious", &q47world::moveWaypointNavigatorSolutionPrevious},
      {"isWaypointNavigatorSolutionValid", &q47world::isWaypointNavigatorSolutionValid},
      {"getWaypointNavigatorSolutionCurrentId", &q47world::getWaypointNavigatorSolutionCurrentId},
  };
  BindScriptModule(manager->GetLuaState(), manager->GetWorldModule(), "Q47::q47world", "q47world", functions);
}

}  // namespace Q47

void RegisterWorldModule(CScriptManager* manager) { Q47::RegisterWorldFunctions(manager); }
