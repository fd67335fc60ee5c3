// The nodes of the animated kinds: agents and particle systems.
#include <irrlicht.h>

#include "graphics/GraphicalEntity.h"
#include "graphics/GraphicsEngine.h"

using namespace irr;

namespace {

// Makes the scene nodes of agents and particle systems under the scene root, and takes a particle
// system's node out again. The adders return the node without binding it to the part, and null
// without a device.
core::vector3df ToVector(const CVector3f& v) { return core::vector3df(v.x, v.y, v.z); }

}  // namespace

scene::IAnimatedMeshSceneNode* CGraphicsEngine::AddAgentNode(scene::IAnimatedMesh* mesh, CGraphicalEntity* part) {
  IrrlichtDevice* device = m_device.load();
  if (device == nullptr || mesh == nullptr) return nullptr;
  return device->getSceneManager()->addAnimatedMeshSceneNode(mesh, nullptr, CEntityType::Agent,
                                                             ToVector(part->GetPosition()),
                                                             ToVector(part->GetRotation()), ToVector(part->GetScale()));
}

scene::IParticleSystemSceneNode* CGraphicsEngine::AddParticleSystemNode(CGraphicalEntity*) {
  IrrlichtDevice* device = m_device.load();
  if (device == nullptr) return nullptr;
  // False leaves out Irrlicht's default emitter, so the node emits nothing until one is set.
  return device->getSceneManager()->addParticleSystemSceneNode(false, nullptr, CEntityType::ParticleSystem);
}

void CGraphicsEngine::UpdateParticleSystem(CGraphicalEntity*) {}

void CGraphicsEngine::RemoveParticleSystem(CGraphicalEntity* part) {
  CScopedLock lock(m_lock);
  scene::ISceneNode* node = part->GetNode();
  if (node == nullptr) return;
  // The type check guards the static_cast; a node of another kind skips straight to removal.
  if (node->getType() == scene::ESNT_PARTICLE_SYSTEM) {
    scene::IParticleSystemSceneNode* particles = static_cast<scene::IParticleSystemSceneNode*>(node);
    particles->removeAllAffectors();
    particles->setEmitter(nullptr);
  }
  // The part lets go before the removal, so it never points at a freed node; the local pointer
  // still names it.
  part->SetNode(nullptr);
  RemoveEntityNode(node);
}
