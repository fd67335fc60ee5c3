// The navigator's search loop: starts and goal, one expansion, the open heap,
// the admission of successors, the solution links and the walk over them.
//
// The open list is a binary heap ordered by f and, among equal f, by when a
// node was listed: the order a list sorted by straight insertion before each
// expansion gives, at a logarithmic cost. Admission looks up the successor's
// own entries by waypoint instead of scanning the lists.
#include <utility>

#include "core/Q47Error.h"
#include "core/threads/CriticalSection.h"
#include "world/UnitNotFoundError.h"
#include "world/Waypoint.h"
#include "world/WaypointNavigator.h"
#include "world/WorldLock.h"
#include "world/WorldManager.h"

namespace {

bool WaypointExists(const std::string& id) {
  CScopedLock lock(GetWorldLock());
  return GetWorldManagerInstance()->GetWaypoints().Exists(id);
}

void RequireWaypoint(const std::string& id) {
  if (!WaypointExists(id)) throw CUnitNotFoundError(CUnitNotFoundError::kGetUnit);
}

// Whether a is expanded before b.
bool Before(const CWaypointNavigator::Node* a, const CWaypointNavigator::Node* b) {
  if (a->f != b->f) return a->f < b->f;
  return a->listed < b->listed;
}

// Which of two open entries of one waypoint comes first in the open list
// during an expansion: those the expansion found there are in sorted order,
// ahead of those it listed itself (from `stepStart` on), which follow in
// listing order.
bool FirstInList(const CWaypointNavigator::Node* a, const CWaypointNavigator::Node* b, std::uint64_t stepStart) {
  const bool aSorted = a->listed < stepStart;
  const bool bSorted = b->listed < stepStart;
  if (aSorted != bSorted) return aSorted;
  return aSorted ? Before(a, b) : a->listed < b->listed;
}

}  // namespace

void CWaypointNavigator::AddStart(const std::string& waypoint) {
  CScopedLock lock(GetWorldLock());
  RequireWaypoint(waypoint);
  Node node;
  node.waypoint = waypoint;
  node.h = GetHeuristicCost(waypoint, m_goal.waypoint);
  node.f = AddCosts(node.g, node.h);
  m_nodes.push_back(node);
  Open(m_nodes.back());
}

void CWaypointNavigator::SetGoal(const std::string& waypoint) {
  CScopedLock lock(GetWorldLock());
  RequireWaypoint(waypoint);
  m_goal.waypoint = waypoint;
}

void CWaypointNavigator::CheckGoal() {
  if (m_goal.waypoint.empty()) throw CQ47Error("The waypoint navigator has no goal");
  if (!WaypointExists(m_goal.waypoint))
    throw CQ47Error("The waypoint navigator's goal is gone: %s", m_goal.waypoint.c_str());
}

void CWaypointNavigator::Place(Node* node, std::size_t slot) {
  m_open[slot] = node;
  node->openSlot = slot;
}

void CWaypointNavigator::SiftUp(std::size_t slot) {
  Node* node = m_open[slot];
  while (slot > 0) {
    const std::size_t parent = (slot - 1) / 2;
    if (!Before(node, m_open[parent])) break;
    Place(m_open[parent], slot);
    slot = parent;
  }
  Place(node, slot);
}

void CWaypointNavigator::SiftDown(std::size_t slot) {
  Node* node = m_open[slot];
  const std::size_t size = m_open.size();
  for (;;) {
    std::size_t child = 2 * slot + 1;
    if (child >= size) break;
    if (child + 1 < size && Before(m_open[child + 1], m_open[child])) ++child;
    if (!Before(m_open[child], node)) break;
    Place(m_open[child], slot);
    slot = child;
  }
  Place(node, slot);
}

void CWaypointNavigator::Open(Node& node) {
  node.listed = m_nextListed++;
  if (node.entries == nullptr) node.entries = &m_listed[node.waypoint];
  node.entries->open.push_back(&node);
  m_open.push_back(&node);
  SiftUp(m_open.size() - 1);
}

