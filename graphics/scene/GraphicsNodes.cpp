// The scene node operations of the graphics engine: every change of an
// entity's node happens here, under the graphics lock.
#include <irrlicht.h>

#include "graphics/scene/AnimatedEntityNode.h"
#include "graphics/GraphicsEngine.h"
#include "graphics/drawing/Material.h"

using namespace irr;

namespace {

// The node's material of that index, or none for an index outside its list.
video::SMaterial* MaterialOf(scene::ISceneNode* node, int index) {
  // The sign test has to come before the cast, which would turn -1 into 4294967295. A node with
  // two materials accepts 0 and 1 and gives null for 2.
  if (node == nullptr || index < 0 || static_cast<u32>(index) >= node->getMaterialCount()) return nullptr;
  return &node->getMaterial(static_cast<u32>(index));
}

// Reaches the materials the node has at this moment; nothing is remembered for ones it gains
// later.
void SetFlagOfAllMaterials(scene::ISceneNode* node, video::E_MATERIAL_FLAG flag, bool value) {
  if (node == nullptr) return;
  for (u32 i = 0; i < node->getMaterialCount(); ++i) node->getMaterial(i).setFlag(flag, value);
}

// Clears matching layers of the node, then goes down through its children, hidden ones included. A
// null texture matches every layer that holds one. The node must not be null, and the caller holds
// the graphics lock.
void ForgetTextureBelow(scene::ISceneNode* node, video::ITexture* texture) {
  for (u32 i = 0; i < node->getMaterialCount(); ++i) {
    video::SMaterial& material = node->getMaterial(i);
    for (u32 layer = 0; layer < video::MATERIAL_MAX_TEXTURES; ++layer)
      if (material.TextureLayer[layer].Texture != nullptr &&
          (texture == nullptr || material.TextureLayer[layer].Texture == texture))
        material.setTexture(layer, nullptr);
  }
  for (scene::ISceneNode* child : node->getChildren()) ForgetTextureBelow(child, texture);
}

}  // namespace

// Materials keep a bare texture pointer, so a texture about to go away has to be taken out of the
// whole scene first. Textures are matched by address alone. Passing null strips every texture from
// every node, and without a device nothing happens.
void CGraphicsEngine::ForgetTexture(video::ITexture* texture) {
  CScopedLock lock(m_lock);
  if (IrrlichtDevice* device = m_device.load()) ForgetTextureBelow(device->getSceneManager()->getRootSceneNode(), texture);
}

void CGraphicsEngine::SetNodeVisible(scene::ISceneNode* node, bool visible) {
  CScopedLock lock(m_lock);
  if (node != nullptr) node->setVisible(visible);
}

void CGraphicsEngine::SetNodeFogEnabled(scene::ISceneNode* node, bool enabled) {
  CScopedLock lock(m_lock);
  SetFlagOfAllMaterials(node, video::EMF_FOG_ENABLE, enabled);
}

void CGraphicsEngine::SetNodeLightingEnabled(scene::ISceneNode* node, bool enabled) {
  CScopedLock lock(m_lock);
  SetFlagOfAllMaterials(node, video::EMF_LIGHTING, enabled);
}

// Create leaves a node at speed 0, so the speed set here is what gets it moving, in frames per
// second. Asking again for the animation already playing starts it over from its first frame,
// because SetAnimation resets the current frame each time.
void CGraphicsEngine::SetNodeAnimation(scene::IAnimatedMeshSceneNode* node, const std::string& animation, bool loop,
                                       int speed) {
  CScopedLock lock(m_lock);
  if (node == nullptr) return;
  node->setLoopMode(loop);
  CAnimatedEntityNode::SetAnimation(node, animation);
  node->setAnimationSpeed(static_cast<f32>(speed));
}

// The position is relative to the parent node, which may be a joint. World coordinates follow at
// the next drawing, or earlier when a picking query updates the transformation itself.
void CGraphicsEngine::SetNodePosition(scene::ISceneNode* node, const CVector3f& position) {
  CScopedLock lock(m_lock);
  if (node != nullptr) node->setPosition(core::vector3df(position.x, position.y, position.z));
}

void CGraphicsEngine::SetNodeRotation(scene::ISceneNode* node, const CVector3f& degrees) {
  CScopedLock lock(m_lock);
  if (node != nullptr) node->setRotation(core::vector3df(degrees.x, degrees.y, degrees.z));
}

void CGraphicsEngine::SetNodeScale(scene::ISceneNode* node, const CVector3f& scale) {
  CScopedLock lock(m_lock);
  if (node != nullptr) node->setScale(core::vector3df(scale.x, scale.y, scale.z));
}

// The layer comes before the material index, and both are plain ints, so swapped arguments compile
// unnoticed. A null texture empties the layer.
void CGraphicsEngine::SetNodeMaterialTexture(scene::ISceneNode* node, int layer, int material,
                                             video::ITexture* texture) {
  CScopedLock lock(m_lock);
  // A material has four texture layers.
  if (layer < 0 || layer > 3) return;
  if (video::SMaterial* target = MaterialOf(node, material)) target->setTexture(static_cast<u32>(layer), texture);
}

// As in the other material setters, a missing node or an index outside its list changes nothing
// and is not reported.
void CGraphicsEngine::SetNodeAmbientColor(scene::ISceneNode* node, int material, const CColor& color) {
  CScopedLock lock(m_lock);
  if (video::SMaterial* target = MaterialOf(node, material)) target->AmbientColor = video::SColor(ToSColor(color));
}

