/*
 * Keeps the physical side of an entity: its stored parameters, its link to a library body and
 * engine, and the contacts it is monitoring. Setters store values under the physics lock and, for
 * motion values, wake the body; TakeStepMotion later hands those values out for a step. For a
 * monitored entity, OnContact marks who is touching, and the handlers before and after a physics
 * update turn changes in those marks into enter and exit events queued with the engine. The
 * physics lock is taken again by methods already holding it, so it must allow the same thread to
 * enter more than once.
 */
#include "physics/PhysicalEntity.h"

#include <cmath>

#include "core/Matrix4.h"
#include "core/archive/Archive.h"
#include "core/Q47Error.h"
#include "physics/PhysicsEngine.h"
#include "physics/library/Newton.h"

namespace {

CVector3f FromArray(const float* v) { return CVector3f(v[0], v[1], v[2]); }

}  // namespace

CPhysicalEntity::CPhysicalEntity() = default;

CPhysicalEntity::CPhysicalEntity(const CPhysicalEntity& other)
    : CEventListener<CPrePhysicsUpdateEvent>(other), CEventListener<CPostPhysicsUpdateEvent>(other) {
  // Goes through SetCollidable rather than copying the flag, so that a copy which is not
  // collidable is counted in s_notCollidable.
  SetCollidable(other.m_collidable.load());
  CopyValues(other);
}

CPhysicalEntity& CPhysicalEntity::operator=(const CPhysicalEntity& other) {
  // Self-assignment has to do nothing: CopyValues would destroy the entity's own body and clear
  // its contacts.
  if (this != &other) CopyValues(other);
  return *this;
}

void CPhysicalEntity::CopyValues(const CPhysicalEntity& other) {
  CScopedLock lock(GetPhysicsLock());
  m_mass = other.m_mass;
  m_collisionType = other.m_collisionType;
  m_physicsType.m_value = other.m_physicsType.m_value;
  m_detailLevel = other.m_detailLevel;
  m_constantVelocity = other.m_constantVelocity;
  m_constantOmega = other.m_constantOmega;
  m_impulseForce = other.m_impulseForce;
  m_impulseTorque = other.m_impulseTorque;
  m_constantForce = other.m_constantForce;
  m_buoyancy = other.m_buoyancy;
  m_constantTorque = other.m_constantTorque;
  ClearContacts();
  // A copy has no body of its own; if this entity had one it stays with the
  // engine until destroyed there.
  if (m_engine && m_body) m_engine.load()->DestroyBody(this);
  // Monitoring is not inherited: the copy starts with no contacts, no subscription and no share in
  // s_monitoring. The engine and body pointers are cleared last, because destroying the body above
  // still needs them.
  SetMonitoring(false);
  SubscribeStepEvents(false);
  m_engine = nullptr;
  m_body = nullptr;
}

CPhysicalEntity::~CPhysicalEntity() {
  // Once the body and events are gone, setting the flag back to collidable takes this entity out
  // of s_notCollidable if it was counted there.
  DetachFromSteps();
  SetCollidable(true);
}

void CPhysicalEntity::DetachFromSteps() {
  CEventListener<CPrePhysicsUpdateEvent>::Detach();
  CEventListener<CPostPhysicsUpdateEvent>::Detach();
  CScopedLock lock(GetPhysicsLock());
  if (m_engine && m_body) m_engine.load()->DestroyBody(this);
  // Collisions are queued with a pointer to this entity, so they must be dropped before it goes
  // away.
  if (CPhysicsEngine* engine = FindPhysicsEngineInstance()) engine->DropQueuedEvents(this);
  ClearContacts();
  SetMonitoring(false);
}

// Totals over all entities, changed only when an entity's own flag really changes, so that each
// entity adds at most one to either.
std::atomic<int> CPhysicalEntity::s_monitoring{0};
std::atomic<int> CPhysicalEntity::s_notCollidable{0};

void CPhysicalEntity::SetMonitoring(bool on) {
  // Switching on twice must count once, or the later switch off would leave the total too high.
  if (m_monitoring == on) return;
  m_monitoring = on;
  s_monitoring += on ? 1 : -1;
}

// --- readings -------------------------------------------------------------------

CVector3f CPhysicalEntity::GetForce() {
  CScopedLock lock(GetPhysicsLock());
  // Without a body the zeros stay, so the reading is a zero vector; the torque and velocity
  // readings work the same way.
  float v[3] = {0, 0, 0};
  if (m_body) NewtonBodyGetForce(m_body, v);
  return FromArray(v);
}

