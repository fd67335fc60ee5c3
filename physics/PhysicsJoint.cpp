// The joint base: the library user joint, the frames, motors, forces, the
// "Joint{" record and re-creation.

#include "physics/PhysicsJoint.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
  m_childFrameKept = other.RecordFrame(m_local0, m_angle);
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
  if (!JointMath::PivotFrame(pivot, pin, ParentBody() ? &b1 : nullptr, frame)) return m_framesValid = false;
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
  // A motor drives its bodies as a force does: a sleeping child (a parked
  // truck's wheel) or parent would not turn until something else woke it.
  for (CPhysicalEntity* entity : {m_child, m_parent})
    if (entity) entity->Activate();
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
// The kind numbers of the records.
enum { kHinge = 0, kCorkscrew = 1, kSlider = 2, kBallAndSocket = 3, kPulley = 5, kGear = 6 };
// The free parts of FreePart.
enum EFree { kHoldsAll, kFreeTurn, kFreeSlide, kFreeAxis };

// How far beyond its limits a record's counted angle may put a limited
// hinge, in radians: the records this host writes keep it within them; those
// of the host that kept every joint's frame as it was made, beyond them by
// less than half a turn, as a step moves it no farther (a child put past its
// limit by a script, then stepped once). A turn more, or any angle farther
// off, no save wrote.
const float kAngleSlack = 0.5f * JointMath::kTurn + 0.02f;
// Below these a free part stands where the joint was made: its record
// keeps no frame. The slide's grows with the distances its frames are
// worked out from.
const float kMovedAngle = 1e-4f;
const float kMovedSlide = 1e-4f;
// A limit a record reads as 0, from either side, stands for one too small
// for the text form's six decimals (below half a millionth, a hinge's 3e-5
// degrees): it comes back as the smallest a float holds, which holds the
// child as the tiny limit did.
const float kSmallestLimit = std::numeric_limits<float>::min();
// Directions whose components all lie below this lose their way in the text
// form's six decimals: they are written longer (see Legible).
const float kShortDirection = 1e-3f;

float Length(const CVector3f& v) { return std::sqrt(Dot(v, v)); }

// A direction as a record writes it: one whose every component lies below a
// thousandth, which the text form would write as 0 0 0 or turn (a tiny pin
// came back as no pin, and its joint held nothing), is written longer by the
// power of two that brings its largest component between 1 and 2. A float
// keeps that exactly, and every joint reads its pins and cone's direction
// as directions only.
CVectorValue Legible(const CVectorValue& v) {
  const float largest = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
  if (!(largest > 0) || !(largest < kShortDirection)) return v;
  int exponent = 0;
  std::frexp(largest, &exponent);
  CVectorValue longer = v;
  longer.x = std::ldexp(v.x, 1 - exponent);
  longer.y = std::ldexp(v.y, 1 - exponent);
  longer.z = std::ldexp(v.z, 1 - exponent);
  return longer;
}

CMatrix4f FrameOf(const float* m) {
  CMatrix4f frame;
  std::copy(m, m + 16, frame.m);
  return frame;
}

// Where an entity's body is put: its position and rotation, no scale.
CMatrix4f PlaceOf(CPhysicalEntity* entity) {
  return TransformationMatrix(entity->GetPosition(), entity->GetRotation(), CVector3f(1, 1, 1));
}

// What CalculateLocalMatrix makes, within what six decimals keep: three
// rows of unit length at right angles, turning as a right hand does (no
// mirror), each with 0 in the last column, and a finite origin with 1
// there.
bool IsRigidFrame(const float* m) {
  if (!std::all_of(m, m + 16, [](float value) { return std::isfinite(value); })) return false;
  if (m[3] != 0 || m[7] != 0 || m[11] != 0 || m[15] != 1) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = i; j < 3; ++j) {
      const float dot = m[i * 4] * m[j * 4] + m[i * 4 + 1] * m[j * 4 + 1] + m[i * 4 + 2] * m[j * 4 + 2];
      if (std::fabs(dot - (i == j ? 1.0f : 0.0f)) > 1e-3f) return false;
    }
  const CMatrix4f frame = FrameOf(m);
  return Dot(frame.Row(0), Cross(frame.Row(1), frame.Row(2))) > 0;
}

// The value of the free part of the kept frame against the plain one, both
// in the child's frame: the hinge's angle counted on from `counted` through
// whole turns, as the hinge counts it; the slide along the pin; the swing of
// the axis off the pin.
float FreeValue(int part, const CMatrix4f& kept, const CMatrix4f& plain, float counted) {
  switch (part) {
    case kFreeTurn: {
      const float within = JointMath::TurnAngle(kept.Row(0), kept.Row(1), plain.Row(1));
      return counted + std::remainder(within - counted, JointMath::kTurn);
    }
    case kFreeSlide:
      return Dot(kept.Row(3) - plain.Row(3), plain.Row(0));
    case kFreeAxis:
      return JointMath::AngleBetween(kept.Row(0), plain.Row(0));
    default:
      return 0;
  }
}

