// The world: creation, stepping with its substeps, sleeping, leaving the
// world box, materials and ray casts.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include "physics/library/NewtonInternal.h"
#include "physics/library/NewtonMemory.h"
#include "physics/library/NewtonSettings.h"

void NewtonConfigureCollision(btDefaultCollisionConfiguration& configuration) {
  // Round shapes that meet a face get several points at once, not one a step.
  configuration.setConvexConvexMultipointIterations(kMultipointIterations, kMultipointThreshold);
  configuration.setPlaneConvexMultipointIterations(kMultipointIterations, kMultipointThreshold);
}

void NewtonConfigureWorld(btDiscreteDynamicsWorld& world, btCollisionDispatcher& dispatcher) {
  // A pair keeps the points that hold a body up (NewtonManifold.cpp).
  dispatcher.setNearCallback(&NewtonNearCallback);
  // Boxes and hulls meet triangles face to face: by separating axes and the
  // clipped face, not by one deepest point.
  world.getDispatchInfo().m_enableSatConvex = true;
  btContactSolverInfo& info = world.getSolverInfo();
  info.m_numIterations = 10;
  // Overlaps are undone by moving bodies apart, never by giving them speed:
  // a body that lands does not bounce off its own penetration.
  info.m_splitImpulsePenetrationThreshold = 0;
  // Then nothing makes up for what Bullet's warm start leaves out: it starts
  // each contact from 85% of its impulse of the step before and lets the
  // speed it gives overlaps win the rest back. A stack lost what held it up
  // every step, sank into itself and was pushed apart again by a pass that
  // knows no friction, which shifted and tilted its boxes until a column of
  // ten fell. Each contact starts from its whole impulse.
  info.m_warmstartingFactor = 1;
  // The push that undoes an overlap turns the body as far as it was worked
  // out for; Bullet works it out for a body that turns, then turns it a
  // tenth of that, lifting a box whole where one corner sank, so that a
  // column that leaned went on leaning.
  info.m_splitImpulseTurnErp = 1;
  // Friction along two directions across each point's normal. Bullet's one
  // runs along the sliding, or along one fixed axis once that is slower than
  // about a third of a millimetre a second: a box creeping across that axis
  // met no friction at all and crept on.
  info.m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
}

NewtonWorld::NewtonWorld() : dispatcher(&configuration) {
  // Called only for bodies that ask for it: trees.
  gContactAddedCallback = &NewtonFlattenSeamContact;
  NewtonConfigureCollision(configuration);
  dynamics.reset(new NewtonDynamicsWorld(this));
  // Forces come only from the body callbacks.
  dynamics->setGravity(btVector3(0, 0, 0));
  NewtonConfigureWorld(*dynamics, dispatcher);
}

NewtonWorld::~NewtonWorld() = default;

NewtonDynamicsWorld::NewtonDynamicsWorld(NewtonWorld* owner)
    : btDiscreteDynamicsWorld(&owner->dispatcher, &owner->broadphase, &owner->solver, &owner->configuration),
      m_owner(owner) {}

void NewtonDynamicsWorld::solveConstraints(btContactSolverInfo& solverInfo) {
  m_owner->ProcessContacts();
  m_owner->WeighHeldBodies();
  // The held bodies weigh what they did again whatever the solver does.
  struct Restore {
    NewtonWorld* world;
    float step;
    ~Restore() { world->KeepHeldVelocities(step); }
  } restore{m_owner, solverInfo.m_timeStep};
  btDiscreteDynamicsWorld::solveConstraints(solverInfo);
}

namespace {

NewtonBody* OwnerOf(const btCollisionObject* object) {
  return object ? static_cast<NewtonBody*>(object->getUserPointer()) : nullptr;
}

}  // namespace

// Bullet appends a body that is not static to its list of movable bodies.
void NewtonDynamicsWorld::addRigidBody(btRigidBody* body) {
  try {
    btDiscreteDynamicsWorld::addRigidBody(body);
  } catch (...) {
    TakeBackHalfAdded(body);
    throw;
  }
  NoteMovableSlot(body);
}

void NewtonDynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
  try {
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
  } catch (...) {
    TakeBackHalfAdded(body);
    throw;
  }
  NoteMovableSlot(body);
}

void NewtonDynamicsWorld::NoteMovableSlot(btRigidBody* body) {
  m_motionStates = m_motionStates || body->getMotionState();
  m_kinematic = m_kinematic || body->isKinematicObject();
  NewtonBody* owner = OwnerOf(body);
  const int last = m_nonStaticRigidBodies.size() - 1;
  if (owner) owner->movableSlot = last >= 0 && m_nonStaticRigidBodies[last] == body ? last : -1;
}

// The library's bodies have neither (NewtonCreateBody): the walks are for
// nothing, a cache miss per body each.
void NewtonDynamicsWorld::synchronizeMotionStates() {
  if (m_motionStates) btDiscreteDynamicsWorld::synchronizeMotionStates();
}

void NewtonDynamicsWorld::saveKinematicState(btScalar timeStep) {
  if (m_kinematic) btDiscreteDynamicsWorld::saveKinematicState(timeStep);
}

// Bullet files the body among the movable ones before it takes memory for
// its place in the collision world: what it had filed goes again.
void NewtonDynamicsWorld::TakeBackHalfAdded(btRigidBody* body) {
  const int last = m_nonStaticRigidBodies.size() - 1;
  if (last >= 0 && m_nonStaticRigidBodies[last] == body) m_nonStaticRigidBodies.pop_back();
  btCollisionWorld::removeCollisionObject(body);
}

// As Bullet does it (the last movable body takes the leaving one's place),
// without the search.
void NewtonDynamicsWorld::removeRigidBody(btRigidBody* body) {
  NewtonBody* owner = OwnerOf(body);
  if (!owner) {
    btDiscreteDynamicsWorld::removeRigidBody(body);
    return;
  }
  const int slot = owner->movableSlot;
  const int last = m_nonStaticRigidBodies.size() - 1;
  if (slot >= 0 && slot <= last && m_nonStaticRigidBodies[slot] == body) {
    if (slot != last) {
      m_nonStaticRigidBodies.swap(slot, last);
      if (NewtonBody* moved = OwnerOf(m_nonStaticRigidBodies[slot])) moved->movableSlot = slot;
    }
    m_nonStaticRigidBodies.pop_back();
  }
  owner->movableSlot = -1;
  btCollisionWorld::removeCollisionObject(body);
}