CVector3f CPhysicalEntity::GetTorque() {
  CScopedLock lock(GetPhysicsLock());
  float v[3] = {0, 0, 0};
  if (m_body) NewtonBodyGetTorque(m_body, v);
  return FromArray(v);
}

CVector3f CPhysicalEntity::GetVelocity() {
  CScopedLock lock(GetPhysicsLock());
  float v[3] = {0, 0, 0};
  if (m_body) NewtonBodyGetVelocity(m_body, v);
  return FromArray(v);
}

float CPhysicalEntity::GetSpeed() {
  const CVector3f v = GetVelocity();
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float CPhysicalEntity::GetSpeedInDirection(const CVector3f& d) {
  const CVector3f v = GetVelocity();
  // A plain dot product, so the direction must be of unit length to give a speed: velocity (3, 0,
  // 4) along (0, 0, 1) gives 4, but along (0, 0, 2) gives 8.
  return v.x * d.x + v.y * d.y + v.z * d.z;
}

// --- state -----------------------------------------------------------------------

void CPhysicalEntity::Clear() {
  CScopedLock lock(GetPhysicsLock());
  m_mass = -1.0f;
  m_collisionType = 0;
  m_detailLevel = 5;
  m_physicsType.m_value.clear();
  ClearContacts();
  // Refuses before the pointers are cleared, so a live body keeps its link to the engine that has
  // to destroy it.
  if (m_engine && m_body) throw CQ47Error("[CPhysicalEntity::Clear] newtonBody cannot be released.", true);
  m_engine = nullptr;
  m_body = nullptr;
}

bool CPhysicalEntity::Refresh() {
  CScopedLock lock(GetPhysicsLock());
  if (m_body) PlaceBody(m_body);
  return true;
}

void CPhysicalEntity::PlaceBody(NewtonBody* body) {
  // A type name that is not registered leaves the body in the material group it already has.
  if (CPhysicsEngine::TypeExists(m_physicsType.m_value))
    NewtonBodySetMaterialGroupID(body, CPhysicsEngine::GetTypeGroupId(m_physicsType.m_value));
  // The mesh the shape was built from is already scaled: the matrix carries
  // only rotation and translation.
  const CMatrix4f matrix = TransformationMatrix(GetPosition(), GetRotation(), CVector3f(1, 1, 1));
  NewtonBodySetMatrix(body, matrix.m);
}

void CPhysicalEntity::SetEngine(CPhysicsEngine* engine) {
  CScopedLock lock(GetPhysicsLock());
  m_engine = engine;
}

// Reads the atomic pointer without the lock, so another thread may change it right after.
CPhysicsEngine* CPhysicalEntity::GetEngine() { return m_engine.load(); }

NewtonBody* CPhysicalEntity::GetBody() {
  CScopedLock lock(GetPhysicsLock());
  return m_body;
}

void CPhysicalEntity::SetBody(NewtonBody* body) {
  CScopedLock lock(GetPhysicsLock());
  m_body = body;
}

// The engine reads the mesh under the graphics lock before it takes the
// physics lock: nothing of this may be held while it does.
void CPhysicalEntity::RecreateBody() {
  if (CPhysicsEngine* engine = m_engine.load()) engine->CreateBody(this);
}

void CPhysicalEntity::SetMass(float mass) {
  // A mass that is infinite or not a number is ignored and the old one stays. Negative values
  // pass; Clear itself stores -1.
  if (!std::isfinite(mass)) return;
  CScopedLock lock(GetPhysicsLock());
  m_mass = mass;
}

float CPhysicalEntity::GetMass() {
  CScopedLock lock(GetPhysicsLock());
  return m_mass;
}

void CPhysicalEntity::SetCollisionType(int type) {
  CScopedLock lock(GetPhysicsLock());
  // Only stored, like the mass and the detail level: a body that already exists is not touched
  // here.
  m_collisionType = type;
}

int CPhysicalEntity::GetCollisionType() {
  CScopedLock lock(GetPhysicsLock());
  return m_collisionType;
}

void CPhysicalEntity::SetPhysicsDetailLevel(unsigned int level) {
  CScopedLock lock(GetPhysicsLock());
  m_detailLevel = level;
}

unsigned int CPhysicalEntity::GetPhysicsDetailLevel() {
  CScopedLock lock(GetPhysicsLock());
  return m_detailLevel;
}

void CPhysicalEntity::SetCollidable(bool collidable) {
  // The exchange tests and sets in one step, so two threads setting the same value change the
  // total once.
  if (m_collidable.exchange(collidable) == collidable) return;
  s_notCollidable += collidable ? -1 : 1;
  // A part without a body (one being built, constructed or destroyed) takes
  // no lock: what its new body meets wakes as the body enters the world.
  if (!m_engine.load()) return;
  CScopedLock lock(GetPhysicsLock());
  // Engine and body are looked at again under the lock, since they may have changed after the
  // check above.
  NewtonWorld* world = m_body && m_engine ? m_engine.load()->GetWorld() : nullptr;
  if (!world) return;
  // A sleeping body is not simulated until something wakes it, so this body and its neighbours are
  // woken to meet the new setting.
  NewtonWorldUnfreezeBody(world, m_body);
  NewtonWorldUnfreezeNeighbours(world, m_body);
}

bool CPhysicalEntity::IsCollidable() { return m_collidable; }

void CPhysicalEntity::SetPhysicsType(const std::string& name) {
  CScopedLock lock(GetPhysicsLock());
  m_physicsType.m_value = name;
  // Moves an existing body to the group of the new type; it also puts the body back at the
  // entity's position and rotation.
  Refresh();
}

std::string CPhysicalEntity::GetPhysicsType() {
  CScopedLock lock(GetPhysicsLock());
  return m_physicsType.m_value;
}

// --- motion parameters ----------------------------------------------------------

void CPhysicalEntity::StoreVector(CVector3f& field, const CVector3f& value, bool add) {
  if (!IsFinite(value)) return;
  {
    CScopedLock lock(GetPhysicsLock());
    const CVector3f result = add ? CVector3f(field.x + value.x, field.y + value.y, field.z + value.z) : value;
    // Two finite values can still add up to infinity, as 3e38 + 3e38 does in a float; the old
    // value then stays and the body is not woken.
    if (!IsFinite(result)) return;
    field = result;
  }
  // A sleeping body would not act on the new value.
  Activate();
}

// Each use defines a Set that replaces the field, an Add that sums onto it and a Get that reads it
// under the lock.
#define Q47_MOTION_PARAMETER(Name, field)                                            \
  void CPhysicalEntity::Set##Name(const CVector3f& v) { StoreVector(field, v, false); } \
  void CPhysicalEntity::Add##Name(const CVector3f& v) { StoreVector(field, v, true); }  \
  CVector3f CPhysicalEntity::Get##Name() {                                          \
    CScopedLock lock(GetPhysicsLock());                                             \
    return field;                                                                   \
  }

