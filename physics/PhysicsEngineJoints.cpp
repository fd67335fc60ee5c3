// The engine's joint map: creation by kind, lookup, destruction and
// re-creation after a world load.

#include <memory>
#include <new>

#include "core/Q47Error.h"
#include "physics/CustomJoints.h"
#include "physics/JointMath.h"
#include "physics/PhysicalEntity.h"
#include "physics/PhysicsEngine.h"
#include "physics/library/Newton.h"

using CJoint = CPhysicsEngine::CJoint;

// A joint the map has no room for goes.
bool CPhysicsEngine::StoreJoint(const std::string& id, std::unique_ptr<CJoint> joint) {
  CJoint*& slot = m_joints[id];
  slot = joint.release();
  return slot != nullptr;
}

bool CPhysicsEngine::CanJoin(CPhysicalEntity* child, CPhysicalEntity* parent) {
  CScopedLock lock(GetPhysicsLock());
  if (!m_world || !child || child == parent || !child->GetBody()) return false;
  return !parent || parent->GetBody();
}

namespace {

// A pivot is a point of finite coordinates.
bool IsJointPivot(const CVector3f& pivot) { return IsFinite(pivot); }

// A pin or pulley axis is a direction: finite, of a length that a float
// measures (neither 0 0 0 nor 1e-30 0 0 nor 1e30 0 0, whose square is 0 or
// infinite). A joint along anything else has no frame and holds nothing.
bool IsJointPin(const CVector3f& pin) {
  CMatrix4f unused;
  return JointMath::FrameFromPin(pin, unused);
}

}  // namespace

// A joint that cannot act is not made: it would answer true and then hold
// nothing, not even its settings. `valid` tells whether its pivot and pins
// are a point and directions; a joint refused so leaves a joint of its id as
// it was.
#define Q47_CREATE_JOINT(valid, make)                                  \
  CScopedLock lock(GetPhysicsLock());                                  \
  if (!(valid) || !CanJoin(child, parent)) return false;               \
  DestroyJoint(id);                                                    \
  std::unique_ptr<CJoint> joint(make);                                 \
  if (!joint->GetLibraryJoint() || !joint->HasFrames()) return false; \
  return StoreJoint(id, std::move(joint));

bool CPhysicsEngine::CreateJointHinge(const std::string& id, const CVector3f& pivot, const CVector3f& pin,
                                      CPhysicalEntity* child, CPhysicalEntity* parent) {
  Q47_CREATE_JOINT(IsJointPivot(pivot) && IsJointPin(pin),
                   new CustomHinge(id, pivot, pin, child, parent, false, -90, 90))
}
bool CPhysicsEngine::CreateJointHingeLimited(const std::string& id, const CVector3f& pivot, const CVector3f& pin,
                                             CPhysicalEntity* child, CPhysicalEntity* parent, float minimum,
                                             float maximum) {
  Q47_CREATE_JOINT(IsJointPivot(pivot) && IsJointPin(pin),
                   new CustomHinge(id, pivot, pin, child, parent, true, minimum, maximum))
}
bool CPhysicsEngine::CreateJointCorkscrew(const std::string& id, const CVector3f& pivot, const CVector3f& pin,
                                          CPhysicalEntity* child, CPhysicalEntity* parent) {
  Q47_CREATE_JOINT(IsJointPivot(pivot) && IsJointPin(pin),
                   new CustomCorkScrew(id, pivot, pin, child, parent, false, -1, -1))
}
bool CPhysicsEngine::CreateJointCorkscrewLimited(const std::string& id, const CVector3f& pivot, const CVector3f& pin,
                                                 CPhysicalEntity* child, CPhysicalEntity* parent, float minimum,
                                                 float maximum) {
  Q47_CREATE_JOINT(IsJointPivot(pivot) && IsJointPin(pin),
                   new CustomCorkScrew(id, pivot, pin, child, parent, true, minimum, maximum))
}
bool CPhysicsEngine::CreateJointSlider(const std::string& id, const CVector3f& pivot, const CVector3f& pin,
                                       CPhysicalEntity* child, CPhysicalEntity* parent) {
  Q47_CREATE_JOINT(IsJointPivot(pivot) && IsJointPin(pin),
                   new CustomSlider(id, pivot, pin, child, parent, false, -1, 1))
}
bool CPhysicsEngine::CreateJointSliderLimited(const std::string& id, const CVector3f& pivot, const CVector3f& pin,
                                              CPhysicalEntity* child, CPhysicalEntity* parent, float minimum,
                                              float maximum) {
  Q47_CREATE_JOINT(IsJointPivot(pivot) && IsJointPin(pin),
                   new CustomSlider(id, pivot, pin, child, parent, true, minimum, maximum))
}
bool CPhysicsEngine::CreateJointBallAndSocket(const std::string& id, const CVector3f& pivot, CPhysicalEntity* child,
                                              CPhysicalEntity* parent) {
  Q47_CREATE_JOINT(IsJointPivot(pivot), new CBallAndSocketJoint(id, pivot, child, parent, false, 0, CVector3f()))
}
bool CPhysicsEngine::CreateJointBallAndSocketLimited(const std::string& id, const CVector3f& pivot,
                                                     CPhysicalEntity* child, CPhysicalEntity* parent, float coneAngle,
                                                     const CVector3f& direction) {
  Q47_CREATE_JOINT(IsJointPivot(pivot), new CBallAndSocketJoint(id, pivot, child, parent, true, coneAngle, direction))
}
bool CPhysicsEngine::CreateJointUpVector(const std::string& id, const CVector3f& pin, CPhysicalEntity* child) {
  CPhysicalEntity* const parent = nullptr;
  Q47_CREATE_JOINT(IsJointPin(pin), new CUpVectorJoint(id, pin, child))
}
bool CPhysicsEngine::CreateJointPulley(const std::string& id, const CVector3f& childPin, const CVector3f& parentPin,
                                       CPhysicalEntity* child, CPhysicalEntity* parent, float ratio) {
  Q47_CREATE_JOINT(IsJointPin(childPin) && IsJointPin(parentPin),
                   new CPulleyJoint(id, ratio, childPin, parentPin, child, parent))
}
bool CPhysicsEngine::CreateJointGear(const std::string& id, const CVector3f& childPin, const CVector3f& parentPin,
                                     CPhysicalEntity* child, CPhysicalEntity* parent, float ratio) {
  Q47_CREATE_JOINT(IsJointPin(childPin) && IsJointPin(parentPin),
                   new CGearJoint(id, ratio, childPin, parentPin, child, parent))
}
#undef Q47_CREATE_JOINT

