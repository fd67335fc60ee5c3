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
