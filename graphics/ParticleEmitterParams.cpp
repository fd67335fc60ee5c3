/*
 * Holds a particle emitter's settings and gives them their defaults. The constructor ends in
 * Reset, so a new object and a reset one start from the same values.
 */
#include "graphics/ParticleEmitterParams.h"

#include "host/archive/Archive.h"

CParticleEmitterParams::CParticleEmitterParams()
    : m_direction("-Direction"),
      m_gravity("-Gravity"),
      m_fadeoutColor(0, 0, 0, 0, "-FadeoutColor"),
      m_colorMin(0, 0, 0, 0, "-ColorMin"),
      m_colorMax(0, 0, 0, 0, "-ColorMax") {
  // The initialisers cover only the vectors and colours; the plain numbers get their values from
  // this call.
  Reset();
}

void CParticleEmitterParams::Reset() {
  SetDirection(CVector3f(0, 0, 0));
  SetGravity(CVector3f(0, 0, 0));
  m_gravityTime = 1000;
  m_fadeoutColor = CColor(0, 0, 0, 0);
  m_fadeoutTime = 0;
  m_colorMin = CColor(0, 0, 0, 0);
  m_colorMax = CColor(0, 0, 0, 0);
  m_particleSize = 1.0f;
  m_particlesPerSecondMin = 0.0f;
  m_particlesPerSecondMax = 100.0f;
  // Equal ends, 5000 and 5000, give the lifetime range no spread, unlike the rate range of 0 to
  // 100.
  m_lifetimeMin = 5000;
  m_lifetimeMax = 5000;
  m_angleVariance = 0.0f;
}

// Writes the three components one by one, so the string given to m_direction at construction is
// not touched.
void CParticleEmitterParams::SetDirection(const CVector3f& direction) {
  m_direction.x = direction.x;
  m_direction.y = direction.y;
  m_direction.z = direction.z;
}

void CParticleEmitterParams::SetGravity(const CVector3f& gravity) {
  m_gravity.x = gravity.x;
  m_gravity.y = gravity.y;
  m_gravity.z = gravity.z;
}

// The record is filled in with the emitter.
bool CParticleEmitterParams::Write(CArchive&) { return true; }

bool CParticleEmitterParams::Read(CArchive&) { return true; }
