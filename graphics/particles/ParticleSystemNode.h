#pragma once

#include "core/ValueTypes.h"

class CParticleEmitterParams;
namespace irr {
namespace scene {
class IParticleSystemSceneNode;
}
}  // namespace irr

// Gives a particle system node a new box emitter and the affectors of the
// record, and places it: the entity's scale sizes the emission box (a part
// not above 0 counts as 1), not the node, whose scale stays 1. Particles
// already alive stay. Caller holds the graphics lock.
void ApplyEmitterParams(irr::scene::IParticleSystemSceneNode* node, const CParticleEmitterParams& params,
                        const CVector3f& scale, const CVector3f& position, const CVector3f& rotation);
