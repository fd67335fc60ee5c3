/*
 * Holds the settings a terrain node is built from and passes live requests on to that node.
 * Heightmap, patch size and level count are only stored here and take effect when AddTerrain
 * builds a node; texture scales are stored and also applied to an existing node. Queries and
 * camera settings go straight to the node under the graphics lock and throw without one. The
 * record keeps its raw values, which EnginePatchSize and EngineMaxLOD bring into range at build
 * time.
 */
#include "graphics/entities/GraphicalTerrain.h"

#include <irrlicht.h>

#include "graphics/GraphicsEngine.h"
#include "core/Q47Error.h"
#include "core/archive/Archive.h"

using namespace irr;

namespace {

scene::ITerrainSceneNode* TerrainNode(scene::ISceneNode* node) {
  return node != nullptr && node->getType() == scene::ESNT_TERRAIN ? static_cast<scene::ITerrainSceneNode*>(node)
                                                                    : nullptr;
}

// The terrain node, or the error of the operation that needs it.
scene::ITerrainSceneNode* RequireNode(scene::ISceneNode* node, const char* operation) {
  // A node of another type counts as none, so the cast is made on a terrain node only.
  scene::ITerrainSceneNode* terrain = TerrainNode(node);
  if (terrain == nullptr)
    throw CQ47Error(std::string("[CGraphicalTerrain::") + operation + "] Graphical scene node not initialised");
  return terrain;
}

}  // namespace

CGraphicalTerrain::CGraphicalTerrain() = default;

CGraphicalTerrain::~CGraphicalTerrain() = default;

// Gives the smallest listed size that holds the stored one: 0 gives 9, 10 gives 17, 65 stays 65
// and 66 gives 129.
int32_t CGraphicalTerrain::EnginePatchSize(uint32_t stored) {
  if (stored <= 9) return 9;
  if (stored <= 17) return 17;
  if (stored <= 33) return 33;
  if (stored <= 65) return 65;
  return 129;
}

// Limits the stored count to 1 up to the number of levels the patch allows. For patch size 17 the
// loop passes 2, 4, 8 and 16 and stops at 32, so levels is 5; size 9 gives 4 and size 129 gives 8.
int32_t CGraphicalTerrain::EngineMaxLOD(uint32_t stored, int32_t patchSize) {
  // Level n steps over 2^n vertices; a step wider than a patch has no
  // triangles to draw.
  int32_t levels = 1;
  while ((1 << levels) <= patchSize - 1) ++levels;
  if (stored < 1) return 1;
  // Compared as unsigned, so a stored value above the int32_t range is cut to levels and does not
  // turn negative.
  return stored > static_cast<uint32_t>(levels) ? levels : static_cast<int32_t>(stored);
}

void CGraphicalTerrain::Reset() {
  CGraphicalEntity::Reset();
  m_heightMap.m_value.clear();
  m_patchSize = 17;
  m_maxLOD = 5;
  m_textureScale1 = 1.0f;
  m_textureScale2 = 1.0f;
}

// The engine's Update leads to UpdateTerrain, which applies the texture scales; the base class
// then does the common refresh.
bool CGraphicalTerrain::UpdateNode() {
  if (m_engine != nullptr) m_engine->Update(this);
  return CGraphicalEntity::UpdateNode();
}

// Refreshes through the base class only. AddTerrain reads the name when the part has no node, so
// an existing node keeps its old heights.
void CGraphicalTerrain::SetHeightMapName(const std::string& name) {
  m_heightMap.m_value = name;
  CGraphicalEntity::UpdateNode();
}

void CGraphicalTerrain::SetPatchSize(uint32_t size) { m_patchSize = static_cast<uint32_t>(EnginePatchSize(size)); }

// Stored unlimited, because the limit depends on the patch size, which may still change before the
// node is built.
void CGraphicalTerrain::SetMaxLOD(uint32_t levels) { m_maxLOD = levels; }

void CGraphicalTerrain::SetTextureScales(float scale1, float scale2) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  m_textureScale1 = scale1;
  m_textureScale2 = scale2;
  if (scene::ITerrainSceneNode* terrain = TerrainNode(m_sceneNode)) terrain->scaleTexture(scale1, scale2);
}

float CGraphicalTerrain::GetHeight(float x, float z) {
  CScopedLock lock(GetGraphicsEngineInstance()->GetLock());
  return RequireNode(m_sceneNode, "GetHeight")->getHeight(x, z);
}

