// Seams of a tree: edges inside one flat surface, where a triangle of the
// same plane goes on across the edge. A body touching such an edge touches
// the surface, and its contact takes the surface's normal: the normal Bullet
// gives a point on a triangle's edge points from the edge to the body, which
// on a seam the body is crossing leans against its motion, and the solver
// threw a body sliding fast across it up from the floor (a ball at 800 units
// a second left it at 71).
//
// Most seams are edges two triangles share. Where a vertex lies on another
// triangle's edge (a T-junction: a row of quads cut in halves beside whole
// ones), the edge is shared with the two halves' edges in parts, or one half's
// edge with a part of the long one: such an edge is a seam along the stretches
// that a triangle of the same plane lies across from it, found by their
// common line.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "physics/library/NewtonInternal.h"

namespace {

// Two triangles whose normals part by less than this (its cosine) lie in one
// surface.
const float kSeamFlatCosine = 0.99999f;
// How near to an edge, as a share of the triangle (a barycentric
// coordinate), a point lies on it.
const float kSeamEdgeShare = 1e-3f;
// How far off an edge's line, as a share of the edge's size or of the
// distance from the tree's origin, whichever is larger, a point lies on it.
const float kSeamLineShare = 1e-5f;

// An edge by its two corners, the smaller first, compared bit for bit: the
// corners two triangles of one mesh share are the same numbers.
struct CSeamKey {
  float corners[6];
  bool operator==(const CSeamKey& other) const { return std::memcmp(corners, other.corners, sizeof(corners)) == 0; }
};

struct CSeamKeyHash {
  size_t operator()(const CSeamKey& key) const {
    uint32_t bits[6];
    std::memcpy(bits, key.corners, sizeof(bits));
    size_t hash = 14695981039346656037ull;
    for (uint32_t b : bits) hash = (hash ^ b) * 1099511628211ull;
    return hash;
  }
};

btVector3 SeamCorner(const NewtonCollision* tree, size_t triangle, int corner) {
  const float* v = &tree->triangles[triangle * 9 + size_t(corner % 3) * 3];
  return btVector3(v[0], v[1], v[2]);
}

btVector3 SeamNormal(const NewtonCollision* tree, size_t triangle) {
  const btVector3 a = SeamCorner(tree, triangle, 0);
  btVector3 n = (SeamCorner(tree, triangle, 1) - a).cross(SeamCorner(tree, triangle, 2) - a);
  const btScalar length = n.length();
  return length > 0 ? n / length : btVector3(0, 0, 0);
}

CSeamKey SeamKeyOf(const NewtonCollision* tree, size_t triangle, int edge) {
  const float* p = &tree->triangles[triangle * 9 + size_t(edge) * 3];
  const float* q = &tree->triangles[triangle * 9 + size_t((edge + 1) % 3) * 3];
  if (std::lexicographical_compare(q, q + 3, p, p + 3)) std::swap(p, q);
  CSeamKey key;
  std::memcpy(key.corners, p, 3 * sizeof(float));
  std::memcpy(key.corners + 3, q, 3 * sizeof(float));
  return key;
}

const NewtonCollision* SeamTreeOf(const btCollisionObjectWrapper* wrapper) {
  const NewtonBody* body = static_cast<const NewtonBody*>(wrapper->getCollisionObject()->getUserPointer());
  return body && body->collision->kind == CollisionKind::Tree ? body->collision : nullptr;
}

}  // namespace

namespace {

// The stretches of an edge (corner `edge` to corner `edge` + 1 of triangle
// `t`, from 0 to 1 along it) across which a triangle of the same plane lies
// with an edge on the same line: those the tree's triangles near the edge
// give.
class CAcrossCollector : public btTriangleCallback {
 public:
  CAcrossCollector(const NewtonCollision* tree, const std::vector<btVector3>& normals, size_t t, int edge)
      : m_tree(tree), m_normals(normals), m_triangle(t) {
    m_from = SeamCorner(tree, t, edge);
    m_along = SeamCorner(tree, t, edge + 1) - m_from;
    m_side = m_along.cross(SeamCorner(tree, t, edge + 2) - m_from);
    const btScalar size = std::max(m_along.length(), std::max(m_from.length(), (m_from + m_along).length()));
    m_tolerance = size * kSeamLineShare;
  }

