#include "physics/CustomJoints.h"

#include <algorithm>
#include <cmath>

#include "core/Q47Error.h"
#include "physics/JointMath.h"
#include "physics/PhysicalEntity.h"
#include "physics/library/Newton.h"

using JointMath::Normalise;

namespace {

// Length of the pins whose tips keep a joint's axes aligned.
const float kPinLength = 50.0f;
const float kToRadians = 0.017453292f;
const float kToDegrees = 57.29578f;

void Linear(NewtonJoint* joint, const CVector3f& a, const CVector3f& b, const CVector3f& d) {
  const float pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z}, pd[3] = {d.x, d.y, d.z};
  NewtonUserJointAddLinearRow(joint, pa, pb, pd);
}

void Angular(NewtonJoint* joint, float angle, const CVector3f& d) {
  const float pd[3] = {d.x, d.y, d.z};
  NewtonUserJointAddAngularRow(joint, angle, pd);
}

CVector3f Omega(NewtonBody* body) {
  float w[3] = {0, 0, 0};
  if (body) NewtonBodyGetOmega(body, w);
  return CVector3f(w[0], w[1], w[2]);
}

CVector3f Velocity(NewtonBody* body) {
  float v[3] = {0, 0, 0};
  if (body) NewtonBodyGetVelocity(body, v);
  return CVector3f(v[0], v[1], v[2]);
}

float StepTime() { return NewtonGetTimeStep(GetPhysicsEngineInstance()->GetWorld()); }

// A limit is a stop, not a spring. The limit row pushes one way only
// (`pushes` +1: along its direction, -1: against it), and its error is the
// way from the joint to the limit along that direction. Where the limit lies
// the way the row pushes, the joint is past it and is taken back to it within
// the step; where it lies the other way, the error is the room left, which
// the joint may cover within the step and no more. So a body driven into a
// limit comes to rest on it, one that reaches it at speed stops there instead
// of passing it and being thrown back, and a limit never pulls. The row
// stands whenever the joint is nearer this limit than the other, inside the
// limits too, so that the step that would carry the joint past the limit
// already holds it.
void LimitRowBounds(NewtonJoint* joint, int pushes) {
  NewtonUserJointSetRowStiffness(joint, 1.0f);
  if (pushes > 0)
    NewtonUserJointSetRowMinimumFriction(joint, 0);
  else
    NewtonUserJointSetRowMaximumFriction(joint, 0);
}

// Which of two limits the joint heads for: the one nearer where its present
// speed takes it within the step.
bool NearerMaximum(float value, float rate, float minimum, float maximum) {
  return value + rate * StepTime() > 0.5f * (minimum + maximum);
}

// Both limits stand, each a stop: a drive, or a blow, can take the joint
// across its whole range within one step, which the present speed does not
// tell, so either may be the one it meets. The one it heads for comes first,
// the row that getJointForce reads; the other is a row the library takes
// beyond those. `addRow(limit)` adds the row whose error is the way from the
// joint to that limit.
template <class AddRow>
void LimitRows(NewtonJoint* joint, float value, float rate, float minimum, float maximum, int maximumPushes,
               AddRow addRow) {
  const bool maximumFirst = NearerMaximum(value, rate, minimum, maximum);
  for (const bool atMaximum : {maximumFirst, !maximumFirst}) {
    addRow(atMaximum ? maximum : minimum);
    LimitRowBounds(joint, atMaximum ? maximumPushes : -maximumPushes);
  }
}

// The acceleration of a motor's row: the mean over the step of its drive
// less its damping of the turning speed, as that speed approaches the drive
// over the damping within the step. Taken at the step's start alone,
// damping above 2 / step (200 at 100 steps a second) turned the speed round
// faster each step: a hinge's child was thrown hundreds of units off its
// pivot. Weak damping acts as before within a hair. Damping below 0 speeds
// the joint up, as asked.
float MotorAcceleration(float acceleration, float damping, float rate) {
  const double pull = double(acceleration) - double(damping) * rate;
  const double spent = double(damping) * StepTime();
  return static_cast<float>(spent > 0 ? pull * -std::expm1(-spent) / spent : pull);
}

// A body's centre of mass in the world.
CVector3f CentreOfMass(NewtonBody* body) {
  float m[16], c[3];
  NewtonBodyGetMatrix(body, m);
  NewtonBodyGetCentreOfMass(body, c);
  return CVector3f(m[12] + c[0] * m[0] + c[1] * m[4] + c[2] * m[8], m[13] + c[0] * m[1] + c[1] * m[5] + c[2] * m[9],
                   m[14] + c[0] * m[2] + c[1] * m[6] + c[2] * m[10]);
}

