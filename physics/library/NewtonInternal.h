#pragma once

// The objects behind the library's handles. Only the library's own sources
// include this header; the engine sees the handles of Newton.h.

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "physics/library/Newton.h"

enum class CollisionKind { Box, Ellipsoid, Hull, Tree };

constexpr size_t kNotListed = SIZE_MAX;

// What makes two boxes or two ellipsoids the same shape: their kind, sizes
// and offset matrix, compared bit for bit.
struct NewtonShapeKey {
  CollisionKind kind;
  float values[19];
  bool operator<(const NewtonShapeKey& other) const;
};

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
  // The largest sphere about the centre of mass that stays inside the shape:
  // what a fast body sweeps to find what it would pass through.
  float innerRadius = 0.0f;
  // Trees: the triangles as added, nine floats each, and what Bullet needs.
  std::vector<float> triangles;
  std::unique_ptr<btTriangleMesh> mesh;
  // Per triangle, bit k: its edge from corner k to corner k + 1 is a seam,
  // inside one flat surface (NewtonSeams.cpp); bit k + 3: it is one in parts,
  // the stretches along it (0 at corner k, 1 at corner k + 1) that
  // `seamStretches` holds under triangle * 3 + k.
  std::vector<uint8_t> seams;
  std::unordered_map<size_t, std::vector<std::pair<float, float>>> seamStretches;
  bool built = false;
  // A box or ellipsoid is shared by every body of its world that asks for the
  // same one; it leaves the world's list when its last user releases it.
  NewtonWorld* sharedIn = nullptr;
  NewtonShapeKey key{};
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
  // Where the body sits in the world's lists, so that it leaves them in
  // constant time: its place in `bodies`, in `pending` while it has not
  // entered Bullet's world yet, and in Bullet's list of movable bodies.
  size_t slot = 0;
  size_t pendingSlot = 0;
  bool inDynamics = false;
  int movableSlot = -1;
  std::vector<NewtonJoint*> joints;  // those it is the child or the parent of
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
  btVector3 positionBefore{0, 0, 0};  // of the centre of mass, at the start of the current substep
  // The velocity it moved with through the last substep it was simulated
  // in; none before its first, and none asleep or out of the world. A
  // velocity given since (an impulse, a held velocity) has not moved it yet.
  btVector3 movedVelocity{0, 0, 0};
  // The velocity the force callback held the body at in the current substep.
  bool holdsVelocity = false;
  btVector3 heldVelocity{0, 0, 0};
  // The turning speed it held the body at likewise, the body's turn before
  // the solver, which keeps it, and whether it bears on a body nothing in
  // the solver moves.
  bool holdsOmega = false;
  btVector3 heldOmega{0, 0, 0};
  btMatrix3x3 heldBasis;
  bool bearsOnImmovable = false;
  // Held at a velocity: the faces of static bodies that stop a body it
  // pushes, each by its normal towards it, in the current substep.
  static const int kMostJams = 4;
  btVector3 jams[kMostJams];
  int jamCount = 0;
  // While the solver runs with it weighed as a held body: its own inverse
  // inertia.
  bool weighed = false;
  btVector3 heldInvInertia{0, 0, 0};
  bool awake = true;
  // Its place in creation order, and in the world's lists of simulated
  // bodies and of bodies whose activation changed (kNotListed when not).
  uint64_t serial = 0;
  size_t awakeSlot = kNotListed;
  size_t changedSlot = kNotListed;
  bool countedAsleep = false;
  // As a swept body: the bodies its pairs' callbacks were asked about in the
  // world's sweep substep `sweepSubstep`, and whether they kept the contact.
  // Each body keeps its own, so that many fast bodies cost each a look at
  // the few on its own way.
  std::vector<std::pair<const NewtonBody*, bool>> sweepAnswers;
  uint64_t sweepSubstep = 0;
  int reportedState = 1;
  // Calm substeps in a row, as time, and whole calm updates in a row; the
  // last update in which the body was not calm, or was woken.
  float calmTime = 0.0f;
  int calmUpdates = 0;
  uint64_t restlessUpdate = 0;
  float freezeSpeed2 = kDefaultFreezeSpeed2;
  float freezeOmega2 = kDefaultFreezeOmega2;
  int freezeFrames = 0;  // 0: kDefaultFreezeTime of calm
  bool autoFreeze = true;
  bool leftWorld = false;

  bool IsDynamic() const { return mass > 0.0f; }
  bool IsSimulated() const { return IsDynamic() && awake && !leftWorld; }
};

class NewtonDynamicsWorld;

