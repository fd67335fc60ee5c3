// Bodies made from entities, and the four callbacks through which the
// library reports on them during a step.

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "physics/BodyTransform.h"
#include "physics/PhysicalEntity.h"
#include "physics/PhysicsEngine.h"
#include "physics/PhysicsJoint.h"
#include "physics/library/Newton.h"

namespace {

void OffsetMatrix(const CVector3f& centre, float* matrix) {
  for (int i = 0; i < 16; ++i) matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  matrix[12] = centre.x;
  matrix[13] = centre.y;
  matrix[14] = centre.z;
}

bool IsSet(const CVector3f& v) { return v.x != 0 || v.y != 0 || v.z != 0; }

CPhysicalEntity* EntityOf(const NewtonBody* body) { return static_cast<CPhysicalEntity*>(NewtonBodyGetUserData(body)); }

// A collision held while a body is made of it, let go on every way out.
struct ReleaseCollision {
  NewtonWorld* world;
  void operator()(NewtonCollision* collision) const { NewtonReleaseCollision(world, collision); }
};
typedef std::unique_ptr<NewtonCollision, ReleaseCollision> HeldCollision;

}  // namespace

// What a body is made of. The classification is read under the physics
// lock; the mesh (or, for a static body with a cache file, the scene node's
// box) is read from the graphical part without it, under the graphics lock.
struct CPhysicsEngine::BodySource {
  float mass = -1.0f;
  bool isStatic = false;
  int collisionType = 0;
  unsigned int detailLevel = 5;
  bool useCache = true;
  std::string cachePath;
  std::vector<CVector3f> points;
  int count = 0;
  CVector3f size, centre;
  bool boxFromMesh = true;

  bool SameBodyAs(const BodySource& other) const {
    return isStatic == other.isStatic && collisionType == other.collisionType && detailLevel == other.detailLevel;
  }
};

// Under the physics lock: false when the entity gets no body.
bool CPhysicsEngine::ReadBodySource(CPhysicalEntity* entity, BodySource& source) {
  CScopedLock lock(GetPhysicsLock());
  if (!m_world) return false;
  source.mass = entity->m_mass;
  if (std::isnan(source.mass) || source.mass < m_minimumMass) return false;
  source.isStatic = source.mass >= m_maximumMass;
  source.collisionType = entity->m_collisionType;
  source.detailLevel = entity->m_detailLevel;
  return true;
}

namespace {

// A body built anew (at a new scale) goes on as the old one went: with its
// velocity, its turning speed and the thresholds a script gave it.
void CarryMotion(const NewtonBody* old, NewtonBody* body) {
  float velocity[3], omega[3], speed2, omega2;
  int frames;
  NewtonBodyGetVelocity(old, velocity);
  NewtonBodyGetOmega(old, omega);
  NewtonBodySetVelocity(body, velocity);
  NewtonBodySetOmega(body, omega);
  NewtonBodyGetFreezeTreshold(old, &speed2, &omega2, &frames);
  // Frames 0: the library's default time, which the setter cannot give.
  if (frames != 0) NewtonBodySetFreezeTreshold(body, speed2, omega2, frames);
}

// Without the physics lock: the graphical part takes the graphics lock.
void ReadGeometry(CPhysicalEntity* entity, const std::string& cachePath, CPhysicsEngine::BodySource& source);

}  // namespace

NewtonCollision* CPhysicsEngine::MakeCollision(const BodySource& source) {
  if (source.isStatic) {
    if (!source.cachePath.empty()) return LoadCollisionCacheFile(source.cachePath);
    HeldCollision held(NewtonCreateTreeCollision(m_world, nullptr), ReleaseCollision{m_world});
    NewtonCollision* tree = held.get();
    NewtonTreeCollisionBeginBuild(tree);
    const std::vector<CVector3f>& faces = source.points;
    for (int i = 0; i < source.count && size_t(i) * 3 + 2 < faces.size(); ++i) {
      const float triangle[9] = {faces[3 * i].x,     faces[3 * i].y,     faces[3 * i].z,
                                 faces[3 * i + 1].x, faces[3 * i + 1].y, faces[3 * i + 1].z,
                                 faces[3 * i + 2].x, faces[3 * i + 2].y, faces[3 * i + 2].z};
      NewtonTreeCollisionAddFace(tree, 3, triangle, 12, 1);
    }
    NewtonTreeCollisionEndBuild(tree, m_optimise ? 1 : 0);
    return held.release();
  }
  float offset[16];
  OffsetMatrix(source.centre, offset);
  const CVector3f& size = source.size;
  switch (source.collisionType) {
    case 1:
      return NewtonCreateSphere(m_world, size.x * 0.5f, size.y * 0.5f, size.z * 0.5f, offset);
    case 2:
      // The vertices are already where the mesh has them: an offset by the
      // box centre would move the hull off the mesh.
      if (source.count > 0 && size_t(source.count) <= source.points.size())
        return NewtonCreateConvexHull(m_world, source.count, &source.points[0].x, sizeof(CVector3f), nullptr);
      return nullptr;
    default:
      return NewtonCreateBox(m_world, size.x, size.y, size.z, offset);
  }
}

