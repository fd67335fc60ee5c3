#pragma once

#include "graphics/entities/GraphicalEntity.h"

// The graphical part of a water: an animated water surface over a mesh. The
// waves are read when the node is built; a node keeps the waves it got.
class CGraphicalWater : public CGraphicalEntity {
 public:
  CGraphicalWater();
  CGraphicalWater(const CGraphicalWater& other) = default;
  CGraphicalWater& operator=(const CGraphicalWater& other) = default;
  ~CGraphicalWater() override;

  uint32_t GetTypeId() const override { return CEntityType::Water; }
  const char* GetTypeName() override { return "Q47WATER"; }
  void Reset() override;
  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;

  void SetWaveHeight(float height) { m_waveHeight = height; }
  void SetWaveSpeed(float speed) { m_waveSpeed = speed; }
  void SetWaveLength(float length) { m_waveLength = length; }
  float GetWaveHeight() const { return m_waveHeight; }
  float GetWaveSpeed() const { return m_waveSpeed; }
  float GetWaveLength() const { return m_waveLength; }

 private:
  float m_waveHeight = 0.0f;
  float m_waveSpeed = 0.0f;
  float m_waveLength = 0.0f;
};
