// Bodies made from entities, and the four callbacks through which the
// library reports on them during a step.

#include <cmath>
#include <vector>

#include "physics/PhysicalEntity.h"
#include "physics/PhysicsEngine.h"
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

}  // namespace

void CPhysicsEngine::CreateBody(CPhysicalEntity* entity) {
  if (!entity) return;
  CScopedLock lock(GetPhysicsLock());
  DestroyBody(entity);
  if (!m_world) return;
  const float mass = entity->GetMass();
  if (std::isnan(mass) || mass < m_minimumMass) return;
  const bool isStatic = mass >= m_maximumMass;

  NewtonCollision* collision = nullptr;
  CVector3f size, centre;
  bool boxFromMesh = true;
  if (isStatic) {
    collision = LoadCollisionCache(entity);
    if (collision) {
      // The scene node's box is already in world coordinates.
      CVector3f minimum(1, 1, 1), maximum(-1, -1, -1);
      entity->GetBoundingBox(minimum, maximum);
      if (minimum.x <= maximum.x && minimum.y <= maximum.y && minimum.z <= maximum.z) {
        const CVector3f p = entity->GetPosition();
        size = CVector3f(maximum.x - minimum.x, maximum.y - minimum.y, maximum.z - minimum.z);
        centre = CVector3f((maximum.x + minimum.x) * 0.5f - p.x, (maximum.y + minimum.y) * 0.5f - p.y,
                           (maximum.z + minimum.z) * 0.5f - p.z);
      } else {
        boxFromMesh = false;
      }
    } else {
      std::vector<CVector3f> faces;
      const int count = entity->GetMeshFaces(faces, size, centre, 1.0e-6f, static_cast<int>(entity->GetPhysicsDetailLevel()));
      collision = NewtonCreateTreeCollision(m_world, nullptr);
      NewtonTreeCollisionBeginBuild(collision);
      for (int i = 0; i < count && size_t(i) * 3 + 2 < faces.size(); ++i) {
        const float triangle[9] = {faces[3 * i].x,     faces[3 * i].y,     faces[3 * i].z,
                                   faces[3 * i + 1].x, faces[3 * i + 1].y, faces[3 * i + 1].z,
                                   faces[3 * i + 2].x, faces[3 * i + 2].y, faces[3 * i + 2].z};
        NewtonTreeCollisionAddFace(collision, 3, triangle, 12, 1);
      }
      NewtonTreeCollisionEndBuild(collision, m_optimise ? 1 : 0);
    }
  } else {
    std::vector<CVector3f> vertices;
    const int count = entity->GetMeshVertices(vertices, size, centre);
    float offset[16];
    OffsetMatrix(centre, offset);
    switch (entity->GetCollisionType()) {
      case 1:
        collision = NewtonCreateSphere(m_world, size.x * 0.5f, size.y * 0.5f, size.z * 0.5f, offset);
        break;
      case 2:
        // The vertices are already where the mesh has them: an offset by the
        // box centre would move the hull off the mesh.
        if (count > 0 && size_t(count) <= vertices.size())
          collision = NewtonCreateConvexHull(m_world, count, &vertices[0].x, sizeof(CVector3f), nullptr);
        break;
      default:
        collision = NewtonCreateBox(m_world, size.x, size.y, size.z, offset);
        break;
    }
  }
  if (!collision) return;

  NewtonBody* body = NewtonCreateBody(m_world, collision);
  if (body && !isStatic) {
    float inertia[3], origin[3];
    NewtonConvexCollisionCalculateInertialMatrix(collision, inertia, origin);
    // The library answers inertia per unit mass.
    NewtonBodySetMassMatrix(body, mass, inertia[0] * mass, inertia[1] * mass, inertia[2] * mass);
    NewtonBodySetCentreOfMass(body, origin);
  }
  NewtonReleaseCollision(m_world, collision);
  if (!body) return;
  entity->SetEngine(this);
  entity->SetBody(body);
  NewtonBodySetUserData(body, entity);
  NewtonBodySetTransformCallback(body, &CPhysicsEngine::OnBodyTransform);
  NewtonBodySetAutoactiveCallback(body, &CPhysicsEngine::OnBodyActivation);
  NewtonBodySetForceAndTorqueCallback(body, &CPhysicsEngine::OnBodyForceAndTorque);
  entity->Refresh();

  if (boxFromMesh) {
    const CVector3f p = entity->GetPosition();
    ExpandBounds(CVector3f(p.x + centre.x - size.x * 0.5f, p.y + centre.y - size.y * 0.5f, p.z + centre.z - size.z * 0.5f),
                 CVector3f(p.x + centre.x + size.x * 0.5f, p.y + centre.y + size.y * 0.5f, p.z + centre.z + size.z * 0.5f));
  }
}