// The plain frame with the free part at `value`: turned about its pin, slid
// along it, or its axis swung towards the kept frame's.
CMatrix4f WithFree(int part, const CMatrix4f& kept, const CMatrix4f& plain, float value) {
  CMatrix4f frame = plain;
  const CVector3f front = plain.Row(0), up = plain.Row(1), right = plain.Row(2);
  if (part == kFreeTurn) {
    const float c = std::cos(value), s = std::sin(value);
    frame.SetRow(1, up * c - right * s, 0);
    frame.SetRow(2, right * c + up * s, 0);
  } else if (part == kFreeSlide) {
    frame.SetOrigin(plain.Row(3) + front * value);
  } else if (part == kFreeAxis) {
    CVector3f aside = kept.Row(0) - front * Dot(kept.Row(0), front);
    CVector3f axis = front * std::cos(value);
    if (JointMath::Normalise(aside)) axis = axis + aside * std::sin(value);
    CMatrix4f swung;
    if (JointMath::FrameFromPin(axis, swung))
      for (int row = 0; row < 3; ++row) frame.SetRow(row, swung.Row(row), 0);
  }
  return frame;
}
}  // namespace

int CJoint::FreePart() const {
  switch (m_type) {
    case kHinge:
      return m_limitsEnabled && !MotorActs() ? kFreeTurn : kHoldsAll;
    case kCorkscrew:
      return m_limitsEnabled && !MotorActs() ? kFreeSlide : kHoldsAll;
    case kSlider:
      return m_limitsEnabled ? kFreeSlide : kHoldsAll;
    case kBallAndSocket:
      return m_limitsEnabled ? kFreeAxis : kHoldsAll;
    case kPulley:
    case kGear:
      return kFreeAxis;
    default:
      return kHoldsAll;
  }
}

// Made again, a joint takes its motor only with finite values (SetMotor).
bool CJoint::MotorActs() const {
  return m_motorEnabled && std::isfinite(m_angularAcceleration) && std::isfinite(m_angularDamping);
}

bool CJoint::PlainFrame(const CMatrix4f& child, const CMatrix4f* parent, CMatrix4f& local) const {
  CVector3f pivot = Vec(m_pivot), pin = Vec(m_childPin);
  if (m_type == kBallAndSocket) pin = Vec(m_direction);
  if (m_type == kPulley || m_type == kGear) pivot = CVector3f();
  CMatrix4f frame;
  if (!JointMath::PivotFrame(pivot, pin, parent, frame)) return false;
  local = Multiply(frame, RigidInverse(child));
  return true;
}

void CJoint::FreeRange(int part, float& low, float& high) const {
  low = part == kFreeAxis ? 0.0f : m_minLimit;
  high = part == kFreeAxis && m_type != kBallAndSocket ? std::numeric_limits<float>::infinity() : m_maxLimit;
}

bool CJoint::RecordFrame(float* frame, float& angle) const {
  CScopedLock lock(GetPhysicsLock());
  NewtonBody* child = ChildBody();
  // A record read, or a joint that never got its frames: what it holds.
  if (!m_framesValid || !child) {
    if (!m_childFrameKept) return false;
    std::copy(m_local0, m_local0 + 16, frame);
    angle = m_angle;
    return true;
  }
  const int part = FreePart();
  if (part == kHoldsAll) return false;
  // Against the places the entities save, which the bodies are made at on
  // load: the free part the record keeps is the one the load finds.
  const CMatrix4f b0 = PlaceOf(m_child), b1 = m_parent ? PlaceOf(m_parent) : CMatrix4f::Identity();
  CMatrix4f plain;
  if (!PlainFrame(b0, m_parent ? &b1 : nullptr, plain)) return false;
  const CMatrix4f kept = FrameOf(m_local0);
  float value = FreeValue(part, kept, plain, m_angle);
  const float moved = part == kFreeSlide ? kMovedSlide * (1 + Length(b0.Row(3)) + Length(b1.Row(3))) : kMovedAngle;
  if (!std::isfinite(value) || std::fabs(value) <= moved) return false;
  float low, high;
  FreeRange(part, low, high);
  value = std::min(std::max(value, low), high);
  const CMatrix4f written = WithFree(part, kept, plain, value);
  std::copy(written.m, written.m + 16, frame);
  angle = part == kFreeTurn ? value : m_angle;
  return true;
}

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
    joint->m_angle = m_angle;
    if (joint->m_framesValid) {
      // The parts the joint holds come from where its child stands, the free
      // part from the record, within the limits: a frame the child's saved
      // place contradicts (the child, or its parent, moved by a script
      // before a save of the host that kept every joint's frame as it was
      // made, or a damaged file) comes back with the child on the limit it
      // passed, as a save of a child beyond its limits writes it. Nothing
      // of the kept frame moves the child.
      const int part = FreePart();
      const CMatrix4f plain = FrameOf(joint->m_local0), kept = FrameOf(m_local0);
      float low, high, value = FreeValue(part, kept, plain, m_angle);
      FreeRange(part, low, high);
      if (!std::isfinite(value)) value = 0;
      value = std::min(std::max(value, low), high);
      const CMatrix4f made = WithFree(part, kept, plain, value);
      std::copy(made.m, made.m + 16, joint->m_local0);
      if (part == kFreeTurn) joint->m_angle = value;
    } else {
      std::copy(m_local0, m_local0 + 16, joint->m_local0);
      joint->m_childFrameKept = true;
    }
  }
  return joint;
}

