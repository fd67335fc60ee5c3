/*
 * Drives the active camera from tick events. Each handler takes the world lock before it looks up
 * the camera or an entity and holds it to the end, so neither the objects nor the factors change
 * under it through code that honours the lock. The pivot, first-person and satellite handlers
 * start from CameraForTick, while the other two share Follow, which needs a selected entity as
 * well.
 */
#include "world/CameraControllers.h"

#include "graphics/GraphicsEngine.h"
#include "gui/input/InputKeyMap.h"
#include "core/threads/CriticalSection.h"
#include "world/WorldManager.h"

namespace {

// The tick's length in seconds, or false while the window is inactive: then no
// controller does anything.
bool TickSeconds(const CTickEvent& event, float& seconds) {
  if (!event.windowActive) return false;
  // The cast keeps the difference modulo 2^32, so a millisecond counter that wraps still gives a
  // short tick: from 4294967290 to 10 is 16 ms, or 0.016 s.
  seconds = static_cast<uint32_t>(event.time - event.previousTime) * 0.001f;
  return true;
}

// The common start of the handlers that drive the camera on every active
// tick: the tick's seconds and the active camera, or null to do nothing.
// Callers hold the world lock.
CCamera* CameraForTick(const CTickEvent& event, float& seconds) {
  if (!TickSeconds(event, seconds)) return nullptr;
  return GetWorldManagerInstance()->FindActiveCamera();
}

// A pointer outside the window counts as the nearest edge; one not a number
// as the left or top edge.
float ClampToWindow(float fraction) {
  // Written as a negation because every comparison with NaN is false; a plain test for less than 0
  // would let it through.
  if (!(fraction >= 0.0f)) return 0.0f;
  return fraction > 1.0f ? 1.0f : fraction;
}

void StoreUnderWorldLock(float& field, float value) {
  CScopedLock lock(GetWorldManagerInstance()->GetLock());
  field = value;
}

}  // namespace

void CPivotCamera::SetRotateFactor(float degreesPerSecond) { StoreUnderWorldLock(m_rotateFactor, degreesPerSecond); }

void CPivotCamera::SetBorderSize(float fraction) { StoreUnderWorldLock(m_borderSize, fraction); }

void CPivotCamera::GetMousePosition(float& x, float& y) { GetGraphicsEngineInstance()->GetMousePosition(x, y); }

void CPivotCamera::TurnAtEdges(CCamera& camera, float seconds) {
  const float r = m_rotateFactor, b = m_borderSize;
  // Without a band the depth into it has no measure.
  if (!(b > 0.0f)) return;
  float x = 0, y = 0;
  GetMousePosition(x, y);
  x = ClampToWindow(x);
  y = ClampToWindow(y);
  // Separate tests, so a corner turns both ways at once. With a border above 0.5 the bands overlap
  // and their turns subtract: at x = 0.5 and b = 0.6 they cancel out.
  if (x < b) camera.Yaw((b - x) / b * r, seconds);
  if (x > 1 - b) camera.Yaw(-((x - (1 - b)) / b) * r, seconds);
  if (y < b) camera.Pitch((b - y) / b * r, seconds);
  if (y > 1 - b) camera.Pitch(-((y - (1 - b)) / b) * r, seconds);
}

bool CPivotCamera::OnEvent(const CTickEvent& event) {
  CScopedLock lock(GetWorldManagerInstance()->GetLock());
  float seconds = 0;
  if (CCamera* camera = CameraForTick(event, seconds)) TurnAtEdges(*camera, seconds);
  return false;
}

void CFpsCamera::SetMoveFactor(float unitsPerSecond) { StoreUnderWorldLock(m_moveFactor, unitsPerSecond); }

bool CFpsCamera::OnEvent(const CTickEvent& event) {
  CScopedLock lock(GetWorldManagerInstance()->GetLock());
  float t = 0;
  CCamera* camera = CameraForTick(event, t);
  if (camera == nullptr) return false;
  // Calls the turning step itself, not the base handler, so turn and walk use the same camera and
  // tick length.
  TurnAtEdges(*camera, t);
  const float m = m_moveFactor;
  // The moves of no length still set position and look-at point again.
  if (m_keyMap->IsActionOn("cameraMoveForward"))
    camera->MoveForward(m, t);
  else if (m_keyMap->IsActionOn("cameraMoveBackward"))
    camera->MoveForward(-m, t);
  else
    camera->MoveForward(0, 1);
  if (m_keyMap->IsActionOn("cameraStrafeLeft"))
    camera->Strafe(m, t);
  else if (m_keyMap->IsActionOn("cameraStrafeRight"))
    camera->Strafe(-m, t);
  else
    camera->Strafe(0, 1);
  return false;
}

