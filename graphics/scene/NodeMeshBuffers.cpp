#include "graphics/scene/NodeMeshBuffers.h"

#include <irrlicht.h>

#include <algorithm>

using namespace irr;

namespace {

// The static mesh a node draws, for the kinds that draw one of their own or
// of the mesh cache.
scene::IMesh* DrawnMesh(scene::ISceneNode* node) {
  switch (node->getType()) {
    case scene::ESNT_MESH:
    case scene::ESNT_OCTREE:
    case scene::ESNT_WATER_SURFACE:
    case scene::ESNT_CUBE:
    case scene::ESNT_SPHERE:
      return static_cast<scene::IMeshSceneNode*>(node)->getMesh();
    case scene::ESNT_TERRAIN:
      return static_cast<scene::ITerrainSceneNode*>(node)->getMesh();
    default:
      return nullptr;
  }
}

}  // namespace

CNodeMeshBuffers::CNodeMeshBuffers(video::IVideoDriver* driver)
    : m_driver(driver != nullptr && driver->queryFeature(video::EVDF_VERTEX_BUFFER_OBJECT) ? driver : nullptr) {}

CNodeMeshBuffers::~CNodeMeshBuffers() {
  for (scene::IMeshBuffer* buffer : m_buffers) buffer->drop();
}

void CNodeMeshBuffers::Add(scene::IMeshBuffer* buffer) {
  if (buffer == nullptr) return;
  m_buffers.push_back(buffer);
  buffer->grab();
}

void CNodeMeshBuffers::Collect(scene::IMesh* mesh) {
  if (m_driver == nullptr || mesh == nullptr) return;
  for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i) Add(mesh->getMeshBuffer(i));
}

void CNodeMeshBuffers::Collect(scene::ISceneNode* node) {
  if (m_driver == nullptr || node == nullptr) return;
  Collect(DrawnMesh(node));
  // The terrain draws the level of detail it has chosen from a buffer of its own.
  if (node->getType() == scene::ESNT_TERRAIN) Add(static_cast<scene::ITerrainSceneNode*>(node)->getRenderBuffer());
  for (scene::ISceneNode* child : node->getChildren()) Collect(child);
}

void CNodeMeshBuffers::Release() {
  // A buffer that two of the nodes drew is held here twice.
  std::sort(m_buffers.begin(), m_buffers.end());
  for (size_t i = 0; i < m_buffers.size();) {
    scene::IMeshBuffer* buffer = m_buffers[i];
    size_t held = 0;
    for (; i < m_buffers.size() && m_buffers[i] == buffer; ++i) ++held;
    // Ours and the driver's only: a buffer that a cached mesh or a node
    // still holds keeps its place in video memory.
    if (buffer->getReferenceCount() <= static_cast<s32>(held) + 1) m_driver->removeHardwareBuffer(buffer);
    for (size_t n = 0; n < held; ++n) buffer->drop();
  }
  m_buffers.clear();
}