Q47_MOTION_PARAMETER(ConstantVelocity, m_constantVelocity)
Q47_MOTION_PARAMETER(ConstantOmega, m_constantOmega)
Q47_MOTION_PARAMETER(ImpulseForce, m_impulseForce)
Q47_MOTION_PARAMETER(ImpulseTorque, m_impulseTorque)
Q47_MOTION_PARAMETER(ConstantForce, m_constantForce)
Q47_MOTION_PARAMETER(ConstantTorque, m_constantTorque)
#undef Q47_MOTION_PARAMETER

void CPhysicalEntity::SetBuoyancyParams(const CVector3f& params) { StoreVector(m_buoyancy, params, false); }

CVector3f CPhysicalEntity::GetBuoyancyParams() {
  CScopedLock lock(GetPhysicsLock());
  return m_buoyancy;
}

// Gives every step of one update the same impulses, and each impulse to one update only. An
// impulse force of (0, 10, 0) is moved out of the pending field by the first call for update 7,
// returned again by further calls for 7, and is zero for update 8; one added midway through 7
// waits for 8. Constant values are returned as they stand. No lock is taken here, so the caller
// must hold the physics lock.
CPhysicalEntity::CStepMotion CPhysicalEntity::TakeStepMotion(uint64_t update) {
  if (m_impulseUpdate != update) {
    m_impulseUpdate = update;
    m_updateImpulseForce = m_impulseForce;
    m_updateImpulseTorque = m_impulseTorque;
    m_impulseForce = m_impulseTorque = CVector3f();
  }
  return CStepMotion{m_constantVelocity, m_constantOmega, m_updateImpulseForce, m_updateImpulseTorque,
                     m_constantForce,    m_buoyancy,      m_constantTorque};
}

// --- body operations -------------------------------------------------------------

void CPhysicalEntity::Activate() {
  CScopedLock lock(GetPhysicsLock());
  if (m_body && m_engine && m_engine.load()->GetWorld()) NewtonWorldUnfreezeBody(m_engine.load()->GetWorld(), m_body);
}

void CPhysicalEntity::Deactivate() {
  CScopedLock lock(GetPhysicsLock());
  if (m_body && m_engine && m_engine.load()->GetWorld()) NewtonWorldFreezeBody(m_engine.load()->GetWorld(), m_body);
}

