// q47world: path searches over the waypoints. Scripts hold navigators by
// number: numbers count up from 1 and are never given twice, so a destroyed
// or made-up number is a script error, never a stale object. 0 names no
// navigator and gets fixed answers.
#include <climits>
#include <map>
#include <memory>
#include <string>

#include "core/Q47Error.h"
#include "core/threads/CriticalSection.h"
#include "world/UnitNotFoundError.h"
#include "world/WaypointNavigator.h"
#include "worldscript/q47world.h"

namespace Q47 {

namespace {

// Navigators are not tied to a world or a script state: they live until
// destroyed. Shared, so that one destroyed on another thread stays whole for
// a call still using it; the lock guards the table only.
class CNavigatorTable {
 public:
  int Add() {
    CScopedLock lock(m_lock);
    if (m_last == INT_MAX) throw CQ47Error("No waypoint navigator handle is left");
    m_navigators.emplace(++m_last, std::make_shared<CWaypointNavigator>());
    return m_last;
  }
  std::shared_ptr<CWaypointNavigator> Get(int handle) {
    {
      CScopedLock lock(m_lock);
      auto it = m_navigators.find(handle);
      if (it != m_navigators.end()) return it->second;
    }
    throw Unknown(handle);
  }
  void Remove(int handle) {
    std::shared_ptr<CWaypointNavigator> removed;
    {
      CScopedLock lock(m_lock);
      auto it = m_navigators.find(handle);
      if (it != m_navigators.end()) {
        removed = std::move(it->second);
        m_navigators.erase(it);
      }
    }
    if (!removed) throw Unknown(handle);
  }

 private:
  static CQ47Error Unknown(int handle) { return CQ47Error("Not a live waypoint navigator handle: %i", handle); }

  CCriticalSection m_lock{ELockRank::kNavigators};
  int m_last = 0;
  std::map<int, std::shared_ptr<CWaypointNavigator>> m_navigators;
};

CNavigatorTable& Navigators() {
  static CNavigatorTable* table = new CNavigatorTable;  // outlives every script thread
  return *table;
}

// Runs `action` on the live navigator; the map's plain lookup error becomes a
// script error with the same text.
template <class Action>
auto WithNavigator(int handle, Action action) {
  std::shared_ptr<CWaypointNavigator> navigator = Navigators().Get(handle);
  try {
    return action(*navigator);
  } catch (const CUnitNotFoundError& error) {
    throw CQ47Error(error.what());
  }
}

}  // namespace

int q47world::createWaypointNavigator() { return Navigators().Add(); }

bool q47world::destroyWaypointNavigator(int handle) {
  if (handle == 0) return false;
  Navigators().Remove(handle);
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
