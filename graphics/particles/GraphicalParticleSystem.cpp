/*
 * Stores the emitter settings after the base entity's data in the archive, so Read and Write must
 * keep the same order. A node update goes to the engine, if set, before the base class.
 */
#include "graphics/particles/GraphicalParticleSystem.h"

#include "graphics/GraphicsEngine.h"

CGraphicalParticleSystem::CGraphicalParticleSystem() = default;

CGraphicalParticleSystem::~CGraphicalParticleSystem() = default;

void CGraphicalParticleSystem::Reset() { m_params.Reset(); }

bool CGraphicalParticleSystem::UpdateNode() {
  if (m_engine != nullptr) m_engine->Update(this);
  return CGraphicalEntity::UpdateNode();
}

bool CGraphicalParticleSystem::Write(CArchive& archive) {
  CGraphicalEntity::Write(archive);
  m_params.Write(archive);
  return true;
}

bool CGraphicalParticleSystem::Read(CArchive& archive) {
  CGraphicalEntity::Read(archive);
  m_params.Read(archive);
  return true;
}
