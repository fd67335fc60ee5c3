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

namespace {

// A normal that leans off the triangle's own by less than this (its cosine)
// is the face's, and keeps the depth the pair gave it.
const float kSeamNearFaceCosine = 0.7f;
// How far a normal may lean off a real edge's outward direction (the
// cosine) and still be that edge's.
const float kSeamEdgeCosine = 0.5f;

// Whether a normal's part across the triangle (`across`, not zero) is one
// its real edges or corners give, where the point (its barycentric
// coordinates `share`) lies and the body's centre is: towards the outside
// of an edge that is no seam, or out of a corner between two such edges,
// with the centre beyond it. Any other lean is an overlap across an edge
// inside the surface, across nothing, or of a body in front of the face
// sunk a little past its rim (a box on a floor at a wall's foot), taken for
// the way out.
bool LeansOverARealEdge(const NewtonCollision* tree, size_t triangle, const btScalar* share, const btVector3& normal,
                        const btVector3& across, const btVector3& centre) {
  bool real[3] = {false, false, false};  // by the corner the edge lies across from
  for (int corner = 0; corner < 3; ++corner) {
    if (share[corner] > kSeamEdgeShare) continue;
    const int edge = (corner + 1) % 3;
    real[corner] = !(tree->seams[triangle] & (1u << edge)) && !OnStretch(tree, triangle, edge, share);
  }
  const btVector3 way = across.normalized();
  for (int corner = 0; corner < 3; ++corner) {
    if (!real[corner]) continue;
    const btVector3 p = SeamCorner(tree, triangle, corner + 1), q = SeamCorner(tree, triangle, corner + 2);
    btVector3 outward = (q - p).cross(normal);
    if (outward.dot(SeamCorner(tree, triangle, corner) - p) > 0) outward = -outward;
    if (outward.normalized().dot(way) > kSeamEdgeCosine && outward.dot(centre - p) > 0) return true;
    // Out of the corner this edge shares with another real one: away from
    // both edges as they leave it.
    for (int other = 0; other < 3; ++other) {
      if (other == corner || !real[other]) continue;
      const int shared = 3 - corner - other;
      const btVector3 at = SeamCorner(tree, triangle, shared);
      const btVector3 first = SeamCorner(tree, triangle, corner) - at, second = SeamCorner(tree, triangle, other) - at;
      if (way.dot(first) <= 0 && way.dot(second) <= 0 && (centre - at).dot(first) <= 0 && (centre - at).dot(second) <= 0)
        return true;
    }
  }
  return false;
}

// Whether the flat surface a triangle lies in goes on from a point on it
// (`at`, in its plane) a little further along `way` (across the plane): a
// triangle of the same plane holds that place. A triangle whose corner
// alone lies on the surface's rim (one half of a quad on a step's top, at
// the end of the step's front edge) has seams for both edges there, yet
// the surface ends beside it.
class CGoesOnCollector : public btTriangleCallback {
 public:
  CGoesOnCollector(const NewtonCollision* tree, const btVector3& normal, const btVector3& onPlane, btScalar tolerance)
      : m_tree(tree), m_normal(normal), m_place(onPlane), m_tolerance(tolerance) {}

  void processTriangle(btVector3*, int, int index) override {
    if (goesOn || index < 0 || size_t(index) >= m_tree->seams.size()) return;
    const size_t t = size_t(index);
    const btVector3 n = SeamNormal(m_tree, t);
    if (std::fabs(n.dot(m_normal)) < kSeamFlatCosine) return;
    const btVector3 a = SeamCorner(m_tree, t, 0), b = SeamCorner(m_tree, t, 1), c = SeamCorner(m_tree, t, 2);
    if (std::fabs((m_place - a).dot(m_normal)) > m_tolerance) return;
    const btScalar area = (b - a).cross(c - a).dot(n);
    if (!(std::fabs(area) > 0)) return;
    const btScalar share[3] = {(c - b).cross(m_place - b).dot(n) / area, (a - c).cross(m_place - c).dot(n) / area,
                               (b - a).cross(m_place - a).dot(n) / area};
    goesOn = share[0] >= -kSeamEdgeShare && share[1] >= -kSeamEdgeShare && share[2] >= -kSeamEdgeShare;
  }

