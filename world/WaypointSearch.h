#pragma once

#include <deque>
#include <string>

// The five questions the path search asks of the graph it walks, one
// interface each, so that the search loop knows nothing of waypoints. Nodes
// are named by the ids of their waypoints.
class CSearchHeuristic {
 public:
  virtual float GetHeuristicCost(const std::string& node, const std::string& goal) = 0;
  virtual ~CSearchHeuristic() = default;
};

class CSearchCostSum {
 public:
  virtual float AddCosts(float a, float b) = 0;

 protected:
  ~CSearchCostSum() = default;
};

class CSearchEdgeCost {
 public:
  virtual float GetEdgeCost(const std::string& from, const std::string& to) = 0;

 protected:
  ~CSearchEdgeCost() = default;
};

class CSearchNodeIdentity {
 public:
  virtual bool IsSameNode(const std::string& a, const std::string& b) = 0;

 protected:
  ~CSearchNodeIdentity() = default;
};

class CSearchSuccessors {
 public:
  // Appends the node's successors; whether the list is non-empty afterwards.
  virtual bool GetSuccessors(const std::string& node, std::deque<std::string>& successors) = 0;

 protected:
  ~CSearchSuccessors() = default;
};
