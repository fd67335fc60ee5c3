// The points a touching pair keeps. Bullet's manifold holds four; a new
// point that matches none of them takes the place of one, chosen for the
// widest area but never the deepest, and starts with no impulse. A box on
// two triangles of a flat floor, or on a box turned a little about the
// normal, gets more than four points each step (its corners, and where an
// edge of one face crosses the other or a seam): Bullet gave a loaded corner's
// place to a point between the others every step, so that what held the box
// up changed from step to step and a tower shook itself apart. Here the
// pair keeps the four of its held and new points that span the widest area,
// those it holds already before others as wide; where a new point comes
// from a child shape or a triangle, one that widens nothing is left out, and
// otherwise the point whose loss narrows the area least makes room for it.

#include <algorithm>
#include <cmath>

#include "physics/library/NewtonInternal.h"

namespace {

// A new point that widens the area the points span by less than this share
// of it is left out.
const btScalar kWideningShare = 1e-3f;
// Points whose normals part by less than this (its cosine) touch one face.
const btScalar kSameFaceCosine = 0.7f;

// How much deeper than twice as deep a point far deeper than another is.
const btScalar kFarDeeper = 0.002f;

// Whether a point `deep` into a body lies far deeper than one `shallow`.
bool FarDeeper(btScalar deep, btScalar shallow) { return deep < 2 * std::min(shallow, btScalar(0)) - kFarDeeper; }

btScalar Cross2(const btVector3& o, const btVector3& a, const btVector3& b, const btVector3& u, const btVector3& v) {
  return (a - o).dot(u) * (b - o).dot(v) - (a - o).dot(v) * (b - o).dot(u);
}

// The area the four points span across the normal (u, v: two axes across
// it): the widest of their quadrilaterals and triangles, which is their
// hull's.
btScalar SpannedArea(const btVector3* p, const btVector3& u, const btVector3& v) {
  btScalar widest = 0;
  static const int kQuads[3][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}, {0, 1, 3, 2}};
  for (const auto& q : kQuads)
    widest = std::max(widest, std::fabs(Cross2(p[q[0]], p[q[1]], p[q[2]], u, v) +
                                        Cross2(p[q[0]], p[q[2]], p[q[3]], u, v)));
  static const int kTriangles[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
  for (const auto& t : kTriangles) widest = std::max(widest, std::fabs(Cross2(p[t[0]], p[t[1]], p[t[2]], u, v)));
  return widest * btScalar(0.5);
}

// The longest distance between two of the four points across the normal:
// how far points that all lie on one line (a ball rolling leaves a row of
// them behind it) spread, where they span no area.
btScalar SpannedLength(const btVector3* p, const btVector3& u, const btVector3& v) {
  btScalar longest = 0;
  for (int i = 0; i < MANIFOLD_CACHE_SIZE; ++i)
    for (int j = i + 1; j < MANIFOLD_CACHE_SIZE; ++j) {
      const btVector3 d = p[j] - p[i];
      longest = std::max(longest, btScalar(std::sqrt(d.dot(u) * d.dot(u) + d.dot(v) * d.dot(v))));
    }
  return longest;
}

// How widely four points spread across the normal: by the area they span,
// or, where no four of the candidates span any (points on one line), by
// their length.
btScalar Spread(const btVector3* p, const btVector3& u, const btVector3& v, bool byLength) {
  return byLength ? SpannedLength(p, u, v) : SpannedArea(p, u, v);
}

class CReducingResult : public btManifoldResult {
 public:
  CReducingResult(const btCollisionObjectWrapper* wrap0, const btCollisionObjectWrapper* wrap1)
      : btManifoldResult(wrap0, wrap1), m_whole0(wrap0), m_whole1(wrap1), m_round(Round(wrap0) || Round(wrap1)) {}