void CWaypointNavigator::Unopen(Node& node, Listed& listed) {
  for (Node*& entry : listed.open)
    if (entry == &node) {
      entry = listed.open.back();
      listed.open.pop_back();
      break;
    }
  const std::size_t slot = node.openSlot;
  if (slot == Node::kNotOpen) return;
  node.openSlot = Node::kNotOpen;
  Node* last = m_open.back();
  m_open.pop_back();
  if (last == &node) return;
  Place(last, slot);
  SiftUp(slot);
  SiftDown(last->openSlot);
}

bool CWaypointNavigator::AdmitOpen(Listed& listed, float g, std::uint64_t stepStart) {
  Node* first = nullptr;
  for (Node* entry : listed.open)
    if (first == nullptr || FirstInList(entry, first, stepStart)) first = entry;
  if (first == nullptr) return true;
  if (first->g <= g) return false;
  Unopen(*first, listed);
  return true;
}

bool CWaypointNavigator::AdmitClosed(Listed& listed, float g) {
  if (listed.closed.empty()) return true;
  if (listed.closed.front()->g <= g) return false;
  listed.closed.pop_front();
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
  CScopedLock lock(GetWorldLock());
  return Step();
}

bool CWaypointNavigator::Step() {
  if (m_state == kFound) return true;
  if (m_state == kNoPath) return false;
  CheckGoal();
  if (m_open.empty()) {
    m_state = kNoPath;
    return false;
  }
  ++m_iterations;
  Node* current = m_open.front();
  CWaypoint* expanding = GetWorldManagerInstance()->GetWaypoints().Find(current->waypoint);
  if (expanding == nullptr)
    throw CQ47Error("The waypoint navigator's node is gone: %s", current->waypoint.c_str());
  if (IsSameNode(current->waypoint, m_goal.waypoint)) {
    BuildSolution(*current);
    m_state = kFound;
    return true;
  }
  // The successors and their costs come from the record just looked up, for
  // this expansion only: the next one may find the world changed.
  ExpansionRecord record(*this, expanding, current->waypoint);
  m_successors.clear();
  m_successorCosts.clear();
  // A waypoint without connections is a dead end of this route only: it is
  // closed like any other, and the search fails only once nothing is open.
  GetSuccessors(current->waypoint, m_successors);
  // The current node stays first on the open list while its successors are
  // admitted, so a connection back to its own waypoint meets it there.
  current->entries->closed.push_back(current);
  const std::uint64_t stepStart = m_nextListed;
  for (std::size_t i = 0; i < m_successors.size(); ++i) {
    const std::string& successor = m_successors[i];
    if (current->parent != nullptr && IsSameNode(successor, current->parent->waypoint)) continue;
    // Each connection on its own cost: two to one waypoint are two ways
    // there. A successor list made without its costs falls back on the
    // first connection's.
    const float edge = i < m_successorCosts.size() ? m_successorCosts[i] : GetEdgeCost(current->waypoint, successor);
    const float g = current->g + edge;
    Listed& listed = m_listed[successor];
    if (!AdmitOpen(listed, g, stepStart) || !AdmitClosed(listed, g)) continue;
    Node node;
    node.parent = current;
    node.g = g;
    node.h = GetHeuristicCost(successor, m_goal.waypoint);
    node.f = AddCosts(g, node.h);
    node.waypoint = successor;
    node.entries = &listed;
    m_nodes.push_back(std::move(node));
    Open(m_nodes.back());
  }
  // With costs never below 0 no admission has taken the current node out.
  Unopen(*current, *current->entries);
  return true;
}

bool CWaypointNavigator::Search() {
  for (;;) {
    CScopedLock lock(GetWorldLock(), CScopedLock::kBehindWaiters);
    if (m_state != kSearching) return m_state == kFound;
    Step();
  }
}

bool CWaypointNavigator::MoveToSolutionStart() {
  m_solutionCursor = m_solutionStart;
  return m_solutionCursor != nullptr;
}

bool CWaypointNavigator::MoveToSolutionEnd() {
  CScopedLock lock(GetWorldLock());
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
