// User joints: a Bullet constraint whose rows the joint's submit callback
// gives in every substep, and the row forces the solver applied.

#include <algorithm>
#include <cmath>

#include "physics/library/NewtonInternal.h"

namespace {

// Tells our constraints apart from any other in the solver's pool.
const int kUserConstraintTag = 0x51343720;

bool JointFinite3(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

btVector3 JointVec(const float* v) { return btVector3(v[0], v[1], v[2]); }

btRigidBody& RigidOf(NewtonBody* body) { return body ? *body->rigid : btTypedConstraint::getFixedBody(); }

}  // namespace

class NewtonUserConstraint : public btTypedConstraint {
 public:
  explicit NewtonUserConstraint(NewtonJoint* joint)
      : btTypedConstraint(D6_CONSTRAINT_TYPE, RigidOf(joint->child), RigidOf(joint->parent)), m_joint(joint) {
    setUserConstraintType(kUserConstraintTag);
  }

  NewtonJoint* GetJoint() const { return m_joint; }

  void getInfo1(btConstraintInfo1* info) override {
    m_joint->rows.clear();
    m_joint->lastRowAdded = false;
    m_joint->rowImpulses.clear();
    if (m_joint->submit) NewtonGuarded(m_joint->world, [&] { m_joint->submit(m_joint); });
    info->m_numConstraintRows = static_cast<int>(m_joint->rows.size());
    info->nub = 0;
    // A row bounded on one side is a stop: the blow with which it stops a
    // body must pass through the joint's other rows too (a limit that stops
    // a swinging arm stops its pivot), which the passes that settle contacts
    // leave part done; the part left came back through the rows' position
    // correction as a bounce.
    const bool stops = std::any_of(m_joint->rows.begin(), m_joint->rows.end(), [](const NewtonJointRow& row) {
      return row.lower != -SIMD_INFINITY || row.upper != SIMD_INFINITY;
    });
    setOverrideNumSolverIterations(stops ? kStopPassFactor * m_joint->world->dynamics->getSolverInfo().m_numIterations
                                         : -1);
  }

  void getInfo2(btConstraintInfo2* info) override {
    const float step = info->fps > 0 ? 1.0f / info->fps : 0.0f;
    const btRigidBody& a = getRigidBodyA();
    const btRigidBody& b = getRigidBodyB();
    for (size_t i = 0; i < m_joint->rows.size(); ++i) {
      NewtonJointRow& row = m_joint->rows[i];
      const int at = static_cast<int>(i) * info->rowskip;
      for (int k = 0; k < 3; ++k) {
        info->m_J1linearAxis[at + k] = row.linear0[k];
        info->m_J1angularAxis[at + k] = row.angular0[k];
        if (info->m_J2linearAxis) info->m_J2linearAxis[at + k] = row.linear1[k];
        if (info->m_J2angularAxis) info->m_J2angularAxis[at + k] = row.angular1[k];
      }
      float target;
      if (row.hasAcceleration) {
        const float velocity = row.linear0.dot(a.getLinearVelocity()) + row.angular0.dot(a.getAngularVelocity()) +
                               row.linear1.dot(b.getLinearVelocity()) + row.angular1.dot(b.getAngularVelocity());
        target = velocity + row.acceleration * step;
      } else {
        target = row.stiffness * row.error * info->fps;
      }
      float lower = row.lower == -SIMD_INFINITY ? -SIMD_INFINITY : row.lower * step;
      float upper = row.upper == SIMD_INFINITY ? SIMD_INFINITY : row.upper * step;
      const bool stop = (row.lower == 0) != (row.upper == 0);
      // Where a contact pushes one of the joint's bodies, a row's error, and
      // a stop's overlap past its limit, are undone by moving the bodies as
      // the contact's overlap is (NewtonSolver::PushJointRows), not by giving
      // them speed: the contact's push tore the joint, the joint's speed took
      // the bodies back into the contact, and the two fought step after
      // step, each step adding speed (a door hinged beside a wall it
      // overlapped swung for ever). The row's target is kept here for that.
      // A stop's room stays a speed: the speed at which the bodies may close
      // it.
      const bool overlaps = target != 0 && (target > 0) == (row.lower == 0);
      row.pushes = !row.hasAcceleration && (!stop || overlaps);
      row.push = row.pushes && std::isfinite(target) ? target : 0.0f;
      // A stop's room wider than any body closes within the substep (a limit
      // near the largest float, whose target may overflow) holds nothing: the
      // solver's sums stay finite, where a target of 0 held the joint where
      // it stood.
      if (stop && !std::isnan(target) && std::fabs(target) >= BT_LARGE_FLOAT && (target < 0) == (row.lower == 0)) {
        target = 0;
        lower = upper = 0;
      }
      info->m_constraintError[at] = std::isfinite(target) ? target : 0.0f;
      info->m_lowerLimit[at] = lower;
      info->m_upperLimit[at] = upper;
    }
    m_joint->rowStep = step;
  }