  // The points of two whole convex shapes wait for the pair's last one
  // (Choose); those of a child shape or triangle, whose place in its body
  // lives only while it is met, are weighed one by one (MakeRoom).
  void addContactPoint(const btVector3& normalOnB, const btVector3& pointOnB, btScalar depth) override {
    if (m_body0Wrap == m_whole0 && m_body1Wrap == m_whole1 && m_partId0 < 0 && m_partId1 < 0 && m_index0 < 0 &&
        m_index1 < 0 && m_waiting < kWaitingRoom && (m_waiting == 0 || m_manifoldPtr == m_pending[0].manifold)) {
      m_pending[m_waiting++] = {normalOnB, pointOnB, depth, m_manifoldPtr};
      return;
    }
    if (MakeRoom(normalOnB, pointOnB, depth)) btManifoldResult::addContactPoint(normalOnB, pointOnB, depth);
  }

  // Of the points held and those that waited, the manifold keeps the four
  // that span the widest area, and of sets as wide, the one that holds the
  // most points already. A box on a box turned 45 degrees about the normal
  // touches it on an octagon: its two squares of every other corner are the
  // widest sets, and the corner deepest this step is now of one, now of the
  // other. Keeping the deepest, as Bullet does and point by point, took
  // every load away each time it moved to the other square, or (a point
  // that widens nothing being left out) held three corners of one square
  // and one of the other, whose middle lies off the box's: either way the
  // push that undoes overlaps turned the box about the points it held, its
  // corners left out sank and a column of such crates leaned and fell.
  void Choose() {
    if (m_waiting == 0) return;
    btPersistentManifold* manifold = m_pending[0].manifold;
    setPersistentManifold(manifold);
    const bool swapped = manifold->getBody0() != m_whole0->getCollisionObject();
    const btCollisionObject* first = (swapped ? m_whole1 : m_whole0)->getCollisionObject();
    const btCollisionObject* second = (swapped ? m_whole0 : m_whole1)->getCollisionObject();
    // A point that matches a held one refreshes it (Bullet keeps its
    // impulse); the others are new.
    const Pending* fresh[kWaitingRoom];
    int freshCount = 0;
    for (int k = 0; k < m_waiting; ++k) {
      const Pending& point = m_pending[k];
      if (point.depth > manifold->getContactBreakingThreshold()) continue;
      const btVector3 pointOnA = point.pointOnB + point.normalOnB * point.depth;
      const btManifoldPoint filed(first->getWorldTransform().invXform(pointOnA),
                                  second->getWorldTransform().invXform(point.pointOnB), point.normalOnB, point.depth);
      if (manifold->getCacheEntry(filed) >= 0)
        btManifoldResult::addContactPoint(point.normalOnB, point.pointOnB, point.depth);
      else
        fresh[freshCount++] = &point;
    }
    const int held = manifold->getNumContacts();
    const int total = held + freshCount;
    bool keep[MANIFOLD_CACHE_SIZE + kWaitingRoom];
    std::fill(keep, keep + total, true);
    if (total > MANIFOLD_CACHE_SIZE) {
      // Where they touch the manifold's second body, the held ones first.
      btVector3 at[MANIFOLD_CACHE_SIZE + kWaitingRoom];
      const btTransform& place = manifold->getBody1()->getWorldTransform();
      for (int i = 0; i < held; ++i) at[i] = place(manifold->getContactPoint(i).m_localPointB);
      for (int k = 0; k < freshCount; ++k) at[held + k] = fresh[k]->pointOnB;
      btVector3 u, v;
      btPlaneSpace1(fresh[0]->normalOnB, u, v);
      int best[MANIFOLD_CACHE_SIZE] = {0, 1, 2, 3};
      // A round body's points on one line span no area, and by area alone
      // the held ones would win over a new one however far it reached: they
      // are weighed by their length instead.
      for (int byLength = 0; byLength < 2; ++byLength) {
        btScalar bestArea = -1;
        int bestHeld = -1;
        for (int a = 0; a < total; ++a)
          for (int b = a + 1; b < total; ++b)
            for (int c = b + 1; c < total; ++c)
              for (int d = c + 1; d < total; ++d) {
                const btVector3 four[MANIFOLD_CACHE_SIZE] = {at[a], at[b], at[c], at[d]};
                const btScalar area = Spread(four, u, v, byLength != 0);
                const int heldHere = (a < held) + (b < held) + (c < held) + (d < held);
                if (area > bestArea * (1 + kWideningShare) ||
                    (area >= bestArea * (1 - kWideningShare) && heldHere > bestHeld)) {
                  best[0] = a, best[1] = b, best[2] = c, best[3] = d;
                  bestArea = std::max(bestArea, area);
                  bestHeld = heldHere;
                }
              }
        if (bestArea > 0 || !m_round) break;
      }
      std::fill(keep, keep + total, false);
      for (int i : best) keep[i] = true;
    }
    // Bullet moves its last point into the place of one taken out.
    for (int i = held - 1; i >= 0; --i)
      if (!keep[i]) manifold->removeContactPoint(i);
    for (int k = 0; k < freshCount; ++k)
      if (keep[held + k]) btManifoldResult::addContactPoint(fresh[k]->normalOnB, fresh[k]->pointOnB, fresh[k]->depth);
  }