  bool goesOn = false;

 private:
  const NewtonCollision* m_tree;
  btVector3 m_normal, m_place;
  btScalar m_tolerance;
};

bool SurfaceGoesOn(const NewtonCollision* tree, size_t triangle, const btVector3& normal, const btVector3& at,
                   const btVector3& way) {
  const btVector3 a = SeamCorner(tree, triangle, 0), b = SeamCorner(tree, triangle, 1), c = SeamCorner(tree, triangle, 2);
  const btScalar size = std::sqrt(std::max((b - a).length2(), std::max((c - b).length2(), (a - c).length2())));
  const btVector3 further = at - normal * (at - a).dot(normal) + way * (size * 10 * kSeamEdgeShare);
  const btScalar tolerance = std::max(size, further.length()) * kSeamLineShare;
  CGoesOnCollector collector(tree, normal, further, std::max(tolerance, size * kSeamEdgeShare));
  const btVector3 margin(tolerance, tolerance, tolerance);
  static_cast<const btBvhTriangleMeshShape*>(tree->shape.get())
      ->processAllTriangles(&collector, further - margin, further + margin);
  return collector.goesOn;
}

}  // namespace

btVector3 NewtonTriangleNormal(const NewtonCollision* tree, int triangle, const btTransform& place) {
  if (triangle < 0 || size_t(triangle) >= tree->triangles.size() / 9) return btVector3(0, 0, 0);
  return place.getBasis() * SeamNormal(tree, size_t(triangle));
}