// A point's velocity at the end of the step if only its body's own forces
// acted on it; the world's points stand still.
CVector3f FreeVelocity(NewtonBody* body, const CVector3f& point) {
  float p[3] = {point.x, point.y, point.z}, v[3] = {0, 0, 0};
  if (body) NewtonBodyGetPointFreeVelocity(body, p, v);
  return CVector3f(v[0], v[1], v[2]);
}

}  // namespace

// --- hinge ----------------------------------------------------------------------

CustomHinge::CustomHinge(const std::string& id, const CVector3f& pivot, const CVector3f& pin, CPhysicalEntity* child,
                         CPhysicalEntity* parent, bool limited, float minimum, float maximum) {
  if (!CreateUserJoint(id, 0, 6, child, parent, 1)) return;
  CalculateLocalMatrix(pivot, pin, m_local0, m_local1);
  Set(m_pivot, pivot);
  Set(m_childPin, pin);
  m_limitsEnabled = limited;
  if (limited) SetLimits(minimum, maximum);
}

bool CustomHinge::LimitsValid(float minimum, float maximum) {
  return minimum * kToRadians < 0 && maximum * kToRadians > 0;
}

void CustomHinge::SetLimits(float minimum, float maximum) {
  m_limitsEnabled = true;
  m_minLimit = minimum * kToRadians;
  m_maxLimit = maximum * kToRadians;
  if (!LimitsValid(minimum, maximum)) throw CQ47Error("[CustomHinge::SetLimits] Invalid limits", true);
}

float CustomHinge::GetLimitMin() { return m_minLimit * kToDegrees; }
float CustomHinge::GetLimitMax() { return m_maxLimit * kToDegrees; }

void CustomHinge::SubmitConstraints() {
  CalculateGlobalMatrix();
  const CVector3f &p0 = m_origin0, &p1 = m_origin1;
  // Along the pin the child's centre is held at its own place along the
  // parent's pin, the row acting at that centre on both bodies: the child's
  // points all move alike along the pin while the rows below keep it
  // pointing along it. Acting at the pivot, on a child far off the pin, the
  // row's turning part dwarfed its sliding part, and the child slid along a
  // tilted pin. The row's error is the one its speeds undo, the centre's
  // distance along the parent's pin from where it belongs, tilt included:
  // measured between the pivots alone, it asked for speeds that the rows
  // across the pin answered by tilting the bodies, and a chain of links lying
  // on a floor, each hinged 3 off its pin, gained energy without bound.
  // The row pulls along the pins' mean direction: along the parent's pin
  // alone, a child whose pin had swung off it was pulled askew, and a chain
  // draped over a box stretched its joints and one hanging from a hinge threw
  // a link through the floor. Pins turned against each other have no mean:
  // there the parent's pin serves.
  const CVector3f centre = CentreOfMass(ChildBody());
  const float along = Dot(centre - p0, m_front0);
  const CVector3f pinSum = m_front0 + m_front1;
  const float pinSumSquared = Dot(pinSum, pinSum);
  const CVector3f pin = pinSumSquared > 1e-6f ? pinSum * (1.0f / std::sqrt(pinSumSquared)) : m_front0;
  Linear(m_joint, centre, centre + pin * (along - Dot(centre - p1, m_front1)), pin);
  // Across the pin the axis is held at its point nearest the child's centre,
  // both origins slid along their pins alike: held only at a pivot far along
  // the pin (a wheel hinged on its axle's middle), the rows' turning parts
  // dwarfed their sliding parts and the child sagged off its axis, as a
  // slider's did (PinLineRows).
  const CVector3f a0 = p0 + m_front0 * along, a1 = p1 + m_front1 * along;
  Linear(m_joint, a0, a1, m_up0);
  Linear(m_joint, a0, a1, m_right0);
  const CVector3f q0 = a0 + m_front0 * kPinLength, q1 = a1 + m_front1 * kPinLength;
  Linear(m_joint, q0, q1, m_up0);
  Linear(m_joint, q0, q1, m_right0);
  if (m_motorEnabled) {
    const CVector3f omega = Omega(ChildBody()) - Omega(ParentBody());
    Angular(m_joint, 0, m_front0);
    NewtonUserJointSetRowAcceleration(m_joint,
                                      MotorAcceleration(m_angularAcceleration, m_angularDamping, Dot(omega, m_front0)));
  } else if (m_limitsEnabled) {
    // The angle grows as the child turns backwards about the pin. It counts
    // on through whole turns, so that limits beyond half a turn either way
    // stop the child where they say, not where the angle would wrap round.
    const float within = JointMath::TurnAngle(m_front0, m_up0, m_up1);
    m_angle += std::remainder(within - m_angle, JointMath::kTurn);
    const float rate = -Dot(Omega(ChildBody()) - Omega(ParentBody()), m_front0);
    LimitRows(m_joint, m_angle, rate, m_minLimit, m_maxLimit, 1,
              [&](float limit) { Angular(m_joint, m_angle - limit, m_front0); });
  }
}