bool CPhysicsEngine::JointExists(const std::string& id) {
  CScopedLock lock(GetPhysicsLock());
  return m_joints.count(id) != 0;
}

CJoint* CPhysicsEngine::GetJoint(const std::string& id) {
  CScopedLock lock(GetPhysicsLock());
  auto it = m_joints.find(id);
  if (it == m_joints.end() || !it->second)
    throw CQ47Error("[CPhysicsEngine::GetJoint] Joint id not found:%s", id.c_str());
  return it->second;
}

bool CPhysicsEngine::DestroyJoint(const std::string& id) {
  CScopedLock lock(GetPhysicsLock());
  auto it = m_joints.find(id);
  if (it == m_joints.end()) return false;
  CJoint* joint = it->second;
  m_joints.erase(it);
  delete joint;
  return true;
}

void CPhysicsEngine::DestroyJointObject(CJoint* joint) {
  CScopedLock lock(GetPhysicsLock());
  auto it = m_joints.find(joint->GetId());
  if (it != m_joints.end() && it->second == joint) m_joints.erase(it);
  delete joint;
}

bool CPhysicsEngine::DestroyAllJoints() {
  CScopedLock lock(GetPhysicsLock());
  while (!m_joints.empty()) DestroyJoint(m_joints.begin()->first);
  return true;
}

// Entries that come back without a joint (an empty id, a child no world map
// holds) are dropped: nothing could be handed out for them.
bool CPhysicsEngine::RecreateAllJoints() {
  CScopedLock lock(GetPhysicsLock());
  const std::vector<std::string> ids = GetJointIds();
  for (const std::string& id : ids) {
    auto it = m_joints.find(id);
    if (it == m_joints.end()) continue;
    CJoint* old = it->second;
    std::unique_ptr<CJoint> fresh(old ? old->Recreate() : nullptr);
    // The new joint takes the record's place in the map: no room to find.
    if (fresh)
      it->second = fresh.release();
    else
      m_joints.erase(it);
    delete old;
  }
  return true;
}

void CPhysicsEngine::ReturnJointsToRecords() {
  CScopedLock lock(GetPhysicsLock());
  for (auto& entry : m_joints) {
    if (!entry.second) continue;
    // The copy holds what is saved, without the library joint; a joint
    // whose copy finds no memory stays as it is.
    std::unique_ptr<CJoint> record(new CJoint(*entry.second));
    delete entry.second;
    entry.second = record.release();
  }
}

void CPhysicsEngine::CarryJoints(NewtonBody* old, NewtonBody* replacement, CarriedJoints& carried) {
  if (!old) return;
  size_t count = 0;
  for (NewtonJoint* joint = NewtonBodyGetFirstJoint(old); joint; joint = NewtonBodyGetNextJoint(old, joint)) ++count;
  carried.reserve(count);
  for (NewtonJoint* joint = NewtonBodyGetFirstJoint(old); joint; joint = NewtonBodyGetNextJoint(old, joint))
    if (CJoint* owner = static_cast<CJoint*>(NewtonJointGetUserData(joint))) {
      carried.emplace_back(owner, nullptr);
      carried.back().second = owner->MakeLibraryJointFor(old, replacement);
    }
}

unsigned int CPhysicsEngine::GetJointMaxDof(CJoint* joint) {
  CScopedLock lock(GetPhysicsLock());
  return joint ? joint->GetMaxDof() : 0;
}

float CPhysicsEngine::GetJointForce(CJoint* joint, unsigned int dof) {
  CScopedLock lock(GetPhysicsLock());
  return joint ? joint->GetForce(dof) : 0.0f;
}

std::vector<std::string> CPhysicsEngine::GetJointIds() {
  CScopedLock lock(GetPhysicsLock());
  std::vector<std::string> ids;
  for (auto& entry : m_joints) ids.push_back(entry.first);
  return ids;
}
