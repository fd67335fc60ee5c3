// Stand-ins for the two graphics services the physics engine needs until the
// graphics engine provides them: the body matrix of an entity and the debug
// lines drawn after the scene.

#include <irrlicht/matrix4.h>

#include "graphics/GraphicsEngine.h"

void CGraphicsEngine::GetTransformationMatrix(const CVector3f& position, const CVector3f& rotation,
                                              const CVector3f& scale, float* matrix) {
  irr::core::matrix4 transform;
  transform.setRotationDegrees(irr::core::vector3df(rotation.x, rotation.y, rotation.z));
  irr::core::matrix4 scaling;
  scaling.setScale(irr::core::vector3df(scale.x, scale.y, scale.z));
  transform = transform * scaling;
  transform.setTranslation(irr::core::vector3df(position.x, position.y, position.z));
  for (int i = 0; i < 16; ++i) matrix[i] = transform[i];
}

void CGraphicsEngine::Draw3DLine(const CVector3f& start, const CVector3f& end, const CColor&) {
  CScopedLock lock(m_lock);
  m_recordedLines.push_back(CRecordedLine{start, end});
}

std::vector<CGraphicsEngine::CRecordedLine> CGraphicsEngine::TakeRecordedLines() {
  CScopedLock lock(m_lock);
  std::vector<CRecordedLine> lines;
  lines.swap(m_recordedLines);
  return lines;
}