// A new point on a tree's triangle takes the triangle's normal, on the side
// of it where the body is, unless it leans over a real edge of it (one that
// is no seam) on which the point lies: on a seam, the normal Bullet gives a
// point on a triangle's edge points from the edge to the body, which on a
// seam the body is crossing leans against its motion; and a body that
// overlaps a wall's face deeply within one substep (a box sliding at it
// nearly as fast as its sweep begins) overlaps the face's triangles too
// across the edges inside it, where moving the body along the face out of
// one triangle is shorter than back out of the face: Bullet took that way
// out, and the solver turned the box's speed along the face, through the
// wall or up over a step. Such a point is as deep as the body lies behind
// the face; one whose normal was near the face's keeps the depth the pair
// gave it.
bool NewtonFlattenSeamContact(btManifoldPoint& point, const btCollisionObjectWrapper* object0, int, int index0,
                              const btCollisionObjectWrapper* object1, int, int index1) {
  const NewtonCollision* tree = SeamTreeOf(object1);
  const btCollisionObjectWrapper* treeObject = object1;
  const btCollisionObjectWrapper* bodyObject = object0;
  int index = index1;
  if (!tree) {
    tree = SeamTreeOf(object0);
    treeObject = object0;
    bodyObject = object1;
    index = index0;
  }
  if (!tree || index < 0 || size_t(index) >= tree->seams.size()) return false;
  const bool treeIsB = treeObject == object1;
  const size_t triangle = size_t(index);
  const btTransform& place = treeObject->getCollisionObject()->getWorldTransform();
  // The point on the triangle: of the pair's two, the one nearer its plane.
  const btVector3 normal = SeamNormal(tree, triangle);
  const btVector3 a = SeamCorner(tree, triangle, 0);
  const btVector3 onA = place.invXform(point.getPositionWorldOnA());
  const btVector3 onB = place.invXform(point.getPositionWorldOnB());
  const bool triangleOnA = std::fabs((onA - a).dot(normal)) < std::fabs((onB - a).dot(normal));
  btVector3 at = triangleOnA ? onA : onB;
  // Its barycentric coordinates: the one of a corner near 0 puts the point on
  // the edge across from that corner.
  const btVector3 b = SeamCorner(tree, triangle, 1), c = SeamCorner(tree, triangle, 2);
  const btScalar area = (b - a).cross(c - a).dot(normal);
  if (!(area > 0)) return false;
  const btScalar share[3] = {(c - b).cross(at - b).dot(normal) / area, (a - c).cross(at - c).dot(normal) / area,
                             (b - a).cross(at - a).dot(normal) / area};
  // The normal towards the body, in the tree's frame, and the face's on the
  // side the body comes from: where its centre lay a substep ago (a box
  // sliding at a wall as fast as its sweep begins reaches it with its
  // centre), else where it lies, else the way the point's own faced. That
  // place is found by the velocity the body moved with through its last
  // substep, not by the one it has now: a ball lying on a floor and thrown
  // up from it faster than its radius a substep came, by its new velocity,
  // from under the floor, and the floor's point, turned over, pulled it
  // back and ate three quarters of the throw.
  const btVector3 toBody = place.getBasis().transpose() * (treeIsB ? point.m_normalWorldOnB : -point.m_normalWorldOnB);
  const btVector3 centre = bodyObject->getWorldTransform().getOrigin();
  const NewtonBody* owner = static_cast<const NewtonBody*>(bodyObject->getCollisionObject()->getUserPointer());
  const btVector3 earlier = owner ? centre - owner->movedVelocity * owner->world->lastTimeStep : centre;
  btScalar side = (place.invXform(earlier) - a).dot(normal);
  if (side == 0) side = (place.invXform(centre) - a).dot(normal);
  if (side == 0) side = toBody.dot(normal);
  const btVector3 face = side < 0 ? -normal : normal;
  const btScalar lean = toBody.dot(face);
  if (lean >= 1 - SIMD_EPSILON) return false;
  const btVector3 across = toBody - normal * toBody.dot(normal);
  if (across.length2() > SIMD_EPSILON) {
    const btVector3 before = place.invXform(earlier);
    if (LeansOverARealEdge(tree, triangle, share, normal, across, before)) return false;
    // On the triangle's rim, leaning out where the surface ends, with the
    // body's centre that way: the surface's own edge.
    const btVector3 way = across.normalized();
    const bool onRim = std::min(share[0], std::min(share[1], share[2])) <= kSeamEdgeShare;
    if (onRim && (before - at).dot(way) > 0 && !SurfaceGoesOn(tree, triangle, normal, at, way)) return false;
  }
  const btVector3 flat = place.getBasis() * face;
  point.m_normalWorldOnB = treeIsB ? flat : -flat;
  const btCollisionShape* shape = bodyObject->getCollisionShape();
  const btConvexShape* convex = shape->isConvex() ? static_cast<const btConvexShape*>(shape) : nullptr;
  const btTransform& bodyPlace = bodyObject->getWorldTransform();
  const btVector3 deepest =
      convex ? bodyPlace(convex->localGetSupportingVertex(bodyPlace.getBasis().transpose() * -flat)) : btVector3();
  // A round body touches the face where it reaches deepest behind it, not
  // where the leaning normal met its surface: pushed there, off the point
  // under its middle, a ball rolling across a seam was turned and thrown up.
  if (convex && !shape->isPolyhedral()) {
    at = place.invXform(deepest);
  } else if (lean >= kSeamNearFaceCosine || !convex) {
    point.m_distance1 = (point.getPositionWorldOnA() - point.getPositionWorldOnB()).dot(point.m_normalWorldOnB);
    return true;
  }
  // As deep as the body reaches behind the face, from the point on it.
  const btVector3 onTriangle = place(at - normal * (at - a).dot(normal));
  const btScalar depth = (deepest - onTriangle).dot(flat);
  const btVector3 onBody = onTriangle + flat * depth;
  const btVector3& worldA = treeIsB ? onBody : onTriangle;
  const btVector3& worldB = treeIsB ? onTriangle : onBody;
  point.m_positionWorldOnA = worldA;
  point.m_positionWorldOnB = worldB;
  point.m_localPointA = object0->getCollisionObject()->getWorldTransform().invXform(worldA);
  point.m_localPointB = object1->getCollisionObject()->getWorldTransform().invXform(worldB);
  point.m_distance1 = depth;
  return true;
}
