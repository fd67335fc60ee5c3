// Friction only where a contact presses. Each contact starts a substep from
// its whole impulse of the substep before, friction too (NewtonWorld.cpp),
// and Bullet's passes bound a friction row by its contact's push only while
// that push is above 0: a row whose contact pushes nothing is skipped, so
// that the friction it started with stays whole. A box sliding down a slope
// is tipped forward by its friction until its rear corners bear nothing,
// and those corners went on braking it with the friction they had while
// they bore weight, step after step: it crawled where it should slide and
// turned about the slope's normal. Bullet's own 85% start let that
// friction fade over a few steps instead.

#include <algorithm>
#include <cmath>

#include "physics/library/NewtonInternal.h"

btScalar NewtonSolver::solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                            btPersistentManifold** manifolds, int numManifolds,
                                            btTypedConstraint** constraints, int numConstraints,
                                            const btContactSolverInfo& infoGlobal, btIDebugDraw* debugDrawer) {
  const btScalar residual = btSequentialImpulseConstraintSolver::solveSingleIteration(
      iteration, bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, infoGlobal, debugDrawer);
  ReleaseUnpressedFriction();
  return residual;
}

// Takes back the friction of every contact whose push is 0, as the bodies
// would have had it had the row been bound by that push. A contact's
// friction rows follow one another from its m_frictionIndex, and each names
// its contact by its own.
void NewtonSolver::ReleaseUnpressedFriction() {
  const int contacts = m_tmpSolverContactConstraintPool.size();
  const int rows = m_tmpSolverContactFrictionConstraintPool.size();
  for (int i = 0; i < contacts; ++i) {
    const btSolverConstraint& contact = m_tmpSolverContactConstraintPool[i];
    if (btScalar(contact.m_appliedImpulse) > 0) continue;
    for (int row = contact.m_frictionIndex; row >= 0 && row < rows; ++row) {
      btSolverConstraint& friction = m_tmpSolverContactFrictionConstraintPool[row];
      if (friction.m_frictionIndex != i) break;
      const btScalar taken = -btScalar(friction.m_appliedImpulse);
      if (taken == 0) continue;
      friction.m_appliedImpulse = 0;
      btSolverBody& bodyA = m_tmpSolverBodyPool[friction.m_solverBodyIdA];
      btSolverBody& bodyB = m_tmpSolverBodyPool[friction.m_solverBodyIdB];
      bodyA.internalApplyImpulse(friction.m_contactNormal1 * bodyA.internalGetInvMass(), friction.m_angularComponentA,
                                 taken);
      bodyB.internalApplyImpulse(friction.m_contactNormal2 * bodyB.internalGetInvMass(), friction.m_angularComponentB,
                                 taken);
    }
  }
}

namespace {

// A body that rolls (a ball, an ellipsoid): where it rolls, the place it
// first touched turns up behind it, and held there it is pushed on.
bool Rolls(const btSolverBody& body) {
  const btCollisionObject* object = body.m_originalBody;
  const btCollisionShape* shape = object ? object->getCollisionShape() : nullptr;
  return shape && shape->isConvex() && !shape->isPolyhedral();
}

btVector3 Along(const btSolverConstraint& row) {
  return row.m_contactNormal1.length2() > 0 ? row.m_contactNormal1 : -row.m_contactNormal2;
}

// What an impulse of 1 along a friction row, moving the two bodies without
// turning them, closes of its point's drift.
btScalar Closes(const btSolverConstraint& row, const btSolverBody& a, const btSolverBody& b) {
  const btVector3 along = Along(row);
  return (along * a.internalGetInvMass()).dot(along) + (along * b.internalGetInvMass()).dot(along);
}

}  // namespace

