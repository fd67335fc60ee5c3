// The navigator's search over small waypoint graphs: which path it finds,
// after how many expansions, the walk over the solution, and the errors of a
// search whose goal or waypoints are missing.

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "WorldMapTestSupport.h"
#include "host/ArchiveTestSupport.h"
#include "core/Q47Error.h"
#include "world/WaypointNavigator.h"
#include "world/WorldManager.h"

using ArchiveTest::ErrorOf;

namespace {

// One connection in one direction; a way back needs a second edge. An edge from a letter to
// itself, such as G to G, gives the graph a waypoint that nothing else leads to.
struct Edge {
  char from, to;
  float cost;
};

// Each test gets a fresh navigator and letter table, but the waypoints live in the world manager's
// shared map. TearDown empties that map even after a failed assertion, so no waypoint leaks into
// the next test.
class WaypointSearchTest : public ::testing::Test {
 protected:
  void TearDown() override { Waypoints().Clear(); }

  static CWorldMap<CWaypoint>& Waypoints() { return GetWorldManagerInstance()->GetWaypoints(); }

  // Waypoints named by letters; ids are the map's own.
  const std::string& Id(char name) {
    // A letter's waypoint is created the first time the letter is mentioned, and later calls
    // return the same id. Goals and starts can therefore name letters that no edge uses.
    auto it = m_ids.find(name);
    if (it != m_ids.end()) return it->second;
    CEntity* created = nullptr;
    Waypoints().Create(created);
    return m_ids[name] = created->GetId();
  }
  char NameOf(const std::string& id) {
    for (auto& entry : m_ids)
      if (entry.second == id) return entry.first;
    // Marks an id outside the table, so a wrong node shows up in the compared path instead of
    // being dropped.
    return '?';
  }

  void Build(const std::vector<Edge>& edges) {
    // Connections are added in list order. Destinations go through Id() too, so a letter that only
    // appears as a target still gets a waypoint, one with no connections of its own.
    for (const Edge& edge : edges) {
      CWaypoint* waypoint = nullptr;
      Waypoints().GetUnit(Id(edge.from), waypoint);
      // Made anew for each edge so that it has an id of its own. AddConnection replaces a
      // connection whose id is already present, so reusing one object would collapse parallel
      // edges into one.
      CWaypointConnection connection;
      connection.m_destination = Id(edge.to);
      connection.m_cost = edge.cost;
      waypoint->AddConnection(connection);
    }
  }

  // The path from the solution's start to the goal, by following child links.
  std::string WalkForward() {
    // Stays empty when there is no solution to walk, which is what the failing cases compare with.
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

  // Holds only while the map keeps its waypoints: whoever clears the map and goes on must clear
  // this too, or Id() hands out ids of waypoints that are gone.
  std::map<char, std::string> m_ids;
  CWaypointNavigator navigator;
};

// Each letter of starts is a start of its own. The steps and cost are compared only when found is
// true, the iterations and path in both cases.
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
  // Taking the goal off the open list counts as an iteration too. In the cheaper of two routes, A
  // opens G at 10 and B at 2, B lowers G to 4, and G comes third: 3 iterations, 2 steps, cost 4.
  // In the ring, A, B and C are expanded and nothing is left, so the count stops at 3.
  const SearchCase cases[] = {
      {"chain", {{'A', 'B', 2}, {'B', 'C', 3}}, "A", 'C', true, 3, 2, 5, "ABC"},
      {"cheaper of two routes", {{'A', 'G', 10}, {'A', 'B', 2}, {'B', 'G', 2}}, "A", 'G', true, 3, 2, 4, "ABG"},
      {"ring without the goal",
       {{'A', 'B', 1}, {'B', 'A', 1}, {'B', 'C', 1}, {'C', 'B', 1}, {'C', 'A', 1}, {'A', 'C', 1}, {'G', 'G', 1}},
       "A", 'G', false, 3, 0, 0, ""},
      {"parallel connections: the cheaper one", {{'A', 'B', 5}, {'A', 'B', 1}}, "A", 'B', true, 2, 1, 1, "AB"},
      {"the cheaper of two connections made second leads on",
       {{'A', 'C', 10}, {'A', 'C', 1}, {'C', 'B', 1}}, "A", 'B', true, 3, 2, 2, "ACB"},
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
      // The links to parents and to children must describe the same path: as many nodes each way,
      // and the backward walk ends at the start.
      EXPECT_EQ(std::string(c.path).size(), WalkBackward().size());
      EXPECT_EQ(c.path[0], WalkBackward().back());
      // The last walk ran off its end, so there is no current node to move on from or to read.
      EXPECT_FALSE(navigator.MoveToSolutionNext()) << "the walk ended without a cursor";
      EXPECT_EQ("Invalid solution iterator", ErrorOf([&] { navigator.GetSolutionCurrent(); }));
    }
    // The unchanged count below shows that the repeated call expands nothing, whether the first
    // one succeeded or failed.
    EXPECT_EQ(c.found, navigator.Search()) << "a finished search answers at once";
    EXPECT_EQ(c.iterations, navigator.m_iterations);
    // The next case reuses the same navigator and letters, so its count must begin at zero and its
    // letters must get new waypoints.
    navigator.Reset();
    Waypoints().Clear();
    m_ids.clear();
  }
}

