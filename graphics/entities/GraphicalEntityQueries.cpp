// The geometry queries, named animation, attachment and joint queries of a
// graphical part.
#include <irrlicht.h>

#include <atomic>
#include <cstdio>

#include "graphics/scene/AnimationEndCallback.h"
#include "graphics/entities/GraphicalEntity.h"
#include "graphics/GraphicsEngine.h"
#include "graphics/scene/MeshBufferReader.h"
#include "core/Q47Error.h"

using namespace irr;

namespace {

core::vector3df QueryVector(const CVector3f& v) { return core::vector3df(v.x, v.y, v.z); }
CVector3f FromVector(const core::vector3df& v) { return CVector3f(v.X, v.Y, v.Z); }

// The node when it is an animated mesh node, else none.
scene::IAnimatedMeshSceneNode* AnimatedNodeOf(scene::ISceneNode* node) {
  if (node == nullptr || node->getType() != scene::ESNT_ANIMATED_MESH) return nullptr;
  return static_cast<scene::IAnimatedMeshSceneNode*>(node);
}

CCriticalSection& QueryGraphicsLock() { return GetGraphicsEngineInstance()->GetLock(); }

// The mesh the geometry queries read: the static mesh, else frame 0 of the
// animated one; none without either. Graphics lock held.
scene::IMesh* QueryMesh(const CGraphicalEntity& part) {
  if (part.GetMesh() != nullptr) return part.GetMesh();
  if (part.GetAnimatedMesh() != nullptr) return part.GetAnimatedMesh()->getMesh(0, 255, -1, -1);
  return nullptr;
}

// Sums what `readBuffer` reads of every buffer of the part's mesh into a box
// that starts at the origin of the entity's space (or, when nothing is read,
// is the box of the entity's scale); gives the box's size and centre.
// Only a device loads models: without one a body made from a model gets no
// shape of it, which nothing else would tell. Said once a run.
void SayModelWithoutDevice(const CGraphicalEntity& part) {
  static std::atomic<bool> said{false};
  if (part.GetModelName().empty() || GetGraphicsEngineInstance()->HasDevice() || said.exchange(true)) return;
  std::fprintf(stderr,
               "[CGraphicalEntity::ReadMesh] No graphics device: a model's geometry (a body's shape) is read only "
               "once q47graphics:init has opened one.\n");
}

template <class ReadBuffer>
int ReadMesh(CGraphicalEntity& part, CVector3f& boxSize, CVector3f& boxCentre, ReadBuffer readBuffer) {
  CScopedLock lock(QueryGraphicsLock());
  CVector3f boxMin, boxMax;
  int count = 0;
  if (scene::IMesh* mesh = QueryMesh(part))
    for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i) count += readBuffer(mesh->getMeshBuffer(i), boxMin, boxMax);
  else
    SayModelWithoutDevice(part);
  if (count == 0) {
    const CVector3f scale = part.GetScale();
    boxMin = CVector3f(scale.x * -0.5f, scale.y * -0.5f, scale.z * -0.5f);
    boxMax = CVector3f(scale.x * 0.5f, scale.y * 0.5f, scale.z * 0.5f);
  }
  boxSize = CVector3f(boxMax.x - boxMin.x, boxMax.y - boxMin.y, boxMax.z - boxMin.z);
  boxCentre = CVector3f((boxMax.x + boxMin.x) / 2, (boxMax.y + boxMin.y) / 2, (boxMax.z + boxMin.z) / 2);
  return count;
}

}  // namespace

int CGraphicalEntity::GetMeshVertices(std::vector<CVector3f>& vertices, CVector3f& boxSize, CVector3f& boxCentre) {
  return ReadMesh(*this, boxSize, boxCentre, [&](scene::IMeshBuffer* buffer, CVector3f& boxMin, CVector3f& boxMax) {
    return getMeshVerticesFromBuffer(buffer, vertices, boxMin, boxMax);
  });
}

int CGraphicalEntity::GetMeshFaces(std::vector<CVector3f>& faces, CVector3f& boxSize, CVector3f& boxCentre,
                                   float minimumArea, int) {
  return ReadMesh(*this, boxSize, boxCentre, [&](scene::IMeshBuffer* buffer, CVector3f& boxMin, CVector3f& boxMax) {
    return getMeshFacesFromBuffer(buffer, faces, boxMin, boxMax, minimumArea);
  });
}