// What a new body overlaps or holds up may be asleep: it wakes, as it would
// for a body moved there.
// A body whose entry finds no memory stays waiting, with those after it.
void NewtonWorld::EnterPendingBodies() {
  if (pending.empty()) return;
  for (NewtonBody*& body : pending) {
    if (!body) continue;
    dynamics->addRigidBody(body->rigid.get());
    body->inDynamics = true;
    NewtonBody* entered = body;
    body = nullptr;
    NewtonApplySleepState(entered);
    if (asleepCount > 0) NewtonWakeNeighbours(entered);
  }
  pending.clear();
}

namespace {

// Closes a list's holes in place, keeping its order; each body learns its
// new place in the list (its field `slot`).
void CloseHoles(std::vector<NewtonBody*>& list, size_t NewtonBody::*slot) {
  size_t to = 0;
  for (NewtonBody* body : list) {
    if (!body) continue;
    body->*slot = to;
    list[to++] = body;
  }
  list.resize(to);
}

bool ByCreation(const NewtonBody* a, const NewtonBody* b) { return a->serial < b->serial; }

}  // namespace

void NewtonWorld::CompactBodies() {
  if (bodies.size() == bodyCount || walks > 0) return;
  CloseHoles(bodies, &NewtonBody::slot);
}

// Bodies woken since the last tidying follow the ordered ones: they are
// sorted among themselves and merged in, in time linear in the list.
void NewtonWorld::TidyAwake() {
  if (awakeWalks > 0 || (awakeHoles == 0 && awakeOrdered == awake.size())) return;
  size_t to = 0, ordered = 0;
  for (size_t i = 0; i < awake.size(); ++i) {
    NewtonBody* body = awake[i];
    if (!body) continue;
    awake[to++] = body;
    if (i < awakeOrdered) ordered = to;
  }
  awake.resize(to);
  if (ordered < to) {
    std::sort(awake.begin() + ordered, awake.end(), ByCreation);
    std::inplace_merge(awake.begin(), awake.begin() + ordered, awake.end(), ByCreation);
  }
  for (size_t i = 0; i < to; ++i) awake[i]->awakeSlot = i;
  awakeOrdered = to;
  awakeHoles = 0;
}

void NewtonWorld::CompactChanges() {
  if (changeWalks == 0) CloseHoles(activationChanges, &NewtonBody::changedSlot);
}

void NewtonSetLeftWorld(NewtonBody* body, bool left) {
  if (body->leftWorld == left) return;
  body->leftWorld = left;
  if (left)
    ++body->world->leftCount;
  else
    --body->world->leftCount;
}

void NewtonRethrowPending(NewtonWorld* world) {
  if (!world->pendingError) return;
  std::exception_ptr error = world->pendingError;
  world->pendingError = nullptr;
  std::rethrow_exception(error);
}

// Most touching pairs of a step share their groups: the last pair found is
// kept. Setting a pair's values or clearing the pairs forgets it.
const NewtonMaterialPair& NewtonWorld::FindPair(int group0, int group1) const {
  static const NewtonMaterialPair kUnset;
  const std::pair<int, int> key(std::min(group0, group1), std::max(group0, group1));
  if (lastPair && key == lastPairKey) return *lastPair;
  auto it = pairs.find(key);
  lastPairKey = key;
  lastPair = it == pairs.end() ? &kUnset : &it->second;
  return *lastPair;
}

namespace {

bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

NewtonBody* BodyOf(const btCollisionObject* object) {
  return object ? static_cast<NewtonBody*>(object->getUserPointer()) : nullptr;
}

// Where Bullet keeps a collision object's user pointer (a member out of
// reach), found once on an object that holds a value found nowhere else.
const ptrdiff_t kUserPointerOffset = [] {
  btCollisionObject probe;
  void* const marker = reinterpret_cast<void*>(uintptr_t(0x5134372051343720ull));
  probe.setUserPointer(marker);
  const char* bytes = reinterpret_cast<const char*>(&probe);
  for (size_t at = 0; at + sizeof(void*) <= sizeof(probe); at += alignof(void*)) {
    void* value;
    std::memcpy(&value, bytes + at, sizeof(value));
    if (value == marker) return static_cast<ptrdiff_t>(at);
  }
  return ptrdiff_t(0);
}();

// Where it keeps the activation state, a member its subclasses reach.
class CActivationStatePlace : public btCollisionObject {
 public:
  static ptrdiff_t Offset() {
    const btCollisionObject probe;
    const int btCollisionObject::*member = &CActivationStatePlace::m_activationState1;
    return reinterpret_cast<const char*>(&(probe.*member)) - reinterpret_cast<const char*>(&probe);
  }
};
const ptrdiff_t kActivationStateOffset = CActivationStatePlace::Offset();

bool Simulated(const btCollisionObject* object) { return object->getActivationState() == DISABLE_DEACTIVATION; }

}  // namespace

