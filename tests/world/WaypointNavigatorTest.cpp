// The navigator's answers over the waypoints of the world's waypoint map, and
// what Reset keeps.

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "WorldMapTestSupport.h"
#include "world/WaypointNavigator.h"
#include "world/WorldManager.h"

namespace {

// The waypoint map belongs to the process's world manager, so each test clears it at the end. The
// navigator is new for each test, as gtest builds a fixture object per test.
class WaypointNavigatorTest : public ::testing::Test {
 protected:
  void TearDown() override { Waypoints().Clear(); }

  static CWorldMap<CWaypoint>& Waypoints() { return GetWorldManagerInstance()->GetWaypoints(); }

  // Hands out the id rather than the pointer, as a test may remove the waypoint while it still
  // uses its id.
  std::string NewWaypoint() {
    CEntity* created = nullptr;
    Waypoints().Create(created);
    return created->GetId();
  }

  // Adds one connection in one direction. A second call for the same pair adds a parallel
  // connection and replaces nothing. The waypoint `from` must be in the map, or the lookup raises
  // an error.
  void Connect(const std::string& from, const std::string& to, float cost) {
    CWaypoint* waypoint = nullptr;
    Waypoints().GetUnit(from, waypoint);
    CWaypointConnection connection;
    connection.m_destination = to;
    connection.m_cost = cost;
    waypoint->AddConnection(connection);
  }

  CWaypointNavigator navigator;
};

}  // namespace

TEST_F(WaypointNavigatorTest, CostsComeFromTheFirstMatchingConnection) {
  const std::string a = NewWaypoint(), b = NewWaypoint(), c = NewWaypoint();
  Connect(a, b, 5.0f);
  Connect(a, b, 2.0f);
  Connect(a, c, 0.25f);
  // The first connection added decides, even though the second costs only 2.
  EXPECT_EQ(5.0f, navigator.GetEdgeCost(a, b));
  EXPECT_EQ(0.25f, navigator.GetEdgeCost(a, c));
  EXPECT_EQ(1.0f, navigator.GetEdgeCost(b, a)) << "no connection costs 1";
  // The estimate is 1 although the connection itself costs 0.25, so it does not come from the
  // connections.
  EXPECT_EQ(1.0f, navigator.GetHeuristicCost(a, c));
  EXPECT_EQ(3.5f, navigator.AddCosts(1.25f, 2.25f));
  EXPECT_TRUE(navigator.IsSameNode(a, a));
  EXPECT_FALSE(navigator.IsSameNode(a, b));
}

TEST_F(WaypointNavigatorTest, SuccessorsFollowTheConnectionsInOrder) {
  const std::string a = NewWaypoint(), b = NewWaypoint(), c = NewWaypoint();
  Connect(a, c, 1.0f);
  Connect(a, b, 1.0f);
  Connect(a, c, 3.0f);
  std::deque<std::string> successors;
  EXPECT_TRUE(navigator.GetSuccessors(a, successors));
  EXPECT_EQ((std::deque<std::string>{c, b, c}), successors) << "one per connection, parallel ones too";

  // Emptied so that the check below speaks for the second call alone.
  successors.clear();
  EXPECT_FALSE(navigator.GetSuccessors(b, successors)) << "a waypoint without connections";
  EXPECT_TRUE(successors.empty());
}

// Nodes hold ids: a waypoint deleted since the search met it is a lookup
// error, not a stale object, whether it is the node's or a destination.
TEST_F(WaypointNavigatorTest, WaypointsGoneSinceAreLookupErrors) {
  const std::string a = NewWaypoint(), b = NewWaypoint(), c = NewWaypoint();
  Connect(a, b, 1.0f);
  Connect(b, c, 1.0f);
  // Waypoint a keeps its connection to the removed b. The first lookup below therefore fails on a
  // destination, and the other two on the node asked about.
  Waypoints().Remove(b);
  std::deque<std::string> successors;
  EXPECT_EQ(CUnitNotFoundError::kGetUnit, LookupErrorOf([&] { navigator.GetSuccessors(a, successors); }));
  EXPECT_EQ(CUnitNotFoundError::kGetUnit, LookupErrorOf([&] { navigator.GetSuccessors(b, successors); }));
  EXPECT_EQ(CUnitNotFoundError::kGetUnit, LookupErrorOf([&] { navigator.GetEdgeCost(b, c); }));
}

TEST_F(WaypointNavigatorTest, ResetKeepsTheGoalWaypointAndDropsEverythingElse) {
  EXPECT_EQ(CWaypointNavigator::kSearching, navigator.m_state);
  EXPECT_TRUE(navigator.m_goal.waypoint.empty());

  // A search that found its path: the goal holds a copy of the last node.
  navigator.m_nodes.push_back({nullptr, nullptr, 0.0f, 1.0f, 1.0f, "start"});
  // Here f is g + h, 2 + 1 = 3. The node points back at the first one, so m_nodes must leave its
  // elements in place as it grows.
  navigator.m_nodes.push_back({&navigator.m_nodes[0], nullptr, 2.0f, 1.0f, 3.0f, "goal"});
  navigator.m_nodes[0].child = &navigator.m_nodes[1];
  navigator.m_open.push_back(&navigator.m_nodes[1]);
  navigator.m_listed["start"].closed.push_back(&navigator.m_nodes[0]);
  navigator.m_listed["goal"].open.push_back(&navigator.m_nodes[1]);
  // The copy takes the parent pointer into m_nodes with it, which would dangle after Reset if only
  // the nodes were dropped.
  navigator.m_goal = navigator.m_nodes[1];
  navigator.m_state = CWaypointNavigator::kFound;
  navigator.m_iterations = 2;
  navigator.m_solutionLength = 1;
  navigator.m_solutionStart = navigator.m_solutionCursor = &navigator.m_nodes[0];
  // Stands for successors left over from an expansion; Reset must leave this list as it is.
  navigator.m_successors.push_back("scratch");

  navigator.Reset();
  EXPECT_TRUE(navigator.m_nodes.empty());
  EXPECT_TRUE(navigator.m_open.empty());
  EXPECT_TRUE(navigator.m_listed.empty());
  EXPECT_EQ(CWaypointNavigator::kSearching, navigator.m_state);
  EXPECT_EQ(0, navigator.m_iterations);
  EXPECT_EQ(0, navigator.m_solutionLength);
  EXPECT_EQ(nullptr, navigator.m_solutionStart);
  EXPECT_EQ(nullptr, navigator.m_solutionCursor);
  // The goal's id is the part that survives, so the same goal can be searched for again, while its
  // links and costs go back to null and zero.
  EXPECT_EQ("goal", navigator.m_goal.waypoint);
  EXPECT_EQ(nullptr, navigator.m_goal.parent) << "nothing leads into the discarded nodes";
  EXPECT_EQ(nullptr, navigator.m_goal.child);
  EXPECT_EQ(0.0f, navigator.m_goal.g);
  EXPECT_EQ(0.0f, navigator.m_goal.f);
  EXPECT_EQ(1u, navigator.m_successors.size()) << "the scratch list is the search's";
}
