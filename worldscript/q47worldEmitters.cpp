/*
 * Gives scripts get and set access to the emitter settings of a particle system, found by its id.
 * Each call makes a temporary that takes the world lock, looks up the particle system and hands
 * out its parameters, and the lock goes when the statement ends. Times, colours and vectors are
 * converted between their stored and script forms on the way, while plain floats pass through as
 * they are. Colours and vectors from scripts are parsed in a statement of their own before the
 * lock is taken.
 */
#include <cstdint>
#include <string>

#include "core/Color.h"
#include "core/ValueTypes.h"
#include "worldscript/WorldKinds.h"
#include "worldscript/q47world.h"

// The emitter settings of a particle system. The setters only store: the
// scene shows a change when the entity is next added or refreshed.

namespace Q47 {

namespace {

// The particle system's emitter settings, under the world lock for as long
// as the object lives (to the end of the statement that asks for it): a
// script thread may delete the particle system meanwhile.
class EmitterOf {
 public:
  // If the lookup throws for an id, the lock member is already built, so its destructor runs and
  // the lock is not left held.
  explicit EmitterOf(const std::string& id)
      : m_lock(GetWorldLock()), m_params(GetKindForScript<CParticleSystem>(id).GetEmitterParams()) {}
  // The pointer is good only while this object lives. Storing it in a variable would outlast the
  // temporary and use the settings without the lock.
  CParticleEmitterParams* operator->() { return &m_params; }

 private:
  // Must stay declared before the reference: members are initialised in the order of declaration,
  // so the lock is taken before the lookup. Swapped, the particle system would be searched for
  // without it.
  CScopedLock m_lock;
  CParticleEmitterParams& m_params;
};

// Times are signed whole milliseconds to scripts and stored as 32 bits.
int ToScript(uint32_t milliseconds) { return static_cast<int32_t>(milliseconds); }
// Negative times wrap and come back intact: -1 is stored as 4294967295, and ToScript turns that
// into -1 again.
uint32_t FromScript(int milliseconds) { return static_cast<uint32_t>(milliseconds); }

// Copies the stored components into the vector type that the script formatter is given; the
// argument's type picks between this and the overload for times.
std::string ToScript(const CVectorValue& vector) { return VectorToScript(CVector3f(vector.x, vector.y, vector.z)); }

}  // namespace

// The value is read and converted within one full expression, so the temporary and its lock last
// until the result is ready.
int q47world::getParticleSystemEmitterLifetimeMin(std::string id) { return ToScript(EmitterOf(id)->m_lifetimeMin); }
void q47world::setParticleSystemEmitterLifetimeMin(std::string id, int milliseconds) {
  // Only the minimum is touched and it isn't compared with the maximum here; a script that moves
  // both makes two calls, each with its own lock.
  EmitterOf(id)->SetLifetimeMin(FromScript(milliseconds));
}
int q47world::getParticleSystemEmitterLifetimeMax(std::string id) { return ToScript(EmitterOf(id)->m_lifetimeMax); }
void q47world::setParticleSystemEmitterLifetimeMax(std::string id, int milliseconds) {
  EmitterOf(id)->SetLifetimeMax(FromScript(milliseconds));
}

float q47world::getParticleSystemEmitterAngleVariance(std::string id) { return EmitterOf(id)->m_angleVariance; }
void q47world::setParticleSystemEmitterAngleVariance(std::string id, float degrees) {
  EmitterOf(id)->SetAngleVariance(degrees);
}

std::string q47world::getParticleSystemEmitterStartColorMin(std::string id) {
  return ColorToScript(EmitterOf(id)->m_colorMin);
}
void q47world::setParticleSystemEmitterStartColorMin(std::string id, std::string color) {
  // Parsed first, so a text that makes the parser throw leaves the emitter untouched, and the lock
  // isn't held during parsing.
  const CColor parsed = ColorFromScript(color);
  EmitterOf(id)->SetStartColorMin(parsed);
}
std::string q47world::getParticleSystemEmitterStartColorMax(std::string id) {
  return ColorToScript(EmitterOf(id)->m_colorMax);
}
void q47world::setParticleSystemEmitterStartColorMax(std::string id, std::string color) {
  const CColor parsed = ColorFromScript(color);
  EmitterOf(id)->SetStartColorMax(parsed);
}

float q47world::getParticleSystemEmitterParticlesPerSecondMin(std::string id) {
  return EmitterOf(id)->m_particlesPerSecondMin;
}
void q47world::setParticleSystemEmitterParticlesPerSecondMin(std::string id, float rate) {
  EmitterOf(id)->SetParticlesPerSecondMin(rate);
}
float q47world::getParticleSystemEmitterParticlesPerSecondMax(std::string id) {
  return EmitterOf(id)->m_particlesPerSecondMax;
}
void q47world::setParticleSystemEmitterParticlesPerSecondMax(std::string id, float rate) {
  EmitterOf(id)->SetParticlesPerSecondMax(rate);
}

std::string q47world::getParticleSystemEmitterDirection(std::string id) {
  return ToScript(EmitterOf(id)->m_direction);
}
void q47world::setParticleSystemEmitterDirection(std::string id, std::string direction) {
  const CVector3f parsed = VectorFromScript(direction);
  EmitterOf(id)->SetDirection(parsed);
}
std::string q47world::getParticleSystemEmitterGravity(std::string id) { return ToScript(EmitterOf(id)->m_gravity); }
void q47world::setParticleSystemEmitterGravity(std::string id, std::string gravity) {
  // As with colours, the text is turned into a vector before the particle system is looked up, so
  // a parse error comes ahead of one about the id.
  const CVector3f parsed = VectorFromScript(gravity);
  EmitterOf(id)->SetGravity(parsed);
}
int q47world::getParticleSystemEmitterGravityTime(std::string id) { return ToScript(EmitterOf(id)->m_gravityTime); }
void q47world::setParticleSystemEmitterGravityTime(std::string id, int milliseconds) {
  EmitterOf(id)->SetGravityTime(FromScript(milliseconds));
}

std::string q47world::getParticleSystemEmitterFadeoutColor(std::string id) {
  return ColorToScript(EmitterOf(id)->m_fadeoutColor);
}
void q47world::setParticleSystemEmitterFadeoutColor(std::string id, std::string color) {
  const CColor parsed = ColorFromScript(color);
  EmitterOf(id)->SetFadeoutColor(parsed);
}
int q47world::getParticleSystemEmitterFadeoutTime(std::string id) { return ToScript(EmitterOf(id)->m_fadeoutTime); }
void q47world::setParticleSystemEmitterFadeoutTime(std::string id, int milliseconds) {
  EmitterOf(id)->SetFadeoutTime(FromScript(milliseconds));
}

float q47world::getParticleSystemEmitterSize(std::string id) { return EmitterOf(id)->m_particleSize; }
void q47world::setParticleSystemEmitterSize(std::string id, float size) { EmitterOf(id)->SetParticleSize(size); }

}  // namespace Q47