// Between collision and solver: every touching pair with an awake body goes
// through its material's callbacks, and each point gets the pair's values.
void NewtonWorld::ProcessContacts() {
  // Only a pair with a simulated body is looked at, and every simulated body
  // is listed among the awake ones: with none listed, no pair is.
  if (awake.size() == awakeHoles) return;
  const int count = dispatcher.getNumManifolds();
  for (int i = 0; i < count && !pendingError; ++i) {
    // The manifolds, Bullet's bodies and ours lie apart in memory: what the
    // next manifolds need is fetched, link by link, while this one is worked
    // on: their bodies, then the bodies' states, then, for a pair with a
    // simulated body, its points' distances and our bodies.
    if (i + 12 < count) {
      const btPersistentManifold* ahead = dispatcher.getManifoldByIndexInternal(i + 12);
      // The two bodies follow the points.
      __builtin_prefetch(&ahead->getContactPoint(0) + MANIFOLD_CACHE_SIZE);
    }
    if (i + 8 < count) {
      const btPersistentManifold* ahead = dispatcher.getManifoldByIndexInternal(i + 8);
      __builtin_prefetch(reinterpret_cast<const char*>(ahead->getBody0()) + kActivationStateOffset);
      __builtin_prefetch(reinterpret_cast<const char*>(ahead->getBody1()) + kActivationStateOffset);
    }
    if (i + 4 < count) {
      const btPersistentManifold* ahead = dispatcher.getManifoldByIndexInternal(i + 4);
      if (Simulated(ahead->getBody0()) || Simulated(ahead->getBody1())) {
        // The points' distances, and their places and normals and the
        // bodies' motion, which each touching point's material reads.
        const btManifoldPoint* points = &ahead->getContactPoint(0);
        for (int j = 0; j < ahead->getNumContacts(); ++j) {
          __builtin_prefetch(&points[j].m_distance1);
          __builtin_prefetch(&points[j].m_positionWorldOnA);
        }
        for (const btCollisionObject* object : {ahead->getBody0(), ahead->getBody1()}) {
          __builtin_prefetch(reinterpret_cast<const char*>(object) + kUserPointerOffset);
          const btRigidBody* rigid = btRigidBody::upcast(object);
          if (!rigid) continue;
          __builtin_prefetch(&rigid->getCenterOfMassPosition());
          __builtin_prefetch(&rigid->getLinearVelocity());
          __builtin_prefetch(&rigid->getAngularVelocity());
        }
      }
    }
    if (i + 2 < count) {
      const btPersistentManifold* ahead = dispatcher.getManifoldByIndexInternal(i + 2);
      if (Simulated(ahead->getBody0()) || Simulated(ahead->getBody1())) {
        __builtin_prefetch(ahead->getBody0()->getUserPointer());
        __builtin_prefetch(ahead->getBody1()->getUserPointer());
      }
    }
    btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
    // Bullet's own state tells a simulated body (NewtonApplySleepState): a
    // pair of sleeping or static bodies costs no look at ours.
    const btCollisionObject* object0 = manifold->getBody0();
    const btCollisionObject* object1 = manifold->getBody1();
    if (!Simulated(object0) && !Simulated(object1)) continue;
    NewtonBody* body0 = BodyOf(object0);
    NewtonBody* body1 = BodyOf(object1);
    if (!body0 || !body1) continue;
    bool touching = false;
    for (int j = 0; j < manifold->getNumContacts(); ++j)
      if (manifold->getContactPoint(j).getDistance() <= kContactDistance) touching = true;
    if (!touching) continue;

    const NewtonMaterialPair& pair = FindPair(body0->materialGroup, body1->materialGroup);
    NewtonMaterial material;
    material.pair = &pair;
    int accepted = 1;
    if (pair.begin) NewtonGuarded(this, [&] { accepted = pair.begin(&material, body0, body1); });
    if (pendingError) break;
    if (!accepted) {
      manifold->clearManifold();
      continue;
    }
    const btRigidBody* rigid0 = body0->rigid.get();
    const btRigidBody* rigid1 = body1->rigid.get();
    for (int j = manifold->getNumContacts() - 1; j >= 0; --j) {
      btManifoldPoint& point = manifold->getContactPoint(j);
      if (point.getDistance() <= kContactDistance && pair.process) {
        NewtonContact contact;
        contact.point = &point;
        int keep = 1;
        NewtonGuarded(this, [&] { keep = pair.process(&material, &contact); });
        if (!keep) {
          manifold->removeContactPoint(j);
          continue;
        }
      }
      NewtonSetPointMaterial(pair, rigid0, rigid1, point);
    }
    if (pair.end) NewtonGuarded(this, [&] { pair.end(&material); });
  }
}

namespace {

// A held body weighs kHeldWeight times its own mass in the solver, which
// does not turn it at all: what it meets takes all but a millionth of the
// push of a body that nothing slows, and a static body still stops it.
// (Without any mass, a held body against a static one would give the solver
// a point that neither side can answer.)

// What nothing in the solver moves: a static body, and one held at a
// velocity.
bool Immovable(const NewtonBody* body) { return !body->IsDynamic() || (body->holdsVelocity && body->IsSimulated()); }

// A static face stops what a held body pushes when its normal meets the
// push at least this head on (the cosine between them, turned round).
const btScalar kJamCosine = 0.5f;
// How many bodies pushed by held bodies a substep looks at for jams, and
// how many bodies deep it follows a push.
const int kMostPushed = 16;
const int kPushedRows = 4;

struct SPushedBody {
  NewtonBody* held;
  const NewtonBody* pushed;
  btVector3 push;  // from the held body into the pushed one
};

// The deepest point of `manifold` that touches; null when none does.
const btManifoldPoint* DeepestPoint(const btPersistentManifold* manifold) {
  btScalar deepest = manifold->getContactProcessingThreshold();
  const btManifoldPoint* found = nullptr;
  for (int j = 0; j < manifold->getNumContacts(); ++j) {
    const btManifoldPoint& point = manifold->getContactPoint(j);
    if (point.getDistance() > deepest) continue;
    deepest = point.getDistance();
    found = &point;
  }
  return found;
}

// The normal of `manifold`'s deepest point that touches, pointing towards
// its first body; false when none touches.
bool DeepestNormal(const btPersistentManifold* manifold, btVector3& normal) {
  const btManifoldPoint* point = DeepestPoint(manifold);
  if (point) normal = point->m_normalWorldOnB;
  return point != nullptr;
}

// The face of a static body that the deepest point of `manifold` lies on,
// by its normal out of it towards `moving`, the pair's other body; false
// when no point touches. On a tree it is the point's triangle's own face:
// a box's corner on a triangle's edge gets a normal from the edge towards
// the corner, which on a floor can lie flat along it (a crate pushed over
// a terrain got one at 45 degrees across its path), and a floor is no wall.
bool StaticFace(const btPersistentManifold* manifold, const NewtonBody* moving, btVector3& normal) {
  const btManifoldPoint* point = DeepestPoint(manifold);
  if (!point) return false;
  const bool movingIsFirst = BodyOf(manifold->getBody0()) == moving;
  // Bullet's normal points from the second body to the first.
  normal = movingIsFirst ? point->m_normalWorldOnB : -point->m_normalWorldOnB;
  const btCollisionObject* face = movingIsFirst ? manifold->getBody1() : manifold->getBody0();
  const NewtonBody* owner = BodyOf(face);
  if (!owner || owner->collision->kind != CollisionKind::Tree) return true;
  const btVector3 own =
      NewtonTriangleNormal(owner->collision, movingIsFirst ? point->m_index1 : point->m_index0, face->getWorldTransform());
  if (!own.isZero()) normal = own.dot(normal) < 0 ? -own : own;
  return true;
}

}  // namespace

