#pragma once

// The objects behind the library's handles. Only the library's own sources
// include this header; the engine sees the handles of Newton.h.

#include <btBulletDynamicsCommon.h>

#include <exception>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "physics/library/Newton.h"

enum class CollisionKind { Box, Ellipsoid, Hull, Tree };

struct NewtonCollision {
  CollisionKind kind = CollisionKind::Box;
  int refCount = 1;
  std::unique_ptr<btCollisionShape> shape;
  btTransform offset = btTransform::getIdentity();
  // Outline polygons in the shape's own space (before the offset).
  std::vector<std::vector<btVector3>> faces;
  // Per unit mass, about the centre of mass, in the shape's axes.
  btVector3 inertia{0, 0, 0};
  btVector3 centreOfMass{0, 0, 0};  // in the collision's space (offset applied)
  float volume = 0.0f;
  // Trees: the triangles as added, nine floats each, and what Bullet needs.
  std::vector<float> triangles;
  std::unique_ptr<btTriangleMesh> mesh;
  bool built = false;
};

struct NewtonMaterialPair {
  float staticFriction = 0.9f;
  float kineticFriction = 0.5f;
  float elasticity = 0.4f;
  void* userData = nullptr;
  NewtonContactBegin begin = nullptr;
  NewtonContactProcess process = nullptr;
  NewtonContactEnd end = nullptr;
};

struct NewtonMaterial {
  const NewtonMaterialPair* pair = nullptr;
};

struct NewtonContact {
  btManifoldPoint* point = nullptr;
};

struct NewtonBody {
  NewtonWorld* world = nullptr;
  NewtonCollision* collision = nullptr;
  std::unique_ptr<btCompoundShape> placement;  // only when the shape sits off the body's centre
  std::unique_ptr<btRigidBody> rigid;
  void* userData = nullptr;
  float mass = 0.0f;
  btVector3 centreOfMass{0, 0, 0};
  int materialGroup = 0;
  NewtonSetTransform transformCallback = nullptr;
  NewtonBodyActivationState activationCallback = nullptr;
  NewtonApplyForceAndTorque forceCallback = nullptr;
  btVector3 force{0, 0, 0};
  btVector3 torque{0, 0, 0};
  btVector3 lastForce{0, 0, 0};
  btVector3 lastTorque{0, 0, 0};
  btVector3 velocityBefore{0, 0, 0};  // at the start of the current substep
  bool awake = true;
  int reportedState = 1;
  int calmFrames = 0;
  float freezeSpeed2 = kDefaultFreezeSpeed2;
  float freezeOmega2 = kDefaultFreezeOmega2;
  int freezeFrames = kDefaultFreezeFrames;
  bool leftWorld = false;

  bool IsDynamic() const { return mass > 0.0f; }
  bool IsSimulated() const { return IsDynamic() && awake && !leftWorld; }
};

class NewtonDynamicsWorld;

// The solver, which also keeps each user joint row's impulse of the substep.
class NewtonSolver : public btSequentialImpulseConstraintSolver {
 protected:
  btScalar solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies,
                                         const btContactSolverInfo& infoGlobal) override;
};

struct NewtonJointRow {
  btVector3 linear0{0, 0, 0}, angular0{0, 0, 0}, linear1{0, 0, 0}, angular1{0, 0, 0};
  float error = 0;  // position (or angle) error to remove
  float stiffness = kDefaultRowStiffness;
  bool hasAcceleration = false;
  float acceleration = 0;
  float lower = -SIMD_INFINITY, upper = SIMD_INFINITY;  // force bounds
};

class NewtonUserConstraint;

struct NewtonJoint {
  NewtonWorld* world = nullptr;
  NewtonBody* child = nullptr;
  NewtonBody* parent = nullptr;
  int maxRows = 0;
  NewtonUserBilateralCallBack submit = nullptr;
  NewtonConstraintDestructor destructor = nullptr;
  void* userData = nullptr;
  std::vector<NewtonJointRow> rows;
  std::vector<float> rowImpulses;  // of the last substep
  float rowStep = 0;               // that substep's length
  std::unique_ptr<NewtonUserConstraint> constraint;
};

struct NewtonWorld {
  NewtonWorld();
  ~NewtonWorld();

  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  NewtonSolver solver;
  std::unique_ptr<NewtonDynamicsWorld> dynamics;

  std::vector<NewtonBody*> bodies;  // creation order: callbacks run in it
  std::vector<NewtonJoint*> joints;
  btVector3 worldMin{-100, -100, -100};
  btVector3 worldMax{100, 100, 100};
  float minimumFrameRate = 60.0f;
  float lastTimeStep = 0.0f;
  NewtonBodyLeaveWorld leaveWorld = nullptr;
  int nextGroupId = 1;
  std::map<std::pair<int, int>, NewtonMaterialPair> pairs;
  // An exception thrown by a callback that Bullet called: held until control
  // is back in the library's own frames, then rethrown.
  std::exception_ptr pendingError;
  std::vector<char> islandsMaySleep;  // scratch of the sleeping pass

  const NewtonMaterialPair& FindPair(int group0, int group1) const;
  void ProcessContacts();
};

// Bullet's world with the material callbacks run between collision and solver.
class NewtonDynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  NewtonDynamicsWorld(NewtonWorld* owner);
  void solveConstraints(btContactSolverInfo& solverInfo) override;

 private:
  NewtonWorld* m_owner;
};

// Destroys the joints of a body (null: every joint), running their destructors.
void NewtonDestroyJointsOf(NewtonWorld* world, const NewtonBody* body);

// Runs a callback that Bullet's frames called, keeping any exception for the
// caller of the library to see.
template <class F>
void NewtonGuarded(NewtonWorld* world, F&& call) {
  if (world->pendingError) return;
  try {
    call();
  } catch (...) {
    world->pendingError = std::current_exception();
  }
}
void NewtonRethrowPending(NewtonWorld* world);

// The rigid transform of a 16-float row-vector matrix, and back.
btTransform NewtonMatrixToTransform(const float* matrix);
void NewtonTransformToMatrix(const btTransform& transform, float* matrix);

// The body's matrix as the caller sees it (its origin, not its centre of mass).
btTransform NewtonBodyTransform(const NewtonBody* body);
// Puts a sleeping or woken body into the state Bullet needs.
void NewtonApplySleepState(NewtonBody* body);