void CPhysicsEngine::CreateBody(CPhysicalEntity* entity) {
  if (!entity) return;
  BodySource source;
  // Another thread may change the mass or the collision type while the mesh
  // is read; the source is read again then, a few times at most.
  for (int attempt = 0;; ++attempt) {
    BodySource wanted;
    wanted.useCache = source.useCache;
    if (!ReadBodySource(entity, wanted)) {
      DestroyBody(entity);
      return;
    }
    source = std::move(wanted);
    ReadGeometry(entity, source.isStatic && source.useCache ? FindCollisionCacheFile(entity) : std::string(), source);

    CScopedLock lock(GetPhysicsLock());
    BodySource now;
    const bool wantsBody = ReadBodySource(entity, now);
    if (wantsBody && !now.SameBodyAs(source) && attempt < 3) continue;
    // Without a body its joints go too.
    if (!wantsBody) {
      DestroyBody(entity);
      return;
    }
    // Still changing after a few tries: the body is made as last read.
    if (now.SameBodyAs(source)) source.mass = now.mass;
    NewtonCollision* collision = MakeCollision(source);
    // A cache file that cannot be read: the tree is built from the mesh.
    if (!collision && source.isStatic && !source.cachePath.empty()) {
      source.useCache = false;
      continue;
    }
    if (!collision) {
      DestroyBody(entity);
      return;
    }
    MakeBody(entity, collision, source);
    return;
  }
}

// The new body is made whole beside the old one, with the old one's joints,
// before the old goes: a body that finds no memory for the new body or its
// joints (std::bad_alloc) keeps the old body and joints. The collision is the
// body's from here on, or goes with a failure.
void CPhysicsEngine::MakeBody(CPhysicalEntity* entity, NewtonCollision* collision, const BodySource& source) {
  const HeldCollision held(collision, ReleaseCollision{m_world});
  NewtonBody* const old = entity->m_body;
  NewtonBody* body = NewtonCreateBody(m_world, collision);
  if (!body) return;
  CarriedJoints carried;
  try {
    NewtonBodySetUserData(body, entity);
    if (!source.isStatic) {
      float inertia[3], origin[3];
      NewtonConvexCollisionCalculateInertialMatrix(collision, inertia, origin);
      const float mass = source.mass;
      // The library answers inertia per unit mass.
      NewtonBodySetMassMatrix(body, mass, inertia[0] * mass, inertia[1] * mass, inertia[2] * mass);
      NewtonBodySetCentreOfMass(body, origin);
    }
    NewtonBodySetTransformCallback(body, &CPhysicsEngine::OnBodyTransform);
    NewtonBodySetAutoactiveCallback(body, &CPhysicsEngine::OnBodyActivation);
    NewtonBodySetForceAndTorqueCallback(body, &CPhysicsEngine::OnBodyForceAndTorque);
    // The physics part alone: the material group of its type and the matrix
    // of its place. The other parts are the world's to refresh.
    entity->PlaceBody(body);
    if (old) CarryMotion(old, body);
    if (source.boxFromMesh) {
      const CVector3f p = entity->GetPosition();
      const CVector3f& size = source.size;
      const CVector3f& centre = source.centre;
      ExpandBounds(
          CVector3f(p.x + centre.x - size.x * 0.5f, p.y + centre.y - size.y * 0.5f, p.z + centre.z - size.z * 0.5f),
          CVector3f(p.x + centre.x + size.x * 0.5f, p.y + centre.y + size.y * 0.5f, p.z + centre.z + size.z * 0.5f));
    }
    CarryJoints(old, body, carried);
  } catch (...) {
    for (const auto& joint : carried)
      if (joint.second) NewtonDestroyJoint(m_world, joint.second);
    NewtonBodySetUserData(body, nullptr);
    NewtonDestroyBody(m_world, body);
    throw;
  }
  // Nothing from here on needs memory. A joint that cannot act on the new
  // body goes, as it would with the old one.
  for (const auto& joint : carried)
    if (joint.second)
      joint.first->TakeLibraryJoint(joint.second);
    else
      DestroyJointObject(joint.first);
  DestroyBody(entity);
  entity->m_engine = this;
  entity->m_body = body;
}