// --- corkscrew and slider ------------------------------------------------------------

namespace {

// The rows that keep the child on the parent's pin line, pointing along it.
// They hold the line at its point nearest the child's centre, wherever along
// it the pivot lies: a line held only at a pivot far along it (a slider made
// where its child stood and the child since slid away, or one a load made
// again there) gives rows whose turning parts dwarf their sliding parts,
// which the solver's passes settle only over hundreds of them, and the
// child fell off its line almost freely. Held at the child's centre, the
// rows that keep it on the line and those that keep it pointing along it
// barely share their work. Both origins are moved to the held point; the
// answer is how far the child's origin lay along the pin from the parent's.
float PinLineRows(NewtonJoint* joint, NewtonBody* child, CVector3f& p0, CVector3f& p1, const CVector3f& f0,
                  const CVector3f& f1, const CVector3f& u0, const CVector3f& r0) {
  const float distance = Dot(p0 - p1, f0);
  p0 = p0 + f0 * Dot(CentreOfMass(child) - p0, f0);
  p1 = p1 + f1 * Dot(p0 - p1, f1);
  Linear(joint, p0, p1, u0);
  Linear(joint, p0, p1, r0);
  const CVector3f q0 = p0 + f0 * kPinLength, q1 = p1 + f1 * kPinLength;
  Linear(joint, q0, q1, u0);
  Linear(joint, q0, q1, r0);
  return distance;
}

// The limit rows of a slide along the pin, `distance` from where the joint
// was made: at the held point, against the point of each limit.
void DistanceLimitRows(NewtonJoint* joint, NewtonBody* child, NewtonBody* parent, const CVector3f& p0,
                       float distance, const CVector3f& f0, float minimum, float maximum) {
  const float rate = Dot(Velocity(child) - Velocity(parent), f0);
  LimitRows(joint, distance, rate, minimum, maximum, -1,
            [&](float limit) { Linear(joint, p0, p0 + f0 * (limit - distance), f0); });
}

}  // namespace

CustomCorkScrew::CustomCorkScrew(const std::string& id, const CVector3f& pivot, const CVector3f& pin,
                                 CPhysicalEntity* child, CPhysicalEntity* parent, bool limited, float minimum,
                                 float maximum) {
  if (!CreateUserJoint(id, 1, 6, child, parent, 1)) return;
  CalculateLocalMatrix(pivot, pin, m_local0, m_local1);
  Set(m_pivot, pivot);
  Set(m_childPin, pin);
  m_limitsEnabled = limited;
  if (limited) SetLimits(minimum, maximum);
}

bool CustomCorkScrew::LimitsValid(float minimum, float maximum) { return minimum < 0 && maximum > 0; }

void CustomCorkScrew::SetLimits(float minimum, float maximum) {
  m_limitsEnabled = true;
  m_minLimit = minimum;
  m_maxLimit = maximum;
  if (!LimitsValid(minimum, maximum)) throw CQ47Error("[CustomCorkScrew::SetLimits] Invalid limits", true);
}

void CustomCorkScrew::SubmitConstraints() {
  CalculateGlobalMatrix();
  const float distance = PinLineRows(m_joint, ChildBody(), m_origin0, m_origin1, m_front0, m_front1, m_up0, m_right0);
  if (m_motorEnabled) {
    const CVector3f omega = Omega(ChildBody()) - Omega(ParentBody());
    Angular(m_joint, 0, m_front0);
    NewtonUserJointSetRowAcceleration(m_joint,
                                      MotorAcceleration(m_angularAcceleration, m_angularDamping, Dot(omega, m_front0)));
  } else if (m_limitsEnabled) {
    DistanceLimitRows(m_joint, ChildBody(), ParentBody(), m_origin0, distance, m_front0, m_minLimit, m_maxLimit);
  }
}