// A body held at a velocity weighs a million times its mass in the solver,
// and a body it pushes into a static face is squeezed between two that
// nothing slows: the solver has it give way to the held body, and it went
// through walls (a crate pushed at 1.5 through a wall 0.3 thick) or was
// left deep in them and fired out once let go. Such a face stops the held
// body too, as it would a body of any mass: the held body keeps its own
// mass in that substep and loses the part of its velocity that goes into
// the face (KeepHeldVelocities). A body pushed through another pushed body
// (a row of crates) counts, a few bodies deep.
void NewtonWorld::FindJams() {
  SPushedBody pushed[kMostPushed];
  int pushedCount = 0;
  const int count = dispatcher.getNumManifolds();
  for (int i = 0; i < count && pushedCount < kMostPushed; ++i) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
    if (manifold->getNumContacts() == 0) continue;
    NewtonBody* body0 = BodyOf(manifold->getBody0());
    NewtonBody* body1 = BodyOf(manifold->getBody1());
    if (!body0 || !body1) continue;
    const bool held0 = body0->holdsVelocity && body0->IsSimulated();
    const bool held1 = body1->holdsVelocity && body1->IsSimulated();
    if (held0 == held1) continue;
    NewtonBody* held = held0 ? body0 : body1;
    const NewtonBody* other = held0 ? body1 : body0;
    btVector3 normal(0, 0, 0);
    if (!other->IsDynamic() || !DeepestNormal(manifold, normal)) continue;
    // Bullet's normal points from the second body to the first.
    pushed[pushedCount++] = SPushedBody{held, other, held0 ? -normal : normal};
  }
  if (pushedCount == 0) return;
  // The bodies those push on along the push, row by row.
  for (int from = 0, row = 0; row < kPushedRows && from < pushedCount; ++row) {
    const int to = pushedCount;
    for (int i = 0; i < count && pushedCount < kMostPushed; ++i) {
      const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
      if (manifold->getNumContacts() == 0) continue;
      const NewtonBody* body0 = BodyOf(manifold->getBody0());
      const NewtonBody* body1 = BodyOf(manifold->getBody1());
      if (!body0 || !body1 || !body0->IsDynamic() || !body1->IsDynamic() || body0->holdsVelocity ||
          body1->holdsVelocity)
        continue;
      btVector3 normal(0, 0, 0);
      if (!DeepestNormal(manifold, normal)) continue;
      for (int k = from; k < to && pushedCount < kMostPushed; ++k) {
        const bool first = pushed[k].pushed == body0;
        if (!first && pushed[k].pushed != body1) continue;
        // From the pushed body into the other one.
        const btVector3 onward = first ? -normal : normal;
        const NewtonBody* next = first ? body1 : body0;
        if (onward.dot(pushed[k].push) < kJamCosine) continue;
        bool listed = false;
        for (int j = 0; j < pushedCount && !listed; ++j)
          listed = pushed[j].held == pushed[k].held && pushed[j].pushed == next;
        if (!listed) pushed[pushedCount++] = SPushedBody{pushed[k].held, next, pushed[k].push};
      }
    }
    from = to;
  }
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
    if (manifold->getNumContacts() == 0) continue;
    const NewtonBody* body0 = BodyOf(manifold->getBody0());
    const NewtonBody* body1 = BodyOf(manifold->getBody1());
    if (!body0 || !body1 || body0->IsDynamic() == body1->IsDynamic()) continue;
    const NewtonBody* moving = body0->IsDynamic() ? body0 : body1;
    // Out of the static face, into the body it stops.
    btVector3 normal(0, 0, 0);
    if (!StaticFace(manifold, moving, normal)) continue;
    for (int k = 0; k < pushedCount; ++k) {
      NewtonBody* held = pushed[k].held;
      if (pushed[k].pushed != moving || normal.dot(pushed[k].push) > -kJamCosine) continue;
      bool known = held->jamCount == NewtonBody::kMostJams;
      for (int j = 0; j < held->jamCount && !known; ++j) known = held->jams[j].dot(normal) > 0.999f;
      if (!known) held->jams[held->jamCount++] = normal;
    }
  }
}

// A body held at a turning speed weighs in the solver as one that nothing
// turns, so that a joint or a contact turns it no more than the held speed
// does: an arm hinged to a held hub goes round with it, a paddle sweeps a
// crate aside. Where it bears on something nothing moves (a floor), it keeps
// its own inertia: unturnable against the unmovable, it could be borne on
// any of its points, and the friction of the points that bore most pushed it
// away (a box spinning on a floor wandered 1.3 in a second and a half). Its
// turn is undone after the solver either way (KeepHeldVelocities).
void NewtonWorld::WeighHeldBodies() {
  if (heldCount == 0) return;
  const NewtonWalkHold walk(awakeWalks);
  for (NewtonBody* body : awake)
    if (body) {
      body->bearsOnImmovable = false;
      body->jamCount = 0;
    }
  FindJams();
  const int count = dispatcher.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
    if (manifold->getNumContacts() == 0) continue;
    NewtonBody* body0 = BodyOf(manifold->getBody0());
    NewtonBody* body1 = BodyOf(manifold->getBody1());
    if (!body0 || !body1) continue;
    if (body0->holdsOmega && Immovable(body1)) body0->bearsOnImmovable = true;
    if (body1->holdsOmega && Immovable(body0)) body1->bearsOnImmovable = true;
  }
  for (NewtonBody* body : awake) {
    if (!body || !(body->holdsVelocity || body->holdsOmega) || !body->IsSimulated()) continue;
    if (body->holdsOmega) body->heldBasis = body->rigid->getWorldTransform().getBasis();
    if (!body->holdsVelocity && body->bearsOnImmovable) continue;
    body->heldInvInertia = body->rigid->getInvInertiaDiagLocal();
    if (body->holdsVelocity)
      body->rigid->setMassProps(body->jamCount > 0 ? body->mass : body->mass * kHeldWeight, btVector3(0, 0, 0));
    else
      body->rigid->setInvInertiaDiagLocal(btVector3(0, 0, 0));
    body->rigid->updateInertiaTensor();
    body->weighed = true;
  }
}