  btScalar getParam(int, int) const override { return 0; }
  void setParam(int, btScalar, int) override {}

 private:
  NewtonJoint* m_joint;
};

btScalar NewtonSolver::solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies,
                                                     const btContactSolverInfo& infoGlobal) {
  NewtonJoint* current = nullptr;
  for (int j = 0; j < m_tmpSolverNonContactConstraintPool.size(); ++j) {
    const btSolverConstraint& row = m_tmpSolverNonContactConstraintPool[j];
    btTypedConstraint* constraint = static_cast<btTypedConstraint*>(row.m_originalContactPoint);
    if (!constraint || constraint->getUserConstraintType() != kUserConstraintTag) continue;
    NewtonJoint* joint = static_cast<NewtonUserConstraint*>(constraint)->GetJoint();
    if (joint != current) current = joint;
    joint->rowImpulses.push_back(row.m_appliedImpulse);
  }
  const btScalar residual = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyFinish(bodies, numBodies, infoGlobal);
  // Every body the solver gave a velocity, awake or not in our sense.
  for (int i = 0; i < numBodies; ++i)
    if (btRigidBody* rigid = btRigidBody::upcast(bodies[i])) NewtonLimitSolvedSpeed(rigid);
  return residual;
}

btScalar NewtonSolver::solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                                    btPersistentManifold** manifolds, int numManifolds,
                                                    btTypedConstraint** constraints, int numConstraints,
                                                    const btContactSolverInfo& infoGlobal, btIDebugDraw* debugDrawer) {
  const btScalar residual = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
      bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, infoGlobal, debugDrawer);
  m_jointPushRows.resize(0);
  m_jointPushPasses = 0;
  if (!infoGlobal.m_splitImpulse || m_tmpSolverNonContactConstraintPool.size() == 0 ||
      m_tmpSolverContactConstraintPool.size() == 0)
    return residual;
  // The bodies that contacts push in this substep.
  m_pushedBodies.resize(0);
  m_pushedBodies.resize(m_tmpSolverBodyPool.size(), 0);
  for (int j = 0; j < m_tmpSolverContactConstraintPool.size(); ++j) {
    const btSolverConstraint& contact = m_tmpSolverContactConstraintPool[j];
    m_pushedBodies[contact.m_solverBodyIdA] = 1;
    m_pushedBodies[contact.m_solverBodyIdB] = 1;
  }
  // A joint's rows follow one another in the pool, in the order it gave them.
  const btTypedConstraint* current = nullptr;
  size_t at = 0;
  for (int j = 0; j < m_tmpSolverNonContactConstraintPool.size(); ++j) {
    btSolverConstraint& row = m_tmpSolverNonContactConstraintPool[j];
    const btTypedConstraint* constraint = static_cast<const btTypedConstraint*>(row.m_originalContactPoint);
    if (!constraint || constraint->getUserConstraintType() != kUserConstraintTag) continue;
    at = constraint == current ? at + 1 : 0;
    current = constraint;
    const NewtonJoint* joint = static_cast<const NewtonUserConstraint*>(constraint)->GetJoint();
    if (at >= joint->rows.size() || !joint->rows[at].pushes) continue;
    if (!PushedBody(row.m_solverBodyIdA) && !PushedBody(row.m_solverBodyIdB)) continue;
    // The row's error leaves the pass over velocities for this one.
    const btScalar push = joint->rows[at].push * row.m_jacDiagABInv;
    row.m_rhs -= push;
    row.m_rhsPenetration = push;
    row.m_appliedPushImpulse = 0;
    m_jointPushRows.push_back(j);
    const int passes = constraint->getOverrideNumSolverIterations();
    m_jointPushPasses = std::max(m_jointPushPasses, passes > 0 ? passes : infoGlobal.m_numIterations);
  }
  return residual;
}

