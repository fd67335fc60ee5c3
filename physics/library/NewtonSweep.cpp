// The sweep of fast bodies. A body that would move further in a substep than
// its inner sphere sweeps that sphere along its motion and goes no further
// than the first body on its way that it collides with. Whether it collides
// is the plain contacts' rule, the pair's material callbacks: a body whose
// begin callback drops the pair (or whose process callback drops the point)
// is passed through, never stopped at nor pushed, and still gets the
// callbacks, so that a body crossed inside one substep counts as touched in
// it.
//
// The sweep runs twice a substep, as Bullet's own does: before the solver,
// on the motion the body would make, to give the solver a contact with what
// stops it; after the solver, on the motion it does make, to stop it there.
// A pair is asked once a substep: the second sweep keeps the first's answer.

#include <algorithm>

#include "physics/library/NewtonInternal.h"

namespace {

NewtonBody* SweptOwner(const btCollisionObject* object) {
  return object ? static_cast<NewtonBody*>(object->getUserPointer()) : nullptr;
}

// Whether the body moves further in the substep than its sweep threshold; if
// so, `to` is where its motion would take it. What is swept is a sphere about
// the centre of mass, whatever the shape: a hull placed off the body's
// origin (a compound around it) is swept as a box or ball is.
bool MovesFast(btRigidBody* rigid, btScalar step, btTransform& to) {
  if (!rigid->isActive() || rigid->isStaticOrKinematicObject()) return false;
  const btScalar threshold2 = rigid->getCcdSquareMotionThreshold();
  if (threshold2 <= 0 || (rigid->getLinearVelocity() * step).length2() <= threshold2) return false;
  rigid->predictIntegratedTransform(step, to);
  return true;
}

// Every body the sphere reaches on its way, each at its first point: Bullet
// reports only hits nearer than the nearest so far, so that fraction stays
// at 1 and the order is made afterwards.
class CSweepCollector : public btCollisionWorld::ConvexResultCallback {
 public:
  CSweepCollector(NewtonWorld* world, const btCollisionObject* swept, const btVector3& from, const btVector3& motion,
                  btScalar radius)
      : m_world(world), m_swept(swept), m_from(from), m_motion(motion), m_radius(radius) {
    m_collisionFilterGroup = swept->getBroadphaseHandle()->m_collisionFilterGroup;
    m_collisionFilterMask = swept->getBroadphaseHandle()->m_collisionFilterMask;
  }

  // The pairs that the plain contacts would look at.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const btCollisionObject* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return other != m_swept && ConvexResultCallback::needsCollision(proxy) &&
           m_world->dispatcher.needsCollision(m_swept, other);
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
    const btVector3 normal = normalInWorldSpace
                                 ? result.m_hitNormalLocal
                                 : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    // Motion along the surface, or away from it, or into it by less than
    // the overlap contacts allow, is left to the plain contacts: a body
    // sliding fast along a floor is not held back by it.
    if (normal.dot(m_motion) >= -m_world->dynamics->getDispatchInfo().m_allowedCcdPenetration)
      return m_closestHitFraction;
    // Where the sphere touches the surface when it gets there.
    const btVector3 point = m_from + m_motion * result.m_hitFraction - normal * m_radius;
    const NewtonSweepHit found{result.m_hitCollisionObject, result.m_hitFraction, normal, point};
    std::vector<NewtonSweepHit>& hits = m_world->sweepHits;
    for (NewtonSweepHit& hit : hits) {
      if (hit.object != found.object) continue;
      if (found.fraction < hit.fraction) hit = found;
      return m_closestHitFraction;
    }
    hits.push_back(found);
    return m_closestHitFraction;
  }

 private:
  NewtonWorld* m_world;
  const btCollisionObject* m_swept;
  btVector3 m_from;
  btVector3 m_motion;
  btScalar m_radius;
};

}  // namespace

// As the plain contacts do for a touching pair: begin, then process for the
// one point, then end once begin kept the pair. A body reached wakes, as one
// touched does.
bool NewtonWorld::SweepAsk(NewtonBody* swept, NewtonBody* other, const NewtonSweepHit& hit) {
  if (other->IsDynamic() && !other->awake && !other->leftWorld) NewtonWake(other);
  const NewtonMaterialPair& pair = FindPair(swept->materialGroup, other->materialGroup);
  NewtonMaterial material;
  material.pair = &pair;
  int accepted = 1;
  if (pair.begin) NewtonGuarded(this, [&] { accepted = pair.begin(&material, swept, other); });
  if (!accepted) return false;
  int kept = 1;
  if (pair.process) {
    btManifoldPoint point(swept->rigid->getWorldTransform().invXform(hit.point),
                          other->rigid->getWorldTransform().invXform(hit.point), hit.normal, 0);
    point.m_positionWorldOnA = hit.point;
    point.m_positionWorldOnB = hit.point;
    NewtonContact contact;
    contact.point = &point;
    NewtonGuarded(this, [&] { kept = pair.process(&material, &contact); });
  }
  if (pair.end) NewtonGuarded(this, [&] { pair.end(&material); });
  return kept != 0;
}

