// The world: creation, stepping with its substeps, sleeping, leaving the
// world box, materials and ray casts.

#include <algorithm>
#include <cmath>

#include "physics/library/NewtonInternal.h"

NewtonWorld::NewtonWorld() : dispatcher(&configuration) {
  dynamics.reset(new NewtonDynamicsWorld(this));
  // Forces come only from the body callbacks.
  dynamics->setGravity(btVector3(0, 0, 0));
  btContactSolverInfo& info = dynamics->getSolverInfo();
  info.m_numIterations = 10;
}

NewtonWorld::~NewtonWorld() = default;

NewtonDynamicsWorld::NewtonDynamicsWorld(NewtonWorld* owner)
    : btDiscreteDynamicsWorld(&owner->dispatcher, &owner->broadphase, &owner->solver, &owner->configuration),
      m_owner(owner) {}

void NewtonDynamicsWorld::solveConstraints(btContactSolverInfo& solverInfo) {
  m_owner->ProcessContacts();
  btDiscreteDynamicsWorld::solveConstraints(solverInfo);
}

void NewtonRethrowPending(NewtonWorld* world) {
  if (!world->pendingError) return;
  std::exception_ptr error = world->pendingError;
  world->pendingError = nullptr;
  std::rethrow_exception(error);
}

const NewtonMaterialPair& NewtonWorld::FindPair(int group0, int group1) const {
  static const NewtonMaterialPair kUnset;
  auto it = pairs.find(std::make_pair(std::min(group0, group1), std::max(group0, group1)));
  return it == pairs.end() ? kUnset : it->second;
}

namespace {

bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

NewtonBody* BodyOf(const btCollisionObject* object) {
  return object ? static_cast<NewtonBody*>(object->getUserPointer()) : nullptr;
}

}  // namespace

// Between collision and solver: every touching pair with an awake body goes
// through its material's callbacks, and each point gets the pair's values.
void NewtonWorld::ProcessContacts() {
  const int count = dispatcher.getNumManifolds();
  for (int i = 0; i < count && !pendingError; ++i) {
    btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
    NewtonBody* body0 = BodyOf(manifold->getBody0());
    NewtonBody* body1 = BodyOf(manifold->getBody1());
    if (!body0 || !body1) continue;
    if (!body0->IsSimulated() && !body1->IsSimulated()) continue;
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
      const btVector3 relative =
          rigid0->getVelocityInLocalPoint(point.getPositionWorldOnA() - rigid0->getCenterOfMassPosition()) -
          rigid1->getVelocityInLocalPoint(point.getPositionWorldOnB() - rigid1->getCenterOfMassPosition());
      const btVector3& normal = point.m_normalWorldOnB;
      const btVector3 sliding = relative - normal * relative.dot(normal);
      point.m_combinedFriction = sliding.length() < kStaticFrictionSpeed ? pair.staticFriction : pair.kineticFriction;
      point.m_combinedRestitution = pair.elasticity;
    }
    if (pair.end) NewtonGuarded(this, [&] { pair.end(&material); });
  }
}

void NewtonApplySleepState(NewtonBody* body) {
  btRigidBody* rigid = body->rigid.get();
  if (!body->IsDynamic()) return;
  if (body->leftWorld) {
    rigid->forceActivationState(DISABLE_SIMULATION);
  } else if (body->awake) {
    rigid->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    rigid->forceActivationState(ISLAND_SLEEPING);
    rigid->setLinearVelocity(btVector3(0, 0, 0));
    rigid->setAngularVelocity(btVector3(0, 0, 0));
  }
}

