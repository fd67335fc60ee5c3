/*
 * Checks the engine's node operations on Irrlicht's null driver: material changes, rotation and
 * attaching. Each test starts the device with InitNull before it uses Scene or Driver, calls the
 * engine, then reads the result from the scene node itself. Calls with bad arguments must leave
 * the node as it was.
 */
#include "GraphicsTestSupport.h"

using namespace GraphicsTest;
using namespace irr;

using NodeOperationsTest = EngineTest;

// Out-of-range layers, indices and types, and null nodes, change nothing.
TEST_F(NodeOperationsTest, BadMaterialArgumentsChangeNothing) {
  ASSERT_TRUE(InitNull());
  scene::ISceneNode* node = Scene()->addCubeSceneNode();
  // With a single material, index 1 is the first one out of range in the calls below.
  ASSERT_EQ(1u, node->getMaterialCount());
  video::ITexture* texture = Driver()->addTexture(core::dimension2d<u32>(4, 4), "t");
  // This is a copy, so one comparison after all the bad calls shows whether any of them changed
  // the material.
  const video::SMaterial before = node->getMaterial(0);
  const CColor red(1, 0, 0, 1);
  const int rendererCount = static_cast<int>(Driver()->getMaterialRendererCount());
  // The layer comes before the material index: layers run from 0 to 3, so 4 is just past the end.
  engine->SetNodeMaterialTexture(node, 4, 0, texture);
  engine->SetNodeMaterialTexture(node, -1, 0, texture);
  engine->SetNodeMaterialTexture(node, 0, 1, texture);
  engine->SetNodeMaterialTexture(node, 0, -1, texture);
  engine->SetNodeDiffuseColor(node, 1, red);
  engine->SetNodeAmbientColor(node, -1, red);
  engine->SetNodeShininess(node, -5, 99);
  // Types count from 0, so the renderer count itself is the first invalid type.
  engine->SetNodeMaterialType(node, 0, rendererCount);
  engine->SetNodeMaterialType(node, 0, -1);
  engine->SetNodeMaterialTypeParam(node, 1, 3);
  EXPECT_TRUE(before == node->getMaterial(0));
  for (scene::ISceneNode* none : {static_cast<scene::ISceneNode*>(nullptr)}) {
    engine->SetNodeVisible(none, false);
    engine->SetNodeFogEnabled(none, true);
    engine->SetNodeDiffuseColor(none, 0, red);
    engine->SetNodePosition(none, CVector3f(1, 2, 3));
    engine->SetNodeAnimation(nullptr, "run", true, 10);
  }
}

TEST_F(NodeOperationsTest, ChangesReachTheNode) {
  ASSERT_TRUE(InitNull());
  scene::ISceneNode* node = Scene()->addCubeSceneNode();
  video::ITexture* texture = Driver()->addTexture(core::dimension2d<u32>(4, 4), "t");
  engine->SetNodeMaterialTexture(node, 3, 0, texture);
  engine->SetNodeDiffuseColor(node, 0, CColor(0.2f, 0.4f, 0.6f, 1));
  engine->SetNodeMaterialType(node, 0, video::EMT_TRANSPARENT_ADD_COLOR);
  engine->SetNodeFogEnabled(node, true);
  engine->SetNodeLightingEnabled(node, false);
  engine->SetNodeRotation(node, CVector3f(0, 90, 0));
  const video::SMaterial& material = node->getMaterial(0);
  EXPECT_EQ(texture, material.getTexture(3));
  // Channels are scaled by 255: 0.2 gives 51 (33 hex), 0.4 gives 102 (66) and 0.6 gives 153 (99),
  // below a full alpha of FF.
  EXPECT_EQ(0xFF336699u, material.DiffuseColor.color);
  EXPECT_EQ(video::EMT_TRANSPARENT_ADD_COLOR, material.MaterialType);
  EXPECT_TRUE(material.FogEnable);
  EXPECT_FALSE(material.Lighting);
  EXPECT_EQ(90.0f, node->getRotation().Y);
}

// A node under itself would make every walk of the scene graph endless.
TEST_F(NodeOperationsTest, AttachingRefusesCyclesAndUnknownJoints) {
  ASSERT_TRUE(InitNull());
  scene::ISceneNode* grandparent = Scene()->addEmptySceneNode();
  scene::ISceneNode* parent = Scene()->addEmptySceneNode(grandparent);
  scene::ISceneNode* other = Scene()->addEmptySceneNode();
  // The first argument is the new parent, so this would put grandparent below its own child.
  engine->AttachNodeToJoint(parent, grandparent, "");
  engine->AttachNodeToJoint(parent, parent, "");
  EXPECT_EQ(Scene()->getRootSceneNode(), grandparent->getParent());
  engine->AttachNodeToJoint(parent, other, "hand");
  EXPECT_EQ(Scene()->getRootSceneNode(), other->getParent());
  // An empty joint name attaches to the node itself, while the unknown "hand" above left the child
  // at the root.
  engine->AttachNodeToJoint(parent, other, "");
  EXPECT_EQ(parent, other->getParent());
  // A null parent does not detach the child; it stays where it was.
  engine->AttachNodeToJoint(nullptr, other, "");
  EXPECT_EQ(parent, other->getParent());
}