// Holds a body the solver moved to the speed limit (NewtonWorld.cpp).
void NewtonLimitSolvedSpeed(btRigidBody* body);

// The solver, which also keeps each user joint row's impulse of the substep,
// holds the bodies it moved to the speed limit and takes friction from
// contacts that nothing presses (NewtonSolver.cpp).
class NewtonSolver : public btSequentialImpulseConstraintSolver {
 protected:
  btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                        int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                        const btContactSolverInfo& infoGlobal, btIDebugDraw* debugDrawer) override;
  void solveGroupCacheFriendlySplitImpulseIterations(btCollisionObject** bodies, int numBodies,
                                                     btPersistentManifold** manifolds, int numManifolds,
                                                     btTypedConstraint** constraints, int numConstraints,
                                                     const btContactSolverInfo& infoGlobal,
                                                     btIDebugDraw* debugDrawer) override;
  btScalar solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies,
                                         const btContactSolverInfo& infoGlobal) override;
  btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                btPersistentManifold** manifolds, int numManifolds, btTypedConstraint** constraints,
                                int numConstraints, const btContactSolverInfo& infoGlobal,
                                btIDebugDraw* debugDrawer) override;

 private:
  void ReleaseUnpressedFriction();
  void PushJointRows();

  // The user joint rows that take part in the pass that moves bodies apart
  // (NewtonJoint.cpp), by their place in the solver's pool, and how many
  // passes that needs.
  btAlignedObjectArray<int> m_jointPushRows;
  int m_jointPushPasses = 0;
  // By solver body: whether a contact pushes it in this substep.
  btAlignedObjectArray<char> m_pushedBodies;
  bool PushedBody(int id) const {
    return id >= 0 && id < m_pushedBodies.size() && m_pushedBodies[id] &&
           m_tmpSolverBodyPool[id].m_originalBody != nullptr;
  }
};

struct NewtonJointRow {
  btVector3 linear0{0, 0, 0}, angular0{0, 0, 0}, linear1{0, 0, 0}, angular1{0, 0, 0};
  float error = 0;  // position (or angle) error to remove
  float stiffness = kDefaultRowStiffness;
  // Set for the substep: whether the row holds in the pass that moves bodies
  // apart, and the speed at which that pass removes its error.
  bool pushes = false;
  float push = 0;
  bool hasAcceleration = false;
  float acceleration = 0;
  float lower = -SIMD_INFINITY, upper = SIMD_INFINITY;  // force bounds
  // The impulse with which the row stops a held body (NewtonStopHeldAtJoints).
  float heldImpulse = 0;
};

// How many times its own mass a held body weighs in the solver
// (NewtonWorld::WeighHeldBodies).
constexpr btScalar kHeldWeight = 1e6f;

// Takes out of a held body's velocity and turning speed the part that goes
// into a joint to the world or to a static body, as a static body's point
// takes its part (NewtonWorld::KeepHeldVelocities); true when it took any.
// Allocates nothing.
bool NewtonStopHeldAtJoints(NewtonBody* body, float step);

class NewtonUserConstraint;

// A body that a fast body's sweep reaches: where on its way (0 to 1 of the
// substep's motion), the surface's normal towards the swept body, and the
// point, in world space.
struct NewtonSweepHit {
  const btCollisionObject* object;
  float fraction;
  btVector3 normal;
  btVector3 point;
};

struct NewtonJoint {
  NewtonWorld* world = nullptr;
  size_t slot = 0;  // in the world's `joints`
  NewtonBody* child = nullptr;
  NewtonBody* parent = nullptr;
  int maxRows = 0;
  NewtonUserBilateralCallBack submit = nullptr;
  NewtonConstraintDestructor destructor = nullptr;
  void* userData = nullptr;
  std::vector<NewtonJointRow> rows;
  bool lastRowAdded = false;  // whether the row setters have a row to set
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

