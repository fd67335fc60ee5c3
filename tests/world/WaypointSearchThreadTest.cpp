// A search on one thread and a thread that waits for the world lock meanwhile
// (a frame about to draw): the waiting thread has the lock before the search
// holds it again.

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "WorldMapTestSupport.h"
#include "core/threads/CriticalSection.h"
#include "world/WaypointNavigator.h"
#include "world/WorldLock.h"
#include "world/WorldManager.h"

namespace {

// Calls back from inside an expansion, where the search holds the world lock.
class ExpansionHookedNavigator : public CWaypointNavigator {
 public:
  template <class Hook>
  explicit ExpansionHookedNavigator(Hook hook) : m_hook(hook) {}

  bool GetSuccessors(const std::string& node, std::deque<std::string>& successors) override {
    const bool any = CWaypointNavigator::GetSuccessors(node, successors);
    m_hook(*this);
    return any;
  }

 private:
  std::function<void(ExpansionHookedNavigator&)> m_hook;
};

// A square of waypoints joined to their neighbours both ways, and a goal
// that no connection reaches, so that the search expands every one of them.
std::vector<std::string> MakeUnreachableGoalGrid(int side) {
  CWorldMap<CWaypoint>& waypoints = GetWorldManagerInstance()->GetWaypoints();
  std::vector<std::string> ids;
  for (int i = 0; i <= side * side; ++i) {
    CEntity* created = nullptr;
    waypoints.Create(created);
    ids.push_back(created->GetId());
  }
  for (int i = 0; i < side * side; ++i) {
    CWaypoint* waypoint = nullptr;
    waypoints.GetUnit(ids[i], waypoint);
    for (const int neighbour : {i - side, i + side, i % side > 0 ? i - 1 : -1, i % side < side - 1 ? i + 1 : -1}) {
      if (neighbour < 0 || neighbour >= side * side) continue;
      CWaypointConnection connection;
      connection.m_destination = ids[neighbour];
      connection.m_cost = 1.0f;
      waypoint->AddConnection(connection);
    }
  }
  return ids;
}

}  // namespace

TEST(WaypointSearchThreadTest, AThreadWaitingForTheWorldLockHasItBeforeTheSearchsNextExpansion) {
  const int kSide = 12;
  const int kWaitFrom = 5;
  const std::vector<std::string> ids = MakeUnreachableGoalGrid(kSide);
  std::atomic<bool> holding{false}, waited{false};
  int waitedAt = 0;
  const CWaypointNavigator::Node* expanded = nullptr;
  ExpansionHookedNavigator navigator([&](ExpansionHookedNavigator& search) {
    if (search.m_iterations != kWaitFrom) return;
    expanded = search.m_open.front();
    holding = true;
    // The waiting thread is counted before this expansion ends (or has had
    // the lock already, when the expansion does not hold it).
    while (GetWorldLock().CountWaiters() == 0 && !waited) std::this_thread::yield();
    waitedAt = search.m_iterations;
  });
  navigator.SetGoal(ids.back());
  navigator.AddStart(ids.front());

  int seen = 0;
  bool expansionOver = false;
  std::thread waiter([&] {
    while (!holding) std::this_thread::yield();
    {
      CScopedLock lock(GetWorldLock());
      seen = navigator.m_iterations;
      expansionOver = expanded->openSlot == CWaypointNavigator::Node::kNotOpen;
    }
    waited = true;
  });
  std::thread searcher([&] { EXPECT_FALSE(navigator.Search()); });
  searcher.join();
  waiter.join();
  EXPECT_EQ(kSide * kSide, navigator.m_iterations);
  EXPECT_TRUE(expansionOver) << "not in the middle of an expansion";
  EXPECT_EQ(waitedAt, seen) << "the waiting thread had the lock only after " << seen - waitedAt
                            << " more expansions";
  GetWorldManagerInstance()->GetWaypoints().Clear();
}