namespace {

void ReportActivations(NewtonWorld* world) {
  for (size_t i = 0; i < world->bodies.size(); ++i) {
    NewtonBody* body = world->bodies[i];
    if (!body->IsDynamic()) continue;
    const int state = body->IsSimulated() ? 1 : 0;
    if (state == body->reportedState) continue;
    body->reportedState = state;
    if (body->activationCallback) body->activationCallback(body, static_cast<unsigned>(state));
  }
}

void ApplyForces(NewtonWorld* world) {
  for (size_t i = 0; i < world->bodies.size(); ++i) {
    NewtonBody* body = world->bodies[i];
    if (!body->IsSimulated()) continue;
    body->force.setZero();
    body->torque.setZero();
    if (body->forceCallback) body->forceCallback(body);
    btRigidBody* rigid = body->rigid.get();
    rigid->clearForces();
    if (Finite(body->force)) rigid->applyCentralForce(body->force);
    if (Finite(body->torque)) rigid->applyTorque(body->torque);
    body->velocityBefore = rigid->getLinearVelocity();
    body->lastForce = body->force;
    body->lastTorque = body->torque;
  }
}

// Bullet wakes a sleeping body whose island holds an awake one.
void CollectWokenBodies(NewtonWorld* world) {
  for (NewtonBody* body : world->bodies) {
    if (!body->IsDynamic() || body->awake || body->leftWorld) continue;
    const int state = body->rigid->getActivationState();
    if (state == ACTIVE_TAG || state == WANTS_DEACTIVATION) {
      body->awake = true;
      body->calmFrames = 0;
      NewtonApplySleepState(body);
    }
  }
}

void CallTransforms(NewtonWorld* world) {
  float matrix[16];
  for (size_t i = 0; i < world->bodies.size(); ++i) {
    NewtonBody* body = world->bodies[i];
    if (!body->IsSimulated() || !body->transformCallback) continue;
    NewtonTransformToMatrix(NewtonBodyTransform(body), matrix);
    body->transformCallback(body, matrix);
  }
}

bool OverlapsWorld(const NewtonWorld* world, const NewtonBody* body) {
  btVector3 minimum, maximum;
  body->rigid->getAabb(minimum, maximum);
  for (int axis = 0; axis < 3; ++axis)
    if (maximum[axis] < world->worldMin[axis] || minimum[axis] > world->worldMax[axis]) return false;
  return true;
}

void CheckLeaveWorld(NewtonWorld* world) {
  for (size_t i = 0; i < world->bodies.size(); ++i) {
    NewtonBody* body = world->bodies[i];
    if (!body->IsSimulated() || OverlapsWorld(world, body)) continue;
    body->leftWorld = true;
    NewtonApplySleepState(body);
    if (world->leaveWorld) world->leaveWorld(body);
  }
}

void UpdateSleeping(NewtonWorld* world, float step) {
  // Island tags are indices below the number of collision objects: whether
  // every body of each island may sleep.
  std::vector<char>& islands = world->islandsMaySleep;
  islands.assign(static_cast<size_t>(world->dynamics->getNumCollisionObjects()), 1);
  auto inIsland = [&](const btRigidBody* rigid) {
    const int tag = rigid->getIslandTag();
    return tag >= 0 && size_t(tag) < islands.size();
  };
  bool any = false;
  for (NewtonBody* body : world->bodies) {
    if (!body->IsSimulated()) continue;
    const btRigidBody* rigid = body->rigid.get();
    // A body at the top of its flight is slow but not at rest.
    const btVector3 acceleration = (rigid->getLinearVelocity() - body->velocityBefore) / step;
    const bool calm = rigid->getLinearVelocity().length2() < body->freezeSpeed2 &&
                      rigid->getAngularVelocity().length2() < body->freezeOmega2 &&
                      acceleration.length2() < body->freezeSpeed2 * kFreezeAcceleration2;
    body->calmFrames = calm ? body->calmFrames + 1 : 0;
    const bool maySleep = body->calmFrames >= body->freezeFrames;
    // A body without an island of its own sleeps by itself.
    if (!inIsland(rigid)) {
      if (maySleep) {
        body->awake = false;
        body->calmFrames = 0;
        NewtonApplySleepState(body);
      }
      continue;
    }
    char& all = islands[rigid->getIslandTag()];
    all = all && maySleep;
    any = any || maySleep;
  }
  if (!any) return;
  for (NewtonBody* body : world->bodies) {
    if (!body->IsSimulated() || !inIsland(body->rigid.get()) || !islands[body->rigid->getIslandTag()]) continue;
    body->awake = false;
    body->calmFrames = 0;
    NewtonApplySleepState(body);
  }
}

}  // namespace

NewtonWorld* NewtonCreate(void*, void*) { return new NewtonWorld; }

void NewtonDestroy(NewtonWorld* world) {
  if (!world) return;
  NewtonDestroyJointsOf(world, nullptr);
  while (!world->bodies.empty()) NewtonDestroyBody(world, world->bodies.back());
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
  for (NewtonBody* body : world->bodies) {
    if (!body->leftWorld || !OverlapsWorld(world, body)) continue;
    body->leftWorld = false;
    body->awake = true;
    body->calmFrames = 0;
    NewtonApplySleepState(body);
  }
}

void NewtonSetBodyLeaveWorldEvent(NewtonWorld* world, NewtonBodyLeaveWorld callback) { world->leaveWorld = callback; }

float NewtonGetTimeStep(const NewtonWorld* world) { return world->lastTimeStep; }

void NewtonUpdate(NewtonWorld* world, float timestep) {
  if (!std::isfinite(timestep) || timestep <= 0.0f) return;
  int substeps = 1;
  const float frames = timestep * world->minimumFrameRate;
  if (frames > 1.0f) substeps = std::min(kMaxSubsteps, static_cast<int>(std::ceil(frames)));
  const float step = timestep / static_cast<float>(substeps);
  world->lastTimeStep = step;
  ReportActivations(world);
  for (int s = 0; s < substeps; ++s) {
    ApplyForces(world);
    world->dynamics->stepSimulation(step, 0, step);
    NewtonRethrowPending(world);
    CollectWokenBodies(world);
    CallTransforms(world);
    CheckLeaveWorld(world);
    UpdateSleeping(world, step);
    ReportActivations(world);
  }
}

void NewtonWorldForEachBodyDo(NewtonWorld* world, NewtonBodyIterator callback) {
  const std::vector<NewtonBody*> bodies = world->bodies;
  for (NewtonBody* body : bodies) callback(body);
}

// --- materials ---------------------------------------------------------------

int NewtonMaterialGetDefaultGroupID(const NewtonWorld*) { return 0; }

int NewtonMaterialCreateGroupID(NewtonWorld* world) { return world->nextGroupId++; }

void NewtonMaterialDestroyAllGroupID(NewtonWorld* world) {
  world->pairs.clear();
  world->nextGroupId = 1;
}

namespace {
NewtonMaterialPair& PairOf(NewtonWorld* world, int id0, int id1) {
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
  RayCallback callback(world, from, to, filter, userData, prefilter);
  world->dynamics->rayTest(from, to, callback);
  NewtonRethrowPending(world);
}