// The pass that moves bodies apart, for the rows of joints whose bodies
// contacts push as for the contacts: the rows hold in it, so that a
// contact's push turns a hinged body about its pin rather than tearing it
// off, and they undo their own errors in it. It runs as many times as the
// pass over velocities runs for those rows.
void NewtonSolver::solveGroupCacheFriendlySplitImpulseIterations(btCollisionObject** bodies, int numBodies,
                                                                 btPersistentManifold** manifolds, int numManifolds,
                                                                 btTypedConstraint** constraints, int numConstraints,
                                                                 const btContactSolverInfo& infoGlobal,
                                                                 btIDebugDraw* debugDrawer) {
  if (m_jointPushRows.size() == 0 || !infoGlobal.m_splitImpulse) {
    btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySplitImpulseIterations(
        bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, infoGlobal, debugDrawer);
    return;
  }
  const int contacts = m_tmpSolverContactConstraintPool.size();
  const int passes = std::max(infoGlobal.m_numIterations, m_jointPushPasses);
  for (int pass = 0; pass < passes; ++pass) {
    PushJointRows();
    if (pass >= infoGlobal.m_numIterations) continue;
    for (int j = 0; j < contacts; ++j) {
      const btSolverConstraint& contact = m_tmpSolverContactConstraintPool[m_orderTmpConstraintPool[j]];
      resolveSplitPenetrationImpulse(m_tmpSolverBodyPool[contact.m_solverBodyIdA],
                                     m_tmpSolverBodyPool[contact.m_solverBodyIdB], contact);
    }
  }
}

// One sweep over the joint rows in the pass that moves bodies apart, each
// row's push kept within its bounds as its impulse is.
void NewtonSolver::PushJointRows() {
  for (int i = 0; i < m_jointPushRows.size(); ++i) {
    btSolverConstraint& row = m_tmpSolverNonContactConstraintPool[m_jointPushRows[i]];
    btSolverBody& a = m_tmpSolverBodyPool[row.m_solverBodyIdA];
    btSolverBody& b = m_tmpSolverBodyPool[row.m_solverBodyIdB];
    const btScalar moving = row.m_contactNormal1.dot(a.internalGetPushVelocity()) +
                            row.m_relpos1CrossNormal.dot(a.internalGetTurnVelocity()) +
                            row.m_contactNormal2.dot(b.internalGetPushVelocity()) +
                            row.m_relpos2CrossNormal.dot(b.internalGetTurnVelocity());
    const btScalar applied = row.m_appliedPushImpulse;
    const btScalar sum = applied + row.m_rhsPenetration - applied * row.m_cfm - moving * row.m_jacDiagABInv;
    const btScalar bounded = std::max(btScalar(row.m_lowerLimit), std::min(btScalar(row.m_upperLimit), sum));
    if (!std::isfinite(bounded)) continue;
    row.m_appliedPushImpulse = bounded;
    const btScalar delta = bounded - applied;
    a.internalApplyPushImpulse(row.m_contactNormal1 * a.internalGetInvMass(), row.m_angularComponentA, delta);
    b.internalApplyPushImpulse(row.m_contactNormal2 * b.internalGetInvMass(), row.m_angularComponentB, delta);
  }
}

