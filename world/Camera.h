#pragma once

#include "core/EventKinds.h"
#include "graphics/entities/GraphicalCamera.h"
#include "core/Color.h"
#include "world/EntityKind.h"

// A viewpoint of the world. What it stores beyond the common entity state
// (type, clipping, field of view, look-at point, up vector, node offset) is
// its graphical part's. It takes part in no collisions. In edit mode, while
// visible and not the active camera, it draws a yellow line from its node to
// its look-at point after each frame's scene.
class CCamera : public CEntityKind<CGraphicalCamera, kCameraKind>, public CEventListener<CDrawPostSceneEvent> {
 public:
  // Each constructor joins the frames last, once all of the camera stands
  // (see CGraphicalEntity::JoinFrames).
  CCamera() { JoinFrames(); }
  // A copy is not subscribed to drawing until its edit mode is set again.
  CCamera(const CCamera& other) : CEntityKind(other), CEventListener<CDrawPostSceneEvent>(other) { JoinFrames(); }
  CCamera& operator=(const CCamera& other) = default;
  ~CCamera() override;
  // Also leaves the drawing.
  void Withdraw() override;

  void SetEditMode(bool editMode) override;
  void SetVisible(bool visible) override;

  bool OnEvent(const CDrawPostSceneEvent& event) override;

 protected:
  virtual void DrawLine(const CVector3f& start, const CVector3f& end, const CColor& color);
};
