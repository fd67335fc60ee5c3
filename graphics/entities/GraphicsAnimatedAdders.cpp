// The nodes of the animated kinds: agents and particle systems.
#include <irrlicht.h>

#include "graphics/scene/AnimatedEntityNode.h"
#include "graphics/entities/GraphicalEntity.h"
#include "graphics/particles/GraphicalParticleSystem.h"
#include "graphics/GraphicsEngine.h"
#include "graphics/particles/ParticleSystemNode.h"

using namespace irr;

namespace {

core::vector3df AdderVector(const CVector3f& v) { return core::vector3df(v.x, v.y, v.z); }

// Checks the node's type before the cast, so a part without a node or with one of another kind
// gives null.
scene::IParticleSystemSceneNode* ParticleNodeOf(CGraphicalEntity* part) {
  scene::ISceneNode* node = part->GetNode();
  if (node == nullptr || node->getType() != scene::ESNT_PARTICLE_SYSTEM) return nullptr;
  return static_cast<scene::IParticleSystemSceneNode*>(node);
}

}  // namespace

// Only creates the node; AddAgent, which calls this under the graphics lock, sets it up and
// attaches it.
scene::IAnimatedMeshSceneNode* CGraphicsEngine::AddAgentNode(scene::IAnimatedMesh* mesh, CGraphicalEntity* part) {
  IrrlichtDevice* device = m_device.load();
  if (device == nullptr) return nullptr;
  return CAnimatedEntityNode::Create(device->getSceneManager(), mesh, CEntityType::Agent,
                                     AdderVector(part->GetPosition()), AdderVector(part->GetRotation()),
                                     AdderVector(part->GetScale()));
}

scene::IParticleSystemSceneNode* CGraphicsEngine::AddParticleSystemNode(CGraphicalEntity*) {
  IrrlichtDevice* device = m_device.load();
  if (device == nullptr) return nullptr;
  // False asks for no default emitter: AddParticleSystem has UpdateParticleSystem set the emitter
  // from the part's parameters once the node is attached.
  return device->getSceneManager()->addParticleSystemSceneNode(false, nullptr, CEntityType::ParticleSystem);
}

void CGraphicsEngine::UpdateParticleSystem(CGraphicalEntity* part) {
  CScopedLock lock(m_lock);
  // The part must not be null, as ParticleNodeOf reads its node; a part of another class is left
  // alone.
  auto* particles = dynamic_cast<CGraphicalParticleSystem*>(part);
  scene::IParticleSystemSceneNode* node = ParticleNodeOf(part);
  if (particles == nullptr || node == nullptr) return;
  ApplyEmitterParams(node, particles->GetEmitterParams(), part->GetScale(), part->GetPosition(),
                     part->GetRotation());
}

void CGraphicsEngine::RemoveParticleSystem(CGraphicalEntity* part) {
  CScopedLock lock(m_lock);
  scene::ISceneNode* node = part->GetNode();
  if (node == nullptr) return;
  // A node registered to another part stays in the scene; this part only lets go of its pointer.
  if (!OwnsNode(node, part)) {
    part->SetNode(nullptr);
    return;
  }
  if (scene::IParticleSystemSceneNode* particles = ParticleNodeOf(part)) {
    // Affectors and emitter are detached while the node still exists.
    particles->removeAllAffectors();
    particles->setEmitter(nullptr);
  }
  // Cleared before the node is removed, so the part does not keep a pointer to a deleted node.
  part->SetNode(nullptr);
  RemoveEntityNode(node);
}
