#include "graphics/scene/AnimatedEntityNode.h"

#include <irrlicht.h>

using namespace irr;

CAnimatedEntityNode::FrameRanges CAnimatedEntityNode::ReadFrameRanges(scene::IAnimatedMesh* mesh) {
  FrameRanges ranges;
  if (mesh == nullptr || mesh->getMeshType() != scene::EAMT_MD2) return ranges;
  auto* md2 = static_cast<scene::IAnimatedMeshMD2*>(mesh);
  for (s32 i = 0; i < md2->getAnimationCount(); ++i) {
    const c8* name = md2->getAnimationName(i);
    s32 start = 0, end = 0, fps = 0;
    if (name != nullptr && md2->getFrameLoop(name, start, end, fps)) ranges[name] = FrameRange{start, end};
  }
  return ranges;
}

scene::IAnimatedMeshSceneNode* CAnimatedEntityNode::Create(scene::ISceneManager* sceneManager,
                                                           scene::IAnimatedMesh* mesh, s32 id,
                                                           const core::vector3df& position,
                                                           const core::vector3df& rotation,
                                                           const core::vector3df& scale) {
  if (sceneManager == nullptr || mesh == nullptr) return nullptr;
  // The node takes its box from the mesh as it is made. A mesh that builds
  // its frames on demand (MD3) has no box before its first frame is built,
  // and the node would keep the placeholder until it is first drawn.
  mesh->getMesh(0);
  scene::IAnimatedMeshSceneNode* node =
      sceneManager->addAnimatedMeshSceneNode(mesh, nullptr, id, position, rotation, scale);
  if (node == nullptr) return nullptr;
  // Joints of skinned meshes follow the animation so that they can be read
  // and carry attached entities.
  if (mesh->getMeshType() == scene::EAMT_SKINNED) node->setJointMode(scene::EJUOR_READ);
  node->setAnimationSpeed(0.0f);
  node->setCurrentFrame(static_cast<f32>(node->getStartFrame()));
  return node;
}

bool CAnimatedEntityNode::SetAnimation(scene::IAnimatedMeshSceneNode* node, const std::string& name) {
  scene::IAnimatedMesh* mesh = node->getMesh();
  if (mesh == nullptr) return true;
  FrameRange range{0, static_cast<s32>(mesh->getFrameCount()) - 1};
  const FrameRanges ranges = ReadFrameRanges(mesh);
  const auto found = ranges.find(name);
  if (found != ranges.end()) range = found->second;
  node->setFrameLoop(range.start, range.end);
  node->setCurrentFrame(static_cast<f32>(range.start));
  return true;
}
