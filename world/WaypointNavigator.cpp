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

// A negative (or NaN) cost counts as 0, so that no cycle lowers a cost for ever.
float CostOf(const CWaypointConnection& connection) { return connection.m_cost > 0.0f ? connection.m_cost : 0.0f; }

float CostTo(CWaypoint& from, const std::string& to) {
  for (const CWaypointConnection& connection : from.GetConnections())
    if (connection.m_destination == to) return CostOf(connection);
  return 1.0f;
}

// A destination gone is the map's lookup error before anything is listed.
// `costs`, when given, takes each connection's own cost beside its
// destination.
bool ListSuccessors(CWaypoint& from, std::deque<std::string>& successors, std::deque<float>* costs) {
  CWorldMap<CWaypoint>& waypoints = GetWorldManagerInstance()->GetWaypoints();
  for (const CWaypointConnection& connection : from.GetConnections()) {
    if (!waypoints.Exists(connection.m_destination)) throw CUnitNotFoundError(CUnitNotFoundError::kGetUnit);
    successors.push_back(connection.m_destination);
    if (costs != nullptr) costs->push_back(CostOf(connection));
  }
  return !successors.empty();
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
  m_goal.entries = nullptr;
  m_goal.g = m_goal.h = m_goal.f = 0.0f;
}

float CWaypointNavigator::GetHeuristicCost(const std::string&, const std::string&) { return 1.0f; }

float CWaypointNavigator::AddCosts(float a, float b) { return a + b; }

CWaypoint* CWaypointNavigator::Expanding(const std::string& id) const {
  // Only the thread that holds the world lock can be in an expansion, and it
  // set the record under that lock and clears it before letting go.
  if (!GetWorldLock().IsHeldByCurrentThread() || m_expanding == nullptr) return nullptr;
  return &id == m_expandingId || id == *m_expandingId ? m_expanding : nullptr;
}

float CWaypointNavigator::GetEdgeCost(const std::string& from, const std::string& to) {
  if (CWaypoint* expanding = Expanding(from)) return CostTo(*expanding, to);
  CScopedLock lock(GetWorldLock());
  return CostTo(WaypointOf(from), to);
}

// Ids are unique within the waypoint map, so equal ids are the same waypoint.
bool CWaypointNavigator::IsSameNode(const std::string& a, const std::string& b) { return a == b; }

bool CWaypointNavigator::GetSuccessors(const std::string& node, std::deque<std::string>& successors) {
  if (CWaypoint* expanding = Expanding(node)) return ListSuccessors(*expanding, successors, &m_successorCosts);
  CScopedLock lock(GetWorldLock());
  return ListSuccessors(WaypointOf(node), successors, nullptr);
}
