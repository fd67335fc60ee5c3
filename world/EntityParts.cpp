/*
 * Acts on an entity's sound, physics and graphics parts, skipping a part that is null or in no
 * engine. Both removal functions share one helper for sound and physics, then differ in whether
 * scene nodes leave singly or as one batch.
 */
#include "world/EntityParts.h"

#include "graphics/entities/GraphicalEntity.h"
#include "graphics/GraphicsEngine.h"
#include "physics/PhysicalEntity.h"
#include "physics/PhysicsEngine.h"
#include "sound/SonicEntity.h"
#include "sound/SoundEngine.h"
#include "core/Entity.h"

void ShowEntity(CEntity& entity, bool visible) {
  if (CGraphicalEntity* graphical = entity.GetGraphicalEntity()) graphical->SetVisible(visible);
}

namespace {

void TakeOutOfSoundAndPhysics(CEntity& entity) {
  if (CSonicEntity* sonic = entity.GetSonicEntity())
    if (CSoundEngine* engine = sonic->GetEngine()) engine->DetachSonicEntity(sonic);
  if (CPhysicalEntity* physical = entity.GetPhysicalEntity())
    if (CPhysicsEngine* engine = physical->GetEngine()) engine->DestroyBody(physical);
}

}  // namespace

void TakeEntityOutOfEngines(CEntity& entity) {
  TakeOutOfSoundAndPhysics(entity);
  if (CGraphicalEntity* graphical = entity.GetGraphicalEntity())
    if (graphical->GetSceneNode() != nullptr) GetGraphicsEngineInstance()->Remove(graphical);
}

void TakeEntitiesOutOfEngines(const std::vector<CEntity*>& entities) {
  std::vector<CGraphicalEntity*> inScene;
  // Of three entities with one outside the scene, all three go through sound and physics here,
  // while two nodes are gathered for the single call below.
  for (CEntity* entity : entities) {
    TakeOutOfSoundAndPhysics(*entity);
    if (CGraphicalEntity* graphical = entity->GetGraphicalEntity())
      if (graphical->GetSceneNode() != nullptr) inScene.push_back(graphical);
  }
  if (!inScene.empty()) GetGraphicsEngineInstance()->Remove(inScene);
}