bool CPhysicalEntity::IsActive() {
  CScopedLock lock(GetPhysicsLock());
  // Non-zero means awake, as in OnAutoActivate; an entity without a body is never active.
  return m_body && NewtonBodyGetSleepingState(m_body) != 0;
}

void CPhysicalEntity::SetThresholds(float speed, float angularSpeed, int frames) {
  CScopedLock lock(GetPhysicsLock());
  // The library compares squared speeds, so a threshold of 0.1 is passed as 0.01.
  if (m_body) NewtonBodySetFreezeTreshold(m_body, speed * speed, angularSpeed * angularSpeed, frames);
}

void CPhysicalEntity::AddImpulseAtOffset(const CVector3f& velocityChange, const CVector3f& offset) {
  if (!IsFinite(velocityChange) || !IsFinite(offset)) return;
  CScopedLock lock(GetPhysicsLock());
  if (!m_body) return;
  const CVector3f p = GetPosition();
  const float dv[3] = {velocityChange.x, velocityChange.y, velocityChange.z};
  // The offset is along the world axes and is not turned with the entity: at position (10, 0, 0),
  // an offset of (0, 2, 0) gives the point (10, 2, 0) whatever the rotation.
  const float point[3] = {p.x + offset.x, p.y + offset.y, p.z + offset.z};
  NewtonAddBodyImpulse(m_body, dv, point);
}

void CPhysicalEntity::StopMotion() {
  {
    CScopedLock lock(GetPhysicsLock());
    if (m_body) {
      const float zero[3] = {0, 0, 0};
      NewtonBodySetVelocity(m_body, zero);
      NewtonBodySetOmega(m_body, zero);
    }
    // The stored values go as well as the velocities, since TakeStepMotion would hand them to the
    // next step and set the body moving again.
    m_impulseForce = m_impulseTorque = m_constantForce = m_buoyancy = m_constantTorque = m_constantVelocity =
        m_constantOmega = CVector3f();
  }
  Activate();
}

bool CPhysicalEntity::SaveCollisionCache(const std::string& folder) {
  CScopedLock lock(GetPhysicsLock());
  return m_engine ? m_engine.load()->SaveCollisionCache(this, folder) : false;
}

std::string CPhysicalEntity::FindCollisionCache() {
  CScopedLock lock(GetPhysicsLock());
  return m_engine ? m_engine.load()->FindCollisionCache(this) : std::string();
}

// --- collision monitoring --------------------------------------------------------

bool CPhysicalEntity::MonitorCollisions(bool on) {
  CScopedLock lock(GetPhysicsLock());
  SetMonitoring(on);
  // The subscription can lapse while the flag stays on: OnAutoActivate drops it when the body
  // falls asleep and renews it on waking.
  SubscribeStepEvents(on);
  return true;
}

bool CPhysicalEntity::IsMonitoringCollisions() {
  CScopedLock lock(GetPhysicsLock());
  return m_monitoring;
}

std::vector<std::string> CPhysicalEntity::GetContactIds() {
  CScopedLock lock(GetPhysicsLock());
  std::vector<std::string> ids;
  // Between the two step handlers this includes contacts marked untouched, which leave the list
  // only after the step.
  for (const Contact& contact : m_contacts) ids.push_back(contact.otherId);
  return ids;
}

void CPhysicalEntity::SubscribeStepEvents(bool on) {
  if (on) {
    CEventPublisher<CPrePhysicsUpdateEvent>::Add(this, 0);
    CEventPublisher<CPostPhysicsUpdateEvent>::Add(this, 0);
  } else {
    CEventPublisher<CPrePhysicsUpdateEvent>::Remove(this);
    CEventPublisher<CPostPhysicsUpdateEvent>::Remove(this);
  }
}

void CPhysicalEntity::ClearContacts() {
  // The slots are indexes into the list, so the two must always be cleared together.
  m_contacts.clear();
  m_contactSlots.clear();
}

// Contacts are told apart by the other entity's id, so many contact points with one entity make
// one entry. A first touch is kNew and survives the end of that step; the next pre-step handler
// queues its enter event and marks it kUntouched. A touch in that step makes it kTouching; without
// one, the post-step handler queues the exit.
void CPhysicalEntity::OnContact(const void*, CPhysicalEntity* other) {
  if (!m_monitoring || !other) return;
  std::string id = other->GetId();
  const auto found = m_contactSlots.find(id);
  if (found != m_contactSlots.end()) {
    Contact& contact = m_contacts[found->second];
    // A new contact has to stay new when touched again, or its enter event would never be queued.
    if (contact.state != kNew) contact.state = kTouching;
    return;
  }
  // The size before the push is the index the new contact will have, and the id is copied into the
  // map before it is moved into the list.
  m_contactSlots.emplace(id, m_contacts.size());
  m_contacts.push_back(Contact{std::move(id), kNew});
}