CustomSlider::CustomSlider(const std::string& id, const CVector3f& pivot, const CVector3f& pin, CPhysicalEntity* child,
                           CPhysicalEntity* parent, bool limited, float minimum, float maximum) {
  if (!CreateUserJoint(id, 2, 6, child, parent, 1)) return;
  CalculateLocalMatrix(pivot, pin, m_local0, m_local1);
  Set(m_pivot, pivot);
  Set(m_childPin, pin);
  m_limitsEnabled = limited;
  if (limited) SetLimits(minimum, maximum);
}

void CustomSlider::SetLimits(float minimum, float maximum) {
  if (!LimitsValid(minimum, maximum)) throw CQ47Error("[CustomSlider::SetLimits] Invalid limits", true);
  m_limitsEnabled = true;
  m_minLimit = minimum;
  m_maxLimit = maximum;
}

void CustomSlider::SubmitConstraints() {
  CalculateGlobalMatrix();
  const float distance = PinLineRows(m_joint, ChildBody(), m_origin0, m_origin1, m_front0, m_front1, m_up0, m_right0);
  const CVector3f s0 = m_origin0 + m_up0 * kPinLength, s1 = m_origin1 + m_up1 * kPinLength;
  Linear(m_joint, s0, s1, m_right0);
  if (m_limitsEnabled)
    DistanceLimitRows(m_joint, ChildBody(), ParentBody(), m_origin0, distance, m_front0, m_minLimit, m_maxLimit);
}

// --- ball and socket -------------------------------------------------------------------

CBallAndSocketJoint::CBallAndSocketJoint(const std::string& id, const CVector3f& pivot, CPhysicalEntity* child,
                                         CPhysicalEntity* parent, bool limited, float coneAngle,
                                         const CVector3f& direction) {
  if (!CreateUserJoint(id, 3, 5, child, parent)) return;
  Set(m_pivot, pivot);
  float matrix[16];
  NewtonBodyGetMatrix(ChildBody(), matrix);
  CVector3f pin(matrix[12], matrix[13], matrix[14]);
  // The child's position as a pin has no direction when it is the pivot or
  // the origin: the child's front axis stands in.
  const bool atPivot = pin.x == pivot.x && pin.y == pivot.y && pin.z == pivot.z;
  if (atPivot || Dot(pin, pin) == 0) pin = CVector3f(matrix[0], matrix[1], matrix[2]);
  Set(m_childPin, pin);
  CalculateLocalMatrix(pivot, pin, m_local0, m_local1);
  m_limitsEnabled = limited;
  if (limited) SetLimits(coneAngle, direction);
}

// A cone of no width has no edge to stop at: the swing's way is not defined
// on its axis. A direction of no length (or none a float can measure) has no
// axis at all.
bool CBallAndSocketJoint::LimitsValid(float coneAngle, const CVector3f& direction) {
  CMatrix4f unused;
  return coneAngle * kToRadians > 0 && JointMath::FrameFromPin(direction, unused);
}

void CBallAndSocketJoint::SetLimits(float coneAngle, const CVector3f& direction) {
  m_limitsEnabled = true;
  m_maxLimit = coneAngle * kToRadians;
  Set(m_direction, direction);
  CalculateLocalMatrix(Vec(m_pivot), direction, m_local0, m_local1);
  if (!LimitsValid(coneAngle, direction)) throw CQ47Error("[CBallAndSocketJoint::SetLimits] Invalid limits", true);
}

float CBallAndSocketJoint::GetLimitMax() { return m_maxLimit * kToDegrees; }

void CBallAndSocketJoint::SubmitConstraints() {
  CalculateGlobalMatrix();
  const CVector3f &p0 = m_origin0, &p1 = m_origin1;
  Linear(m_joint, p0, p1, m_front0);
  Linear(m_joint, p0, p1, m_up0);
  Linear(m_joint, p0, p1, m_right0);
  if (!m_limitsEnabled) return;
  // The swing of the child's axis away from the cone's, about the axis that
  // turns it back. That axis is taken where the child's axis heads within
  // the step, as its speed and its own forces take it: from the cone's axis,
  // where the swing has no direction yet, a drive may carry it to the edge
  // in one step.
  const CVector3f swung = Cross(m_front0, m_front1);
  const float swing = JointMath::AngleBetween(m_front0, m_front1);
  const CVector3f tip = p0 + m_front0 * kPinLength;
  const CVector3f heading =
      m_front0 + (FreeVelocity(ChildBody(), tip) - FreeVelocity(ParentBody(), tip)) * (StepTime() / kPinLength);
  CVector3f back = Cross(heading, m_front1);
  if (!Normalise(back)) return;
  // Near the cone's axis the child's axis may lie on the other side of it
  // from where it heads: seen along the way it heads, it still has the axis
  // to cross before the swing grows.
  const float side = Dot(swung, back) < 0 ? -swing : swing;
  Angular(m_joint, side - m_maxLimit, back);
  LimitRowBounds(m_joint, 1);
}