  void processTriangle(btVector3*, int, int index) override {
    const size_t other = size_t(index);
    if (other == m_triangle || other >= m_normals.size()) return;
    if (std::fabs(m_normals[m_triangle].dot(m_normals[other])) < kSeamFlatCosine) return;
    const btScalar length2 = m_along.length2();
    if (!(length2 > 0)) return;
    for (int edge = 0; edge < 3; ++edge) {
      const btVector3 p = SeamCorner(m_tree, other, edge), q = SeamCorner(m_tree, other, edge + 1);
      if (!OnLine(p) || !OnLine(q)) continue;
      // Across: its third corner on the other side of the line.
      if (m_side.dot(m_along.cross(SeamCorner(m_tree, other, edge + 2) - m_from)) >= 0) continue;
      btScalar a = (p - m_from).dot(m_along) / length2, b = (q - m_from).dot(m_along) / length2;
      if (a > b) std::swap(a, b);
      a = std::max(a, btScalar(0));
      b = std::min(b, btScalar(1));
      if (b > a) stretches.emplace_back(float(a), float(b));
    }
  }

  std::vector<std::pair<float, float>> stretches;
  btScalar Tolerance() const { return m_tolerance; }

 private:
  bool OnLine(const btVector3& point) const {
    const btVector3 off = point - m_from;
    return off.cross(m_along).length() <= m_tolerance * m_along.length();
  }

  const NewtonCollision* m_tree;
  const std::vector<btVector3>& m_normals;
  size_t m_triangle;
  btVector3 m_from, m_along, m_side;
  btScalar m_tolerance;
};

// The stretches merged, in order along the edge.
std::vector<std::pair<float, float>> Merged(std::vector<std::pair<float, float>> stretches) {
  std::sort(stretches.begin(), stretches.end());
  std::vector<std::pair<float, float>> merged;
  for (const auto& stretch : stretches) {
    if (!merged.empty() && stretch.first <= merged.back().second + kSeamEdgeShare)
      merged.back().second = std::max(merged.back().second, stretch.second);
    else
      merged.push_back(stretch);
  }
  return merged;
}

// Whether a point (its barycentric coordinates) on an edge that is a seam in
// parts lies on one of them.
bool OnStretch(const NewtonCollision* tree, size_t triangle, int edge, const btScalar* share) {
  if (!(tree->seams[triangle] & (1u << (edge + 3)))) return false;
  const auto found = tree->seamStretches.find(triangle * 3 + size_t(edge));
  if (found == tree->seamStretches.end()) return false;
  const btScalar from = share[edge], to = share[(edge + 1) % 3];
  if (!(from + to > 0)) return false;
  const btScalar along = to / (from + to);
  for (const auto& stretch : found->second)
    if (along >= stretch.first - kSeamEdgeShare && along <= stretch.second + kSeamEdgeShare) return true;
  return false;
}

}  // namespace