  // Creation order: callbacks run in it. A body that leaves takes its slot
  // with it (null) at once; the holes are closed when a body is made or an
  // update begins, so that no walk is disturbed and leaving stays constant
  // in time.
  std::vector<NewtonBody*> bodies;
  size_t bodyCount = 0;
  // Made but not yet in Bullet's world: a body enters it whole (with its
  // mass) when the world is next stepped or asked, so that setting the mass
  // after creation never takes it out and back in.
  std::vector<NewtonBody*> pending;
  std::vector<NewtonJoint*> joints;
  size_t leftCount = 0;  // bodies outside the world box
  int walks = 0;         // walks of `bodies` under way: no compaction then
  bool destroying = false;
  uint64_t nextSerial = 0;
  uint64_t updates = 0;  // the number of the update under way, or of the last one
  // The simulated bodies (awake, with mass, inside the world box): a step
  // visits these and no other. Leaving makes a hole, waking appends; both
  // are constant in time, and the list is put back in creation order before
  // a walk when it changed. `awakeOrdered` entries lead in creation order.
  std::vector<NewtonBody*> awake;
  size_t awakeOrdered = 0;
  size_t awakeHoles = 0;
  int awakeWalks = 0;
  size_t asleepCount = 0;  // bodies with mass asleep inside the world box
  // Bodies whose activation changed since the last report, each once.
  std::vector<NewtonBody*> activationChanges;
  int changeWalks = 0;  // reports of `activationChanges` under way
  // Releases under way (a joint or a body destroyed): the bodies they wake
  // find room in `awake` and `activationChanges` by closing those lists'
  // holes, as each list has room for every body of the world (kept so as
  // bodies are made), rather than by growing them.
  int releases = 0;
  // Per island tag of the current substep: whether it was visited and
  // whether every simulated body in it may sleep. A stamp per substep makes
  // clearing them unnecessary.
  std::vector<uint32_t> islandVisited, islandCalmStamp;
  std::vector<char> islandCalm;
  uint32_t islandStamp = 0;
  btVector3 worldMin{-100, -100, -100};
  btVector3 worldMax{100, 100, 100};
  float minimumFrameRate = 60.0f;
  float lastTimeStep = 0.0f;
  NewtonBodyLeaveWorld leaveWorld = nullptr;
  int nextGroupId = 1;
  std::map<std::pair<int, int>, NewtonMaterialPair> pairs;
  mutable const NewtonMaterialPair* lastPair = nullptr;
  mutable std::pair<int, int> lastPairKey;
  // An exception thrown by a callback that Bullet called: held until control
  // is back in the library's own frames, then rethrown.
  std::exception_ptr pendingError;
  // Boxes and ellipsoids in use, so that equal ones are made once: bodies
  // that share a shape step faster than bodies with a copy each.
  std::map<NewtonShapeKey, NewtonCollision*> shapes;
  // What the sweep of a fast body reached, kept from sweep to sweep, and the
  // number of the substep swept last: the answers a swept body holds count
  // in that substep only.
  std::vector<NewtonSweepHit> sweepHits;
  uint64_t sweepSubstep = 0;
  // Bodies held at a velocity or a turning speed in the current substep.
  size_t heldCount = 0;

  const NewtonMaterialPair& FindPair(int group0, int group1) const;
  void ProcessContacts();
  // Around the solver: the bodies held at a velocity weigh as if nothing
  // could slow or turn them, those held at a turning speed as if nothing
  // could turn them, and afterwards they weigh what they did and take back
  // what they are held at, a velocity less what goes into a static body
  // they touch.
  void WeighHeldBodies();
  // Finds, for each body held at a velocity, the static faces that stop a
  // body it pushes (NewtonBody::jams).
  void FindJams();
  void KeepHeldVelocities(float step);
  // Sweeps a fast body's inner sphere towards `to` and finds the first body
  // on its way whose pair's callbacks keep the contact (false: none), every
  // body before it having had those callbacks.
  bool SweepFirstKept(btRigidBody* rigid, const btTransform& to, NewtonSweepHit& kept);
  // Whether the pair's callbacks keep the contact the sweep reached: asked
  // once a substep (SweepAsk), then remembered.
  bool SweepKeeps(NewtonBody* swept, NewtonBody* other, const NewtonSweepHit& hit);
  bool SweepAsk(NewtonBody* swept, NewtonBody* other, const NewtonSweepHit& hit);
  // Puts the pending bodies into Bullet's world, in creation order.
  void EnterPendingBodies();
  // Closes the holes that leaving bodies left in `bodies`.
  void CompactBodies();
  // Closes the holes in `awake` and puts it back in creation order; not
  // while it is walked.
  void TidyAwake();
  // Closes the holes in `activationChanges`, keeping its order; not while
  // it is reported.
  void CompactChanges();
};

