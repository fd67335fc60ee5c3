// The navigator's search against the search it replaced, kept here as it
// was: a list of open nodes sorted in full before each expansion (straight
// insertion up to 16 entries, the standard unstable sort above) and lists
// scanned for each successor; only it weighs each connection on its own
// cost, as the navigator now does, where it took the first connection's cost
// for every connection to the same waypoint. On random graphs both must expand the same
// nodes in the same order and find the same path, whenever the old order is
// defined: with costs that tie, as long as no more than 16 nodes are open;
// with costs that do not tie, at any size. Where the old unstable sort left
// the order of ties open, the new search keeps listing order, which the old
// one gives with a stable sort; with it the two agree again.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "WorldMapTestSupport.h"
#include "world/Waypoint.h"
#include "world/WaypointNavigator.h"
#include "world/WorldManager.h"

namespace {

const size_t kInsertionLimit = 16;

enum class LongListSort { kUnstable, kStable };

// The search as it was, over the graph the navigator answers for.
class OldSearch {
 public:
  struct Node {
    Node* parent = nullptr;
    float g = 0.0f, h = 0.0f, f = 0.0f;
    std::string waypoint;
  };

  OldSearch(CWaypointNavigator& graph, const std::string& goal, LongListSort sort)
      : m_graph(graph), m_goal(goal), m_sort(sort) {}

  void AddStart(const std::string& waypoint) {
    Node node;
    node.waypoint = waypoint;
    node.h = m_graph.GetHeuristicCost(waypoint, m_goal);
    node.f = m_graph.AddCosts(node.g, node.h);
    m_nodes.push_back(node);
    m_open.push_back(&m_nodes.back());
  }

  bool Step() {
    if (state == CWaypointNavigator::kFound) return true;
    if (state == CWaypointNavigator::kNoPath) return false;
    if (m_open.empty()) {
      state = CWaypointNavigator::kNoPath;
      return false;
    }
    ++iterations;
    largestOpen = std::max(largestOpen, m_open.size());
    Sort();
    Node* current = m_open.front();
    if (m_graph.IsSameNode(current->waypoint, m_goal)) {
      cost = current->g;
      for (Node* n = current; n != nullptr; n = n->parent) path.insert(path.begin(), n->waypoint);
      state = CWaypointNavigator::kFound;
      return true;
    }
    CWaypoint* expanded = nullptr;
    GetWorldManagerInstance()->GetWaypoints().GetUnit(current->waypoint, expanded);
    m_closed.push_back(current);
    for (const CWaypointConnection& connection : expanded->GetConnections()) {
      const std::string& successor = connection.m_destination;
      if (current->parent != nullptr && m_graph.IsSameNode(successor, current->parent->waypoint)) continue;
      const float g = current->g + (connection.m_cost > 0.0f ? connection.m_cost : 0.0f);
      if (!Admit(m_open, successor, g) || !Admit(m_closed, successor, g)) continue;
      Node node;
      node.parent = current;
      node.g = g;
      node.h = m_graph.GetHeuristicCost(successor, m_goal);
      node.f = m_graph.AddCosts(g, node.h);
      node.waypoint = successor;
      m_nodes.push_back(node);
      m_open.push_back(&m_nodes.back());
    }
    m_open.erase(std::find(m_open.begin(), m_open.end(), current));
    return true;
  }

  unsigned state = CWaypointNavigator::kSearching;
  int iterations = 0;
  size_t largestOpen = 0;
  float cost = 0.0f;
  std::vector<std::string> path;

 private:
  static bool FBefore(const Node* a, const Node* b) { return a->f < b->f; }

  void Sort() {
    if (m_open.size() > kInsertionLimit) {
      if (m_sort == LongListSort::kUnstable)
        std::sort(m_open.begin(), m_open.end(), FBefore);
      else
        std::stable_sort(m_open.begin(), m_open.end(), FBefore);
      return;
    }
    for (size_t i = 1; i < m_open.size(); ++i) {
      Node* entry = m_open[i];
      size_t j = i;
      for (; j > 0 && FBefore(entry, m_open[j - 1]); --j) m_open[j] = m_open[j - 1];
      m_open[j] = entry;
    }
  }