// The solver had a held body push what it met, and a static body stop it;
// friction slowed it, and it goes on at the velocity it is held at, and
// turns at the turning speed it is held at, whatever turned it. Of the
// velocity, only what a static body's point stops is dropped, as the solver
// drops it: the approach the point's gap leaves room for in the substep
// stays; and what goes into a static face that stops a body it pushes
// (FindJams). So goes what a joint to the world or to a static body stops, of
// the velocity and of the turning speed (NewtonStopHeldAtJoints). Points and
// joints are taken a few times over, so that a floor and a wall both hold.
// What the solver kept of those points' pushes for the next substep
// was worked out for the held body's weight: it goes, lest the body, let go,
// take it.
void NewtonWorld::KeepHeldVelocities(float step) {
  if (heldCount == 0) return;
  const NewtonWalkHold walk(awakeWalks);
  for (NewtonBody* body : awake) {
    if (!body) continue;
    // Whatever turned a body held at a turning speed, the turn that undid
    // overlaps included, is undone: it turns through the substep at the
    // speed it is held at, and what it overlaps pushes it away.
    if (body->holdsOmega && body->IsSimulated()) {
      body->rigid->getWorldTransform().setBasis(body->heldBasis);
      body->rigid->setAngularVelocity(body->heldOmega);
    }
    if (!body->weighed) continue;
    body->weighed = false;
    if (body->holdsVelocity) body->rigid->setMassProps(body->mass, btVector3(0, 0, 0));
    body->rigid->setInvInertiaDiagLocal(body->heldInvInertia);
    body->rigid->updateInertiaTensor();
    if (!body->holdsVelocity) continue;
    btVector3 velocity = body->heldVelocity;
    for (int j = 0; j < body->jamCount; ++j) {
      const btScalar along = velocity.dot(body->jams[j]);
      if (along < 0) velocity -= body->jams[j] * along;
    }
    body->rigid->setLinearVelocity(velocity);
  }
  const int count = dispatcher.getNumManifolds();
  for (int pass = 0; pass < 3; ++pass) {
    bool changed = false;
    for (int i = 0; i < count; ++i) {
      btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
      NewtonBody* body0 = BodyOf(manifold->getBody0());
      NewtonBody* body1 = BodyOf(manifold->getBody1());
      if (!body0 || !body1) continue;
      NewtonBody* held = body0->holdsVelocity && body0->IsSimulated() ? body0 : body1;
      NewtonBody* other = held == body0 ? body1 : body0;
      if (!held->holdsVelocity || !held->IsSimulated() || other->IsDynamic()) continue;
      // Bullet's normal points from body 1 to body 0.
      const btScalar towards = held == body0 ? 1 : -1;
      btVector3 velocity = held->rigid->getLinearVelocity();
      for (int j = 0; j < manifold->getNumContacts(); ++j) {
        btManifoldPoint& point = manifold->getContactPoint(j);
        point.m_appliedImpulse = point.m_appliedImpulseLateral1 = point.m_appliedImpulseLateral2 = 0;
        if (point.getDistance() > manifold->getContactProcessingThreshold()) continue;
        const btVector3 normal = point.m_normalWorldOnB * towards;
        const btScalar allowed = -std::max(point.getDistance(), btScalar(0)) / step;
        const btScalar along = velocity.dot(normal);
        if (along < allowed - 1e-6f) {
          velocity += normal * (allowed - along);
          changed = true;
        }
      }
      held->rigid->setLinearVelocity(velocity);
    }
    for (NewtonBody* body : awake)
      if (body && !body->joints.empty() && (body->holdsVelocity || body->holdsOmega) && body->IsSimulated() &&
          NewtonStopHeldAtJoints(body, step))
        changed = true;
    if (!changed) break;
  }
}

namespace {

// A simulated body is in `awake`, and only then.
void ListAwake(NewtonWorld* world, NewtonBody* body, bool simulated) {
  if (simulated == (body->awakeSlot != kNotListed)) return;
  if (simulated) {
    // Bodies woken and put to sleep again and again between updates leave
    // no more holes than listed bodies.
    if (world->awakeHoles > world->awake.size() / 2 + 16 ||
        (world->releases > 0 && world->awake.size() == world->awake.capacity()))
      world->TidyAwake();
    // Still in creation order when it comes after every listed body (a
    // hole at the end hides what came before it).
    const bool ordered = world->awakeOrdered == world->awake.size() &&
                         (world->awake.empty() || (world->awake.back() && world->awake.back()->serial < body->serial));
    world->awake.push_back(body);
    body->awakeSlot = world->awake.size() - 1;
    if (ordered) world->awakeOrdered = world->awake.size();
  } else {
    world->awake[body->awakeSlot] = nullptr;
    body->awakeSlot = kNotListed;
    ++world->awakeHoles;
  }
}

void CountAsleep(NewtonWorld* world, NewtonBody* body, bool asleep) {
  if (asleep == body->countedAsleep) return;
  body->countedAsleep = asleep;
  if (asleep)
    ++world->asleepCount;
  else
    --world->asleepCount;
}

}  // namespace

void NewtonApplySleepState(NewtonBody* body) {
  NewtonWorld* world = body->world;
  btRigidBody* rigid = body->rigid.get();
  ListAwake(world, body, body->IsSimulated());
  CountAsleep(world, body, body->IsDynamic() && !body->awake && !body->leftWorld);
  if (!body->IsDynamic()) {
    // As Bullet files a body without mass: asleep, so that what rests on it
    // may sleep too.
    rigid->forceActivationState(ISLAND_SLEEPING);
    return;
  }
  if (body->changedSlot == kNotListed) {
    if (world->releases > 0 && world->activationChanges.size() == world->activationChanges.capacity())
      world->CompactChanges();
    world->activationChanges.push_back(body);
    body->changedSlot = world->activationChanges.size() - 1;
  }
  if (body->leftWorld) {
    rigid->forceActivationState(DISABLE_SIMULATION);
    body->movedVelocity.setZero();
  } else if (body->awake) {
    rigid->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    rigid->forceActivationState(ISLAND_SLEEPING);
    rigid->setLinearVelocity(btVector3(0, 0, 0));
    rigid->setAngularVelocity(btVector3(0, 0, 0));
    body->movedVelocity.setZero();
  }
}

void NewtonUnlistBody(NewtonBody* body) {
  NewtonWorld* world = body->world;
  ListAwake(world, body, false);
  CountAsleep(world, body, false);
  if (body->changedSlot != kNotListed) {
    world->activationChanges[body->changedSlot] = nullptr;
    body->changedSlot = kNotListed;
  }
}