int CGraphicalEntity::getMeshVerticesFromBuffer(scene::IMeshBuffer* buffer, std::vector<CVector3f>& vertices,
                                                CVector3f& boxMin, CVector3f& boxMax) {
  if (buffer == nullptr) return 0;
  CScopedLock lock(QueryGraphicsLock());
  core::aabbox3df box(QueryVector(boxMin), QueryVector(boxMax));
  const int count = MeshBufferReader::Vertices(*buffer, QueryVector(GetScale()), vertices, box,
                                               "[CGraphicalEntity::getMeshVerticesFromBuffer] Unknown mesh type.");
  boxMin = FromVector(box.MinEdge);
  boxMax = FromVector(box.MaxEdge);
  return count;
}

int CGraphicalEntity::getMeshFacesFromBuffer(scene::IMeshBuffer* buffer, std::vector<CVector3f>& faces,
                                             CVector3f& boxMin, CVector3f& boxMax, float minimumArea) {
  if (buffer == nullptr) return 0;
  CScopedLock lock(QueryGraphicsLock());
  core::aabbox3df box(QueryVector(boxMin), QueryVector(boxMax));
  const int count = MeshBufferReader::Faces(*buffer, QueryVector(GetScale()), faces, box, minimumArea,
                                            "[CGraphicalEntity::getMeshFacesFromBuffer] Unknown mesh type.");
  boxMin = FromVector(box.MinEdge);
  boxMax = FromVector(box.MaxEdge);
  return count;
}

void CGraphicalEntity::GetBoundingBox(CVector3f& minimum, CVector3f& maximum) {
  CScopedLock lock(QueryGraphicsLock());
  if (m_sceneNode == nullptr) return;
  GetGraphicsEngineInstance()->GetTransformedBoundingBox(m_sceneNode, minimum, maximum);
}

void CGraphicalEntity::SetAnimation(const std::string& name, bool loop, int speed) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  scene::IAnimatedMeshSceneNode* node = AnimatedNodeOf(m_sceneNode);
  if (node == nullptr) return;
  engine->SetNodeAnimation(node, name, loop, speed);
  // A looping animation leaves an earlier arming in place.
  if (!loop) node->setAnimationEndCallback(m_animationEnd);
}

void CGraphicalEntity::AttachToEntity(CGraphicalEntity* child, const std::string& joint) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  scene::ISceneNode* childNode = child ? child->GetNode() : nullptr;
  scene::ISceneNode* target = m_sceneNode;
  if (target != nullptr && !joint.empty()) {
    scene::IAnimatedMeshSceneNode* animated = AnimatedNodeOf(m_sceneNode);
    target = animated ? animated->getJointNode(joint.c_str()) : nullptr;
  }
  if (target == nullptr || childNode == nullptr)
    throw CQ47Error("[CGraphicalEntity::AttachToEntity] Cannot attach to joint:" + joint);
  // Below itself the child would make a cycle no walk of the scene ends in.
  for (scene::ISceneNode* node = target; node != nullptr; node = node->getParent())
    if (node == childNode) throw CQ47Error("[CGraphicalEntity::AttachToEntity] An entity cannot be attached below itself");
  engine->AttachNodeToJoint(m_sceneNode, childNode, joint);
}

void CGraphicalEntity::GetJointPosition(const std::string& joint, CVector3f& position) {
  CVector3f rotation, scale;
  GetJointTransformation(joint, position, rotation, scale);
}

void CGraphicalEntity::GetJointRotation(const std::string& joint, CVector3f& rotation) {
  CVector3f position, scale;
  GetJointTransformation(joint, position, rotation, scale);
}

void CGraphicalEntity::GetJointScale(const std::string& joint, CVector3f& scale) {
  CVector3f position, rotation;
  GetJointTransformation(joint, position, rotation, scale);
}

void CGraphicalEntity::GetJointTransformation(const std::string& joint, CVector3f& position, CVector3f& rotation,
                                              CVector3f& scale) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  CScopedLock lock(engine->GetLock());
  // A missing node or joint leaves the outputs as the caller gave them.
  CVector3f p, r, s;
  if (!engine->GetJointTransformation(AnimatedNodeOf(m_sceneNode), joint, p, r, s)) return;
  position = p;
  rotation = r;
  scale = s;
}
