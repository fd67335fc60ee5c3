// The joint base: the library user joint, the frames, motors, forces, the
// "Joint{" record and re-creation.

#include "physics/PhysicsJoint.h"

#include <algorithm>
#include <cmath>

#include "core/archive/Archive.h"
#include "core/Q47Error.h"
#include "physics/CustomJoints.h"
#include "physics/JointMath.h"
#include "physics/PhysicalEntity.h"
#include "physics/library/Newton.h"
#include "physics/WorldLookup.h"

using CJoint = CPhysicsEngine::CJoint;

CJoint::CJoint() = default;

CJoint::CJoint(const CJoint& other) : CSerializable(other) {
  m_type = other.m_type;
  m_id = other.m_id;
  m_pivot = other.m_pivot;
  m_childPin = other.m_childPin;
  m_parentPin = other.m_parentPin;
  m_childId = other.m_childId;
  m_parentId = other.m_parentId;
  m_limitsEnabled = other.m_limitsEnabled;
  m_minLimit = other.m_minLimit;
  m_maxLimit = other.m_maxLimit;
  m_direction = other.m_direction;
  m_gearRatio = other.m_gearRatio;
  m_motorEnabled = other.m_motorEnabled;
  m_angularAcceleration = other.m_angularAcceleration;
  m_angularDamping = other.m_angularDamping;
  m_childFrameKept = other.m_childFrameKept || other.m_framesValid;
  std::copy(other.m_local0, other.m_local0 + 16, m_local0);
  m_angle = other.m_angle;
}

CJoint::~CJoint() { LeaveBodies(); }

void CJoint::LeaveBodies() {
  if (!m_joint) return;
  CScopedLock lock(GetPhysicsLock());
  NewtonJointSetDestructor(m_joint, nullptr);
  NewtonJointSetUserData(m_joint, nullptr);
  NewtonDestroyJoint(GetPhysicsEngineInstance()->GetWorld(), m_joint);
  m_joint = nullptr;
}

NewtonBody* CJoint::ChildBody() const { return m_child ? m_child->GetBody() : nullptr; }
NewtonBody* CJoint::ParentBody() const { return m_parent ? m_parent->GetBody() : nullptr; }

bool CJoint::CreateUserJoint(const std::string& id, int type, unsigned int maxDof, CPhysicalEntity* child,
                             CPhysicalEntity* parent, unsigned int stopRows) {
  CScopedLock lock(GetPhysicsLock());
  m_id = id;
  m_maxDof = maxDof;
  m_libraryRows = maxDof + stopRows;
  m_type = type;
  m_child = child;
  m_parent = parent;
  m_childId = child ? child->GetId() : std::string();
  m_parentId = parent ? parent->GetId() : std::string();
  return JoinBodies();
}

bool CJoint::JoinBodies() {
  CScopedLock lock(GetPhysicsLock());
  NewtonWorld* world = GetPhysicsEngineInstance()->GetWorld();
  NewtonBody* childBody = ChildBody();
  // A parent entity without a body would tie the child to the world.
  if (m_joint || !world || !childBody || (m_parent && !ParentBody())) return false;
  m_joint = NewtonConstraintCreateUserJoint(world, static_cast<int>(m_libraryRows), &CJoint::OnSubmit, childBody,
                                            ParentBody());
  if (!m_joint) return false;
  NewtonJointSetUserData(m_joint, this);
  NewtonJointSetDestructor(m_joint, &CJoint::OnDestroy);
  return true;
}

NewtonJoint* CJoint::MakeLibraryJointFor(NewtonBody* old, NewtonBody* replacement) {
  CScopedLock lock(GetPhysicsLock());
  NewtonBody* child = ChildBody() == old ? replacement : ChildBody();
  NewtonBody* parent = ParentBody() == old ? replacement : ParentBody();
  if (!child || (m_parent && !parent)) return nullptr;
  return NewtonConstraintCreateUserJoint(GetPhysicsEngineInstance()->GetWorld(), static_cast<int>(m_libraryRows),
                                         &CJoint::OnSubmit, child, parent);
}

