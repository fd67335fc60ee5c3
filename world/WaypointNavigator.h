#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "world/WaypointSearch.h"

class CWaypoint;

// One path search over the waypoints of the current world: a best-first
// search whose loop the world script module runs step by step over the
// members below, with the costs, the goal test and the successors answered
// here. Its estimate of the rest of the way is the same for every node, so it
// expands by cost from the start. Nodes name their waypoints by id and look
// them up in the world's waypoint map when asked, so a waypoint deleted or
// unloaded meanwhile is a clear lookup error, never a stale object. No lock of
// its own: each expansion runs under the world lock, as do the script
// module's other calls on it.
class CWaypointNavigator : public CSearchHeuristic,
                           public CSearchCostSum,
                           public CSearchEdgeCost,
                           public CSearchNodeIdentity,
                           public CSearchSuccessors {
 public:
  // One search state of one waypoint.
  struct Listed;
  struct Node {
    Node* parent = nullptr;
    // The next node on the found path; set only once a path is found.
    Node* child = nullptr;
    float g = 0.0f;
    float h = 0.0f;
    float f = 0.0f;
    std::string waypoint;
    // When the node was listed open, counted from the reset: of two open
    // nodes of equal f the one listed first is expanded first.
    std::uint64_t listed = 0;
    // Its place in the open heap; kNotOpen off it.
    std::size_t openSlot = kNotOpen;
    static constexpr std::size_t kNotOpen = SIZE_MAX;
    // Its waypoint's entries in m_listed, found as it is listed open.
    Listed* entries = nullptr;
  };

  // The open and closed nodes of one waypoint, so that admitting a successor
  // looks at its own entries only. The closed ones in the order they closed.
  struct Listed {
    std::vector<Node*> open;
    std::deque<Node*> closed;
  };

  enum State : unsigned int { kSearching = 1, kFound = 2, kNoPath = 3 };

  CWaypointNavigator();
  ~CWaypointNavigator() override;

  // Forgets the nodes and the path, back to searching; the goal's waypoint
  // stays, its links and costs are cleared so nothing leads into the
  // discarded nodes. A new start is needed before the next search.
  void Reset();

  // The search, one expansion at a time (WaypointNavigatorSearch.cpp). Ids
  // that name no waypoint are the map's lookup error; a search or a move to
  // the end with no goal, or with a start or goal whose waypoint is gone, is a
  // CQ47Error, never a read of a missing waypoint.
  void AddStart(const std::string& waypoint);
  void SetGoal(const std::string& waypoint);
  // At most one expansion, under the world lock; false once the search
  // failed.
  bool SearchStep();
  // Expands until found or failed; whether a path was found. The world lock
  // is held for one expansion at a time and taken again only behind the
  // threads that waited for it meanwhile, so a search on one thread holds
  // another's frames back for one expansion at most.
  bool Search();
  bool MoveToSolutionStart();
  bool MoveToSolutionEnd();
  bool MoveToSolutionNext();
  bool MoveToSolutionPrevious();
  // The waypoint under the cursor; a CQ47Error with no cursor.
  const std::string& GetSolutionCurrent() const;

  // 1 for every node: f orders the nodes as their cost from the start does.
  float GetHeuristicCost(const std::string& node, const std::string& goal) override;
  float AddCosts(float a, float b) override;
  // Both look up the waypoint they are asked about, but for the waypoint an
  // expansion on the calling thread is expanding, which it looked up once.
  // The cost of the first connection from `from` to `to`, else 1. A
  // negative (or NaN) cost counts as 0, so no cycle can lower a cost for
  // ever; the stored cost stays as it is. The search itself weighs each
  // connection on its own cost: of two connections to one waypoint the
  // cheaper one counts, whichever was made first.
  float GetEdgeCost(const std::string& from, const std::string& to) override;
  bool IsSameNode(const std::string& a, const std::string& b) override;
  // One successor per connection, in connection order; asked by the
  // expansion under way, it also lists each connection's cost in
  // m_successorCosts.
  bool GetSuccessors(const std::string& node, std::deque<std::string>& successors) override;

  // Read and written by the search: every node of the current search (only
  // appended, so pointers into it stay valid), the open list (a binary heap
  // by f, then by listing), the open and closed nodes by waypoint, the
  // successors' scratch lists (their waypoints, their costs), the state and
  // counters, the goal node and the found path.
  std::deque<Node> m_nodes;
  std::vector<Node*> m_open;
  std::unordered_map<std::string, Listed> m_listed;
  std::uint64_t m_nextListed = 0;
  std::deque<std::string> m_successors;
  std::deque<float> m_successorCosts;
  unsigned int m_state = kSearching;
  int m_iterations = 0;
  int m_solutionLength = 0;
  Node m_goal;
  Node* m_solutionCursor = nullptr;
  Node* m_solutionStart = nullptr;

 private:
  // The waypoint the expansion under way expands and its id, looked up as the
  // expansion began and forgotten as it ends, under the same hold of the
  // world lock: no change to the world comes between, so the record cannot
  // be gone. Null between expansions.
  CWaypoint* m_expanding = nullptr;
  const std::string* m_expandingId = nullptr;
  // Sets them for its own lifetime.
  struct ExpansionRecord {
    ExpansionRecord(CWaypointNavigator& navigator, CWaypoint* waypoint, const std::string& id)
        : navigator(navigator) {
      navigator.m_expanding = waypoint;
      navigator.m_expandingId = &id;
    }
    ~ExpansionRecord() {
      navigator.m_expanding = nullptr;
      navigator.m_expandingId = nullptr;
    }
    ExpansionRecord(const ExpansionRecord&) = delete;
    ExpansionRecord& operator=(const ExpansionRecord&) = delete;
    CWaypointNavigator& navigator;
  };

  bool Step();
  void CheckGoal();
  // Lists a node open: on the heap and under its waypoint.
  void Open(Node& node);
  void Unopen(Node& node, Listed& listed);
  void SiftUp(std::size_t slot);
  void SiftDown(std::size_t slot);
  void Place(Node* node, std::size_t slot);
  // Whether a successor reached at cost g may be listed, by the first of its
  // waypoint's open entries in the list's order (sorted when the expansion
  // began, then those listed since, from `stepStart` on), and then by the
  // first closed; each drops the entry it meets when that is dearer.
  bool AdmitOpen(Listed& listed, float g, std::uint64_t stepStart);
  // The waypoint under expansion when `id` names it and the calling thread
  // runs the expansion, else null.
  CWaypoint* Expanding(const std::string& id) const;
  static bool AdmitClosed(Listed& listed, float g);
  void BuildSolution(const Node& reached);
};