// Friction holds a body where it first touched, not only at rest: each
// substep the passes over velocities leave a little of the pull that
// friction can hold, and what they leave adds up (three crates stacked on
// a 30-degree ramp, at 83% of their friction, crept 5.5 in 20 s and
// toppled; Bullet called directly creeps as far).
// A point that stays within its friction keeps the place it first touched
// on each body (NewtonManifold.cpp), and the pass that undoes overlaps
// brings the two back together across the normal, with no more than
// friction's share of the point's push over velocities. That pass moves
// bodies without giving them speed, and it moves them here without turning
// them: pulled back at a crate's foot, a column of crates was tilted and
// fell. Returns whether any point has drifted.
bool NewtonSolver::SetUpAnchors(const btContactSolverInfo& infoGlobal) {
  const int rows = m_tmpSolverContactFrictionConstraintPool.size();
  if (rows == 0 || !(infoGlobal.m_timeStep > 0)) return false;
  m_anchorPush.resizeNoInitialize(rows);
  bool any = false;
  for (int r = 0; r < rows; ++r) {
    btSolverConstraint& row = m_tmpSolverContactFrictionConstraintPool[r];
    row.m_appliedPushImpulse = 0;
    m_anchorPush[r] = 0;
    const btSolverConstraint& contact = m_tmpSolverContactConstraintPool[row.m_frictionIndex];
    const btManifoldPoint* point = static_cast<const btManifoldPoint*>(contact.m_originalContactPoint);
    // A point made this substep, or one ahead of a sweep (whose place on
    // the swept body is its centre), has not drifted.
    if (!point || point->getLifeTime() == 0 || !(btScalar(contact.m_appliedImpulse) > 0)) continue;
    const btSolverBody& a = m_tmpSolverBodyPool[row.m_solverBodyIdA];
    const btSolverBody& b = m_tmpSolverBodyPool[row.m_solverBodyIdB];
    const btScalar moves = a.internalGetInvMass().length2() + b.internalGetInvMass().length2();
    if (!(moves > 0) || Rolls(a) || Rolls(b)) continue;
    // The solver's body A is the manifold's first; a row's direction on a
    // static body is 0, and the other body's is the opposite one.
    const btVector3 along = Along(row);
    const btScalar drift = (point->m_positionWorldOnA - point->m_positionWorldOnB).dot(along);
    const btScalar push = -kAnchorShare * drift / infoGlobal.m_timeStep / Closes(row, a, b);
    if (!std::isfinite(push)) continue;
    m_anchorPush[r] = push;
    any = any || push != 0;
  }
  return any;
}

// One sweep over the friction rows in the pass that moves bodies apart, on
// the bodies' places alone. Returns whether it moved anything.
bool NewtonSolver::HoldAnchors() {
  const int rows = m_tmpSolverContactFrictionConstraintPool.size();
  const btVector3 none(0, 0, 0);
  bool moved = false;
  for (int r = 0; r < rows; ++r) {
    if (m_anchorPush[r] == 0) continue;
    btSolverConstraint& row = m_tmpSolverContactFrictionConstraintPool[r];
    const btSolverConstraint& contact = m_tmpSolverContactConstraintPool[row.m_frictionIndex];
    const btScalar limit = row.m_friction * std::max(btScalar(0), btScalar(contact.m_appliedImpulse));
    if (!(limit > 0)) continue;
    btSolverBody& a = m_tmpSolverBodyPool[row.m_solverBodyIdA];
    btSolverBody& b = m_tmpSolverBodyPool[row.m_solverBodyIdB];
    const btVector3 along = Along(row);
    const btScalar moving = along.dot(a.internalGetPushVelocity() - b.internalGetPushVelocity());
    const btScalar applied = row.m_appliedPushImpulse;
    const btScalar wanted = applied + m_anchorPush[r] - moving / Closes(row, a, b);
    const btScalar bounded = std::max(-limit, std::min(limit, wanted));
    const btScalar delta = bounded - applied;
    if (delta == 0 || !std::isfinite(delta)) continue;
    row.m_appliedPushImpulse = bounded;
    a.internalApplyPushImpulse(along * a.internalGetInvMass(), none, delta);
    b.internalApplyPushImpulse(-along * b.internalGetInvMass(), none, delta);
    moved = true;
  }
  return moved;
}
