#include "world/Camera.h"

#include <mutex>

#include "graphics/GraphicsEngine.h"

// Leaves the drawing and the frames first, while all of the camera stands: a
// camera dropped without Withdraw (a copy on the stack) is still in them.
// Drawing and Run handlers never wait for the world lock, so the wait for a
// call in progress cannot deadlock with a destroyer that holds it.
CCamera::~CCamera() { CCamera::Withdraw(); }

void CCamera::Withdraw() {
  CEventListener<CDrawPostSceneEvent>::Detach();
  CEntityKind::Withdraw();
}

void CCamera::SetEditMode(bool editMode) {
  CManagedEntity::SetEditMode(editMode);
  CEventPublisher<CDrawPostSceneEvent>::Remove(this);
  if (editMode) CEventPublisher<CDrawPostSceneEvent>::Add(this, 0);
}

void CCamera::SetVisible(bool visible) {
  CGraphicalCamera::SetVisible(visible);
  SetEditMode(GetEditMode());
}

bool CCamera::OnEvent(const CDrawPostSceneEvent&) {
  if (!IsVisible()) return false;
  CCriticalSection& worldLock = GetWorldLock();
  if (!worldLock.TryEnter()) return false;
  std::lock_guard<CCriticalSection> lock(worldLock, std::adopt_lock);
  if (GetGraphicsEngineInstance()->GetActiveCamera() != GetGraphicalEntity()) {
    DrawLine(GetPosition() + GetOffset(), GetLookAt(), CColor(1, 1, 0, 1));
  }
  return true;
}

void CCamera::DrawLine(const CVector3f& start, const CVector3f& end, const CColor& color) {
  GetGraphicsEngineInstance()->Draw3DLine(start, end, color);
}