void CGraphicsEngine::SetNodeDiffuseColor(scene::ISceneNode* node, int material, const CColor& color) {
  CScopedLock lock(m_lock);
  if (video::SMaterial* target = MaterialOf(node, material)) target->DiffuseColor = video::SColor(ToSColor(color));
}

void CGraphicsEngine::SetNodeEmissiveColor(scene::ISceneNode* node, int material, const CColor& color) {
  CScopedLock lock(m_lock);
  if (video::SMaterial* target = MaterialOf(node, material)) target->EmissiveColor = video::SColor(ToSColor(color));
}

void CGraphicsEngine::SetNodeSpecularColor(scene::ISceneNode* node, int material, const CColor& color) {
  CScopedLock lock(m_lock);
  if (video::SMaterial* target = MaterialOf(node, material)) target->SpecularColor = video::SColor(ToSColor(color));
}

void CGraphicsEngine::SetNodeShininess(scene::ISceneNode* node, int material, float shininess) {
  CScopedLock lock(m_lock);
  if (video::SMaterial* target = MaterialOf(node, material)) target->Shininess = shininess;
}

// Takes no lock itself; the setters here call it with the graphics lock already held. With 24
// renderers, types 0 to 23 pass and 24 fails. Without a device every type fails.
bool CGraphicsEngine::HasMaterialRenderer(int type) const {
  IrrlichtDevice* device = m_device.load();
  // A type the driver has no renderer for would be drawn through an index
  // past its renderer list.
  return device != nullptr && type >= 0 &&
         static_cast<u32>(type) < device->getVideoDriver()->getMaterialRendererCount();
}

// A refused type leaves the material with the type it had.
void CGraphicsEngine::SetNodeMaterialType(scene::ISceneNode* node, int material, int type) {
  CScopedLock lock(m_lock);
  if (!HasMaterialRenderer(type)) return;
  if (video::SMaterial* target = MaterialOf(node, material))
    target->MaterialType = static_cast<video::E_MATERIAL_TYPE>(type);
}

void CGraphicsEngine::SetNodeMaterialTypeParam(scene::ISceneNode* node, int material, float param) {
  CScopedLock lock(m_lock);
  if (video::SMaterial* target = MaterialOf(node, material)) target->MaterialTypeParam = param;
}

// Copies colours, shininess, type and type parameter in one go under a single lock, so no frame is
// drawn with half of them. Textures and flags such as fog and lighting stay as they were.
void CGraphicsEngine::SetNodeMaterial(scene::ISceneNode* node, int material, const CMaterial& values) {
  CScopedLock lock(m_lock);
  video::SMaterial* target = MaterialOf(node, material);
  if (target == nullptr) return;
  target->AmbientColor = video::SColor(ToSColor(values.m_ambient));
  target->DiffuseColor = video::SColor(ToSColor(values.m_diffuse));
  target->EmissiveColor = video::SColor(ToSColor(values.m_emissive));
  target->SpecularColor = video::SColor(ToSColor(values.m_specular));
  target->Shininess = values.m_shininess;
  // An unknown type is skipped alone: the old type stays, while the parameter below is still
  // replaced.
  if (HasMaterialRenderer(values.m_type)) target->MaterialType = static_cast<video::E_MATERIAL_TYPE>(values.m_type);
  target->MaterialTypeParam = values.m_typeParam;
}

void CGraphicsEngine::SetNodeLightColors(scene::ISceneNode* node, const CMaterial& values) {
  CScopedLock lock(m_lock);
  // The type test is what makes the cast to a light node valid; other kinds of node are left
  // alone.
  if (node == nullptr || node->getType() != scene::ESNT_LIGHT) return;
  // This is a reference to the node's own light data, so the assignments take effect without a
  // call to set it back.
  video::SLight& data = static_cast<scene::ILightSceneNode*>(node)->getLightData();
  // Through the 8-bit colour, as a material's colours reach its node.
  data.AmbientColor = video::SColorf(video::SColor(ToSColor(values.m_ambient)));
  // The 8-bit step rounds to 255ths: a channel of 128 reaches the light as 128/255, about 0.502.
  data.DiffuseColor = video::SColorf(video::SColor(ToSColor(values.m_diffuse)));
  data.SpecularColor = video::SColorf(video::SColor(ToSColor(values.m_specular)));
}

// Moves the child under the parent or one of its joints. Each check comes before the move, so a
// refused call leaves the child where it was.
void CGraphicsEngine::AttachNodeToJoint(scene::ISceneNode* parent, scene::ISceneNode* child,
                                        const std::string& joint) {
  CScopedLock lock(m_lock);
  if (parent == nullptr || child == nullptr) return;
  // A node under itself would make every walk of the scene graph endless.
  for (scene::ISceneNode* node = parent; node != nullptr; node = node->getParent())
    if (node == child) return;
  scene::ISceneNode* target = parent;
  // An empty joint name means the parent node itself; a named joint needs an animated mesh node
  // that has it.
  if (!joint.empty()) {
    if (parent->getType() != scene::ESNT_ANIMATED_MESH) return;
    target = static_cast<scene::IAnimatedMeshSceneNode*>(parent)->getJointNode(joint.c_str());
    if (target == nullptr) return;
  }
  // The engine takes the child off its former parent first. Its own position, rotation and scale
  // are kept but now count from the new parent: a child at (1,0,0) under an unturned, unscaled
  // target at (10,0,0) shows at (11,0,0).
  target->addChild(child);
}
