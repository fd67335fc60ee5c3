/*
 * Keeps a camera's view settings and passes them to an Irrlicht camera node when one is attached.
 * The setters store the value first, so it is kept without a node. The moves read the entity
 * position and the look-at point, derive a step and go back through SetLookAt and MoveEntityTo.
 * The entity position never includes the offset, which is added only on the way to the node.
 */
#include "graphics/entities/GraphicalCamera.h"

#include <irrlicht.h>

#include <cmath>

#include "core/Geometry.h"
#include "graphics/GraphicsEngine.h"
#include "core/archive/Archive.h"

using namespace irr;

namespace {

const float kPi = 3.14159f;

// The unit vector of v, or zero for a vector without length: a view without
// direction must not put NaN into positions.
CVector3f UnitOf(const CVector3f& v) {
  const float length = std::sqrt(Dot(v, v));
  // Written as a negated comparison so that a NaN length is caught too; the finite test catches a
  // Dot that overflowed. (3, 0, 4) has length 5 and gives (0.6, 0, 0.8).
  if (!(length > 0.0f) || !std::isfinite(length)) return CVector3f(0, 0, 0);
  return v * (1.0f / length);
}

void WriteVector(CArchive& archive, const CVectorValue& value) {
  archive.Write(value.m_key);
  archive.WriteSpaces(1);
  value.WriteValue(archive);
  archive.NewLine(0);
}

void ReadVector(CArchive& archive, CVectorValue& value) {
  archive.Expect(value.m_key);
  value.ReadValue(archive);
}

// The type is checked before the cast; for any other node the setters only store their value.
scene::ICameraSceneNode* CameraNode(scene::ISceneNode* node) {
  return node != nullptr && node->getType() == scene::ESNT_CAMERA ? static_cast<scene::ICameraSceneNode*>(node)
                                                                   : nullptr;
}

}  // namespace

// Reset leaves m_solid alone, so setting it once here is enough.
CGraphicalCamera::CGraphicalCamera() { m_solid = false; }

CGraphicalCamera::~CGraphicalCamera() = default;

float CGraphicalCamera::FieldOfView(float divisor) {
  // The negated test refuses NaN as well as zero and negatives. A divisor so small that the
  // division overflows is caught by the finite test below.
  if (!(divisor > 0.0f)) return 0.0f;
  const float fov = kPi / divisor;
  return std::isfinite(fov) ? fov : 0.0f;
}

void CGraphicalCamera::Reset() {
  // The base lets go of the node first, so the defaults below are only stored.
  CGraphicalEntity::Reset();
  m_type.m_value = "unknown";
  m_lookAt.x = m_lookAt.y = m_lookAt.z = 0.0f;
  m_up.x = 0.0f;
  m_up.y = 1.0f;
  m_up.z = 0.0f;
  m_near = 1.0f;
  m_far = 2000.0f;
  m_fov = 2.5f;
  m_offset.x = m_offset.y = m_offset.z = 0.0f;
}

bool CGraphicalCamera::UpdateNode() {
  const bool attached = CGraphicalEntity::UpdateNode();
  // The base has just put the node at the bare entity position, so the offset must be applied
  // after it.
  if (attached) CGraphicalCamera::SetPosition(GetPosition());
  return attached;
}

void CGraphicalCamera::SetPosition(const CVector3f& position) {
  // Moves the node only. The stored entity position stays without the offset, so repeated calls do
  // not add it up.
  CGraphicalEntity::SetPosition(position + GetOffset());
}

CVector3f CGraphicalCamera::GetDirection() const { return UnitOf(GetLookAt() - GetPosition()); }

// The operand order decides the side: looking along (0, 0, 1) with up (0, 1, 0) gives (-1, 0, 0).
CVector3f CGraphicalCamera::GetLeft() const { return UnitOf(Cross(GetLookAt() - GetPosition(), GetUpVector())); }

void CGraphicalCamera::Activate() { GetGraphicsEngineInstance()->SetActiveCamera(this); }

void CGraphicalCamera::SetFOV(float divisor) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  m_fov = divisor;
  const float fov = FieldOfView(divisor);
  if (scene::ICameraSceneNode* node = CameraNode(m_sceneNode))
    if (fov > 0.0f) node->setFOV(fov);
}

void CGraphicalCamera::SetLookAt(const CVector3f& point) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  m_lookAt.x = point.x;
  m_lookAt.y = point.y;
  m_lookAt.z = point.z;
  if (scene::ICameraSceneNode* node = CameraNode(m_sceneNode)) node->setTarget(core::vector3df(point.x, point.y, point.z));
}

