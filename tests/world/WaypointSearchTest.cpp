// The navigator's search over small waypoint graphs: which path it finds,
// after how many expansions, the walk over the solution, and the errors of a
// search whose goal or waypoints are missing.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "WorldMapTestSupport.h"
#include "host/ArchiveTestSupport.h"
#include "core/Q47Error.h"
#include "world/WaypointNavigator.h"
#include "world/WorldManager.h"

using ArchiveTest::ErrorOf;

namespace {

struct Edge {
  char from, to;
  float cost;
};

class WaypointSearchTest : public ::testing::Test {
 protected:
  void TearDown() override { Waypoints().Clear(); }

  static CWorldMap<CWaypoint>& Waypoints() { return GetWorldManagerInstance()->GetWaypoints(); }

  // Waypoints named by letters; ids are the map's own.
  const std::string& Id(char name) {
    auto it = m_ids.find(name);
    if (it != m_ids.end()) return it->second;
    CEntity* created = nullptr;
    Waypoints().Create(created);
    return m_ids[name] = created->GetId();
  }
  char NameOf(const std::string& id) {
    for (auto& entry : m_ids)
      if (entry.second == id) return entry.first;
    return '?';
  }

  void Build(const std::vector<Edge>& edges) {
    for (const Edge& edge : edges) {
      CWaypoint* waypoint = nullptr;
      Waypoints().GetUnit(Id(edge.from), waypoint);
      CWaypointConnection connection;
      connection.m_destination = Id(edge.to);
      connection.m_cost = edge.cost;
      waypoint->AddConnection(connection);
    }
  }

  // The path from the solution's start to the goal, by following child links.
  std::string WalkForward() {
    std::string path;
    for (bool valid = navigator.MoveToSolutionStart(); valid; valid = navigator.MoveToSolutionNext())
      path += NameOf(navigator.GetSolutionCurrent());
    return path;
  }
  std::string WalkBackward() {
    std::string path;
    for (bool valid = navigator.MoveToSolutionEnd(); valid; valid = navigator.MoveToSolutionPrevious())
      path += NameOf(navigator.GetSolutionCurrent());
    return path;
  }

  std::map<char, std::string> m_ids;
  CWaypointNavigator navigator;
};

struct SearchCase {
  const char* name;
  std::vector<Edge> edges;
  const char* starts;
  char goal;
  bool found;
  int iterations;
  int steps;
  float cost;
  const char* path;
};

}  // namespace

TEST_F(WaypointSearchTest, FindsTheCheapestPathOrFailsOnceNothingIsOpen) {
  const SearchCase cases[] = {
      {"chain", {{'A', 'B', 2}, {'B', 'C', 3}}, "A", 'C', true, 3, 2, 5, "ABC"},
      {"cheaper of two routes", {{'A', 'G', 10}, {'A', 'B', 2}, {'B', 'G', 2}}, "A", 'G', true, 3, 2, 4, "ABG"},
      {"ring without the goal",
       {{'A', 'B', 1}, {'B', 'A', 1}, {'B', 'C', 1}, {'C', 'B', 1}, {'C', 'A', 1}, {'A', 'C', 1}, {'G', 'G', 1}},
       "A", 'G', false, 3, 0, 0, ""},
      {"parallel connections: the first cost", {{'A', 'B', 5}, {'A', 'B', 1}}, "A", 'B', true, 2, 1, 5, "AB"},
      {"start is the goal", {{'A', 'B', 1}}, "A", 'A', true, 1, 0, 0, "A"},
      {"a dead end leaves the other route open", {{'A', 'B', 1}, {'A', 'C', 5}, {'C', 'G', 1}}, "A", 'G', true, 4, 2,
       6, "ACG"},
      {"a dead-end start beside a live one", {{'A', 'G', 3}, {'D', 'X', 0}}, "XA", 'G', true, 3, 1, 3,
       "AG"},
      {"negative costs count as 0", {{'A', 'B', -1}, {'B', 'C', -1}, {'C', 'A', -1}, {'C', 'G', 1}}, "A", 'G', true, 4,
       3, 1, "ABCG"},
      {"unset costs", {{'A', 'B', 0}, {'B', 'C', 0}}, "A", 'C', true, 3, 2, 0, "ABC"},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    Build(c.edges);
    navigator.SetGoal(Id(c.goal));
    for (const char* start = c.starts; *start; ++start) navigator.AddStart(Id(*start));
    EXPECT_EQ(c.found, navigator.Search());
    EXPECT_EQ(c.iterations, navigator.m_iterations);
    EXPECT_EQ(c.path, WalkForward());
    if (c.found) {
      EXPECT_EQ(c.steps, navigator.m_solutionLength);
      EXPECT_EQ(c.cost, navigator.m_goal.g);
      EXPECT_EQ(std::string(c.path).size(), WalkBackward().size());
      EXPECT_EQ(c.path[0], WalkBackward().back());
      EXPECT_FALSE(navigator.MoveToSolutionNext()) << "the walk ended without a cursor";
      EXPECT_EQ("Invalid solution iterator", ErrorOf([&] { navigator.GetSolutionCurrent(); }));
    }
    EXPECT_EQ(c.found, navigator.Search()) << "a finished search answers at once";
    EXPECT_EQ(c.iterations, navigator.m_iterations);
    navigator.Reset();
    Waypoints().Clear();
    m_ids.clear();
  }
}

