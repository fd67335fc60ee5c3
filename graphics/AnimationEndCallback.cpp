#include "graphics/AnimationEndCallback.h"

#include "events/EventKinds.h"
#include "graphics/GraphicalEntity.h"

void CAnimationEndCallback::OnAnimationEnd(irr::scene::IAnimatedMeshSceneNode* node) {
  if (node == nullptr || node != m_owner->GetNode()) return;
  // Disarmed before publishing: a listener may arm a new animation.
  node->setAnimationEndCallback(nullptr);
  CAnimationCompleteEvent event;
  event.entity = m_owner;
  event.entityId = m_owner->GetId();
  CEventPublisher<CAnimationCompleteEvent>::Publish(event, false);
}