// --- up vector ------------------------------------------------------------------------

CUpVectorJoint::CUpVectorJoint(const std::string& id, const CVector3f& pin, CPhysicalEntity* child) {
  if (!CreateUserJoint(id, 4, 2, child, nullptr)) return;
  CalculateLocalMatrix(child->GetPosition(), pin, m_local0, m_local1);
  Set(m_childPin, pin);
}

void CUpVectorJoint::SubmitConstraints() {
  CalculateGlobalMatrix();
  CVector3f lateral = Cross(m_front0, m_front1);
  if (lateral.x != 0 || lateral.y != 0 || lateral.z != 0) {
    // Rounding can put the sine a hair above 1 at right angles.
    const float angle = std::asin(std::min(1.0f, std::sqrt(Dot(lateral, lateral))));
    if (!Normalise(lateral)) return;
    Angular(m_joint, angle, lateral);
    Angular(m_joint, 0, Cross(lateral, m_front1));
  } else {
    Angular(m_joint, 0, m_up0);
    Angular(m_joint, 0, m_right0);
  }
}

// --- pulley and gear -------------------------------------------------------------------

CPulleyJoint::CPulleyJoint(const std::string& id, float ratio, const CVector3f& childPin, const CVector3f& parentPin,
                           CPhysicalEntity* child, CPhysicalEntity* parent)
    : CPulleyJoint(5, id, ratio, childPin, parentPin, child, parent) {}

CPulleyJoint::CPulleyJoint(int type, const std::string& id, float ratio, const CVector3f& childPin,
                           const CVector3f& parentPin, CPhysicalEntity* child, CPhysicalEntity* parent) {
  if (!CreateUserJoint(id, type, 1, child, parent)) return;
  float unused[16];
  const bool childFrame = CalculateLocalMatrix(CVector3f(), childPin, m_local0, unused);
  const bool parentFrame = CalculateLocalMatrix(CVector3f(), parentPin, unused, m_local1);
  m_framesValid = childFrame && parentFrame;
  m_gearRatio = ratio;
  Set(m_childPin, childPin);
  Set(m_parentPin, parentPin);
}

void CPulleyJoint::SubmitConstraints() { SubmitRatioRow(false); }

// One row tying the child's motion along its pin to the parent's along its
// own, scaled by the ratio on both the velocity and the Jacobian so that the
// row does no work.
void CPulleyJoint::SubmitRatioRow(bool angular) {
  CalculateGlobalMatrix();
  const CVector3f child = angular ? Omega(ChildBody()) : Velocity(ChildBody());
  const CVector3f parent = angular ? Omega(ParentBody()) : Velocity(ParentBody());
  const float w = Dot(child, m_front0) + m_gearRatio * Dot(parent, m_front1);
  const CVector3f scaled = m_front1 * m_gearRatio;
  float jacobian0[6] = {0, 0, 0, 0, 0, 0}, jacobian1[6] = {0, 0, 0, 0, 0, 0};
  const int at = angular ? 3 : 0;
  jacobian0[at] = m_front0.x;
  jacobian0[at + 1] = m_front0.y;
  jacobian0[at + 2] = m_front0.z;
  jacobian1[at] = scaled.x;
  jacobian1[at + 1] = scaled.y;
  jacobian1[at + 2] = scaled.z;
  NewtonUserJointAddGeneralRow(m_joint, jacobian0, jacobian1);
  const float step = NewtonGetTimeStep(GetPhysicsEngineInstance()->GetWorld());
  if (step > 0) NewtonUserJointSetRowAcceleration(m_joint, -w / step);
}

CGearJoint::CGearJoint(const std::string& id, float ratio, const CVector3f& childPin, const CVector3f& parentPin,
                       CPhysicalEntity* child, CPhysicalEntity* parent)
    : CPulleyJoint(6, id, ratio, childPin, parentPin, child, parent) {}

void CGearJoint::SubmitConstraints() { SubmitRatioRow(true); }
