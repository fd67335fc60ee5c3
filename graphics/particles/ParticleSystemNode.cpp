/*
 * Rebuilds a particle system node's emitter, affectors and placement from a settings record. It
 * creates a new box emitter and hands it to the node, then clears the old affectors and adds
 * gravity and fade-out where their times are above 0, and finally sets the transform. Each object
 * created here is dropped once the node has it, since the node keeps its own reference.
 */
#include "graphics/particles/ParticleSystemNode.h"

#include <irrlicht.h>

#include "graphics/particles/BoxEmitter.h"
#include "graphics/GraphicsEngine.h"
#include "graphics/particles/ParticleEmitterParams.h"

using namespace irr;

namespace {

// Zero, negative and NaN all fail the comparison and give 1, so the emission box keeps a volume on
// each axis.
float SizeOf(float scale) { return scale > 0 ? scale : 1.0f; }

}  // namespace

void ApplyEmitterParams(scene::IParticleSystemSceneNode* node, const CParticleEmitterParams& params,
                        const CVector3f& scale, const CVector3f& position, const CVector3f& rotation) {
  // Without a node nothing is created, so nothing has to be released.
  if (node == nullptr) return;
  // Half extents centre the box on the node: a scale of 4 on x gives 2, so particles start between
  // -2 and 2.
  const core::vector3df half(SizeOf(scale.x) / 2, SizeOf(scale.y) / 2, SizeOf(scale.z) / 2);
  const core::vector3df direction(params.m_direction.x, params.m_direction.y, params.m_direction.z);
  CBoxEmitter* emitter =
      new CBoxEmitter(core::aabbox3df(-half, half), direction, params.m_particlesPerSecondMin,
                      params.m_particlesPerSecondMax, video::SColor(ToSColor(params.m_colorMin)),
                      video::SColor(ToSColor(params.m_colorMax)), static_cast<s32>(params.m_lifetimeMin),
                      static_cast<s32>(params.m_lifetimeMax), ToMaxAngleDegrees(params.m_angleVariance));
  // Every particle takes the record's size when it is emitted.
  const core::dimension2df size(params.m_particleSize, params.m_particleSize);
  // Equal minimum and maximum leave no random spread in size.
  emitter->setMinStartSize(size);
  emitter->setMaxStartSize(size);
  node->setEmitter(emitter);
  // setEmitter took a reference of its own, so this gives up only the one from new; without it
  // each call would leak an emitter.
  emitter->drop();

  // Affectors add up on a node, so without this a second call would apply gravity and fade-out
  // twice.
  node->removeAllAffectors();
  if (params.m_gravityTime > 0) {
    scene::IParticleAffector* gravity = node->createGravityAffector(
        core::vector3df(params.m_gravity.x, params.m_gravity.y, params.m_gravity.z), params.m_gravityTime);
    node->addAffector(gravity);
    // addAffector holds its own reference; this releases the one from the create call.
    gravity->drop();
  }
  if (params.m_fadeoutTime > 0) {
    scene::IParticleAffector* fade =
        node->createFadeOutParticleAffector(video::SColor(ToSColor(params.m_fadeoutColor)), params.m_fadeoutTime);
    node->addAffector(fade);
    fade->drop();
  }

  // The box already carries the entity's scale, so a node scale would apply it a second time.
  node->setScale(core::vector3df(1, 1, 1));
  node->setPosition(core::vector3df(position.x, position.y, position.z));
  node->setRotation(core::vector3df(rotation.x, rotation.y, rotation.z));
}