bool NewtonWorld::SweepKeeps(NewtonBody* swept, NewtonBody* other, const NewtonSweepHit& hit) {
  if (swept->sweepSubstep != sweepSubstep) {
    swept->sweepSubstep = sweepSubstep;
    swept->sweepAnswers.clear();
  }
  for (const std::pair<const NewtonBody*, bool>& answer : swept->sweepAnswers)
    if (answer.first == other) return answer.second;
  const bool kept = SweepAsk(swept, other, hit);
  swept->sweepAnswers.emplace_back(other, kept);
  return kept;
}

bool NewtonWorld::SweepFirstKept(btRigidBody* rigid, const btTransform& to, NewtonSweepHit& kept) {
  const btTransform& from = rigid->getWorldTransform();
  const btTransform end(from.getBasis(), to.getOrigin());
  sweepHits.clear();
  const btScalar radius = rigid->getCcdSweptSphereRadius();
  CSweepCollector collector(this, rigid, from.getOrigin(), end.getOrigin() - from.getOrigin(), radius);
  btSphereShape sphere(radius);
  dynamics->convexSweepTest(&sphere, from, end, collector);
  if (sweepHits.empty()) return false;
  // Along the path; bodies met at the same point in creation order, so that
  // their callbacks run in the same order on every run.
  std::sort(sweepHits.begin(), sweepHits.end(), [](const NewtonSweepHit& a, const NewtonSweepHit& b) {
    if (a.fraction != b.fraction) return a.fraction < b.fraction;
    const NewtonBody* bodyA = SweptOwner(a.object);
    const NewtonBody* bodyB = SweptOwner(b.object);
    return bodyA && bodyB && bodyA->serial < bodyB->serial;
  });
  NewtonBody* swept = SweptOwner(rigid);
  for (const NewtonSweepHit& hit : sweepHits) {
    NewtonBody* other = SweptOwner(hit.object);
    if (!swept || !other || SweepKeeps(swept, other, hit)) {
      kept = hit;
      return true;
    }
  }
  return false;
}

// The contact that lets the solver bring the body to where its sphere meets
// the surface, and no further: the gap along the normal is its distance. It
// acts at the body's centre, and turns back nothing (elasticity would turn
// the body back before it got there); the plain contact of the next substep
// gives the pair's bounce.
void NewtonDynamicsWorld::createPredictiveContacts(btScalar timeStep) {
  ++m_owner->sweepSubstep;
  btTransform next;
  NewtonSweepHit hit;
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* rigid = m_nonStaticRigidBodies[i];
    if (!MovesFast(rigid, timeStep, next) || !m_owner->SweepFirstKept(rigid, next, hit)) continue;
    const btVector3 from = rigid->getWorldTransform().getOrigin();
    const btVector3 travel = (next.getOrigin() - from) * hit.fraction;
    btManifoldPoint point(btVector3(0, 0, 0), hit.object->getWorldTransform().invXform(hit.point), hit.normal,
                          travel.dot(-hit.normal));
    point.m_positionWorldOnA = from;
    point.m_positionWorldOnB = hit.point;
    const NewtonBody* swept = SweptOwner(rigid);
    const NewtonBody* other = SweptOwner(hit.object);
    const btRigidBody* otherRigid = btRigidBody::upcast(hit.object);
    if (swept && other && otherRigid)
      NewtonSetPointMaterial(m_owner->FindPair(swept->materialGroup, other->materialGroup), rigid, otherRigid, point);
    point.m_combinedRestitution = 0;
    btPersistentManifold* manifold = m_owner->dispatcher.getNewManifold(rigid, hit.object);
    // Its one point acts across the whole gap: the pair's callbacks kept it.
    manifold->setContactProcessingThreshold(BT_LARGE_FLOAT);
    m_predictiveManifolds.push_back(manifold);
    manifold->addManifoldPoint(point, true);
  }
}

void NewtonDynamicsWorld::integrateTransforms(btScalar timeStep) {
  btTransform next;
  NewtonSweepHit hit;
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* rigid = m_nonStaticRigidBodies[i];
    rigid->setHitFraction(1.0f);
    if (!rigid->isActive() || rigid->isStaticOrKinematicObject()) continue;
    if (!MovesFast(rigid, timeStep, next)) {
      rigid->predictIntegratedTransform(timeStep, next);
    } else if (m_owner->SweepFirstKept(rigid, next, hit)) {
      rigid->setHitFraction(hit.fraction);
      rigid->predictIntegratedTransform(timeStep * hit.fraction, next);
    }
    rigid->proceedToTransform(next);
  }
  // Nothing holds on to a body from one substep to the next, when it may
  // have been destroyed.
  releasePredictiveContacts();
}