void CGraphicalCamera::SetNearClip(float distance) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  m_near = distance;
  if (scene::ICameraSceneNode* node = CameraNode(m_sceneNode)) node->setNearValue(distance);
}

void CGraphicalCamera::SetFarClip(float distance) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  m_far = distance;
  if (scene::ICameraSceneNode* node = CameraNode(m_sceneNode)) node->setFarValue(distance);
}

void CGraphicalCamera::SetUpVector(const CVector3f& up) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  m_up.x = up.x;
  m_up.y = up.y;
  m_up.z = up.z;
  if (scene::ICameraSceneNode* node = CameraNode(m_sceneNode)) node->setUpVector(core::vector3df(up.x, up.y, up.z));
}

void CGraphicalCamera::SetOffset(const CVector3f& offset) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  m_offset.x = offset.x;
  m_offset.y = offset.y;
  m_offset.z = offset.z;
  // Takes the graphics lock again while it is held here, so that lock must allow re-entry by its
  // own thread.
  CGraphicalCamera::SetPosition(GetPosition());
}

// The whole entity moves, so every part of it follows (this part's own
// SetPosition among them).
void CGraphicalCamera::MoveEntityTo(const CVector3f& position) {
  CEntity& entity = *this;
  entity.SetPosition(position);
}

// The field of view is a divisor, so a positive amount widens the view: from 2.5, Zoom(1, 0.5)
// gives 2.0, which is 90 degrees instead of 72.
void CGraphicalCamera::Zoom(float amount, float factor) { SetFOV(m_fov - amount * factor); }

void CGraphicalCamera::MoveForward(float amount, float factor) {
  const CVector3f step = GetDirection() * (amount * factor);
  const CVector3f before = GetPosition();
  MoveEntityTo(before + step);
  // The position is read back, so the look-at point shifts by the distance really moved and the
  // viewing distance is kept.
  SetLookAt(GetLookAt() + (GetPosition() - before));
}

void CGraphicalCamera::Strafe(float amount, float factor) {
  // Worked out once before either point changes, because GetLeft depends on both.
  const CVector3f step = GetLeft() * (amount * factor);
  SetLookAt(GetLookAt() + step);
  MoveEntityTo(GetPosition() + step);
}

void CGraphicalCamera::MoveUp(float amount, float factor) {
  // The length of the up vector scales the move: (0, 2, 0) goes twice as far as (0, 1, 0).
  const CVector3f step = GetUpVector() * (amount * factor);
  const CVector3f before = GetPosition();
  MoveEntityTo(before + step);
  SetLookAt(GetLookAt() + (GetPosition() - before));
}

void CGraphicalCamera::Yaw(float amount, float factor) {
  // Only the look-at point turns, around the entity position. The sign is flipped: amount 10 with
  // factor 0.5 passes -5.
  SetLookAt(RotateVector(GetLookAt(), GetPosition(), CVector3f(0, -amount * factor, 0)));
}

void CGraphicalCamera::Pitch(float amount, float factor) {
  // The up vector does not turn with the view, so a steep pitch can bring the two into line, where
  // GetLeft is zero.
  SetLookAt(RotateVector(GetLookAt(), GetPosition(), CVector3f(-amount * factor, 0, 0)));
}

bool CGraphicalCamera::Write(CArchive& archive) {
  CGraphicalEntity::Write(archive);
  archive.WriteKeyedFloat("-Near", m_near);
  archive.WriteKeyedFloat("-Far", m_far);
  archive.WriteKeyedFloat("-FOV", m_fov);
  WriteVector(archive, m_lookAt);
  WriteVector(archive, m_up);
  // Read makes the same version test at the same place; the two must change together or every
  // later key is misread.
  if (archive.IsVersionAtLeast(1005)) WriteVector(archive, m_offset);
  m_type.Write(archive);
  return true;
}

bool CGraphicalCamera::Read(CArchive& archive) {
  CGraphicalEntity::Read(archive);
  archive.Expect("-Near");
  archive.Read(m_near);
  archive.Expect("-Far");
  archive.Read(m_far);
  archive.Expect("-FOV");
  archive.Read(m_fov);
  ReadVector(archive, m_lookAt);
  ReadVector(archive, m_up);
  // With an older archive the offset keeps the value it had before the call.
  if (archive.IsVersionAtLeast(1005)) ReadVector(archive, m_offset);
  m_type.Read(archive);
  return true;
}