// One pass over the edges, each looked up once in a table of those seen;
// then each edge no other triangle shares is looked along, in the tree's
// own hierarchy, for triangles across it in parts.
void NewtonFindSeams(NewtonCollision* tree, const btBvhTriangleMeshShape& shape) {
  const size_t count = tree->triangles.size() / 9;
  tree->seams.assign(count, 0);
  tree->seamStretches.clear();
  std::vector<btVector3> normals(count);
  for (size_t t = 0; t < count; ++t) normals[t] = SeamNormal(tree, t);
  std::vector<uint8_t> shared(count, 0);
  std::unordered_map<CSeamKey, size_t, CSeamKeyHash> open;  // edge -> triangle * 3 + edge
  open.reserve(count * 3);
  for (size_t t = 0; t < count; ++t) {
    for (int edge = 0; edge < 3; ++edge) {
      const auto placed = open.emplace(SeamKeyOf(tree, t, edge), t * 3 + size_t(edge));
      if (placed.second) continue;
      const size_t other = placed.first->second / 3;
      const int otherEdge = static_cast<int>(placed.first->second % 3);
      shared[t] |= uint8_t(1u << edge);
      shared[other] |= uint8_t(1u << otherEdge);
      if (std::fabs(normals[t].dot(normals[other])) >= kSeamFlatCosine) {
        tree->seams[t] |= uint8_t(1u << edge);
        tree->seams[other] |= uint8_t(1u << otherEdge);
      }
    }
  }
  for (size_t t = 0; t < count; ++t) {
    for (int edge = 0; edge < 3; ++edge) {
      if (shared[t] & (1u << edge) || normals[t].isZero()) continue;
      CAcrossCollector across(tree, normals, t, edge);
      btVector3 low = SeamCorner(tree, t, edge), high = low;
      low.setMin(SeamCorner(tree, t, edge + 1));
      high.setMax(SeamCorner(tree, t, edge + 1));
      const btVector3 margin(across.Tolerance(), across.Tolerance(), across.Tolerance());
      shape.processAllTriangles(&across, low - margin, high + margin);
      if (across.stretches.empty()) continue;
      std::vector<std::pair<float, float>> merged = Merged(std::move(across.stretches));
      if (merged.size() == 1 && merged[0].first <= kSeamEdgeShare && merged[0].second >= 1 - kSeamEdgeShare) {
        tree->seams[t] |= uint8_t(1u << edge);
      } else {
        tree->seams[t] |= uint8_t(1u << (edge + 3));
        tree->seamStretches[t * 3 + size_t(edge)] = std::move(merged);
      }
    }
  }
}

// A new point on a tree's triangle that lies on its edges, every one of them
// a seam, takes the triangle's normal, turned the way the point's own faced.
bool NewtonFlattenSeamContact(btManifoldPoint& point, const btCollisionObjectWrapper* object0, int, int index0,
                              const btCollisionObjectWrapper* object1, int, int index1) {
  const NewtonCollision* tree = SeamTreeOf(object1);
  const btCollisionObjectWrapper* treeObject = object1;
  int index = index1;
  if (!tree) {
    tree = SeamTreeOf(object0);
    treeObject = object0;
    index = index0;
  }
  if (!tree || index < 0 || size_t(index) >= tree->seams.size() || tree->seams[size_t(index)] == 0) return false;
  const size_t triangle = size_t(index);
  const btTransform& place = treeObject->getCollisionObject()->getWorldTransform();
  // The point on the triangle: of the pair's two, the one nearer its plane.
  const btVector3 normal = SeamNormal(tree, triangle);
  const btVector3 a = SeamCorner(tree, triangle, 0);
  btVector3 at = place.invXform(point.getPositionWorldOnB());
  const btVector3 other = place.invXform(point.getPositionWorldOnA());
  if (std::fabs((other - a).dot(normal)) < std::fabs((at - a).dot(normal))) at = other;
  // Its barycentric coordinates: the one of a corner near 0 puts the point on
  // the edge across from that corner.
  const btVector3 b = SeamCorner(tree, triangle, 1), c = SeamCorner(tree, triangle, 2);
  const btScalar area = (b - a).cross(c - a).dot(normal);
  if (!(area > 0)) return false;
  const btScalar share[3] = {(c - b).cross(at - b).dot(normal) / area, (a - c).cross(at - c).dot(normal) / area,
                             (b - a).cross(at - a).dot(normal) / area};
  bool onEdge = false;
  for (int corner = 0; corner < 3; ++corner) {
    if (share[corner] > kSeamEdgeShare) continue;
    // Across from corner k lies the edge from corner k + 1 to k + 2.
    const int edge = (corner + 1) % 3;
    if (!(tree->seams[triangle] & (1u << edge)) && !OnStretch(tree, triangle, edge, share)) return false;
    onEdge = true;
  }
  if (!onEdge) return false;
  btVector3 flat = place.getBasis() * normal;
  if (flat.dot(point.m_normalWorldOnB) < 0) flat = -flat;
  point.m_normalWorldOnB = flat;
  point.m_distance1 = (point.getPositionWorldOnA() - point.getPositionWorldOnB()).dot(flat);
  return true;
}