namespace {

bool HeldFinite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

// What no solver moves: the world, and a static body.
bool HeldAgainst(const NewtonBody* body) { return !body || !body->IsDynamic(); }

// Whether a row's bounds are those of a rigid row or of a stop: a motor's
// row, and one of finite bounds, only drive or brake.
bool HoldsOrStops(const NewtonJointRow& row) {
  if (row.hasAcceleration) return false;
  const bool free = row.lower == -SIMD_INFINITY, open = row.upper == SIMD_INFINITY;
  return (free && open) || (free && row.upper == 0) || (row.lower == 0 && open);
}

// The passes over a held body's rows: each row of a joint holds a handful
// of others, which settle within a few passes for one body alone.
const int kHeldJointPasses = 16;

}  // namespace

// The held body meets such a joint as the solver meets a body nothing
// slows: what is held weighs kHeldWeight times its own, so that the rows
// take out of it only what they cannot take out of what is free, and a
// stop takes only the speed that closes it beyond its room. A body held at
// a velocity is turned by the joint about its pin as it goes; one held at a
// turning speed is moved by it. The solver cannot do it: it weighs what is
// held as what nothing moves, and what it did to a held body is undone
// after it; a child held along its hinge's pin was torn off it, and a
// flipper held turning went through its limit and round.
bool NewtonStopHeldAtJoints(NewtonBody* body, float step) {
  if (!(step > 0) || !(body->holdsVelocity || body->holdsOmega)) return false;
  btRigidBody& rigid = *body->rigid;
  const btScalar invMass = rigid.getInvMass() / (body->holdsVelocity ? kHeldWeight : 1);
  const btMatrix3x3 invInertia = rigid.getInvInertiaTensorWorld() * (body->holdsOmega ? 1 / kHeldWeight : 1);
  btVector3 velocity = rigid.getLinearVelocity(), omega = rigid.getAngularVelocity();
  const btVector3 velocityBefore = velocity, omegaBefore = omega;
  bool any = false;
  for (NewtonJoint* joint : body->joints)
    for (NewtonJointRow& row : joint->rows) row.heldImpulse = 0;
  for (int pass = 0; pass < kHeldJointPasses; ++pass) {
    for (NewtonJoint* joint : body->joints) {
      const bool child = joint->child == body;
      if (!HeldAgainst(child ? joint->parent : joint->child)) continue;
      for (NewtonJointRow& row : joint->rows) {
        if (!HoldsOrStops(row)) continue;
        const btVector3& linear = child ? row.linear0 : row.linear1;
        const btVector3& angular = child ? row.angular0 : row.angular1;
        const btVector3 turning = invInertia * angular;
        const btScalar weight = linear.length2() * invMass + angular.dot(turning);
        const btScalar target = row.stiffness * row.error / step;
        if (!(weight > 0) || !std::isfinite(target) || std::fabs(target) >= BT_LARGE_FLOAT) continue;
        const btScalar moving = linear.dot(velocity) + angular.dot(omega);
        btScalar impulse = row.heldImpulse + (target - moving) / weight;
        if (row.lower == 0) impulse = std::max(btScalar(0), impulse);
        if (row.upper == 0) impulse = std::min(btScalar(0), impulse);
        const btScalar delta = impulse - row.heldImpulse;
        if (!std::isfinite(delta) || delta == 0) continue;
        row.heldImpulse = impulse;
        velocity += linear * (invMass * delta);
        omega += turning * delta;
        any = true;
      }
    }
    if (!any) return false;
  }
  if (!HeldFinite(velocity) || !HeldFinite(omega)) return false;
  rigid.setLinearVelocity(velocity);
  rigid.setAngularVelocity(omega);
  return (velocity - velocityBefore).length2() > 1e-12f || (omega - omegaBefore).length2() > 1e-12f;
}

namespace {

// A joint made or gone changes what holds its bodies: both wake (Bullet wakes
// neither), unless the world goes with them.
void WakeJoined(const NewtonJoint* joint) {
  if (joint->world->destroying) return;
  NewtonWake(joint->child);
  if (joint->parent) NewtonWake(joint->parent);
}

}  // namespace

