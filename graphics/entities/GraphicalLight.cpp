/*
 * Stores each change in the part first, then pushes it to the scene node if there is one. Type and
 * scale go through the engine's Add, which refreshes an existing light node instead of building a
 * second; colours take the shorter way through SetNodeLightColors. UpdateNode repeats the colour
 * step, so a node that has just been attached gets its colours too. The setters hold the graphics
 * lock around both steps, and Add takes it again inside, so the lock has to allow nesting on one
 * thread.
 */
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
  // Stored before Add runs, as AddLight reads the type back from the part.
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

// The material and the light change under one hold of the graphics lock, so
// no frame draws the one without the other.
template <class Store>
void CGraphicalLight::SetLightColor(int material, Store store) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  store();
  // Other indices change the stored materials only.
  if (material == 0 && m_sceneNode != nullptr) engine->SetNodeLightColors(m_sceneNode, m_materials[0]);
}

void CGraphicalLight::SetAmbientColor(const CColor& color, int material) {
  SetLightColor(material, [&] { CGraphicalEntity::SetAmbientColor(color, material); });
}

void CGraphicalLight::SetDiffuseColor(const CColor& color, int material) {
  SetLightColor(material, [&] { CGraphicalEntity::SetDiffuseColor(color, material); });
}

void CGraphicalLight::SetSpecularColor(const CColor& color, int material) {
  SetLightColor(material, [&] { CGraphicalEntity::SetSpecularColor(color, material); });
}

bool CGraphicalLight::UpdateNode() {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  // When the base refresh fails, m_sceneNode is not touched.
  if (!CGraphicalEntity::UpdateNode()) return false;
  engine->SetNodeLightColors(m_sceneNode, m_materials[0]);
  return true;
}

bool CGraphicalLight::Write(CArchive& archive) {
  CGraphicalEntity::Write(archive);
  m_lightType.Write(archive);
  return true;
}

bool CGraphicalLight::Read(CArchive& archive) {
  CGraphicalEntity::Read(archive);
  // Same order as Write: the base record, then the type.
  m_lightType.Read(archive);
  return true;
}