  bool Admit(std::deque<Node*>& list, const std::string& waypoint, float g) {
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (!m_graph.IsSameNode((*it)->waypoint, waypoint)) continue;
      if ((*it)->g <= g) return false;
      list.erase(it);
      return true;
    }
    return true;
  }

  CWaypointNavigator& m_graph;
  const std::string m_goal;
  const LongListSort m_sort;
  std::deque<Node> m_nodes;
  std::deque<Node*> m_open;
  std::deque<Node*> m_closed;
};

class WaypointSearchOrderTest : public ::testing::Test {
 protected:
  void TearDown() override { Waypoints().Clear(); }

  static CWorldMap<CWaypoint>& Waypoints() { return GetWorldManagerInstance()->GetWaypoints(); }

  void MakeWaypoints(int count) {
    Waypoints().Clear();
    m_ids.clear();
    for (int i = 0; i < count; ++i) {
      CEntity* created = nullptr;
      Waypoints().Create(created);
      m_ids.push_back(created->GetId());
    }
  }

  void Connect(int from, int to, float cost) {
    CWaypoint* waypoint = nullptr;
    Waypoints().GetUnit(m_ids[from], waypoint);
    CWaypointConnection connection;
    connection.m_destination = m_ids[to];
    connection.m_cost = cost;
    waypoint->AddConnection(connection);
  }

  // A grid of rows by columns, each waypoint joined to its eight neighbours
  // (in a fixed order) at the cost `cost` gives for the joint.
  template <class Cost>
  void MakeGrid(int rows, int columns, Cost cost) {
    MakeWaypoints(rows * columns);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
        for (int dr = -1; dr <= 1; ++dr)
          for (int dc = -1; dc <= 1; ++dc) {
            const int nr = r + dr, nc = c + dc;
            if ((dr != 0 || dc != 0) && nr >= 0 && nr < rows && nc >= 0 && nc < columns)
              Connect(r * columns + c, nr * columns + nc, cost(dr, dc));
          }
  }

  std::vector<std::string> Path(CWaypointNavigator& navigator) {
    std::vector<std::string> path;
    for (bool valid = navigator.MoveToSolutionStart(); valid; valid = navigator.MoveToSolutionNext())
      path.push_back(navigator.GetSolutionCurrent());
    return path;
  }

  // Both searches from the same starts, step by step; starts are added while
  // they run at the steps `lateStarts` names (step, waypoint).
  void Compare(const std::vector<int>& starts, int goal, LongListSort sort,
               const std::vector<std::pair<int, int>>& lateStarts = {}) {
    CWaypointNavigator navigator;
    navigator.SetGoal(m_ids[goal]);
    OldSearch old(navigator, m_ids[goal], sort);
    for (int start : starts) {
      navigator.AddStart(m_ids[start]);
      old.AddStart(m_ids[start]);
    }
    for (int step = 0; navigator.m_state == CWaypointNavigator::kSearching; ++step) {
      for (const auto& late : lateStarts)
        if (late.first == step) {
          navigator.AddStart(m_ids[late.second]);
          old.AddStart(m_ids[late.second]);
        }
      ASSERT_EQ(old.Step(), navigator.SearchStep()) << "step " << step;
      ASSERT_EQ(old.iterations, navigator.m_iterations);
    }
    ASSERT_EQ(old.state, navigator.m_state);
    if (old.state != CWaypointNavigator::kFound) return;
    EXPECT_EQ(old.cost, navigator.m_goal.g);
    EXPECT_EQ(old.path, Path(navigator));
    EXPECT_EQ(static_cast<int>(old.path.size()) - 1, navigator.m_solutionLength);
    largestOpen = std::max(largestOpen, old.largestOpen);
  }

  std::vector<std::string> m_ids;
  size_t largestOpen = 0;
};

}  // namespace