namespace {

// The bodies whose activation changed since the last report, in creation
// order; a change that the callbacks make waits for the next report.
void ReportActivations(NewtonWorld* world) {
  std::vector<NewtonBody*>& changes = world->activationChanges;
  const size_t count = changes.size();
  if (count == 0) return;
  const NewtonWalkHold walk(world->changeWalks);
  if (count > 1) {
    std::sort(changes.begin(), changes.end(), [](const NewtonBody* a, const NewtonBody* b) {
      return a && b ? a->serial < b->serial : a != nullptr && b == nullptr;
    });
    for (size_t i = 0; i < count && changes[i]; ++i) changes[i]->changedSlot = i;
  }
  for (size_t i = 0; i < count; ++i) {
    NewtonBody* body = changes[i];
    if (!body) continue;
    changes[i] = nullptr;
    body->changedSlot = kNotListed;
    if (!body->IsDynamic()) continue;
    const int state = body->IsSimulated() ? 1 : 0;
    if (state == body->reportedState) continue;
    body->reportedState = state;
    if (body->activationCallback) body->activationCallback(body, static_cast<unsigned>(state));
  }
  changes.erase(changes.begin(), changes.begin() + static_cast<ptrdiff_t>(count));
  for (size_t i = 0; i < changes.size(); ++i)
    if (changes[i]) changes[i]->changedSlot = i;
}

// The bodies of a world lie apart in memory: walks fetch the next ones, ours
// and Bullet's, while they work on this one.
void FetchAhead(const std::vector<NewtonBody*>& bodies, size_t i, size_t count) {
  if (i + 8 < count && bodies[i + 8]) __builtin_prefetch(bodies[i + 8]);
  if (i + 4 < count && bodies[i + 4]) {
    const char* rigid = reinterpret_cast<const char*>(bodies[i + 4]->rigid.get());
    for (size_t line = 0; line < sizeof(btRigidBody); line += 64) __builtin_prefetch(rigid + line);
  }
}

// The fastest a body moves or turns (units or radians a second), and the
// most a substep's force or torque changes either. Any faster and the
// squares the solver takes of speeds overflow: a crate given a finite but
// huge velocity, turning or force made NaN of its own place and of every
// body that touched it. Nothing this fast stays within a world's bounds.
const btScalar kMaxBodySpeed = 1e12f;

// The size of `v`'s largest component: `v` divided by it gives its
// direction without overflowing, however long `v` is.
btScalar LargestComponent(const btVector3& v) {
  return std::max(std::fabs(v.x()), std::max(std::fabs(v.y()), std::fabs(v.z())));
}

// `v` at most `limit` long, in its own direction; not finite, it is none.
btVector3 Limited(const btVector3& v, btScalar limit) {
  if (!Finite(v)) return btVector3(0, 0, 0);
  // Bullet divides by multiplying by the inverse, which a tiny component
  // makes infinite: only a long `v` is divided.
  const btScalar largest = LargestComponent(v);
  if (!(largest > limit / 2)) return v;
  const btVector3 shape = v / largest;
  const btScalar length = shape.length();
  return largest <= limit / length ? v : shape * (limit / length);
}

void ApplyForces(NewtonWorld* world, float step) {
  world->heldCount = 0;
  world->TidyAwake();
  const NewtonWalkHold walk(world->awakeWalks);
  const std::vector<NewtonBody*>& awake = world->awake;
  const size_t count = awake.size();
  for (size_t i = 0; i < count; ++i) {
    FetchAhead(awake, i, count);
    NewtonBody* body = awake[i];
    if (!body || !body->IsSimulated()) continue;
    body->force.setZero();
    body->torque.setZero();
    body->holdsVelocity = body->holdsOmega = false;
    if (body->forceCallback) body->forceCallback(body);
    btRigidBody* rigid = body->rigid.get();
    rigid->clearForces();
    if (body->holdsVelocity) {
      body->heldVelocity = Limited(body->heldVelocity, kMaxBodySpeed);
      rigid->setLinearVelocity(body->heldVelocity);
    }
    if (body->holdsOmega) {
      body->heldOmega = Limited(body->heldOmega, kMaxBodySpeed);
      rigid->setAngularVelocity(body->heldOmega);
    }
    if (body->holdsVelocity || body->holdsOmega) ++world->heldCount;
    rigid->setLinearVelocity(Limited(rigid->getLinearVelocity(), kMaxBodySpeed));
    rigid->setAngularVelocity(Limited(rigid->getAngularVelocity(), kMaxBodySpeed));
    const btScalar perForce = rigid->getInvMass() * step;
    // No force changes a held velocity, gravity included: else the body
    // would fall through each substep by that substep's gravity.
    if (!body->holdsVelocity && Finite(body->force))
      rigid->applyCentralForce(perForce > 0 ? Limited(body->force, kMaxBodySpeed / perForce) : body->force);
    // Nor does a torque change a held turning speed.
    if (!body->holdsOmega && Finite(body->torque)) {
      const btScalar largest = LargestComponent(body->torque);
      const btVector3 shape = largest > 1 ? body->torque / largest : body->torque;
      const btScalar perShape = (rigid->getInvInertiaTensorWorld() * shape * step).length();
      rigid->applyTorque(largest > 1 && largest > kMaxBodySpeed / perShape ? shape * (kMaxBodySpeed / perShape)
                                                                           : body->torque);
    }
    body->positionBefore = rigid->getCenterOfMassPosition();
    body->lastForce = body->force;
    body->lastTorque = body->torque;
  }
}

bool OverlapsWorld(const NewtonWorld* world, const NewtonBody* body) {
  btVector3 minimum, maximum;
  body->rigid->getAabb(minimum, maximum);
  for (int axis = 0; axis < 3; ++axis)
    if (maximum[axis] < world->worldMin[axis] || minimum[axis] > world->worldMax[axis]) return false;
  return true;
}

void Sleep(NewtonBody* body) {
  body->awake = false;
  NewtonRestless(body);
  NewtonApplySleepState(body);
}

// Marks of one island tag in the current substep: set the first time.
bool FirstVisit(NewtonWorld* world, int tag) {
  std::vector<uint32_t>& visited = world->islandVisited;
  if (size_t(tag) >= visited.size()) visited.resize(size_t(tag) + 1, 0);
  if (visited[tag] == world->islandStamp) return false;
  visited[tag] = world->islandStamp;
  return true;
}

char& IslandCalm(NewtonWorld* world, int tag) {
  if (size_t(tag) >= world->islandCalm.size()) {
    world->islandCalm.resize(size_t(tag) + 1, 1);
    world->islandCalmStamp.resize(size_t(tag) + 1, 0);
  }
  if (world->islandCalmStamp[tag] != world->islandStamp) {
    world->islandCalmStamp[tag] = world->islandStamp;
    world->islandCalm[tag] = 1;
  }
  return world->islandCalm[tag];
}

void NextIslandStamp(NewtonWorld* world) {
  if (++world->islandStamp != 0) return;
  std::fill(world->islandVisited.begin(), world->islandVisited.end(), 0);
  std::fill(world->islandCalmStamp.begin(), world->islandCalmStamp.end(), 0);
  world->islandStamp = 1;
}

// Bullet wakes a sleeping body whose island holds a body it may not put to
// sleep (one of ours that is simulated): the island's pass marks it as
// wanting to sleep again. Those islands are found from the simulated
// bodies; their members lie together in Bullet's union-find, sorted by
// island as its own island pass left them. Only the islands Bullet solved
// are looked into.
void WakeWhatBulletWoke(NewtonWorld* world) {
  btUnionFind& islands = world->dynamics->getSimulationIslandManager()->getUnionFind();
  const int elements = islands.getNumElements();
  btCollisionObjectArray& objects = world->dynamics->getCollisionObjectArray();
  const std::vector<NewtonBody*>& awake = world->awake;
  const size_t count = awake.size();  // those woken here come after
  for (size_t i = 0; i < count; ++i) {
    const NewtonBody* body = awake[i];
    if (!body) continue;
    const int tag = body->rigid->getIslandTag();
    if (tag < 0 || tag >= elements || !FirstVisit(world, tag)) continue;
    int first = 0, end = elements;
    while (first < end) {
      const int middle = first + (end - first) / 2;
      if (islands.getElement(middle).m_id < tag)
        first = middle + 1;
      else
        end = middle;
    }
    for (int k = first; k < elements && islands.getElement(k).m_id == tag; ++k) {
      const int index = islands.getElement(k).m_sz;
      if (index < 0 || index >= objects.size()) continue;
      btCollisionObject* object = objects[index];
      NewtonBody* other = BodyOf(object);
      if (!other || other->awake || other->leftWorld || !other->IsDynamic()) continue;
      const int state = object->getActivationState();
      if (state != ACTIVE_TAG && state != WANTS_DEACTIVATION) continue;
      other->awake = true;
      NewtonRestless(other);
      NewtonApplySleepState(other);
    }
  }
}

// Whether the body's calm so far lets it sleep at the end of this update.
bool MaySleep(const NewtonBody* body) {
  if (!body->autoFreeze) return false;
  // Within a hair of the default's time counts as that time.
  if (body->freezeFrames == 0) return body->calmTime >= kDefaultFreezeTime - 1e-4f;
  return body->calmUpdates >= body->freezeFrames;
}

// After Bullet's step (`stepped`: it did step), the sleeping bodies that
// Bullet woke wake; then one walk over the simulated bodies does, body by
// body, what concerns each alone: the transform callback, leaving the world
// when its box no longer overlaps the world box, and counting its calm
// substeps. At the update's last substep (`last`), and only when some body
// may sleep, a second walk puts to sleep the islands whose every simulated
// body may. Sleeping bodies cost nothing.
void AfterStep(NewtonWorld* world, float step, bool stepped, bool last) {
  NextIslandStamp(world);
  if (stepped && world->asleepCount > 0) {
    const NewtonWalkHold walk(world->awakeWalks);
    WakeWhatBulletWoke(world);
  }
  world->TidyAwake();
  const NewtonWalkHold walk(world->awakeWalks);
  const std::vector<NewtonBody*>& awake = world->awake;
  // Island tags are indices below the number of collision objects.
  const int tags = world->dynamics->getNumCollisionObjects();
  auto inIsland = [&](const btRigidBody* rigid) {
    const int tag = rigid->getIslandTag();
    return tag >= 0 && tag < tags;
  };
  bool any = false;
  float matrix[16];
  const size_t count = awake.size();
  for (size_t i = 0; i < count; ++i) {
    FetchAhead(awake, i, count);
    NewtonBody* body = awake[i];
    if (!body || !body->IsSimulated()) continue;
    btRigidBody* rigid = body->rigid.get();
    body->movedVelocity = rigid->getLinearVelocity();
    if (body->transformCallback) {
      NewtonTransformToMatrix(NewtonBodyTransform(body), matrix);
      body->transformCallback(body, matrix);
    }
    if (!OverlapsWorld(world, body)) {
      NewtonSetLeftWorld(body, true);
      NewtonApplySleepState(body);
      if (world->leaveWorld) world->leaveWorld(body);
      continue;
    }
    // A body that the solver is still pushing out of what it overlaps is not
    // at rest: that moves it without giving it speed. A body at the top of
    // its flight is slower than the defaults for far less than their time.
    const btVector3 moved = (rigid->getCenterOfMassPosition() - body->positionBefore) / step;
    const bool calm = rigid->getLinearVelocity().length2() < body->freezeSpeed2 &&
                      moved.length2() < body->freezeSpeed2 &&
                      rigid->getAngularVelocity().length2() < body->freezeOmega2;
    if (calm && body->autoFreeze)
      body->calmTime += step;
    else
      NewtonRestless(body);
    if (!last) continue;
    if (body->restlessUpdate != world->updates) ++body->calmUpdates;
    const bool maySleep = MaySleep(body);
    // A body without an island of its own sleeps by itself.
    if (!inIsland(rigid)) {
      if (maySleep) Sleep(body);
      continue;
    }
    char& all = IslandCalm(world, rigid->getIslandTag());
    all = all && maySleep;
    any = any || maySleep;
  }
  if (!any) return;
  for (size_t i = 0; i < count; ++i) {
    NewtonBody* body = awake[i];
    if (!body || !body->IsSimulated() || !inIsland(body->rigid.get()) ||
        !IslandCalm(world, body->rigid->getIslandTag()))
      continue;
    Sleep(body);
  }
}

}  // namespace