void CJoint::TakeLibraryJoint(NewtonJoint* made) {
  CScopedLock lock(GetPhysicsLock());
  LeaveBodies();
  m_joint = made;
  NewtonJointSetUserData(m_joint, this);
  NewtonJointSetDestructor(m_joint, &CJoint::OnDestroy);
}

// Inside the library's update, which the step calls with the physics lock held.
void CJoint::OnSubmit(const NewtonJoint* joint) {
  if (CJoint* self = static_cast<CJoint*>(NewtonJointGetUserData(joint)))
    if (self->m_framesValid) self->SubmitConstraints();
}

// The library destroys a joint with either of its bodies or with the world:
// the joint object goes from the map, and only that joint.
void CJoint::OnDestroy(const NewtonJoint* joint) {
  CScopedLock lock(GetPhysicsLock());
  CJoint* self = static_cast<CJoint*>(NewtonJointGetUserData(joint));
  if (!self) return;
  NewtonJointSetDestructor(const_cast<NewtonJoint*>(joint), nullptr);
  NewtonJointSetUserData(const_cast<NewtonJoint*>(joint), nullptr);
  self->m_joint = nullptr;
  GetPhysicsEngineInstance()->DestroyJointObject(self);
}

bool CJoint::CalculateLocalMatrix(const CVector3f& pivot, const CVector3f& pin, float* local0, float* local1) {
  CScopedLock lock(GetPhysicsLock());
  NewtonBody* child = ChildBody();
  if (!m_joint || !child) return m_framesValid = false;
  CMatrix4f b0, b1 = CMatrix4f::Identity();
  NewtonBodyGetMatrix(child, b0.m);
  if (NewtonBody* parent = ParentBody()) NewtonBodyGetMatrix(parent, b1.m);
  CMatrix4f frame;
  if (!JointMath::FrameFromPin(pin, frame)) return m_framesValid = false;
  if (ParentBody()) {
    frame = Multiply(frame, b1);
    frame.SetOrigin(TransformPoint(pivot, b1));
  } else {
    frame.SetOrigin(pivot);
  }
  const CMatrix4f l0 = Multiply(frame, RigidInverse(b0));
  const CMatrix4f l1 = Multiply(frame, RigidInverse(b1));
  for (int i = 0; i < 16; ++i) {
    local0[i] = l0.m[i];
    local1[i] = l1.m[i];
  }
  return m_framesValid = true;
}

void CJoint::CalculateGlobalMatrix() {
  CScopedLock lock(GetPhysicsLock());
  CMatrix4f b0, b1 = CMatrix4f::Identity(), l0, l1;
  NewtonBodyGetMatrix(ChildBody(), b0.m);
  if (NewtonBody* parent = ParentBody()) NewtonBodyGetMatrix(parent, b1.m);
  for (int i = 0; i < 16; ++i) {
    l0.m[i] = m_local0[i];
    l1.m[i] = m_local1[i];
  }
  const CMatrix4f f0 = Multiply(l0, b0);
  const CMatrix4f f1 = Multiply(l1, b1);
  m_front0 = f0.Row(0);
  m_up0 = f0.Row(1);
  m_right0 = f0.Row(2);
  m_origin0 = f0.Row(3);
  m_front1 = f1.Row(0);
  m_up1 = f1.Row(1);
  m_right1 = f1.Row(2);
  m_origin1 = f1.Row(3);
}

bool CJoint::SetMotor(float acceleration, float damping) {
  CScopedLock lock(GetPhysicsLock());
  if (m_type != 0 && m_type != 1) return false;
  if (!std::isfinite(acceleration) || !std::isfinite(damping)) return false;
  m_angularDamping = damping;
  m_motorEnabled = true;
  m_angularAcceleration = acceleration;
  return true;
}

float CJoint::GetForce(unsigned int dof) {
  CScopedLock lock(GetPhysicsLock());
  if (dof >= m_maxDof) throw CQ47Error("[CPhysicsEngine::CJoint::GetForce] Invalid dof", true);
  return m_joint ? NewtonUserJointGetRowForce(m_joint, static_cast<int>(dof)) : 0.0f;
}

