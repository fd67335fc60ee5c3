#include "world/WaypointNavigator.h"

#include "core/threads/CriticalSection.h"
#include "world/UnitNotFoundError.h"
#include "world/Waypoint.h"
#include "world/WorldLock.h"
#include "world/WorldManager.h"

namespace {

// The waypoint a node names, looked up now: one deleted or unloaded since the
// search met it is the map's own lookup error.
CWaypoint& WaypointOf(const std::string& id) {
  CWaypoint* waypoint = nullptr;
  GetWorldManagerInstance()->GetWaypoints().GetUnit(id, waypoint);
  return *waypoint;
}

}  // namespace

CWaypointNavigator::CWaypointNavigator() { Reset(); }

CWaypointNavigator::~CWaypointNavigator() = default;

void CWaypointNavigator::Reset() {
  m_nodes.clear();
  m_open.clear();
  m_listed.clear();
  m_nextListed = 0;
  m_iterations = 0;
  m_solutionLength = 0;
  m_solutionCursor = nullptr;
  m_solutionStart = nullptr;
  m_state = kSearching;
  // After a found path the goal node holds a copy of the node that reached
  // it, whose links point into the pool just emptied.
  m_goal.parent = nullptr;
  m_goal.child = nullptr;
  m_goal.g = m_goal.h = m_goal.f = 0.0f;
}

float CWaypointNavigator::GetHeuristicCost(const std::string&, const std::string&) { return 1.0f; }

float CWaypointNavigator::AddCosts(float a, float b) { return a + b; }

float CWaypointNavigator::GetEdgeCost(const std::string& from, const std::string& to) {
  CScopedLock lock(GetWorldLock());
  for (const CWaypointConnection& connection : WaypointOf(from).GetConnections())
    if (connection.m_destination == to) return connection.m_cost > 0.0f ? connection.m_cost : 0.0f;
  return 1.0f;
}

// Ids are unique within the waypoint map, so equal ids are the same waypoint.
bool CWaypointNavigator::IsSameNode(const std::string& a, const std::string& b) { return a == b; }

bool CWaypointNavigator::GetSuccessors(const std::string& node, std::deque<std::string>& successors) {
  CScopedLock lock(GetWorldLock());
  CWorldMap<CWaypoint>& waypoints = GetWorldManagerInstance()->GetWaypoints();
  for (const CWaypointConnection& connection : WaypointOf(node).GetConnections()) {
    if (!waypoints.Exists(connection.m_destination)) throw CUnitNotFoundError(CUnitNotFoundError::kGetUnit);
    successors.push_back(connection.m_destination);
  }
  return !successors.empty();
}