namespace {

void ReadGeometry(CPhysicalEntity* entity, const std::string& cachePath, CPhysicsEngine::BodySource& source) {
  source.cachePath = cachePath;
  source.points.clear();
  source.count = 0;
  source.size = source.centre = CVector3f();
  source.boxFromMesh = true;
  if (source.isStatic && !cachePath.empty()) {
    // The scene node's box is already in world coordinates.
    CVector3f minimum(1, 1, 1), maximum(-1, -1, -1);
    entity->GetBoundingBox(minimum, maximum);
    if (minimum.x <= maximum.x && minimum.y <= maximum.y && minimum.z <= maximum.z) {
      const CVector3f p = entity->GetPosition();
      source.size = CVector3f(maximum.x - minimum.x, maximum.y - minimum.y, maximum.z - minimum.z);
      source.centre = CVector3f((maximum.x + minimum.x) * 0.5f - p.x, (maximum.y + minimum.y) * 0.5f - p.y,
                                (maximum.z + minimum.z) * 0.5f - p.z);
    } else {
      source.boxFromMesh = false;
    }
  } else if (source.isStatic) {
    source.count = entity->GetMeshFaces(source.points, source.size, source.centre, 1.0e-6f,
                                        static_cast<int>(source.detailLevel));
  } else {
    source.count = entity->GetMeshVertices(source.points, source.size, source.centre);
  }
}

}  // namespace

// Touches only the entity's physics part: the base destructor calls it when
// the rest of the entity is already gone.
void CPhysicsEngine::DestroyBody(CPhysicalEntity* entity) {
  if (!entity) return;
  CScopedLock lock(GetPhysicsLock());
  NewtonBody* body = entity->m_body;
  if (body && m_world) {
    NewtonBodySetTransformCallback(body, nullptr);
    NewtonBodySetAutoactiveCallback(body, nullptr);
    NewtonBodySetForceAndTorqueCallback(body, nullptr);
    NewtonBodySetUserData(body, nullptr);
    NewtonDestroyBody(m_world, body);
  }
  DropQueuedEvents(entity);
  UnlistMoved(entity);
  entity->m_engine = nullptr;
  entity->m_body = nullptr;
}

// An entity is in a list when it carries the list's number: emptying the
// list starts a new number, so that no entity has to be told.
void CPhysicsEngine::MovedList::Add(CPhysicalEntity* entity, CPhysicalEntity::MovedMark& mark) {
  if (mark.list == number) return;
  mark.list = number;
  mark.slot = entities.size();
  entities.push_back(entity);
}

void CPhysicsEngine::MovedList::Remove(CPhysicalEntity* entity, CPhysicalEntity::MovedMark& mark) {
  if (mark.list == number && mark.slot < entities.size() && entities[mark.slot] == entity)
    entities[mark.slot] = nullptr;
  mark.list = 0;
}

void CPhysicsEngine::MovedList::Clear() {
  entities.clear();
  ++number;
}

void CPhysicsEngine::ListMoved(CPhysicalEntity* entity) { m_movedInStep.Add(entity, entity->m_movedInStep); }

void CPhysicsEngine::HandOverMoved() {
  if (m_movedInStep.entities.empty()) return;
  CScopedLock lock(m_movedLock);
  for (CPhysicalEntity* entity : m_movedInStep.entities)
    if (entity != nullptr) m_toFollow.Add(entity, entity->m_movedToFollow);
  m_movedInStep.Clear();
}