// Touches only the entity's physics part: the base destructor calls it when
// the rest of the entity is already gone.
void CPhysicsEngine::DestroyBody(CPhysicalEntity* entity) {
  if (!entity) return;
  CScopedLock lock(GetPhysicsLock());
  NewtonBody* body = entity->GetBody();
  if (body && m_world) {
    NewtonBodySetTransformCallback(body, nullptr);
    NewtonBodySetAutoactiveCallback(body, nullptr);
    NewtonBodySetForceAndTorqueCallback(body, nullptr);
    NewtonBodySetUserData(body, nullptr);
    NewtonDestroyBody(m_world, body);
  }
  DropQueuedEvents(entity);
  entity->SetEngine(nullptr);
  entity->SetBody(nullptr);
}

void CPhysicsEngine::OnBodyTransform(const NewtonBody* body, const float* matrix) {
  CScopedLock lock(GetPhysicsLock());
  CPhysicalEntity* entity = EntityOf(body);
  if (!entity) return;
  float angles[3];
  NewtonGetEulerAngle(matrix, angles);
  const CVector3f rotation(angles[0] * 57.29578f, angles[1] * 57.29578f, angles[2] * 57.29578f);
  const CVector3f position(matrix[12], matrix[13], matrix[14]);
  const CVector3f diagonal(matrix[0], matrix[5], matrix[10]);
  entity->OnBodyTransform(body, position, rotation, diagonal);
}

void CPhysicsEngine::OnBodyActivation(const NewtonBody* body, unsigned state) {
  CScopedLock lock(GetPhysicsLock());
  CPhysicalEntity* entity = EntityOf(body);
  if (!entity) return;
  entity->OnAutoActivate(body, state);
  if (CPhysicsEngine* engine = entity->GetEngine())
    engine->Queue(QueuedEvent{QueuedEvent::kActivated, entity, state != 0, std::string(), std::string()});
}

void CPhysicsEngine::OnBodyLeaveWorld(const NewtonBody* body) {
  CScopedLock lock(GetPhysicsLock());
  CPhysicalEntity* entity = EntityOf(body);
  if (!entity) return;
  if (CPhysicsEngine* engine = entity->GetEngine())
    engine->Queue(QueuedEvent{QueuedEvent::kLeaveWorld, entity, false, std::string(), std::string()});
}

void CPhysicsEngine::OnBodyForceAndTorque(const NewtonBody* constBody) {
  CScopedLock lock(GetPhysicsLock());
  CPhysicalEntity* entity = EntityOf(constBody);
  if (!entity) return;
  NewtonBody* body = const_cast<NewtonBody*>(constBody);
  const CPhysicalEntity::CStepMotion motion = entity->TakeStepMotion();
  const float m = motion.mass;
  const CVector3f g = s_gravity;
  CVector3f force = motion.constantForce;
  CVector3f torque = motion.constantTorque;
  if (IsSet(motion.buoyancy)) {
    const float weight[3] = {g.x * m, g.y * m, g.z * m};
    NewtonBodyAddBuoyancyForce(body, motion.buoyancy.x, motion.buoyancy.y, motion.buoyancy.z, weight, nullptr, nullptr);
  }
  if (IsSet(motion.constantVelocity)) {
    const float v[3] = {motion.constantVelocity.x, motion.constantVelocity.y, motion.constantVelocity.z};
    NewtonBodySetVelocity(body, v);
  }
  if (IsSet(motion.constantOmega)) {
    const float w[3] = {motion.constantOmega.x, motion.constantOmega.y, motion.constantOmega.z};
    NewtonBodySetOmega(body, w);
  }
  // Impulses act in this step only (taken above).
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