// What Bullet's half-built parts of a world had taken goes with the failure.
NewtonWorld* NewtonCreate(void*, void*) {
  const NewtonAllocationScope scope;
  return new NewtonWorld;
}

void NewtonDestroy(NewtonWorld* world) {
  if (!world) return;
  world->destroying = true;
  NewtonDestroyJointsOf(world, nullptr);
  for (size_t i = world->bodies.size(); i-- > 0;)
    if (NewtonBody* body = world->bodies[i]) NewtonDestroyBody(world, body);
  // Shapes a caller still holds outlive the world's list of them.
  for (auto& entry : world->shapes) entry.second->sharedIn = nullptr;
  delete world;
}

void NewtonSetSolverModel(NewtonWorld* world, int model) {
  // 0 asks for the exact solver: Bullet's default number of passes; a number
  // of passes otherwise, from 2 to 10.
  world->dynamics->getSolverInfo().m_numIterations = model == 0 ? 10 : std::max(2, std::min(model, 10));
}

void NewtonSetFrictionModel(NewtonWorld*, int) {}

void NewtonSetMinimumFrameRate(NewtonWorld* world, float frameRate) {
  if (std::isfinite(frameRate) && frameRate > 0.0f) world->minimumFrameRate = frameRate;
}

void NewtonSetWorldSize(NewtonWorld* world, const float* minPoint, const float* maxPoint) {
  world->worldMin = btVector3(minPoint[0], minPoint[1], minPoint[2]);
  world->worldMax = btVector3(maxPoint[0], maxPoint[1], maxPoint[2]);
  // Only bodies that left the world can come back into it.
  if (world->leftCount == 0) return;
  for (NewtonBody* body : world->bodies) {
    if (!body || !body->leftWorld || !OverlapsWorld(world, body)) continue;
    NewtonSetLeftWorld(body, false);
    body->awake = true;
    NewtonRestless(body);
    NewtonApplySleepState(body);
  }
}

