// q47world: a waypoint's type and its connections, the graph that the
// waypoint navigator searches.
#include <string>

#include "core/Q47Error.h"
#include "core/threads/CriticalSection.h"
#include "world/Waypoint.h"
#include "world/WorldLock.h"
#include "world/WorldManager.h"
#include "worldscript/WorldScriptSupport.h"
#include "worldscript/q47world.h"

namespace Q47 {

namespace {

// Each script function below reaches its waypoint through this lookup, directly or by way of
// FindConnection. An id that names no waypoint is an error, so callers do not test the result.
CWaypoint& FindWaypoint(const std::string& id) {
  return GetKindEntityForScript(ScriptWorld().GetWaypoints(), id);
}

// Use the reference within one statement: the connections sit in a vector, and adding or erasing
// one can leave an earlier reference dangling.
CWaypointConnection& FindConnection(const std::string& waypointId, const std::string& connectionId) {
  return FindWaypoint(waypointId).GetConnection(connectionId);
}

// The waypoint a connection leads to; a destination never set or naming no
// waypoint is the map's lookup error.
CEntity& DestinationOf(const std::string& waypointId, const std::string& connectionId) {
  // Two lookups in a row: the connection gives the destination's id, and that id is then looked up
  // among the waypoints. For a connection of A whose m_destination is B's id, the result is B.
  const std::string destination = FindConnection(waypointId, connectionId).m_destination;
  return GetKindEntityForScript(ScriptWorld().GetWaypoints(), destination);
}

}  // namespace

std::string q47world::getWaypointType(std::string waypointId) { return FindWaypoint(waypointId).GetWaypointType(); }

void q47world::setWaypointType(std::string waypointId, std::string type) {
  FindWaypoint(waypointId).SetWaypointType(type);
}

std::string q47world::createWaypointConnection(std::string waypointId) {
  CWaypoint& waypoint = FindWaypoint(waypointId);
  CWaypointConnection connection;
  waypoint.AddConnection(connection);
  return connection.m_id.GetText();
}

void q47world::deleteWaypointConnection(std::string waypointId, std::string connectionId) {
  CWaypoint& waypoint = FindWaypoint(waypointId);
  CScopedLock lock(GetWorldLock());
  std::vector<CWaypointConnection>& connections = waypoint.GetConnections();
  for (auto it = connections.begin(); it != connections.end(); ++it) {
    if (connectionId == it->m_id.GetText()) {
      // Erasing makes the iterator invalid, so the function returns at once and removes one
      // connection at most. An id that matches none ends the loop with nothing changed and no
      // error.
      connections.erase(it);
      return;
    }
  }
}

int q47world::getWaypointConnectionCount(std::string waypointId) {
  CWaypoint& waypoint = FindWaypoint(waypointId);
  CScopedLock lock(GetWorldLock());
  return static_cast<int>(waypoint.GetConnections().size());
}

std::string q47world::getWaypointConnectionId(std::string waypointId, int index) {
  CWaypoint& waypoint = FindWaypoint(waypointId);
  CScopedLock lock(GetWorldLock());
  const std::vector<CWaypointConnection>& connections = waypoint.GetConnections();
  // With three connections 0 to 2 pass, and 3 or -1 throws; a waypoint without connections refuses
  // every index. Positions shift down after a deletion, so a script that deletes as it walks
  // should count from the last one down.
  if (index < 0 || static_cast<size_t>(index) >= connections.size())
    throw CQ47Error("Invalid waypoint connection index:%i", index);
  return connections[index].m_id.GetText();
}

std::string q47world::getWaypointConnectionDestinationId(std::string waypointId, std::string connectionId) {
  return FindConnection(waypointId, connectionId).m_destination;
}

void q47world::setWaypointConnectionDestinationId(std::string waypointId, std::string connectionId,
                                                  std::string destinationId) {
  // The id is stored without being looked up; one that names no waypoint comes to light when a
  // destination name function resolves it.
  FindConnection(waypointId, connectionId).m_destination = destinationId;
}

std::string q47world::getWaypointConnectionDestinationName(std::string waypointId, std::string connectionId) {
  return DestinationOf(waypointId, connectionId).GetName();
}

void q47world::setWaypointConnectionDestinationName(std::string waypointId, std::string connectionId,
                                                    std::string name) {
  // Renames the destination waypoint itself, not the connection, so other connections leading
  // there report the new name too.
  DestinationOf(waypointId, connectionId).SetName(name);
}

float q47world::getWaypointConnectionCost(std::string waypointId, std::string connectionId) {
  return FindConnection(waypointId, connectionId).m_cost;
}

void q47world::setWaypointConnectionCost(std::string waypointId, std::string connectionId, float cost) {
  FindConnection(waypointId, connectionId).m_cost = cost;
}

}  // namespace Q47
