#pragma once

#include <cstdint>

#include "core/archive/Serializable.h"
#include "core/Color.h"
#include "core/ValueTypes.h"

// The saved emitter settings of a particle system: what the graphics engine
// builds the node's box emitter and affectors from. The setters only store.
class CParticleEmitterParams : public CSerializable {
 public:
  CParticleEmitterParams();
  CParticleEmitterParams(const CParticleEmitterParams& other) = default;
  CParticleEmitterParams& operator=(const CParticleEmitterParams& other) = default;
  virtual ~CParticleEmitterParams() = default;

  void Reset();
  // The keyed lines after the graphical part's keys; both return true.
  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;
  const char* GetTypeName() override { return "NOT USED"; }

  void SetDirection(const CVector3f& direction);
  void SetGravity(const CVector3f& gravity);
  void SetGravityTime(uint32_t milliseconds) { m_gravityTime = milliseconds; }
  void SetFadeoutColor(const CColor& color) { m_fadeoutColor = color; }
  void SetFadeoutTime(uint32_t milliseconds) { m_fadeoutTime = milliseconds; }
  void SetStartColorMin(const CColor& color) { m_colorMin = color; }
  void SetStartColorMax(const CColor& color) { m_colorMax = color; }
  void SetParticleSize(float size) { m_particleSize = size; }
  void SetParticlesPerSecondMin(float rate) { m_particlesPerSecondMin = rate; }
  void SetParticlesPerSecondMax(float rate) { m_particlesPerSecondMax = rate; }
  void SetLifetimeMin(uint32_t milliseconds) { m_lifetimeMin = milliseconds; }
  void SetLifetimeMax(uint32_t milliseconds) { m_lifetimeMax = milliseconds; }
  void SetAngleVariance(float degrees) { m_angleVariance = degrees; }

  CVectorValue m_direction;
  CVectorValue m_gravity;
  // 0: no gravity affector.
  uint32_t m_gravityTime;
  CColorValue m_fadeoutColor;
  // 0: no fade-out affector.
  uint32_t m_fadeoutTime;
  CColorValue m_colorMin;
  CColorValue m_colorMax;
  float m_particleSize;
  float m_particlesPerSecondMin;
  float m_particlesPerSecondMax;
  uint32_t m_lifetimeMin;
  uint32_t m_lifetimeMax;
  float m_angleVariance;
};