 private:
  static const int kWaitingRoom = 16;
  struct Pending {
    btVector3 normalOnB, pointOnB;
    btScalar depth;
    btPersistentManifold* manifold;
  };

  // Whether the point goes on to Bullet: true when the manifold has room or
  // the point matches one it holds (Bullet refreshes that one), or when one
  // of the others was taken out for it.
  bool MakeRoom(const btVector3& normalOnB, const btVector3& pointOnB, btScalar depth) {
    btPersistentManifold* manifold = m_manifoldPtr;
    if (manifold->getNumContacts() < MANIFOLD_CACHE_SIZE || depth > manifold->getContactBreakingThreshold())
      return true;
    // The point as Bullet would file it, to look for the one it matches.
    const bool swapped = manifold->getBody0() != m_body0Wrap->getCollisionObject();
    const btVector3 pointOnA = pointOnB + normalOnB * depth;
    const btCollisionObject* first = (swapped ? m_body1Wrap : m_body0Wrap)->getCollisionObject();
    const btCollisionObject* second = (swapped ? m_body0Wrap : m_body1Wrap)->getCollisionObject();
    const btManifoldPoint filed(first->getWorldTransform().invXform(pointOnA),
                                second->getWorldTransform().invXform(pointOnB), normalOnB, depth);
    if (manifold->getCacheEntry(filed) >= 0) return true;
    // Points of another face of the same body (a wall's foot, the floor of
    // a level) that a point presses far deeper than: the deeper face has
    // them all. A box slid 0.4 into a mesh wall kept one point on the wall
    // beside three where its bottom met the wall's, and that one point
    // turned the box and threw it sideways.
    int shallower = -1;
    for (int i = 0; i < MANIFOLD_CACHE_SIZE; ++i) {
      const btManifoldPoint& held = manifold->getContactPoint(i);
      if (held.m_normalWorldOnB.dot(normalOnB) >= kSameFaceCosine) continue;
      if (FarDeeper(held.getDistance(), depth)) return false;
      if (FarDeeper(depth, held.getDistance()) &&
          (shallower < 0 || held.getDistance() > manifold->getContactPoint(shallower).getDistance()))
        shallower = i;
    }
    if (shallower >= 0) {
      manifold->removeContactPoint(shallower);
      return true;
    }
    // The five candidates where they touch the manifold's second body, the
    // new one last.
    const btTransform& place = manifold->getBody1()->getWorldTransform();
    btVector3 at[MANIFOLD_CACHE_SIZE + 1];
    btScalar distance[MANIFOLD_CACHE_SIZE + 1];
    for (int i = 0; i < MANIFOLD_CACHE_SIZE; ++i) {
      at[i] = place(manifold->getContactPoint(i).m_localPointB);
      distance[i] = manifold->getContactPoint(i).getDistance();
    }
    distance[MANIFOLD_CACHE_SIZE] = depth;
    // As Bullet does, the deepest point stays; of equals, one held already.
    int deepest = MANIFOLD_CACHE_SIZE;
    for (int i = 0; i < MANIFOLD_CACHE_SIZE; ++i)
      if (distance[i] <= distance[deepest]) deepest = i;
    at[MANIFOLD_CACHE_SIZE] = pointOnB;
    btVector3 u, v;
    btPlaneSpace1(normalOnB, u, v);
    btScalar without[MANIFOLD_CACHE_SIZE + 1];
    btScalar widest = 0;
    // Points on one line span no area: a ball rolling over a mesh leaves a
    // row of them behind it, and weighed by area the new point under it,
    // widening nothing, was left out while the old ones lifted off behind
    // it; borne on them, behind its middle, the ball was pushed on faster
    // and faster (0.5 to 0.94 in 10 s). A round body's such points are
    // weighed by length.
    for (int byLength = 0; byLength < (m_round ? 2 : 1) && !(widest > 0); ++byLength)
      for (int leave = 0; leave <= MANIFOLD_CACHE_SIZE; ++leave) {
        btVector3 others[MANIFOLD_CACHE_SIZE];
        for (int i = 0, k = 0; i <= MANIFOLD_CACHE_SIZE; ++i)
          if (i != leave) others[k++] = at[i];
        without[leave] = Spread(others, u, v, byLength != 0);
        if (leave != deepest) widest = std::max(widest, without[leave]);
      }
    if (deepest != MANIFOLD_CACHE_SIZE && without[MANIFOLD_CACHE_SIZE] >= widest * (1 - kWideningShare)) return false;
    int out = -1;
    for (int i = 0; i < MANIFOLD_CACHE_SIZE; ++i)
      if (i != deepest && (out < 0 || without[i] > without[out])) out = i;
    manifold->removeContactPoint(out);
    return true;
  }