bool CJoint::Write(CArchive& archive) {
  CScopedLock lock(GetPhysicsLock());
  const long type = m_type;
  auto keyed = [&](const char* key) { return archive.Write(key) && archive.WriteSpaces(1); };
  auto vector = [&](const CVectorValue& v) { return keyed(v.m_key.c_str()) && v.WriteValue(archive) && archive.NewLine(0); };
  return archive.Write("Joint{") && archive.NewLine(1) && keyed("-Id") && archive.Write(m_id) && archive.NewLine(0) &&
         keyed("-Type") && archive.Write(type) && archive.NewLine(0) && vector(m_pivot) && vector(Legible(m_childPin)) &&
         vector(Legible(m_parentPin)) && keyed("-ChildId") && archive.Write(m_childId) && archive.NewLine(0) &&
         keyed("-ParentId") && archive.Write(m_parentId) && archive.NewLine(0) &&
         archive.WriteKeyedBool("-LimitsEnabled", m_limitsEnabled) && archive.WriteKeyedFloat("-MinLimit", m_minLimit) &&
         archive.WriteKeyedFloat("-MaxLimit", m_maxLimit) && vector(Legible(m_direction)) &&
         archive.WriteKeyedFloat("-GearRatio", m_gearRatio) &&
         archive.WriteKeyedBool("-MotorEnabled", m_motorEnabled) &&
         archive.WriteKeyedFloat("-AngularAcceleration", m_angularAcceleration) && keyed("-AngularDamping") &&
         archive.Write(m_angularDamping) && WriteChildFrame(archive) && archive.NewLine(-1) && archive.Write("}") &&
         archive.NewLine(0);
}

// Written only where a record without it would not bring the joint back as
// it is; a record without one (as every other, and files written before
// records had them) makes its joint from where the child stands.
bool CJoint::WriteChildFrame(CArchive& archive) {
  float frame[16], angle = 0;
  if (!RecordFrame(frame, angle)) return true;
  bool ok = archive.NewLine(0) && archive.Write("-ChildFrame");
  for (float value : frame) ok = ok && archive.WriteSpaces(1) && archive.Write(value);
  return ok && archive.NewLine(0) && archive.Write("-Angle") && archive.WriteSpaces(1) && archive.Write(angle);
}

// A record that could never become a joint is refused as it is read, so that
// the file it stands in fails to load before anything of it is used: a kind
// number no joint has, limits its joint would refuse (as the joint takes
// them, in degrees made again from the radians stored), and a child frame
// that is no rigid frame, an angle that is no finite number or a limited
// hinge's angle more than half a turn beyond its limits. Where the saved
// places of the entities put the child against a kept frame is taken as it
// comes (Recreate).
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
  if (m_limitsEnabled && m_type <= kBallAndSocket) {
    if (m_minLimit == 0 && m_type != kBallAndSocket) m_minLimit = -kSmallestLimit;
    if (m_maxLimit == 0) m_maxLimit = kSmallestLimit;
  }
  const bool taken = m_type == kHinge
                         ? CustomHinge::LimitsValid(m_minLimit * kJointToDegrees, m_maxLimit * kJointToDegrees)
                         : CustomCorkScrew::LimitsValid(m_minLimit, m_maxLimit);
  if (m_limitsEnabled && m_type <= kSlider && !taken)
    throw CQ47Error("Error reading:%s, Line: %i, Expected:a minimum limit below 0 and a maximum limit above 0, "
                    "Received:%g %g",
                    archive.GetFileName().c_str(), archive.GetLine(), m_minLimit, m_maxLimit);
  archive.Expect("-Dir");
  m_direction.ReadValue(archive);
  if (m_limitsEnabled && m_type == kBallAndSocket &&
      !CBallAndSocketJoint::LimitsValid(m_maxLimit * kJointToDegrees, Vec(m_direction)))
    throw CQ47Error("Error reading:%s, Line: %i, Expected:a cone angle above 0 about a direction, Received:%g %g %g %g",
                    archive.GetFileName().c_str(), archive.GetLine(), m_maxLimit, m_direction.x, m_direction.y,
                    m_direction.z);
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
    const int part = FreePart();
    if (part == kFreeTurn && !(m_angle >= m_minLimit - kAngleSlack && m_angle <= m_maxLimit + kAngleSlack))
      throw CQ47Error("Error reading:%s, Line: %i, Expected:an angle within half a turn of the joint's limits, "
                      "Received:%g",
                      archive.GetFileName().c_str(), archive.GetLine(), m_angle);
    // A joint that holds in place all of its frame its rows read is made
    // from where its child stands: nothing of the frame is kept.
    m_childFrameKept = part != kHoldsAll;
  }
  archive.Expect("}");
  return true;
}
