// q47world: path searches over the waypoints. Scripts hold navigators by
// number: numbers count up from 1 and are never given twice, so a destroyed
// or made-up number is a script error, never a stale object. 0 names no
// navigator and gets fixed answers.
#include <climits>
#include <memory>
#include <string>

#include "core/HandleTable.h"
#include "core/Q47Error.h"
#include "world/UnitNotFoundError.h"
#include "world/WaypointNavigator.h"
#include "worldscript/q47world.h"

namespace Q47 {

namespace {

CQ47Error UnknownNavigator(double handle, const char*, const char*) {
  return CQ47Error("Not a live waypoint navigator handle: %i", static_cast<int>(handle));
}

// Navigators are not tied to a world or a script state: they live until
// destroyed.
CHandleTable<CWaypointNavigator>& Navigators() {
  // Outlives every script thread.
  static auto* table = new CHandleTable<CWaypointNavigator>(ELockRank::kNavigators, &UnknownNavigator, INT_MAX,
                                                            "No waypoint navigator handle is left");
  return *table;
}

// Runs `action` on the live navigator; the map's plain lookup error becomes a
// script error with the same text.
template <class Action>
auto WithNavigator(int handle, Action action) {
  std::shared_ptr<CWaypointNavigator> navigator = Navigators().Get(handle, "", "");
  try {
    return action(*navigator);
  } catch (const CUnitNotFoundError& error) {
    throw CQ47Error(error.what());
  }
}

}  // namespace

int q47world::createWaypointNavigator() {
  return static_cast<int>(Navigators().Add(std::make_shared<CWaypointNavigator>()));
}

bool q47world::destroyWaypointNavigator(int handle) {
  if (handle == 0) return false;
  Navigators().Remove(handle, "", "");
  return true;
}

void q47world::addWaypointNavigatorStart(int handle, std::string waypointId) {
  if (handle == 0) return;
  WithNavigator(handle, [&](CWaypointNavigator& n) { n.AddStart(waypointId); });
}

void q47world::setWaypointNavigatorGoal(int handle, std::string waypointId) {
  if (handle == 0) return;
  WithNavigator(handle, [&](CWaypointNavigator& n) { n.SetGoal(waypointId); });
}

void q47world::resetWaypointNavigator(int handle) {
  if (handle == 0) return;
  WithNavigator(handle, [](CWaypointNavigator& n) { n.Reset(); });
}

bool q47world::doWaypointNavigatorSearch(int handle) {
  if (handle == 0) return false;
  return WithNavigator(handle, [](CWaypointNavigator& n) { return n.Search(); });
}

bool q47world::doWaypointNavigatorSearchStep(int handle) {
  if (handle == 0) return false;
  return WithNavigator(handle, [](CWaypointNavigator& n) { return n.SearchStep(); });
}

bool q47world::isWaypointNavigatorSearchComplete(int handle) {
  if (handle == 0) return true;
  return WithNavigator(handle, [](CWaypointNavigator& n) { return n.m_state == CWaypointNavigator::kFound; });
}

int q47world::getWaypointNavigatorSearchIterations(int handle) {
  if (handle == 0) return -1;
  return WithNavigator(handle, [](CWaypointNavigator& n) { return n.m_iterations; });
}

int q47world::getWaypointNavigatorSolutionCount(int handle) {
  if (handle == 0) return -1;
  return WithNavigator(handle, [](CWaypointNavigator& n) { return n.m_solutionLength; });
}

float q47world::getWaypointNavigatorSolutionCost(int handle) {
  if (handle == 0) return -1.0f;
  return WithNavigator(handle, [](CWaypointNavigator& n) { return n.m_goal.g; });
}

bool q47world::moveWaypointNavigatorSolutionStart(int handle) {
  if (handle == 0) return false;
  return WithNavigator(handle, [](CWaypointNavigator& n) { return n.MoveToSolutionStart(); });
}

bool q47world::moveWaypointNavigatorSolutionEnd(int handle) {
  if (handle == 0) return false;
  return WithNavigator(handle, [](CWaypointNavigator& n) { return n.MoveToSolutionEnd(); });
}

bool q47world::moveWaypointNavigatorSolutionNext(int handle) {
  if (handle == 0) return false;
  return WithNavigator(handle, [](CWaypointNavigator& n) { return n.MoveToSolutionNext(); });
}

bool q47world::moveWaypointNavigatorSolutionPrevious(int handle) {
  if (handle == 0) return false;
  return WithNavigator(handle, [](CWaypointNavigator& n) { return n.MoveToSolutionPrevious(); });
}

bool q47world::isWaypointNavigatorSolutionValid(int handle) {
  if (handle == 0) return false;
  return WithNavigator(handle, [](CWaypointNavigator& n) { return n.m_solutionCursor != nullptr; });
}

std::string q47world::getWaypointNavigatorSolutionCurrentId(int handle) {
  if (handle == 0) return "";
  return WithNavigator(handle, [](CWaypointNavigator& n) { return n.GetSolutionCurrent(); });
}

}  // namespace Q47