  // A ball or an ellipsoid: a body that rolls, whose points may lie on one
  // line. (A box's points along one edge keep their weighing by area.)
  static bool Round(const btCollisionObjectWrapper* wrap) {
    const btCollisionShape* shape = wrap->getCollisionShape();
    return shape->isConvex() && !shape->isPolyhedral();
  }

  const btCollisionObjectWrapper* m_whole0;
  const btCollisionObjectWrapper* m_whole1;
  bool m_round;
  Pending m_pending[kWaitingRoom];
  int m_waiting = 0;
};

}  // namespace

// Bullet's own near callback but for the result, which keeps the points
// that hold a body up.
void NewtonNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  btCollisionObject* object0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  btCollisionObject* object1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (!dispatcher.needsCollision(object0, object1)) return;
  const btCollisionObjectWrapper wrap0(nullptr, object0->getCollisionShape(), object0, object0->getWorldTransform(), -1,
                                       -1);
  const btCollisionObjectWrapper wrap1(nullptr, object1->getCollisionShape(), object1, object1->getWorldTransform(), -1,
                                       -1);
  if (!pair.m_algorithm) pair.m_algorithm = dispatcher.findAlgorithm(&wrap0, &wrap1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
  if (!pair.m_algorithm) return;
  CReducingResult result(&wrap0, &wrap1);
  if (info.m_dispatchFunc == btDispatcherInfo::DISPATCH_DISCRETE) {
    pair.m_algorithm->processCollision(&wrap0, &wrap1, info, &result);
    result.Choose();
  } else {
    const btScalar impact = pair.m_algorithm->calculateTimeOfImpact(object0, object1, info, &result);
    if (info.m_timeOfImpact > impact) info.m_timeOfImpact = impact;
  }
}