namespace {
CPhysicalEntity* EntityOf(const std::string& id) { return id.empty() ? nullptr : FindPhysicalEntity(id); }
const float kJointToDegrees = 57.29578f;
// The kind numbers of the records: the hinge, corkscrew and slider check
// their limits, the gear is the last kind.
enum { kHinge = 0, kCorkscrew = 1, kSlider = 2, kGear = 6 };

// What CalculateLocalMatrix makes, within what six decimals keep: three
// rows of unit length at right angles, each with 0 in the last column, and
// a finite origin with 1 there.
bool IsRigidFrame(const float* m) {
  if (!std::all_of(m, m + 16, [](float value) { return std::isfinite(value); })) return false;
  if (m[3] != 0 || m[7] != 0 || m[11] != 0 || m[15] != 1) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = i; j < 3; ++j) {
      const float dot = m[i * 4] * m[j * 4] + m[i * 4 + 1] * m[j * 4 + 1] + m[i * 4 + 2] * m[j * 4 + 2];
      if (std::fabs(dot - (i == j ? 1.0f : 0.0f)) > 1e-3f) return false;
    }
  return true;
}
}  // namespace

CJoint* CJoint::Recreate() {
  if (m_id.empty()) return nullptr;
  CScopedLock lock(GetPhysicsLock());
  CPhysicalEntity* child = EntityOf(m_childId);
  CPhysicalEntity* parent = EntityOf(m_parentId);
  if (!child) return nullptr;
  CJoint* joint = nullptr;
  const CVector3f pivot = Vec(m_pivot), childPin = Vec(m_childPin), parentPin = Vec(m_parentPin);
  switch (m_type) {
    case 0:
      joint = new CustomHinge(m_id, pivot, childPin, child, parent, m_limitsEnabled, m_minLimit * kJointToDegrees,
                              m_maxLimit * kJointToDegrees);
      break;
    case 1:
      joint = new CustomCorkScrew(m_id, pivot, childPin, child, parent, m_limitsEnabled, m_minLimit, m_maxLimit);
      break;
    case 2:
      joint = new CustomSlider(m_id, pivot, childPin, child, parent, m_limitsEnabled, m_minLimit, m_maxLimit);
      break;
    case 3:
      joint = new CBallAndSocketJoint(m_id, pivot, child, parent, m_limitsEnabled, m_maxLimit * kJointToDegrees,
                                      Vec(m_direction));
      break;
    case 4:
      joint = new CUpVectorJoint(m_id, childPin, child);
      break;
    case 5:
      joint = new CPulleyJoint(m_id, m_gearRatio, childPin, parentPin, child, parent);
      break;
    case 6:
      joint = new CGearJoint(m_id, m_gearRatio, childPin, parentPin, child, parent);
      break;
    default:
      throw CQ47Error("[CPhysicsEngine::CJoint::Recreate] Unknown joint type:%i", m_type);
  }
  if ((m_type == 0 || m_type == 1) && m_motorEnabled) joint->SetMotor(m_angularAcceleration, m_angularDamping);
  if (m_childFrameKept) {
    std::copy(m_local0, m_local0 + 16, joint->m_local0);
    joint->m_childFrameKept = true;
    joint->m_angle = m_angle;
  }
  return joint;
}

bool CJoint::Write(CArchive& archive) {
  CScopedLock lock(GetPhysicsLock());
  const long type = m_type;
  auto keyed = [&](const char* key) { return archive.Write(key) && archive.WriteSpaces(1); };
  auto vector = [&](const CVectorValue& v) { return keyed(v.m_key.c_str()) && v.WriteValue(archive) && archive.NewLine(0); };
  return archive.Write("Joint{") && archive.NewLine(1) && keyed("-Id") && archive.Write(m_id) && archive.NewLine(0) &&
         keyed("-Type") && archive.Write(type) && archive.NewLine(0) && vector(m_pivot) && vector(m_childPin) &&
         vector(m_parentPin) && keyed("-ChildId") && archive.Write(m_childId) && archive.NewLine(0) &&
         keyed("-ParentId") && archive.Write(m_parentId) && archive.NewLine(0) &&
         archive.WriteKeyedBool("-LimitsEnabled", m_limitsEnabled) && archive.WriteKeyedFloat("-MinLimit", m_minLimit) &&
         archive.WriteKeyedFloat("-MaxLimit", m_maxLimit) && vector(m_direction) &&
         archive.WriteKeyedFloat("-GearRatio", m_gearRatio) &&
         archive.WriteKeyedBool("-MotorEnabled", m_motorEnabled) &&
         archive.WriteKeyedFloat("-AngularAcceleration", m_angularAcceleration) && keyed("-AngularDamping") &&
         archive.Write(m_angularDamping) && WriteChildFrame(archive) && archive.NewLine(-1) && archive.Write("}") &&
         archive.NewLine(0);
}