TEST_F(WaypointSearchTest, StepsAnswerTrueUntilTheSearchFails) {
  Build({{'A', 'B', 1}, {'G', 'G', 1}});
  navigator.SetGoal(Id('G'));
  navigator.AddStart(Id('A'));
  EXPECT_TRUE(navigator.SearchStep());
  EXPECT_TRUE(navigator.SearchStep()) << "B is closed, not failed";
  EXPECT_FALSE(navigator.SearchStep()) << "nothing left open";
  EXPECT_FALSE(navigator.SearchStep());
  EXPECT_EQ(2, navigator.m_iterations);
  EXPECT_FALSE(navigator.MoveToSolutionStart());
}

TEST_F(WaypointSearchTest, AFreshNavigatorWalksToItsGoalOnly) {
  Build({{'A', 'G', 1}});
  navigator.SetGoal(Id('G'));
  EXPECT_TRUE(navigator.MoveToSolutionEnd());
  EXPECT_EQ(Id('G'), navigator.GetSolutionCurrent());
  EXPECT_FALSE(navigator.MoveToSolutionPrevious());
  EXPECT_FALSE(navigator.MoveToSolutionStart());
}

// Nothing missing is ever read: a search without a goal, or whose goal, start
// or a connection's destination is gone, is an error, and it can be retried.
TEST_F(WaypointSearchTest, MissingGoalsAndWaypointsAreErrors) {
  Build({{'A', 'B', 1}, {'B', 'G', 1}});
  EXPECT_EQ("The waypoint navigator has no goal", ErrorOf([&] { navigator.Search(); }));
  EXPECT_EQ("The waypoint navigator has no goal", ErrorOf([&] { navigator.SearchStep(); }));
  EXPECT_EQ("The waypoint navigator has no goal", ErrorOf([&] { navigator.MoveToSolutionEnd(); }));
  EXPECT_EQ(CUnitNotFoundError::kGetUnit, LookupErrorOf([&] { navigator.SetGoal("no such waypoint"); }));
  EXPECT_EQ(CUnitNotFoundError::kGetUnit, LookupErrorOf([&] { navigator.AddStart("no such waypoint"); }));
  EXPECT_TRUE(navigator.m_open.empty());

  navigator.SetGoal(Id('G'));
  navigator.AddStart(Id('A'));
  CWaypoint* a = nullptr;
  Waypoints().GetUnit(Id('A'), a);
  a->GetConnections()[0].m_destination = "forged";
  EXPECT_EQ(CUnitNotFoundError::kGetUnit, LookupErrorOf([&] { navigator.SearchStep(); }));
  EXPECT_EQ(CUnitNotFoundError::kGetUnit, LookupErrorOf([&] { navigator.SearchStep(); }));
  EXPECT_EQ(2, navigator.m_iterations) << "each try counts";
  EXPECT_EQ(CWaypointNavigator::kSearching, navigator.m_state);
  a->GetConnections()[0].m_destination = Id('B');
  EXPECT_TRUE(navigator.Search());

  navigator.Reset();
  navigator.AddStart(Id('A'));
  Waypoints().Remove(Id('A'));
  EXPECT_NE("", ErrorOf([&] { navigator.Search(); })) << "a start gone";
  Waypoints().Remove(Id('G'));
  EXPECT_NE("", ErrorOf([&] { navigator.SearchStep(); })) << "a goal gone";
  EXPECT_NE("", ErrorOf([&] { navigator.MoveToSolutionEnd(); }));
}