// Bullet's world with the material callbacks run between collision and solver.
class NewtonDynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  NewtonDynamicsWorld(NewtonWorld* owner);
  void solveConstraints(btContactSolverInfo& solverInfo) override;
  // Bullet finds a leaving body in its list of movable bodies by walking it;
  // each of ours knows its place there instead.
  void addRigidBody(btRigidBody* body) override;
  void addRigidBody(btRigidBody* body, int group, int mask) override;
  void removeRigidBody(btRigidBody* body) override;
  // Bullet's walks over every body for motion states and kinematic bodies,
  // which only a world that was given one makes.
  void synchronizeMotionStates() override;

 protected:
  void saveKinematicState(btScalar timeStep) override;
  // Fast bodies are swept in integrateTransforms, by the world's rule.
  void createPredictiveContacts(btScalar timeStep) override;
  void integrateTransforms(btScalar timeStep) override;

 private:
  void NoteMovableSlot(btRigidBody* body);
  void TakeBackHalfAdded(btRigidBody* body);

  NewtonWorld* m_owner;
  // Whether a body with a motion state, or a kinematic one, was ever added.
  bool m_motionStates = false;
  bool m_kinematic = false;
};

// Holds one of the world's lists in place (no compaction) while it is
// walked: callbacks may make, destroy, wake and put to sleep bodies
// meanwhile. `walks` is the list's count of walks under way. It counts the
// world's releases under way in the same way.
class NewtonWalkHold {
 public:
  explicit NewtonWalkHold(int& walks) : m_walks(walks) { ++m_walks; }
  ~NewtonWalkHold() { --m_walks; }
  NewtonWalkHold(const NewtonWalkHold&) = delete;
  NewtonWalkHold& operator=(const NewtonWalkHold&) = delete;

 private:
  int& m_walks;
};

// Room for one more element, growing as push_back would: a push_back after it
// cannot fail.
template <class T>
void NewtonReserveOneMore(std::vector<T>& list) {
  if (list.size() == list.capacity()) list.reserve(list.capacity() * 2 + 16);
}
// Finds the seams of a tree's triangles; `shape` is the tree's own Bullet
// shape, built from them.
void NewtonFindSeams(NewtonCollision* tree, const btBvhTriangleMeshShape& shape);
// The normal of a tree's triangle (its index among those added) where the
// tree's body lies at `place`; zero for no such triangle.
btVector3 NewtonTriangleNormal(const NewtonCollision* tree, int triangle, const btTransform& place);
// Bullet's callback for the points it adds on a body that asks for it (a
// tree): a point on a triangle takes the triangle's normal unless it leans
// over a real edge of it.
bool NewtonFlattenSeamContact(btManifoldPoint& point, const btCollisionObjectWrapper* object0, int part0, int index0,
                              const btCollisionObjectWrapper* object1, int part1, int index1);

// Bullet's near callback with a manifold result that keeps the points that
// hold a body up (NewtonManifold.cpp).
void NewtonNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

// Room for `count` elements in all, growing as push_back would.
template <class T>
void NewtonReserveRoomFor(std::vector<T>& list, size_t count) {
  if (list.capacity() < count) list.reserve(std::max(count, list.capacity() * 2 + 16));
}

// Destroys the joints of a body (null: every joint), running their destructors.
void NewtonDestroyJointsOf(NewtonWorld* world, const NewtonBody* body);

// A contact point's friction and bounce by the pair's values: static
// friction while the point slides slower than kStaticFrictionSpeed.
inline void NewtonSetPointMaterial(const NewtonMaterialPair& pair, const btRigidBody* rigid0, const btRigidBody* rigid1,
                                   btManifoldPoint& point) {
  const btVector3 relative =
      rigid0->getVelocityInLocalPoint(point.getPositionWorldOnA() - rigid0->getCenterOfMassPosition()) -
      rigid1->getVelocityInLocalPoint(point.getPositionWorldOnB() - rigid1->getCenterOfMassPosition());
  const btVector3& normal = point.m_normalWorldOnB;
  const btVector3 sliding = relative - normal * relative.dot(normal);
  point.m_combinedFriction = sliding.length() < kStaticFrictionSpeed ? pair.staticFriction : pair.kineticFriction;
  point.m_combinedRestitution = pair.elasticity;
}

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
// Puts a sleeping or woken body into the state Bullet needs, and into the
// world's lists as it now is. Every change of a body's mass, sleep or place
// inside the world box goes through here.
void NewtonApplySleepState(NewtonBody* body);
// Wakes a body with mass (a body outside the world box stays unsimulated).
void NewtonWake(NewtonBody* body);
// The body starts counting calm substeps and updates anew.
void NewtonRestless(NewtonBody* body);
// Wakes the sleeping bodies whose boxes meet the body's box in Bullet's
// broadphase, the body itself excepted.
void NewtonWakeNeighbours(NewtonBody* body);
// Takes a body that goes out of the world's lists of simulated and changed
// bodies.
void NewtonUnlistBody(NewtonBody* body);
// Marks a body as outside the world box or back inside, keeping the world's
// count of such bodies.
void NewtonSetLeftWorld(NewtonBody* body, bool left);