void NewtonSetBodyLeaveWorldEvent(NewtonWorld* world, NewtonBodyLeaveWorld callback) { world->leaveWorld = callback; }

float NewtonGetTimeStep(const NewtonWorld* world) { return world->lastTimeStep; }

void NewtonUpdate(NewtonWorld* world, float timestep) {
  if (!std::isfinite(timestep) || timestep <= 0.0f) return;
  const float simulated = std::min(timestep, kMaxUpdateTime);
  // Within a hair of a whole number of substeps counts as that number.
  const float frames = std::max(simulated * world->minimumFrameRate, simulated / kMaxSubstepTime) - 1e-4f;
  const int substeps = frames > 1.0f ? std::min(kMaxSubsteps, static_cast<int>(std::ceil(frames))) : 1;
  const float step = simulated / static_cast<float>(substeps);
  world->lastTimeStep = step;
  ++world->updates;
  world->CompactBodies();
  world->EnterPendingBodies();
  const NewtonWalkHold walk(world->walks);
  ReportActivations(world);
  for (int s = 0; s < substeps; ++s) {
    ApplyForces(world, step);
    const bool stepped = world->dynamics->stepSimulation(step, 0, step) > 0;
    NewtonRethrowPending(world);
    AfterStep(world, step, stepped, s == substeps - 1);
    ReportActivations(world);
  }
}

// The callback may make and destroy bodies: slots do not move during the
// walk, a body that has left by its turn is skipped and new ones are not
// visited.
void NewtonWorldForEachBodyDo(NewtonWorld* world, NewtonBodyIterator callback) {
  const NewtonWalkHold walk(world->walks);
  const size_t count = world->bodies.size();
  for (size_t i = 0; i < count; ++i)
    if (NewtonBody* body = world->bodies[i]) callback(body);
}

// --- materials ---------------------------------------------------------------

int NewtonMaterialGetDefaultGroupID(const NewtonWorld*) { return 0; }

int NewtonMaterialCreateGroupID(NewtonWorld* world) { return world->nextGroupId++; }

void NewtonMaterialDestroyAllGroupID(NewtonWorld* world) {
  world->lastPair = nullptr;
  world->pairs.clear();
  world->nextGroupId = 1;
}

namespace {
NewtonMaterialPair& PairOf(NewtonWorld* world, int id0, int id1) {
  world->lastPair = nullptr;
  return world->pairs[std::make_pair(std::min(id0, id1), std::max(id0, id1))];
}
}  // namespace

void NewtonMaterialSetDefaultFriction(NewtonWorld* world, int id0, int id1, float staticFriction,
                                      float kineticFriction) {
  NewtonMaterialPair& pair = PairOf(world, id0, id1);
  pair.staticFriction = staticFriction;
  pair.kineticFriction = kineticFriction;
}

void NewtonMaterialSetDefaultElasticity(NewtonWorld* world, int id0, int id1, float elasticCoef) {
  PairOf(world, id0, id1).elasticity = elasticCoef;
}

void NewtonMaterialSetCollisionCallback(NewtonWorld* world, int id0, int id1, void* userData,
                                        NewtonContactBegin begin, NewtonContactProcess process,
                                        NewtonContactEnd end) {
  NewtonMaterialPair& pair = PairOf(world, id0, id1);
  pair.userData = userData;
  pair.begin = begin;
  pair.process = process;
  pair.end = end;
}

void* NewtonMaterialGetMaterialPairUserData(const NewtonMaterial* material) { return material->pair->userData; }

// --- ray casts ----------------------------------------------------------------

namespace {

class RayCallback : public btCollisionWorld::RayResultCallback {
 public:
  RayCallback(NewtonWorld* world, const btVector3& from, const btVector3& to, NewtonWorldRayFilterCallback filter,
              void* userData, NewtonWorldRayPrefilterCallback prefilter)
      : m_world(world), m_direction(to - from), m_filter(filter), m_userData(userData), m_prefilter(prefilter) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!RayResultCallback::needsCollision(proxy)) return false;
    NewtonBody* body = BodyOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (!body) return false;
    if (!m_prefilter) return true;
    unsigned answer = 0;
    NewtonGuarded(m_world, [&] { answer = m_prefilter(body, body->collision, m_userData); });
    return answer != 0;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    NewtonBody* body = BodyOf(result.m_collisionObject);
    btVector3 normal = normalInWorldSpace
                           ? result.m_hitNormalLocal
                           : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    if (normal.dot(m_direction) > 0) normal = -normal;
    if (normal.length2() > 0) normal.normalize();
    const float hitNormal[3] = {normal.x(), normal.y(), normal.z()};
    float answer = result.m_hitFraction;
    if (m_filter) NewtonGuarded(m_world, [&] { answer = m_filter(body, hitNormal, 0, m_userData, result.m_hitFraction); });
    m_collisionObject = result.m_collisionObject;
    m_closestHitFraction = answer;
    return answer;
  }

 private:
  NewtonWorld* m_world;
  btVector3 m_direction;
  NewtonWorldRayFilterCallback m_filter;
  void* m_userData;
  NewtonWorldRayPrefilterCallback m_prefilter;
};

}  // namespace

void NewtonWorldRayCast(NewtonWorld* world, const float* p0, const float* p1, NewtonWorldRayFilterCallback filter,
                        void* userData, NewtonWorldRayPrefilterCallback prefilter) {
  const btVector3 from(p0[0], p0[1], p0[2]);
  const btVector3 to(p1[0], p1[1], p1[2]);
  if (!Finite(from) || !Finite(to) || from == to) return;
  world->EnterPendingBodies();
  RayCallback callback(world, from, to, filter, userData, prefilter);
  world->dynamics->rayTest(from, to, callback);
  NewtonRethrowPending(world);
}

// The limit holds on what the solver gives bodies, too: a body at the limit
// that a force or a contact sped up further (a crate pushed by 1e15, the
// crates beside one turned by -3.4e38) went on at up to twice it, or more.
void NewtonLimitSolvedSpeed(btRigidBody* body) {
  const btVector3& linear = body->getLinearVelocity();
  const btVector3& angular = body->getAngularVelocity();
  if (!(LargestComponent(linear) <= kMaxBodySpeed / 2)) body->setLinearVelocity(Limited(linear, kMaxBodySpeed));
  if (!(LargestComponent(angular) <= kMaxBodySpeed / 2)) body->setAngularVelocity(Limited(angular, kMaxBodySpeed));
}
