// Bodies: creation, mass, matrices, velocities, forces, impulses, buoyancy,
// sleeping and outlines; and the matrix conversions the library shares.

#include <algorithm>
#include <cmath>

#include "physics/library/NewtonInternal.h"

namespace {

bool Finite3(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

btVector3 Vec(const float* v) { return btVector3(v[0], v[1], v[2]); }

void Put(const btVector3& v, float* out) {
  out[0] = v.x();
  out[1] = v.y();
  out[2] = v.z();
}

// Where the shape sits relative to the rigid body's centre of mass.
btTransform ShapePlacement(const NewtonBody* body) {
  btTransform shift = btTransform::getIdentity();
  shift.setOrigin(-body->centreOfMass);
  return shift * body->collision->offset;
}

bool IsIdentity(const btTransform& t) {
  return t.getOrigin().fuzzyZero() && t.getBasis() == btMatrix3x3::getIdentity();
}

// The old placement stays until the new one is made.
void PlaceShape(NewtonBody* body) {
  const btTransform placement = ShapePlacement(body);
  btCollisionShape* shape = body->collision->shape.get();
  std::unique_ptr<btCompoundShape> compound;
  if (!IsIdentity(placement)) {
    compound.reset(new btCompoundShape(false, 1));
    compound->addChildShape(placement, shape);
    shape = compound.get();
  }
  body->rigid->setCollisionShape(shape);
  body->placement = std::move(compound);
}

void SetTransform(NewtonBody* body, const btTransform& matrix) {
  btTransform shift = btTransform::getIdentity();
  shift.setOrigin(body->centreOfMass);
  const btTransform centre = matrix * shift;
  body->rigid->setWorldTransform(centre);
  body->rigid->setInterpolationWorldTransform(centre);
  // A body not yet in Bullet's world gets its box when it enters.
  if (body->inDynamics) body->world->dynamics->updateSingleAabb(body->rigid.get());
}

// Wakes the sleeping bodies whose boxes meet the body's box in Bullet's
// broadphase (those that may rest on it), except the body itself.
class CNeighbourWaker : public btBroadphaseAabbCallback {
 public:
  explicit CNeighbourWaker(const NewtonBody* body) : m_body(body) {}
  bool process(const btBroadphaseProxy* proxy) override {
    const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    NewtonBody* other = object ? static_cast<NewtonBody*>(object->getUserPointer()) : nullptr;
    if (other && other != m_body && !other->awake && !other->leftWorld) NewtonWake(other);
    return true;
  }

 private:
  const NewtonBody* m_body;
};

}  // namespace

// Bullet wakes nothing when a body comes, goes or jumps: what rested on it
// would hang in the air asleep, what it now overlaps would stay inside it.
void NewtonWakeNeighbours(NewtonBody* body) {
  NewtonWorld* world = body->world;
  if (!body->inDynamics || world->destroying) return;
  const btBroadphaseProxy* proxy = body->rigid->getBroadphaseHandle();
  if (!proxy) return;
  CNeighbourWaker waker(body);
  world->broadphase.aabbTest(proxy->m_aabbMin, proxy->m_aabbMax, waker);
}

void NewtonRestless(NewtonBody* body) {
  body->calmTime = 0.0f;
  body->calmUpdates = 0;
  body->restlessUpdate = body->world->updates;
}

void NewtonWake(NewtonBody* body) {
  if (!body->IsDynamic()) return;
  body->awake = true;
  NewtonRestless(body);
  NewtonApplySleepState(body);
}

btTransform NewtonMatrixToTransform(const float* matrix) {
  btTransform transform;
  transform.setFromOpenGLMatrix(matrix);
  // Only rotation and translation: a scaled or sheared basis would corrupt
  // the solver, so it is brought back to the nearest rotation.
  btQuaternion rotation;
  transform.getBasis().getRotation(rotation);
  if (rotation.length2() > 0) {
    rotation.normalize();
    transform.setRotation(rotation);
  } else {
    transform.setBasis(btMatrix3x3::getIdentity());
  }
  return transform;
}

void NewtonTransformToMatrix(const btTransform& transform, float* matrix) { transform.getOpenGLMatrix(matrix); }

btTransform NewtonBodyTransform(const NewtonBody* body) {
  if (body->centreOfMass.isZero()) return body->rigid->getWorldTransform();
  btTransform shift = btTransform::getIdentity();
  shift.setOrigin(-body->centreOfMass);
  return body->rigid->getWorldTransform() * shift;
}

// The body waits outside Bullet's world until the world is next stepped or
// asked: its mass and place are set by then. Everything that may find no
// memory comes before the world and the collision know of the body.
NewtonBody* NewtonCreateBody(NewtonWorld* world, NewtonCollision* collision) {
  if (!world || !collision) return nullptr;
  std::unique_ptr<NewtonBody> made(new NewtonBody);
  NewtonBody* body = made.get();
  body->world = world;
  body->collision = collision;
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, collision->shape.get(), btVector3(0, 0, 0));
  info.m_friction = 0.5f;
  body->rigid.reset(new btRigidBody(info));
  body->rigid->setUserPointer(body);
  // The solver acts on the points that touch, those the pair's material
  // callbacks were asked about, and no others: a point a little apart, which
  // Bullet would solve ahead of the touch, would push a body that a
  // callback drops the pair of (a trigger) before it was asked.
  body->rigid->setContactProcessingThreshold(kContactDistance);
  // A tree's contacts' new points go through NewtonFlattenSeamContact.
  if (collision->kind == CollisionKind::Tree && !collision->seams.empty())
    body->rigid->setCollisionFlags(body->rigid->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  PlaceShape(body);
  // Closes the holes of bodies gone before this one takes the next slot.
  if (world->bodies.size() > 2 * world->bodyCount + 16) world->CompactBodies();
  NewtonReserveOneMore(world->bodies);
  NewtonReserveOneMore(world->pending);
  // What a release wakes is listed without growing these lists.
  NewtonReserveRoomFor(world->awake, world->bodyCount + 1);
  NewtonReserveRoomFor(world->activationChanges, world->bodyCount + 1);
  body->serial = ++world->nextSerial;
  ++collision->refCount;
  body->slot = world->bodies.size();
  world->bodies.push_back(made.release());
  ++world->bodyCount;
  body->pendingSlot = world->pending.size();
  world->pending.push_back(body);
  body->reportedState = 0;
  return body;
}

// Allocates nothing, as NewtonDestroyJoint.
void NewtonDestroyBody(NewtonWorld* world, NewtonBody* body) {
  if (!world || !body) return;
  const NewtonWalkHold releasing(world->releases);
  NewtonDestroyJointsOf(world, body);
  if (body->slot < world->bodies.size() && world->bodies[body->slot] == body) {
    world->bodies[body->slot] = nullptr;
    --world->bodyCount;
  }
  NewtonSetLeftWorld(body, false);
  NewtonUnlistBody(body);
  NewtonWakeNeighbours(body);
  if (body->inDynamics)
    world->dynamics->removeRigidBody(body->rigid.get());
  else if (body->pendingSlot < world->pending.size() && world->pending[body->pendingSlot] == body)
    world->pending[body->pendingSlot] = nullptr;
  body->rigid.reset();
  body->placement.reset();
  NewtonReleaseCollision(world, body->collision);
  delete body;
  // An emptied world starts as a new one. The broadphase's trees, its
  // passes' counters and its proxies' numbers, which set the order in which
  // pairs and so contacts reach the solver, would otherwise carry the
  // bodies gone before: a world file loaded twice in one run stepped to
  // other numbers the second time. Frees only, and only with no body left.
  if (world->bodyCount == 0) world->broadphase.resetPool(&world->dispatcher);
}

void NewtonBodySetUserData(NewtonBody* body, void* userData) { body->userData = userData; }
void* NewtonBodyGetUserData(const NewtonBody* body) { return body->userData; }
NewtonWorld* NewtonBodyGetWorld(const NewtonBody* body) { return body->world; }
NewtonCollision* NewtonBodyGetCollision(const NewtonBody* body) { return body->collision; }

void NewtonBodySetMassMatrix(NewtonBody* body, float mass, float Ixx, float Iyy, float Izz) {
  if (!std::isfinite(mass) || !std::isfinite(Ixx) || !std::isfinite(Iyy) || !std::isfinite(Izz)) return;
  if (mass < 0) mass = 0;
  btRigidBody* rigid = body->rigid.get();
  // Bullet files a body as static or movable when it enters its world: one
  // already there goes out and back in; a new one enters later, as it is.
  if (body->inDynamics) body->world->dynamics->removeRigidBody(rigid);
  body->mass = mass;
  rigid->setMassProps(mass, mass > 0 ? btVector3(std::fabs(Ixx), std::fabs(Iyy), std::fabs(Izz)) : btVector3(0, 0, 0));
  rigid->updateInertiaTensor();
  // A body that would move further in a substep than its inner sphere
  // reaches sweeps that sphere: it stops at what it would pass through.
  const float inner = mass > 0 ? body->collision->innerRadius : 0.0f;
  rigid->setCcdMotionThreshold(inner * kContinuousMotionShare);
  rigid->setCcdSweptSphereRadius(inner * kContinuousSphereShare);
  if (mass == 0) {
    rigid->setLinearVelocity(btVector3(0, 0, 0));
    rigid->setAngularVelocity(btVector3(0, 0, 0));
  }
  if (body->inDynamics) body->world->dynamics->addRigidBody(rigid);
  body->awake = true;
  NewtonRestless(body);
  body->reportedState = mass > 0 ? 1 : 0;
  NewtonApplySleepState(body);
}

void NewtonBodyGetMassMatrix(const NewtonBody* body, float* mass, float* Ixx, float* Iyy, float* Izz) {
  const btVector3 inertia = body->rigid->getLocalInertia();
  *mass = body->mass;
  *Ixx = inertia.x();
  *Iyy = inertia.y();
  *Izz = inertia.z();
}

void NewtonBodySetCentreOfMass(NewtonBody* body, const float* com) {
  if (!Finite3(com)) return;
  const btTransform matrix = NewtonBodyTransform(body);
  body->centreOfMass = Vec(com);
  PlaceShape(body);
  SetTransform(body, matrix);
}

void NewtonBodyGetCentreOfMass(const NewtonBody* body, float* com) {
  com[0] = body->centreOfMass.x();
  com[1] = body->centreOfMass.y();
  com[2] = body->centreOfMass.z();
}

void NewtonBodySetMatrix(NewtonBody* body, const float* matrix) {
  for (int k = 0; k < 16; ++k)
    if (!std::isfinite(matrix[k])) return;
  // What rests on it where it was, and what it now meets.
  NewtonWakeNeighbours(body);
  SetTransform(body, NewtonMatrixToTransform(matrix));
  NewtonWakeNeighbours(body);
  if (body->IsDynamic()) {
    NewtonSetLeftWorld(body, false);
    NewtonWake(body);
  }
}

void NewtonBodyGetMatrix(const NewtonBody* body, float* matrix) { NewtonTransformToMatrix(NewtonBodyTransform(body), matrix); }

void NewtonBodySetMaterialGroupID(NewtonBody* body, int id) { body->materialGroup = id; }
int NewtonBodyGetMaterialGroupID(const NewtonBody* body) { return body->materialGroup; }

void NewtonBodySetTransformCallback(NewtonBody* body, NewtonSetTransform callback) { body->transformCallback = callback; }
void NewtonBodySetAutoactiveCallback(NewtonBody* body, NewtonBodyActivationState callback) {
  body->activationCallback = callback;
}
void NewtonBodySetForceAndTorqueCallback(NewtonBody* body, NewtonApplyForceAndTorque callback) {
  body->forceCallback = callback;
}

void NewtonBodyAddForce(NewtonBody* body, const float* force) {
  if (Finite3(force)) body->force += Vec(force);
}

void NewtonBodyAddTorque(NewtonBody* body, const float* torque) {
  if (Finite3(torque)) body->torque += Vec(torque);
}

void NewtonBodyAddBuoyancyForce(NewtonBody* body, float fluidDensity, float fluidLinearViscosity,
                                float fluidAngularViscosity, const float* gravityVector, void*, void*) {
  if (!body->IsDynamic() || !Finite3(gravityVector) || !std::isfinite(fluidDensity) ||
      !std::isfinite(fluidLinearViscosity) || !std::isfinite(fluidAngularViscosity))
    return;
  const btRigidBody* rigid = body->rigid.get();
  body->force += -Vec(gravityVector) * (fluidDensity * body->collision->volume / body->mass);
  body->force += -rigid->getLinearVelocity() * (fluidLinearViscosity * body->mass);
  const btMatrix3x3& basis = rigid->getWorldTransform().getBasis();
  const btMatrix3x3 inertia = basis.scaled(rigid->getLocalInertia()) * basis.transpose();
  body->torque += -(inertia * rigid->getAngularVelocity()) * fluidAngularViscosity;
}

void NewtonBodySetVelocity(NewtonBody* body, const float* velocity) {
  if (body->IsDynamic() && Finite3(velocity)) body->rigid->setLinearVelocity(Vec(velocity));
}
void NewtonBodySetHeldVelocity(NewtonBody* body, const float* velocity) {
  if (!body->IsDynamic() || !Finite3(velocity)) return;
  body->heldVelocity = Vec(velocity);
  body->holdsVelocity = true;
}
void NewtonBodyGetVelocity(const NewtonBody* body, float* velocity) { Put(body->rigid->getLinearVelocity(), velocity); }
void NewtonBodySetOmega(NewtonBody* body, const float* omega) {
  if (body->IsDynamic() && Finite3(omega)) body->rigid->setAngularVelocity(Vec(omega));
}
void NewtonBodySetHeldOmega(NewtonBody* body, const float* omega) {
  if (!body->IsDynamic() || !Finite3(omega)) return;
  body->heldOmega = Vec(omega);
  body->holdsOmega = true;
}
void NewtonBodyGetOmega(const NewtonBody* body, float* omega) { Put(body->rigid->getAngularVelocity(), omega); }
void NewtonBodyGetForce(const NewtonBody* body, float* force) { Put(body->lastForce, force); }
void NewtonBodyGetTorque(const NewtonBody* body, float* torque) { Put(body->lastTorque, torque); }

// As the solver starts from it: the forces Bullet holds for the substep, over
// the substep's length, on the velocities.
void NewtonBodyGetPointFreeVelocity(const NewtonBody* body, const float* point, float* velocity) {
  const btRigidBody* rigid = body->rigid.get();
  btVector3 linear = rigid->getLinearVelocity(), angular = rigid->getAngularVelocity();
  if (body->IsSimulated()) {
    const float step = body->world->lastTimeStep;
    linear += rigid->getTotalForce() * (rigid->getInvMass() * step);
    angular += rigid->getInvInertiaTensorWorld() * rigid->getTotalTorque() * step;
  }
  const btVector3 at = Finite3(point) ? Vec(point) : rigid->getCenterOfMassPosition();
  Put(linear + angular.cross(at - rigid->getCenterOfMassPosition()), velocity);
}

void NewtonAddBodyImpulse(NewtonBody* body, const float* pointDeltaVeloc, const float* pointPosit) {
  if (!body->IsDynamic() || !Finite3(pointDeltaVeloc) || !Finite3(pointPosit)) return;
  btRigidBody* rigid = body->rigid.get();
  const btVector3 r = Vec(pointPosit) - rigid->getCenterOfMassPosition();
  const btMatrix3x3 cross(0, -r.z(), r.y(), r.z(), 0, -r.x(), -r.y(), r.x(), 0);
  const btScalar invMass = rigid->getInvMass();
  btMatrix3x3 k = cross * rigid->getInvInertiaTensorWorld() * cross;
  k = btMatrix3x3(invMass, 0, 0, 0, invMass, 0, 0, 0, invMass) - k;
  const btVector3 impulse = std::fabs(k.determinant()) > 1e-12f ? k.inverse() * Vec(pointDeltaVeloc)
                                                                 : Vec(pointDeltaVeloc) * body->mass;
  rigid->applyImpulse(impulse, r);
  NewtonWake(body);
}

void NewtonBodySetFreezeTreshold(NewtonBody* body, float freezeSpeedMag2, float freezeOmegaMag2, int framesCount) {
  if (!std::isfinite(freezeSpeedMag2) || !std::isfinite(freezeOmegaMag2)) return;
  body->freezeSpeed2 = freezeSpeedMag2;
  body->freezeOmega2 = freezeOmegaMag2;
  body->freezeFrames = std::max(1, framesCount);
}

void NewtonBodyGetFreezeTreshold(const NewtonBody* body, float* freezeSpeedMag2, float* freezeOmegaMag2,
                                 int* framesCount) {
  *freezeSpeedMag2 = body->freezeSpeed2;
  *freezeOmegaMag2 = body->freezeOmega2;
  *framesCount = body->freezeFrames;
}

void NewtonBodySetAutoFreeze(NewtonBody* body, int state) {
  body->autoFreeze = state != 0;
  // Calm while it could not sleep does not count once it can.
  if (!body->autoFreeze) NewtonRestless(body);
}

int NewtonBodyGetAutoFreeze(const NewtonBody* body) { return body->autoFreeze ? 1 : 0; }

int NewtonBodyGetSleepingState(const NewtonBody* body) { return body->IsSimulated() ? 1 : 0; }

void NewtonWorldFreezeBody(NewtonWorld*, NewtonBody* body) {
  if (!body->IsDynamic()) return;
  body->awake = false;
  NewtonRestless(body);
  NewtonApplySleepState(body);
}

void NewtonWorldUnfreezeBody(NewtonWorld*, NewtonBody* body) {
  if (!body->leftWorld) NewtonWake(body);
}

void NewtonWorldUnfreezeNeighbours(NewtonWorld* world, NewtonBody* body) {
  world->EnterPendingBodies();
  NewtonWakeNeighbours(body);
}

void NewtonBodyForEachPolygonDo(const NewtonBody* body, NewtonCollisionIterator callback) {
  const btTransform placement = NewtonBodyTransform(body) * body->collision->offset;
  std::vector<float> points;
  int faceId = 0;
  for (const std::vector<btVector3>& face : body->collision->faces) {
    points.clear();
    for (const btVector3& p : face) {
      const btVector3 q = placement(p);
      points.insert(points.end(), {q.x(), q.y(), q.z()});
    }
    callback(body, static_cast<int>(face.size()), points.data(), faceId++);
  }
}

// Rows of the rotation, row vectors: rotate about x, then y, then z.
void NewtonSetEulerAngle(const float* angles, float* m) {
  const double sr = std::sin(angles[0]), cr = std::cos(angles[0]);
  const double sp = std::sin(angles[1]), cp = std::cos(angles[1]);
  const double sy = std::sin(angles[2]), cy = std::cos(angles[2]);
  const double values[16] = {cp * cy, cp * sy, -sp, 0,
                             sr * sp * cy - cr * sy, sr * sp * sy + cr * cy, sr * cp, 0,
                             cr * sp * cy + sr * sy, cr * sp * sy - sr * cy, cr * cp, 0,
                             0, 0, 0, 1};
  for (int k = 0; k < 16; ++k) m[k] = static_cast<float>(values[k]);
}

// The cosine of the turn about y is the length of the first row's x and y,
// not the cosine of the arc sine of its z: a row a hair short of unit length
// straight along the y axis (its z 0.99999994) read as a turn 0.02 degrees
// off it, whose other two angles the float's noise then chose (a body turned
// about y by -90 read as 90 -89.98 0, and was put back 108 degrees off).
// Within about 0.02 degrees of that axis, where the elements the two angles
// come from are no larger than that noise, only x - z or x + z is defined:
// z takes it.
void NewtonGetEulerAngle(const float* m, float* angles) {
  const double c = std::hypot(double(m[0]), double(m[1]));
  const double y = std::atan2(-double(m[2]), c);
  double x, z;
  if (c > 3e-4) {
    x = std::atan2(m[6], m[10]);
    z = std::atan2(m[1], m[0]);
  } else {
    x = 0;
    z = std::atan2(-m[4], m[5]);
  }
  angles[0] = static_cast<float>(x);
  angles[1] = static_cast<float>(y);
  angles[2] = static_cast<float>(z);
}