void CPhysicsEngine::UnlistMoved(CPhysicalEntity* entity) {
  m_movedInStep.Remove(entity, entity->m_movedInStep);
  CScopedLock lock(m_movedLock);
  m_toFollow.Remove(entity, entity->m_movedToFollow);
}

std::vector<CPhysicalEntity*> CPhysicsEngine::TakeMovedEntities() {
  std::vector<CPhysicalEntity*> moved;
  {
    CScopedLock lock(m_movedLock);
    moved.swap(m_toFollow.entities);
    m_toFollow.Clear();
  }
  moved.erase(std::remove(moved.begin(), moved.end(), nullptr), moved.end());
  return moved;
}

// The body callbacks run inside the library's update, which the step calls
// with the physics lock held: they take no lock of their own.

void CPhysicsEngine::OnBodyTransform(const NewtonBody* body, const float* matrix) {
  CPhysicalEntity* entity = EntityOf(body);
  if (!entity) return;
  entity->OnBodyTransform(body, CBodyTransform(matrix));
  if (CPhysicsEngine* engine = entity->m_engine.load()) engine->ListMoved(entity);
}

void CPhysicsEngine::OnBodyActivation(const NewtonBody* body, unsigned state) {
  CPhysicalEntity* entity = EntityOf(body);
  if (!entity) return;
  entity->OnAutoActivate(body, state);
  if (CPhysicsEngine* engine = entity->m_engine.load())
    engine->Queue(QueuedEvent{QueuedEvent::kActivated, entity, state != 0, entity->GetId(), std::string()});
}

void CPhysicsEngine::OnBodyLeaveWorld(const NewtonBody* body) {
  CPhysicalEntity* entity = EntityOf(body);
  if (!entity) return;
  if (CPhysicsEngine* engine = entity->m_engine.load())
    engine->Queue(QueuedEvent{QueuedEvent::kLeaveWorld, entity, false, entity->GetId(), std::string()});
}

// Runs in every substep of an update: what the entity asks for one step acts
// over the whole update.
void CPhysicsEngine::OnBodyForceAndTorque(const NewtonBody* constBody) {
  CPhysicalEntity* entity = EntityOf(constBody);
  if (!entity) return;
  NewtonBody* body = const_cast<NewtonBody*>(constBody);
  const CPhysicalEntity::CStepMotion motion = entity->TakeStepMotion(s_updates);
  // The mass the body was made with: a mass stored since waits for the next
  // build, as the shape does.
  float m = 0, inertia[3];
  NewtonBodyGetMassMatrix(body, &m, &inertia[0], &inertia[1], &inertia[2]);
  const CVector3f g = s_gravity;
  CVector3f force = motion.constantForce;
  CVector3f torque = motion.constantTorque;
  if (IsSet(motion.buoyancy)) {
    const float weight[3] = {g.x * m, g.y * m, g.z * m};
    NewtonBodyAddBuoyancyForce(body, motion.buoyancy.x, motion.buoyancy.y, motion.buoyancy.z, weight, nullptr, nullptr);
  }
  if (IsSet(motion.constantVelocity)) {
    const float v[3] = {motion.constantVelocity.x, motion.constantVelocity.y, motion.constantVelocity.z};
    NewtonBodySetHeldVelocity(body, v);
  }
  if (IsSet(motion.constantOmega)) {
    const float w[3] = {motion.constantOmega.x, motion.constantOmega.y, motion.constantOmega.z};
    NewtonBodySetHeldOmega(body, w);
  }
  // A body held at a velocity is not at rest, however slow: it sleeps only
  // when the script lets go of it or freezes it.
  NewtonBodySetAutoFreeze(body, IsSet(motion.constantVelocity) || IsSet(motion.constantOmega) ? 0 : 1);
  // Impulses act in this update only (taken above).
  if (IsSet(motion.impulseForce))
    force = CVector3f(force.x + motion.impulseForce.x, force.y + motion.impulseForce.y, force.z + motion.impulseForce.z);
  if (IsSet(motion.impulseTorque))
    torque = CVector3f(torque.x + motion.impulseTorque.x, torque.y + motion.impulseTorque.y,
                       torque.z + motion.impulseTorque.z);
  const float f[3] = {force.x + g.x * m, force.y + g.y * m, force.z + g.z * m};
  const float t[3] = {torque.x, torque.y, torque.z};
  NewtonBodyAddForce(body, f);
  NewtonBodyAddTorque(body, t);
}
