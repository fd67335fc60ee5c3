#pragma once

#include <cstdint>

#include "graphics/entities/GraphicalEntity.h"

// The graphical part of a terrain: a terrain node built from a heightmap
// image with patches of 9, 17, 33, 65 or 129 vertices a side and a number of
// levels of detail. Heightmap, patch size and levels are read when the node is
// built; the texture scales apply at once.
class CGraphicalTerrain : public CGraphicalEntity {
 public:
  CGraphicalTerrain();
  CGraphicalTerrain(const CGraphicalTerrain& other) = default;
  CGraphicalTerrain& operator=(const CGraphicalTerrain& other) = default;
  ~CGraphicalTerrain() override;

  uint32_t GetTypeId() const override { return CEntityType::Terrain; }
  const char* GetTypeName() override { return "Q47TERRAIN"; }
  void Reset() override;
  bool UpdateNode() override;
  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;

  // The triangles of the node's geometry at a level of detail; throws
  // without a node.
  int GetMeshFaces(std::vector<CVector3f>& faces, CVector3f& boxSize, CVector3f& boxCentre, float minimumArea,
                   int detailLevel) override;

  void SetHeightMapName(const std::string& name);
  const std::string& GetHeightMapName() const { return m_heightMap.m_value; }
  // Rounds up to the next patch size the 3D engine has (above 65: 129).
  void SetPatchSize(uint32_t size);
  uint32_t GetPatchSize() const { return m_patchSize; }
  void SetMaxLOD(uint32_t levels);
  uint32_t GetMaxLOD() const { return m_maxLOD; }
  void SetTextureScales(float scale1, float scale2);
  float GetTextureScale1() const { return m_textureScale1; }
  float GetTextureScale2() const { return m_textureScale2; }

  // These need the node and throw without one.
  float GetHeight(float x, float z);
  CVector3f GetCenter();
  void SetLODDistance(int level, float distance);
  void SetCameraMoveDelta(float delta);
  void SetCameraRotationDelta(float delta);

  // The patch size and level count the 3D engine is given for stored values
  // that were not set through the setters (a record is read unchanged).
  static int32_t EnginePatchSize(uint32_t stored);
  static int32_t EngineMaxLOD(uint32_t stored, int32_t patchSize);

 private:
  CText m_heightMap{"-Heightmap"};
  uint32_t m_patchSize = 17;
  uint32_t m_maxLOD = 5;
  float m_textureScale1 = 1.0f;
  float m_textureScale2 = 1.0f;
};
