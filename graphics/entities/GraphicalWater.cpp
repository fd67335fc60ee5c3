/*
 * Stores three wave values and their record, which AddWater reads while it builds the node.
 */
#include "graphics/entities/GraphicalWater.h"

#include "core/archive/Archive.h"

CGraphicalWater::CGraphicalWater() = default;

CGraphicalWater::~CGraphicalWater() = default;

void CGraphicalWater::Reset() {
  CGraphicalEntity::Reset();
  // Zeros are valid here: AddWater turns them into a flat, still surface.
  m_waveHeight = 0.0f;
  m_waveSpeed = 0.0f;
  m_waveLength = 0.0f;
}

bool CGraphicalWater::Write(CArchive& archive) {
  CGraphicalEntity::Write(archive);
  archive.WriteKeyedFloat("-Height", m_waveHeight);
  archive.WriteKeyedFloat("-Speed", m_waveSpeed);
  archive.WriteKeyedFloat("-Length", m_waveLength);
  return true;
}

bool CGraphicalWater::Read(CArchive& archive) {
  CGraphicalEntity::Read(archive);
  // The keys must be expected in the order Write puts them: height, speed, length.
  archive.Expect("-Height");
  archive.Read(m_waveHeight);
  archive.Expect("-Speed");
  archive.Read(m_waveSpeed);
  archive.Expect("-Length");
  archive.Read(m_waveLength);
  return true;
}
