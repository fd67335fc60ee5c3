#pragma once

#include "graphics/entities/GraphicalEntity.h"
#include "graphics/particles/ParticleEmitterParams.h"

// The graphical part of a particle system: the emitter settings its node's
// box emitter and affectors are built from, again at every refresh.
class CGraphicalParticleSystem : public CGraphicalEntity {
 public:
  CGraphicalParticleSystem();
  CGraphicalParticleSystem(const CGraphicalParticleSystem& other) = default;
  CGraphicalParticleSystem& operator=(const CGraphicalParticleSystem& other) = default;
  ~CGraphicalParticleSystem() override;

  uint32_t GetTypeId() const override { return CEntityType::ParticleSystem; }
  const char* GetTypeName() override { return "Q47PARTICLESYSTEM"; }
  // The emitter settings only.
  void Reset() override;
  bool UpdateNode() override;
  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;

  CParticleEmitterParams& GetEmitterParams() { return m_params; }

 private:
  CParticleEmitterParams m_params;
};