void CPhysicalEntity::OnAutoActivate(const NewtonBody*, unsigned state) {
  CScopedLock lock(GetPhysicsLock());
  if (!m_monitoring) return;
  SubscribeStepEvents(state != 0);
  // The subscription has just been dropped, so the post-step handler is run directly to end the
  // contacts already marked untouched.
  if (state == 0) OnEvent(CPostPhysicsUpdateEvent());
}

bool CPhysicalEntity::OnEvent(const CPrePhysicsUpdateEvent&) {
  CScopedLock lock(GetPhysicsLock());
  for (Contact& contact : m_contacts) {
    if (contact.state == kNew) PublishCollisionEnter(contact.otherId);
    // Every contact must be confirmed again by OnContact during the step, or it ends after it.
    contact.state = kUntouched;
  }
  return true;
}

// The contacts that go leave the list in one pass, the others keeping their
// order.
bool CPhysicalEntity::OnEvent(const CPostPhysicsUpdateEvent&) {
  CScopedLock lock(GetPhysicsLock());
  // The next free place in the list. With A, B and C where B is untouched, A stays at 0, B's exit
  // is queued and its slot erased, C moves from 2 to 1 with its slot updated, and the list shrinks
  // to 2.
  size_t kept = 0;
  for (size_t i = 0; i < m_contacts.size(); ++i) {
    if (m_contacts[i].state == kUntouched) {
      PublishCollisionExit(m_contacts[i].otherId);
      m_contactSlots.erase(m_contacts[i].otherId);
      continue;
    }
    // Skips moving an element onto itself, which could lose its id.
    if (kept != i) {
      m_contacts[kept] = std::move(m_contacts[i]);
      m_contactSlots[m_contacts[kept].otherId] = kept;
    }
    ++kept;
  }
  m_contacts.resize(kept);
  return true;
}

// The step that runs the handlers publishes the event once they have
// returned, with no lock held (the engine of the process: an entity whose
// body is gone still ends its contacts).
void CPhysicalEntity::PublishCollisionEnter(const std::string& otherId) {
  if (CPhysicsEngine* engine = FindPhysicsEngineInstance()) engine->QueueCollision(this, true, GetId(), otherId);
}

void CPhysicalEntity::PublishCollisionExit(const std::string& otherId) {
  if (CPhysicsEngine* engine = FindPhysicsEngineInstance()) engine->QueueCollision(this, false, GetId(), otherId);
}

// --- record ---------------------------------------------------------------------

bool CPhysicalEntity::Write(CArchive& archive) {
  CScopedLock lock(GetPhysicsLock());
  const long collisionType = m_collisionType;
  // The chain stops at the first write that fails and returns false. The order must match that of
  // Read, which expects the same keys in turn.
  return archive.Write("Physics{") && archive.NewLine(1) && archive.WriteKeyedFloat("-Mass", m_mass) &&
         archive.Write("-PhysicsDetailLevel") && archive.WriteSpaces(1) && archive.Write(m_detailLevel) &&
         archive.NewLine(0) && m_physicsType.Write(archive) && archive.Write("-CollisionType") &&
         archive.WriteSpaces(1) && archive.Write(collisionType) && archive.NewLine(-1) && archive.Write("}") &&
         archive.NewLine(0);
}

bool CPhysicalEntity::Read(CArchive& archive) {
  CScopedLock lock(GetPhysicsLock());
  if (archive.IsVersionAtLeast(1000)) archive.Expect("Physics{");
  archive.Expect("-Mass");
  // Starts from the present mass, so that it also stays if the read leaves the variable alone.
  float mass = m_mass;
  archive.Read(mass);
  // A mass that is not a number would reach the library: the old one stays.
  if (std::isfinite(mass)) m_mass = mass;
  archive.Expect("-PhysicsDetailLevel");
  archive.Read(m_detailLevel);
  m_physicsType.Read(archive);
  // Archives before version 1004 have no collision type, and the present one is kept; those before
  // 1000 also lack the enclosing braces.
  if (archive.IsVersionAtLeast(1004)) {
    archive.Expect("-CollisionType");
    long collisionType = m_collisionType;
    archive.Read(collisionType);
    m_collisionType = static_cast<int>(collisionType);
  }
  if (archive.IsVersionAtLeast(1000)) archive.Expect("}");
  return true;
}
