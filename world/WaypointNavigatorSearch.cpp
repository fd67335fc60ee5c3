// The navigator's A* loop: starts and goal, one expansion, the order of the
// open list, the admission of successors, the solution links and the walk
// over them.
#include <algorithm>

#include "core/Q47Error.h"
#include "core/threads/CriticalSection.h"
#include "world/UnitNotFoundError.h"
#include "world/WaypointNavigator.h"
#include "world/WorldLock.h"
#include "world/WorldManager.h"

namespace {

// Up to this many open entries are sorted by straight insertion, which keeps
// entries of equal f in list order: the first listed is expanded first.
const size_t kInsertionSortLimit = 16;

bool WaypointExists(const std::string& id) {
  CScopedLock lock(GetWorldLock());
  return GetWorldManagerInstance()->GetWaypoints().Exists(id);
}

void RequireWaypoint(const std::string& id) {
  if (!WaypointExists(id)) throw CUnitNotFoundError(CUnitNotFoundError::kGetUnit);
}

bool FBefore(const CWaypointNavigator::Node* a, const CWaypointNavigator::Node* b) { return a->f < b->f; }

}  // namespace

void CWaypointNavigator::AddStart(const std::string& waypoint) {
  RequireWaypoint(waypoint);
  Node node;
  node.waypoint = waypoint;
  node.h = GetHeuristicCost(waypoint, m_goal.waypoint);
  node.f = AddCosts(node.g, node.h);
  m_nodes.push_back(node);
  m_open.push_back(&m_nodes.back());
}

void CWaypointNavigator::SetGoal(const std::string& waypoint) {
  RequireWaypoint(waypoint);
  m_goal.waypoint = waypoint;
}

void CWaypointNavigator::CheckGoal() {
  if (m_goal.waypoint.empty()) throw CQ47Error("The waypoint navigator has no goal");
  if (!WaypointExists(m_goal.waypoint))
    throw CQ47Error("The waypoint navigator's goal is gone: %s", m_goal.waypoint.c_str());
}

void CWaypointNavigator::SortOpenList() {
  if (m_open.size() > kInsertionSortLimit) {
    std::sort(m_open.begin(), m_open.end(), FBefore);
    return;
  }
  for (size_t i = 1; i < m_open.size(); ++i) {
    Node* entry = m_open[i];
    size_t j = i;
    for (; j > 0 && FBefore(entry, m_open[j - 1]); --j) m_open[j] = m_open[j - 1];
    m_open[j] = entry;
  }
}

bool CWaypointNavigator::Admit(std::deque<Node*>& list, const std::string& waypoint, float g) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!IsSameNode((*it)->waypoint, waypoint)) continue;
    if ((*it)->g <= g) return false;
    list.erase(it);
    return true;
  }
  return true;
}

void CWaypointNavigator::BuildSolution(const Node& reached) {
  m_goal = reached;
  m_solutionStart = &m_goal;
  for (Node* n = &m_goal; n->parent != nullptr; n = n->parent) {
    n->parent->child = n;
    m_solutionStart = n->parent;
    ++m_solutionLength;
  }
}

bool CWaypointNavigator::SearchStep() {
  if (m_state == kFound) return true;
  if (m_state == kNoPath) return false;
  CheckGoal();
  if (m_open.empty()) {
    m_state = kNoPath;
    return false;
  }
  ++m_iterations;
  SortOpenList();
  Node* current = m_open.front();
  if (!WaypointExists(current->waypoint))
    throw CQ47Error("The waypoint navigator's node is gone: %s", current->waypoint.c_str());
  if (IsSameNode(current->waypoint, m_goal.waypoint)) {
    BuildSolution(*current);
    m_state = kFound;
    return true;
  }
  m_successors.clear();
  // A waypoint without connections is a dead end of this route only: it is
  // closed like any other, and the search fails only once nothing is open.
  GetSuccessors(current->waypoint, m_successors);
  m_closed.push_back(current);
  for (const std::string& successor : m_successors) {
    if (current->parent != nullptr && IsSameNode(successor, current->parent->waypoint)) continue;
    const float g = current->g + GetEdgeCost(current->waypoint, successor);
    if (!Admit(m_open, successor, g) || !Admit(m_closed, successor, g)) continue;
    Node node;
    node.parent = current;
    node.g = g;
    node.h = GetHeuristicCost(successor, m_goal.waypoint);
    node.f = AddCosts(g, node.h);
    node.waypoint = successor;
    m_nodes.push_back(node);
    m_open.push_back(&m_nodes.back());
  }
  // The current node is the first open entry: with costs never below 0, no
  // admission can have taken it out ahead of a dearer one.
  m_open.erase(std::find(m_open.begin(), m_open.end(), current));
  return true;
}

bool CWaypointNavigator::Search() {
  while (m_state == kSearching) SearchStep();
  return m_state == kFound;
}

bool CWaypointNavigator::MoveToSolutionStart() {
  m_solutionCursor = m_solutionStart;
  return m_solutionCursor != nullptr;
}

bool CWaypointNavigator::MoveToSolutionEnd() {
  CheckGoal();
  m_solutionCursor = &m_goal;
  return true;
}

bool CWaypointNavigator::MoveToSolutionNext() {
  m_solutionCursor = m_solutionCursor ? m_solutionCursor->child : nullptr;
  return m_solutionCursor != nullptr;
}

bool CWaypointNavigator::MoveToSolutionPrevious() {
  m_solutionCursor = m_solutionCursor ? m_solutionCursor->parent : nullptr;
  return m_solutionCursor != nullptr;
}

const std::string& CWaypointNavigator::GetSolutionCurrent() const {
  if (m_solutionCursor == nullptr) throw CQ47Error("Invalid solution iterator");
  return m_solutionCursor->waypoint;
}