// Everything that may find no memory comes before the lists hold the joint;
// Bullet's own lists, which it fills one after the other, are emptied of it
// again when one finds none.
NewtonJoint* NewtonConstraintCreateUserJoint(NewtonWorld* world, int maxDOF, NewtonUserBilateralCallBack submit,
                                             NewtonBody* childBody, NewtonBody* parentBody) {
  if (!world || !childBody || childBody == parentBody || maxDOF <= 0) return nullptr;
  std::unique_ptr<NewtonJoint> made(new NewtonJoint);
  NewtonJoint* joint = made.get();
  joint->world = world;
  joint->child = childBody;
  joint->parent = parentBody;
  joint->maxRows = maxDOF;
  joint->submit = submit;
  joint->constraint.reset(new NewtonUserConstraint(joint));
  NewtonReserveOneMore(world->joints);
  NewtonReserveOneMore(childBody->joints);
  if (parentBody) NewtonReserveOneMore(parentBody->joints);
  WakeJoined(joint);
  try {
    world->dynamics->addConstraint(joint->constraint.get(), true);
  } catch (...) {
    world->dynamics->removeConstraint(joint->constraint.get());
    throw;
  }
  joint->slot = world->joints.size();
  world->joints.push_back(made.release());
  childBody->joints.push_back(joint);
  if (parentBody) parentBody->joints.push_back(joint);
  return joint;
}

void NewtonJointSetUserData(NewtonJoint* joint, void* userData) { joint->userData = userData; }
void* NewtonJointGetUserData(const NewtonJoint* joint) { return joint->userData; }
void NewtonJointSetDestructor(NewtonJoint* joint, NewtonConstraintDestructor destructor) {
  joint->destructor = destructor;
}

namespace {

void Unlist(std::vector<NewtonJoint*>& joints, NewtonJoint* joint) {
  auto it = std::find(joints.begin(), joints.end(), joint);
  if (it != joints.end()) joints.erase(it);
}

}  // namespace

// The last joint takes the leaving one's place in the world's list: the order
// of that list means nothing.
// Allocates nothing, as every release: the bodies it wakes find room in the
// world's lists.
void NewtonDestroyJoint(NewtonWorld* world, NewtonJoint* joint) {
  if (!world || !joint) return;
  if (joint->slot >= world->joints.size() || world->joints[joint->slot] != joint) return;
  const NewtonWalkHold releasing(world->releases);
  NewtonJoint* last = world->joints.back();
  world->joints[joint->slot] = last;
  last->slot = joint->slot;
  world->joints.pop_back();
  Unlist(joint->child->joints, joint);
  if (joint->parent) Unlist(joint->parent->joints, joint);
  WakeJoined(joint);
  world->dynamics->removeConstraint(joint->constraint.get());
  if (joint->destructor) joint->destructor(joint);
  delete joint;
}

NewtonJoint* NewtonBodyGetFirstJoint(const NewtonBody* body) {
  return body && !body->joints.empty() ? body->joints.front() : nullptr;
}

NewtonJoint* NewtonBodyGetNextJoint(const NewtonBody* body, const NewtonJoint* joint) {
  if (!body) return nullptr;
  auto it = std::find(body->joints.begin(), body->joints.end(), joint);
  if (it == body->joints.end() || ++it == body->joints.end()) return nullptr;
  return *it;
}

// Each joint destroyed leaves the list walked here, from its end: the list is
// not copied.
void NewtonDestroyJointsOf(NewtonWorld* world, const NewtonBody* body) {
  const std::vector<NewtonJoint*>& joints = body ? body->joints : world->joints;
  while (!joints.empty()) NewtonDestroyJoint(world, joints.back());
}