// Written only where there is a frame to keep; a record without one (as
// files written before it had them) makes its joint from where the child
// stands.
bool CJoint::WriteChildFrame(CArchive& archive) {
  if (!m_childFrameKept && !m_framesValid) return true;
  bool ok = archive.NewLine(0) && archive.Write("-ChildFrame");
  for (float value : m_local0) ok = ok && archive.WriteSpaces(1) && archive.Write(value);
  return ok && archive.NewLine(0) && archive.Write("-Angle") && archive.WriteSpaces(1) && archive.Write(m_angle);
}

// A record that could never become a joint is refused as it is read, so that
// the file it stands in fails to load before anything of it is used: a kind
// number no joint has, and limits a hinge, corkscrew or slider would refuse
// (the minimum below 0 and the maximum above it, as the joint takes them),
// and a child frame that is no rigid frame or an angle that is no finite
// number.
bool CJoint::Read(CArchive& archive) {
  CScopedLock lock(GetPhysicsLock());
  if (!archive.TryExpect("Joint{")) return false;
  long type = 0;
  archive.Expect("-Id");
  archive.Read(m_id);
  archive.Expect("-Type");
  archive.Read(type);
  if (type < kHinge || type > kGear)
    throw CQ47Error("Error reading:%s, Line: %i, Expected:a joint type from %d to %d, Received:%ld",
                    archive.GetFileName().c_str(), archive.GetLine(), kHinge, kGear, type);
  m_type = static_cast<int>(type);
  for (CVectorValue* v : {&m_pivot, &m_childPin, &m_parentPin}) {
    archive.Expect(v->m_key);
    v->ReadValue(archive);
  }
  archive.Expect("-ChildId");
  archive.Read(m_childId);
  archive.Expect("-ParentId");
  archive.Read(m_parentId);
  archive.Expect("-LimitsEnabled");
  archive.Read(m_limitsEnabled);
  archive.Expect("-MinLimit");
  archive.Read(m_minLimit);
  archive.Expect("-MaxLimit");
  archive.Read(m_maxLimit);
  const bool checkedLimits = m_type == kHinge || m_type == kCorkscrew || m_type == kSlider;
  if (checkedLimits && m_limitsEnabled && !(m_minLimit < 0 && m_maxLimit > 0))
    throw CQ47Error("Error reading:%s, Line: %i, Expected:a minimum limit below 0 and a maximum limit above 0, "
                    "Received:%g %g",
                    archive.GetFileName().c_str(), archive.GetLine(), m_minLimit, m_maxLimit);
  archive.Expect("-Dir");
  m_direction.ReadValue(archive);
  archive.Expect("-GearRatio");
  archive.Read(m_gearRatio);
  archive.Expect("-MotorEnabled");
  archive.Read(m_motorEnabled);
  archive.Expect("-AngularAcceleration");
  archive.Read(m_angularAcceleration);
  archive.Expect("-AngularDamping");
  archive.Read(m_angularDamping);
  m_childFrameKept = archive.TryExpect("-ChildFrame");
  if (m_childFrameKept) {
    for (float& value : m_local0) archive.Read(value);
    archive.Expect("-Angle");
    archive.Read(m_angle);
    if (!IsRigidFrame(m_local0) || !std::isfinite(m_angle))
      throw CQ47Error("Error reading:%s, Line: %i, Expected:a rigid child frame and a finite angle",
                      archive.GetFileName().c_str(), archive.GetLine());
  }
  archive.Expect("}");
  return true;
}