TEST_F(WaypointSearchTest, StepsAnswerTrueUntilTheSearchFails) {
  Build({{'A', 'B', 1}, {'G', 'G', 1}});
  navigator.SetGoal(Id('G'));
  navigator.AddStart(Id('A'));
  // The first step expands A and opens B, the second expands B, which leads nowhere. The third
  // finds the list empty and fails without raising the count, which stays at 2.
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
  // With no search run, the goal has no parent: the end of the solution is the goal itself, there
  // is nothing before it, and no start can be reached.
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
  // An unknown id is refused when it is set, before any search, and a refused start leaves nothing
  // on the open list.
  EXPECT_EQ(CUnitNotFoundError::kGetUnit, LookupErrorOf([&] { navigator.SetGoal("no such waypoint"); }));
  EXPECT_EQ(CUnitNotFoundError::kGetUnit, LookupErrorOf([&] { navigator.AddStart("no such waypoint"); }));
  EXPECT_TRUE(navigator.m_open.empty());

  navigator.SetGoal(Id('G'));
  navigator.AddStart(Id('A'));
  CWaypoint* a = nullptr;
  Waypoints().GetUnit(Id('A'), a);
  // Changes the live waypoint through the returned reference, so the connection from A to B now
  // names a waypoint that does not exist.
  a->GetConnections()[0].m_destination = "forged";
  EXPECT_EQ(CUnitNotFoundError::kGetUnit, LookupErrorOf([&] { navigator.SearchStep(); }));
  // Throws again instead of answering false: the failed expansion left A open, so the step can be
  // repeated.
  EXPECT_EQ(CUnitNotFoundError::kGetUnit, LookupErrorOf([&] { navigator.SearchStep(); }));
  EXPECT_EQ(2, navigator.m_iterations) << "each try counts";
  EXPECT_EQ(CWaypointNavigator::kSearching, navigator.m_state);
  // Once the destination is mended, the search goes on from where it stood, with no Reset and no
  // second AddStart.
  a->GetConnections()[0].m_destination = Id('B');
  EXPECT_TRUE(navigator.Search());

  navigator.Reset();
  navigator.AddStart(Id('A'));
  // The start was valid when it was added, so its absence can only come to light during the
  // search.
  Waypoints().Remove(Id('A'));
  EXPECT_NE("", ErrorOf([&] { navigator.Search(); })) << "a start gone";
  Waypoints().Remove(Id('G'));
  EXPECT_NE("", ErrorOf([&] { navigator.SearchStep(); })) << "a goal gone";
  EXPECT_NE("", ErrorOf([&] { navigator.MoveToSolutionEnd(); }));
}

// Random graphs where a waypoint is often joined to another more than once,
// at different costs: the search finds the least cost that a plain Dijkstra
// over every connection finds, or none where it finds none. Costs are whole
// numbers, so that sums along different paths compare exactly.
TEST_F(WaypointSearchTest, RepeatedConnectionsGiveTheLeastCostADijkstraFinds) {
  // The fixed seed gives the same graphs on every run, so a failing graph number can be
  // reproduced.
  std::mt19937 random(100);
  const float costs[] = {-1.0f, 0.0f, 1.0f, 2.0f, 3.0f, 5.0f, 8.0f, 13.0f};
  const float kNone = std::numeric_limits<float>::infinity();
  int repeated = 0, found = 0;
  for (int graph = 0; graph < 200; ++graph) {
    SCOPED_TRACE(graph);
    // From 3 to 12 waypoints, lettered A to L at most.
    const int count = 3 + static_cast<int>(random() % 10);
    std::vector<Edge> edges;
    // Each waypoint draws 0 to 4 destinations, itself included, and each draw may be doubled, so
    // up to 8 connections leave one waypoint.
    for (int from = 0; from < count; ++from)
      for (int k = static_cast<int>(random() % 5); k > 0; --k) {
        const char to = static_cast<char>('A' + random() % count);
        const float cost = costs[random() % 8];
        edges.push_back({static_cast<char>('A' + from), to, cost});
        // The same destination again, at another cost, every other time.
        if (random() % 2 == 0) {
          edges.push_back({static_cast<char>('A' + from), to, costs[random() % 8]});
          ++repeated;
        }
      }
    for (int i = 0; i < count; ++i) Id(static_cast<char>('A' + i));
    Build(edges);
    const char start = static_cast<char>('A' + random() % count);
    const char goal = static_cast<char>('A' + random() % count);

    std::vector<float> least(count, kNone);
    using Entry = std::pair<float, int>;
    // Ordered by cost first and, through std::greater, cheapest on top.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    least[start - 'A'] = 0.0f;
    open.push({0.0f, start - 'A'});
    while (!open.empty()) {
      const Entry top = open.top();
      open.pop();
      // A lowered cost is pushed as a new entry and the old one stays queued. If B was pushed at 5
      // and then at 1, the entry at 1 is handled first and the one at 5 is skipped here.
      if (top.first > least[top.second]) continue;
      for (const Edge& edge : edges) {
        if (edge.from - 'A' != top.second) continue;
        // Negative costs count as 0, as in the navigator. Taken as they are, a ring of -1
        // connections would keep lowering the sums and the loop would not settle.
        const float g = top.first + (edge.cost > 0.0f ? edge.cost : 0.0f);
        if (g < least[edge.to - 'A']) {
          least[edge.to - 'A'] = g;
          open.push({g, edge.to - 'A'});
        }
      }
    }

    navigator.SetGoal(Id(goal));
    navigator.AddStart(Id(start));
    // When start and goal are the same letter, the least cost is 0 and the search must succeed at
    // once.
    const bool reached = least[goal - 'A'] != kNone;
    ASSERT_EQ(reached, navigator.Search());
    if (reached) {
      ++found;
      EXPECT_EQ(least[goal - 'A'], navigator.m_goal.g);
    }
    navigator.Reset();
    Waypoints().Clear();
    m_ids.clear();
  }
  // These two guard the test itself: without enough solvable graphs and doubled connections, the
  // comparisons above would pass while proving little.
  EXPECT_GT(found, 100) << "most graphs had a path to weigh";
  EXPECT_GT(repeated, 200);
}