namespace {

NewtonJointRow* AddRow(const NewtonJoint* constJoint) {
  NewtonJoint* joint = const_cast<NewtonJoint*>(constJoint);
  joint->lastRowAdded = static_cast<int>(joint->rows.size()) < joint->maxRows;
  if (!joint->lastRowAdded) return nullptr;
  joint->rows.emplace_back();
  return &joint->rows.back();
}

// A row refused: the setters that follow were meant for it, not for the row
// before it.
void RefuseRow(const NewtonJoint* joint) { const_cast<NewtonJoint*>(joint)->lastRowAdded = false; }

NewtonJointRow* LastRow(const NewtonJoint* joint) {
  NewtonJoint* j = const_cast<NewtonJoint*>(joint);
  return j->lastRowAdded && !j->rows.empty() ? &j->rows.back() : nullptr;
}

btVector3 CentreOf(NewtonBody* body) {
  return body ? body->rigid->getCenterOfMassPosition() : btVector3(0, 0, 0);
}

}  // namespace

void NewtonUserJointAddLinearRow(const NewtonJoint* joint, const float* pivot0, const float* pivot1,
                                 const float* dir) {
  btVector3 d = JointVec(dir);
  if (!JointFinite3(pivot0) || !JointFinite3(pivot1) || !JointFinite3(dir) || d.length2() == 0)
    return RefuseRow(joint);
  d.normalize();
  NewtonJointRow* row = AddRow(joint);
  if (!row) return;
  const btVector3 a = JointVec(pivot0), b = JointVec(pivot1);
  row->linear0 = d;
  row->angular0 = (a - CentreOf(joint->child)).cross(d);
  row->linear1 = -d;
  row->angular1 = -(b - CentreOf(joint->parent)).cross(d);
  row->error = (b - a).dot(d);
}

void NewtonUserJointAddAngularRow(const NewtonJoint* joint, float relativeAngle, const float* dir) {
  btVector3 d = JointVec(dir);
  if (!std::isfinite(relativeAngle) || !JointFinite3(dir) || d.length2() == 0) return RefuseRow(joint);
  d.normalize();
  NewtonJointRow* row = AddRow(joint);
  if (!row) return;
  row->angular0 = d;
  row->angular1 = -d;
  row->error = relativeAngle;
}

void NewtonUserJointAddGeneralRow(const NewtonJoint* joint, const float* jacobian0, const float* jacobian1) {
  if (!JointFinite3(jacobian0) || !JointFinite3(jacobian0 + 3) || !JointFinite3(jacobian1) ||
      !JointFinite3(jacobian1 + 3))
    return RefuseRow(joint);
  NewtonJointRow* row = AddRow(joint);
  if (!row) return;
  row->linear0 = JointVec(jacobian0);
  row->angular0 = JointVec(jacobian0 + 3);
  row->linear1 = JointVec(jacobian1);
  row->angular1 = JointVec(jacobian1 + 3);
}

void NewtonUserJointSetRowStiffness(const NewtonJoint* joint, float stiffness) {
  if (NewtonJointRow* row = LastRow(joint))
    if (std::isfinite(stiffness)) row->stiffness = std::max(0.0f, std::min(1.0f, stiffness));
}

void NewtonUserJointSetRowAcceleration(const NewtonJoint* joint, float acceleration) {
  if (NewtonJointRow* row = LastRow(joint))
    if (std::isfinite(acceleration)) {
      row->hasAcceleration = true;
      row->acceleration = acceleration;
    }
}

void NewtonUserJointSetRowMinimumFriction(const NewtonJoint* joint, float friction) {
  if (NewtonJointRow* row = LastRow(joint))
    if (!std::isnan(friction)) row->lower = friction;
}

void NewtonUserJointSetRowMaximumFriction(const NewtonJoint* joint, float friction) {
  if (NewtonJointRow* row = LastRow(joint))
    if (!std::isnan(friction)) row->upper = friction;
}

float NewtonUserJointGetRowForce(const NewtonJoint* joint, int row) {
  if (row < 0 || static_cast<size_t>(row) >= joint->rowImpulses.size() || joint->rowStep <= 0) return 0.0f;
  return joint->rowImpulses[row] / joint->rowStep;
}