// Small graphs full of ties (equal, zero and negative costs, parallel
// connections, loops back to the same waypoint, dead ends, one waypoint
// started from twice, starts added while the search runs beside an open entry
// of the same waypoint): the old order is straight insertion throughout.
TEST_F(WaypointSearchOrderTest, TiesBreakAsTheSortedListBrokeThem) {
  std::mt19937 random(95);
  const float costs[] = {-1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 2.0f, 3.0f};
  for (int graph = 0; graph < 400; ++graph) {
    SCOPED_TRACE(graph);
    const int count = 2 + static_cast<int>(random() % 11);
    MakeWaypoints(count);
    for (int from = 0; from < count; ++from)
      for (int k = static_cast<int>(random() % 5); k > 0; --k) {
        // Drawn one after the other, so that every compiler makes the same
        // graphs: the order in which a call's arguments are worked out is
        // the compiler's own.
        const float c = costs[random() % 7];
        Connect(from, static_cast<int>(random() % count), c);
      }
    std::vector<int> starts;
    for (int k = 1 + static_cast<int>(random() % 2); k > 0; --k) starts.push_back(static_cast<int>(random() % count));
    std::vector<std::pair<int, int>> late;
    for (int k = static_cast<int>(random() % 3); k > 0; --k)
      late.push_back({static_cast<int>(random() % 6), static_cast<int>(random() % count)});
    Compare(starts, static_cast<int>(random() % count), LongListSort::kUnstable, late);
    if (HasFatalFailure()) return;
  }
  EXPECT_LE(largestOpen, kInsertionLimit) << "every graph stayed within straight insertion";
  EXPECT_GE(largestOpen, 8u) << "the open lists were long enough to order";
}

// Costs that never tie: the old order is defined at any length.
TEST_F(WaypointSearchOrderTest, LongListsOfDistinctCostsExpandInTheSameOrder) {
  std::mt19937 random(4096);
  std::uniform_real_distribution<float> cost(0.5f, 4.0f);
  for (int graph = 0; graph < 12; ++graph) {
    SCOPED_TRACE(graph);
    const int count = 300;
    MakeWaypoints(count);
    for (int from = 0; from < count; ++from)
      for (int k = 1 + static_cast<int>(random() % 6); k > 0; --k) {
        const float c = cost(random);
        Connect(from, static_cast<int>(random() % count), c);
      }
    Compare({static_cast<int>(random() % count)}, static_cast<int>(random() % count), LongListSort::kUnstable);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(largestOpen, 4 * kInsertionLimit);
}

// An open grid of equal costs, corner to corner and to a waypoint no
// connection reaches: everything ties. The path and the count of expansions
// are those of the old search with ties kept in listing order; the cost is
// the old search's whatever its sort did.
TEST_F(WaypointSearchOrderTest, OpenGridsOfEqualCostsKeepListingOrder) {
  struct Grid {
    int rows, columns;
    bool diagonalsDearer;
  };
  for (const Grid grid : {Grid{12, 12, false}, Grid{9, 20, true}}) {
    SCOPED_TRACE(grid.rows * grid.columns);
    MakeGrid(grid.rows, grid.columns,
             [&](int dr, int dc) { return grid.diagonalsDearer && dr != 0 && dc != 0 ? 1.5f : 1.0f; });
    const int corner = grid.rows * grid.columns - 1;
    Compare({0}, corner, LongListSort::kStable);
    Compare({corner, 0}, grid.columns / 2, LongListSort::kStable);
    if (HasFatalFailure()) return;

    CWaypointNavigator navigator;
    navigator.SetGoal(m_ids[corner]);
    navigator.AddStart(m_ids[0]);
    OldSearch old(navigator, m_ids[corner], LongListSort::kUnstable);
    old.AddStart(m_ids[0]);
    while (old.Step() && old.state == CWaypointNavigator::kSearching) {
    }
    ASSERT_TRUE(navigator.Search());
    EXPECT_EQ(old.cost, navigator.m_goal.g);
    EXPECT_EQ(old.path.size(), Path(navigator).size());
  }
  EXPECT_GT(largestOpen, kInsertionLimit);

  MakeGrid(10, 10, [](int, int) { return 1.0f; });
  CEntity* alone = nullptr;
  Waypoints().Create(alone);
  m_ids.push_back(alone->GetId());
  Compare({0}, 100, LongListSort::kStable);
}
