#include "graphics/scene/AnimationEndCallback.h"

#include "core/EventKinds.h"
#include "graphics/entities/GraphicalEntity.h"
#include "graphics/GraphicsEngine.h"

void CAnimationEndCallback::OnAnimationEnd(irr::scene::IAnimatedMeshSceneNode* node) {
  if (node == nullptr || node != m_owner->GetNode()) return;
  // Disarmed before publishing: a listener may arm a new animation.
  node->setAnimationEndCallback(nullptr);
  CAnimationCompleteEvent event;
  event.entity = m_owner;
  event.entityId = m_owner->GetId();
  // The 3D engine calls this while it draws the scene, under the graphics
  // lock: the event follows the drawing, with the lock let go.
  GetGraphicsEngineInstance()->PublishAfterDrawing(
      [event] { CEventPublisher<CAnimationCompleteEvent>::Publish(event, false); });
}