void CSatelliteCamera::SetMoveFactor(float unitsPerSecond) { StoreUnderWorldLock(m_moveFactor, unitsPerSecond); }

void CSatelliteCamera::SetZoomFactor(float perSecond) { StoreUnderWorldLock(m_zoomFactor, perSecond); }

bool CSatelliteCamera::OnEvent(const CTickEvent& event) {
  CWorldManager* world = GetWorldManagerInstance();
  CScopedLock lock(world->GetLock());
  float t = 0;
  CCamera* camera = CameraForTick(event, t);
  if (camera == nullptr) return false;
  const float m = m_moveFactor, z = m_zoomFactor;
  // One chain, so a single action is carried out per tick and the earlier one wins.
  if (m_keyMap->IsActionOn("cameraStrafeUp"))
    camera->MoveUp(m, t);
  else if (m_keyMap->IsActionOn("cameraStrafeDown"))
    camera->MoveUp(-m, t);
  else if (m_keyMap->IsActionOn("cameraStrafeLeft"))
    camera->Strafe(m, t);
  else if (m_keyMap->IsActionOn("cameraStrafeRight"))
    camera->Strafe(-m, t);
  else if (m_keyMap->IsActionOn("cameraZoomIn"))
    camera->Zoom(z, t);
  else if (m_keyMap->IsActionOn("cameraZoomOut"))
    camera->Zoom(-z, t);

  CWorldMap<CAgent>& agents = world->GetAgents();
  // The count is asked first so that unit 0 is never requested from an empty selection.
  CEntity* agent = agents.SelectedCount() > 0 ? agents.GetSelectedUnit(0) : nullptr;
  if (agent != nullptr) {
    const CVector3f p = agent->GetPosition();
    camera->SetLookAt(CVector3f(p.x, 0, p.z));
    // Only the height survives from the move above: with the agent at (3, 2, 5) and the camera at
    // height 40, the camera goes to (3, 40, 5) and looks at (3, 0, 5).
    camera->SetPosition(CVector3f(p.x, camera->GetPosition().y, p.z));
  } else {
    // Read after the move, so the look-at point lies below the new place.
    const CVector3f c = camera->GetPosition();
    camera->SetLookAt(CVector3f(c.x, 0, c.z));
  }
  return false;
}

// The caller holds the world lock. A returned entity guarantees that camera is set and not null,
// which CEyesCamera relies on.
CEntity* CPosCamera::Follow(const CTickEvent& event, CCamera*& camera) {
  if (!event.windowActive) return nullptr;
  CWorldManager* world = GetWorldManagerInstance();
  CWorldMapCollection& all = world->GetCollection();
  CEntity* entity = all.SelectedCount() > 0 ? all.GetSelectedUnit(0) : nullptr;
  if (entity == nullptr) return nullptr;
  camera = world->FindActiveCamera();
  if (camera == nullptr) return nullptr;
  camera->SetPosition(entity->GetPosition());
  return entity;
}

bool CPosCamera::OnEvent(const CTickEvent& event) {
  CScopedLock lock(GetWorldManagerInstance()->GetLock());
  CCamera* camera = nullptr;
  Follow(event, camera);
  return false;
}

bool CEyesCamera::OnEvent(const CTickEvent& event) {
  CScopedLock lock(GetWorldManagerInstance()->GetLock());
  CCamera* camera = nullptr;
  CEntity* entity = Follow(event, camera);
  if (entity == nullptr) return false;
  // An entity without a graphical part has no facing direction here; the camera is still moved to
  // it but keeps its look-at point.
  if (CGraphicalEntity* part = entity->GetGraphicalEntity()) {
    // The direction is added to the position because SetLookAt takes a point: an entity at (1, 0,
    // 2) facing (0, 0, 1) gives (1, 0, 3).
    camera->SetLookAt(entity->GetPosition() + part->GetFacingDirection());
  }
  return false;
}
