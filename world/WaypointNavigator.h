#pragma once

#include <deque>
#include <string>

#include "world/WaypointSearch.h"

// One path search over the waypoints of the current world: A* whose loop the
// world script module runs step by step over the members below, with the
// costs, the goal test and the successors answered here. Nodes name their
// waypoints by id and look them up in the world's waypoint map when asked,
// so a waypoint deleted or unloaded meanwhile is a clear lookup error, never
// a stale object. No lock of its own; the graph must not change on another
// thread while a search runs.
class CWaypointNavigator : public CSearchHeuristic,
                           public CSearchCostSum,
                           public CSearchEdgeCost,
                           public CSearchNodeIdentity,
                           public CSearchSuccessors {
 public:
  // One search state of one waypoint.
  struct Node {
    Node* parent = nullptr;
    // The next node on the found path; set only once a path is found.
    Node* child = nullptr;
    float g = 0.0f;
    float h = 0.0f;
    float f = 0.0f;
    std::string waypoint;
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
  // At most one expansion; false once the search failed.
  bool SearchStep();
  // Expands until found or failed; whether a path was found.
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
  // The cost of the first connection from `from` to `to`, else 1. A
  // negative (or NaN) cost counts as 0, so no cycle can lower a cost for
  // ever; the stored cost stays as it is.
  float GetEdgeCost(const std::string& from, const std::string& to) override;
  bool IsSameNode(const std::string& a, const std::string& b) override;
  // One successor per connection, in connection order.
  bool GetSuccessors(const std::string& node, std::deque<std::string>& successors) override;

  // Read and written by the search: every node of the current search (only
  // appended, so pointers into it stay valid), the open and closed lists,
  // the successors' scratch list, the state and counters, the goal node and
  // the found path.
  std::deque<Node> m_nodes;
  std::deque<Node*> m_open;
  std::deque<Node*> m_closed;
  std::deque<std::string> m_successors;
  unsigned int m_state = kSearching;
  int m_iterations = 0;
  int m_solutionLength = 0;
  Node m_goal;
  Node* m_solutionCursor = nullptr;
  Node* m_solutionStart = nullptr;

 private:
  void CheckGoal();
  void SortOpenList();
  // Whether a successor reached at cost g may be listed; drops a dearer entry.
  bool Admit(std::deque<Node*>& list, const std::string& waypoint, float g);
  void BuildSolution(const Node& reached);
};
