// A route corner to corner over an open grid of waypoints (eight connections
// each, cost 1 along a side and 1.5 across), of 1,000, 4,000 and 16,000
// waypoints: the navigator's whole search, and beside it the same search by
// cost from the start on plain arrays with the standard binary heap, the
// least such a search costs. Prints the best of several rounds, the time per
// n log2 n (flat when the cost grows as n log n) and the ratio to the plain
// search.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "world/Waypoint.h"
#include "world/WaypointNavigator.h"
#include "world/WorldManager.h"

namespace {

const int kRounds = 5;

struct Grid {
  int rows, columns;
};

template <class Work>
double Seconds(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The joints of the grid, each waypoint's in a fixed order.
template <class Joint>
void ForEachJoint(const Grid& grid, Joint joint) {
  for (int r = 0; r < grid.rows; ++r)
    for (int c = 0; c < grid.columns; ++c)
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
          const int nr = r + dr, nc = c + dc;
          if ((dr != 0 || dc != 0) && nr >= 0 && nr < grid.rows && nc >= 0 && nc < grid.columns)
            joint(r * grid.columns + c, nr * grid.columns + nc, dr != 0 && dc != 0 ? 1.5f : 1.0f);
        }
}

std::vector<std::string> MakeWaypoints(const Grid& grid) {
  CWorldMap<CWaypoint>& waypoints = GetWorldManagerInstance()->GetWaypoints();
  waypoints.Clear();
  std::vector<std::string> ids;
  for (int i = 0; i < grid.rows * grid.columns; ++i) {
    CEntity* created = nullptr;
    waypoints.Create(created);
    ids.push_back(created->GetId());
  }
  ForEachJoint(grid, [&](int from, int to, float cost) {
    CWaypoint* waypoint = nullptr;
    waypoints.GetUnit(ids[from], waypoint);
    CWaypointConnection connection;
    connection.m_destination = ids[to];
    connection.m_cost = cost;
    waypoint->AddConnection(connection);
  });
  return ids;
}

float PlainSearch(const std::vector<std::vector<std::pair<int, float>>>& edges, int start, int goal) {
  std::vector<float> best(edges.size(), INFINITY);
  using Entry = std::pair<float, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
  best[start] = 0.0f;
  open.push({0.0f, start});
  while (!open.empty()) {
    const Entry entry = open.top();
    open.pop();
    if (entry.first > best[entry.second]) continue;
    if (entry.second == goal) return entry.first;
    for (const auto& edge : edges[entry.second]) {
      const float g = entry.first + edge.second;
      if (g < best[edge.first]) {
        best[edge.first] = g;
        open.push({g, edge.first});
      }
    }
  }
  return -1.0f;
}

}  // namespace

int main() {
  double first = 0.0;
  for (const Grid grid : {Grid{25, 40}, Grid{50, 80}, Grid{100, 160}}) {
    const int count = grid.rows * grid.columns;
    const std::vector<std::string> ids = MakeWaypoints(grid);
    std::vector<std::vector<std::pair<int, float>>> edges(count);
    ForEachJoint(grid, [&](int from, int to, float cost) { edges[from].push_back({to, cost}); });
    double navigator = 1e9, plain = 1e9;
    float navigatorCost = 0.0f, plainCost = 0.0f;
    int expansions = 0;
    for (int round = 0; round < kRounds; ++round) {
      navigator = std::min(navigator, Seconds([&] {
        CWaypointNavigator search;
        search.SetGoal(ids.back());
        search.AddStart(ids.front());
        search.Search();
        navigatorCost = search.m_goal.g;
        expansions = search.m_iterations;
      }));
      plain = std::min(plain, Seconds([&] { plainCost = PlainSearch(edges, 0, count - 1); }));
    }
    const double perNLogN = navigator / (count * std::log2(count)) * 1e9;
    if (first == 0.0) first = perNLogN;
    std::printf("route: %5d waypoints, %5d expansions: navigator %8.3f ms, plain arrays %7.3f ms, ratio %5.1f; "
                "%.1f ns per n log2 n (%.2f of the smallest grid's); costs %.1f and %.1f\n",
                count, expansions, navigator * 1000, plain * 1000, navigator / plain, perNLogN, perNLogN / first,
                navigatorCost, plainCost);
  }
  return 0;
}
