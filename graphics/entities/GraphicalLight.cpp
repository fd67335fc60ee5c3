#include "graphics/entities/GraphicalLight.h"

#include "graphics/GraphicsEngine.h"
#include "core/threads/CriticalSection.h"

CGraphicalLight::CGraphicalLight() { m_solid = false; }

CGraphicalLight::~CGraphicalLight() = default;

void CGraphicalLight::Reset() {
  CGraphicalEntity::Reset();
  SetLightType(CLightType(CLightType::Point));
}

void CGraphicalLight::SetLightType(const CLightType& type) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  m_lightType = type;
  // The light data follow the type; the adder keeps the node.
  if (m_sceneNode != nullptr) engine->Add(this);
}

void CGraphicalLight::SetScale(const CVector3f& scale) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  CGraphicalEntity::SetScale(scale);
  // The radius follows the scale.
  if (m_sceneNode != nullptr) engine->Add(this);
}

void CGraphicalLight::SetFogEnabled(bool) {}

bool CGraphicalLight::Write(CArchive& archive) {
  CGraphicalEntity::Write(archive);
  m_lightType.Write(archive);
  return true;
}

bool CGraphicalLight::Read(CArchive& archive) {
  CGraphicalEntity::Read(archive);
  m_lightType.Read(archive);
  return true;
}