CVector3f CGraphicalTerrain::GetCenter() {
  CScopedLock lock(GetGraphicsEngineInstance()->GetLock());
  const core::vector3df centre = RequireNode(m_sceneNode, "GetCenter")->getTerrainCenter();
  return CVector3f(centre.X, centre.Y, centre.Z);
}

void CGraphicalTerrain::SetLODDistance(int level, float distance) {
  CScopedLock lock(GetGraphicsEngineInstance()->GetLock());
  RequireNode(m_sceneNode, "SetLODDistance")->overrideLODDistance(level, distance);
}

void CGraphicalTerrain::SetCameraMoveDelta(float delta) {
  CScopedLock lock(GetGraphicsEngineInstance()->GetLock());
  RequireNode(m_sceneNode, "SetCameraMoveDelta")->setCameraMovementDelta(delta);
}

void CGraphicalTerrain::SetCameraRotationDelta(float delta) {
  CScopedLock lock(GetGraphicsEngineInstance()->GetLock());
  RequireNode(m_sceneNode, "SetCameraRotationDelta")->setCameraRotationDelta(delta);
}

int CGraphicalTerrain::GetMeshFaces(std::vector<CVector3f>& faces, CVector3f& boxSize, CVector3f& boxCentre,
                                    float minimumArea, int detailLevel) {
  CScopedLock lock(GetGraphicsEngineInstance()->GetLock());
  scene::ITerrainSceneNode* terrain = RequireNode(m_sceneNode, "GetMeshFaces");
  // The node's indices may be 32-bit; the dynamic buffer reads both widths.
  scene::CDynamicMeshBuffer* buffer = new scene::CDynamicMeshBuffer(video::EVT_2TCOORDS, video::EIT_32BIT);
  terrain->getMeshBufferForLOD(*buffer, detailLevel);
  // The box starts at the origin. Unlike the base class's query, this one does not fall back on
  // the scale's box when no face is read.
  CVector3f boxMin(0, 0, 0), boxMax(0, 0, 0);
  int count = 0;
  try {
    // Reading may throw, for one when the vector cannot grow, so the buffer's only reference is
    // dropped on both ways out.
    count = getMeshFacesFromBuffer(buffer, faces, boxMin, boxMax, minimumArea);
  } catch (...) {
    buffer->drop();
    throw;
  }
  buffer->drop();
  boxSize = CVector3f(boxMax.x - boxMin.x, boxMax.y - boxMin.y, boxMax.z - boxMin.z);
  // A box from (0, 0, 0) to (100, 20, 60) gives size (100, 20, 60) and centre (50, 10, 30).
  boxCentre = CVector3f((boxMax.x + boxMin.x) / 2, (boxMax.y + boxMin.y) / 2, (boxMax.z + boxMin.z) / 2);
  return count;
}

bool CGraphicalTerrain::Write(CArchive& archive) {
  CGraphicalEntity::Write(archive);
  m_heightMap.Write(archive);
  archive.Write(std::string("-PatchSize"));
  archive.WriteSpaces(1);
  archive.Write(static_cast<unsigned int>(m_patchSize));
  archive.NewLine(0);
  archive.Write(std::string("-MaxLOD"));
  archive.WriteSpaces(1);
  archive.Write(static_cast<unsigned int>(m_maxLOD));
  archive.NewLine(0);
  archive.Write(std::string("-TextureScales"));
  archive.WriteSpaces(1);
  archive.Write(m_textureScale1);
  archive.WriteSpaces(1);
  archive.Write(m_textureScale2);
  archive.NewLine(0);
  return true;
}

bool CGraphicalTerrain::Read(CArchive& archive) {
  CGraphicalEntity::Read(archive);
  m_heightMap.Read(archive);
  unsigned int value = 0;
  archive.Expect("-PatchSize");
  archive.Read(value);
  // Not rounded here, so writing the record again gives the same number.
  m_patchSize = value;
  archive.Expect("-MaxLOD");
  archive.Read(value);
  m_maxLOD = value;
  // Older records have no such key; the scales the part already has then stay.
  if (archive.IsVersionAtLeast(1003)) {
    archive.Expect("-TextureScales");
    archive.Read(m_textureScale1);
    archive.Read(m_textureScale2);
  }
  return true;
}
