// The graphical part every entity kind shares: its state, the update step
// onto its node, queued textures and its record.
#include "GraphicalEntityTestSupport.h"
#include "GraphicalFixtures.h"
#include "graphics/entities/GraphicalUnit.h"

using namespace GraphicsTest;
using namespace irr;

namespace {

using Unit = CTestGraphicalEntity<CGraphicalUnit>;

class GraphicalEntityTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(InitNull());
  }
  void TearDown() override {
    engine->ClearScene();
    EngineTest::TearDown();
  }
  // The part bound to a new node of `materials` materials.
  scene::ISceneNode* Bind(CGraphicalEntity& part, unsigned materials = 1) {
    scene::IMesh* mesh = MakeMeshWithMaterials(materials);
    scene::ISceneNode* node = Scene()->addMeshSceneNode(mesh);
    mesh->drop();
    engine->AttachNode(&part, node);
    return node;
  }
};

}  // namespace

TEST_F(GraphicalEntityTest, ANewPartIsPlainAndItsRecordReadsBack) {
  Unit part;
  EXPECT_EQ(1, part.GetMaterials().size());
  EXPECT_EQ(-1, part.GetMaterials()[0].m_type);
  EXPECT_FALSE(part.IsFogEnabled());
  EXPECT_FALSE(part.IsLightingEnabled());
  EXPECT_TRUE(part.IsVisible());
  EXPECT_TRUE(part.IsSolid());
  EXPECT_TRUE(part.IsGouraud());
  EXPECT_FALSE(part.IsBoundingBoxVisible());
  EXPECT_EQ("0.000 0.000 1.000", part.GetFacingDirection().ToString());
  EXPECT_EQ("", part.GetModelName());
  EXPECT_EQ(Tokens(std::string(BaseRecord()) + "-OctTree 0"), Tokens(SaveRecord(part)));

  part.SetFogEnabled(true);
  part.SetVisible(false);
  part.SetModelName("models/ship 1.obj");
  part.SetMaterialType(4, 0);
  part.SetTexture("hull.png", 1, 0);
  part.SetOctree(true);
  Unit copy;
  LoadRecord(copy, SaveRecord(part));
  EXPECT_TRUE(copy.IsFogEnabled());
  EXPECT_FALSE(copy.IsVisible());
  EXPECT_EQ("models/ship 1.obj", copy.GetModelName());
  EXPECT_EQ(4, copy.GetMaterials()[0].m_type);
  EXPECT_EQ("hull.png", copy.GetMaterials()[0].m_textureNames[1].m_value);
  EXPECT_TRUE(copy.GetOctree());

  // Before the octree flag was saved, a record ends after the model.
  Unit old;
  LoadRecord(old, BaseRecord(), 1001);
  EXPECT_FALSE(old.GetOctree());
}

// The update step grows the list to the node's materials, applies the
// materials in use and sets every node material's flags.
TEST_F(GraphicalEntityTest, TheUpdateStepAppliesTheWholeState) {
  Unit part("unit-1");
  part.SetSolid(false);
  part.SetGouraud(false);
  part.SetBoundingBoxVisible(true);
  part.SetLightingEnabled(true);
  part.SetPosition(CVector3f(1, 2, 3));
  part.GetMaterials()[0].m_diffuse = CColor(1, 0.5f, 0, 1);  // type -1: not applied
  scene::ISceneNode* node = Bind(part, 3);
  ASSERT_EQ(3, part.GetMaterials().size());
  EXPECT_STREQ("unit-1", node->getName());
  EXPECT_FLOAT_EQ(2.0f, node->getPosition().Y);
  EXPECT_EQ(scene::EDS_BBOX, node->isDebugDataVisible());
  for (u32 i = 0; i < 3; ++i) {
    const video::SMaterial& material = node->getMaterial(i);
    EXPECT_TRUE(material.Wireframe);
    EXPECT_FALSE(material.GouraudShading);
    EXPECT_TRUE(material.NormalizeNormals);
    EXPECT_TRUE(material.Lighting);
    EXPECT_FALSE(material.FogEnable);
  }
  EXPECT_NE(video::SColor(255, 255, 127, 0), node->getMaterial(0).DiffuseColor);

  part.GetMaterials()[2].m_type = 1;
  part.GetMaterials()[2].m_diffuse = CColor(1, 0.5f, 0, 1);
  part.GetMaterials()[2].m_shininess = 3;
  // A type the driver has no renderer for stays off the node; the other
  // values of that material still reach it.
  part.GetMaterials()[1].m_type = 100000;
  part.GetMaterials()[1].m_specular = CColor(0, 0, 1, 1);
  EXPECT_TRUE(part.UpdateNode());
  EXPECT_EQ(video::SColor(255, 255, 127, 0), node->getMaterial(2).DiffuseColor);
  EXPECT_FLOAT_EQ(3.0f, node->getMaterial(2).Shininess);
  EXPECT_EQ(1, node->getMaterial(2).MaterialType);
  EXPECT_EQ(video::EMT_SOLID, node->getMaterial(1).MaterialType);
  EXPECT_EQ(video::SColor(255, 0, 0, 255), node->getMaterial(1).SpecularColor);
}

// Off the drawing step a texture is only queued, once however often it is
// set; the next frame applies it.
TEST_F(GraphicalEntityTest, TexturesWaitForTheNextFrame) {
  Unit part;
  scene::ISceneNode* node = Bind(part);
  video::ITexture* texture = Driver()->addTexture(core::dimension2d<u32>(4, 4), "stone");
  part.SetMaterialType(0, 0);
  const uint32_t listeners = CEventPublisher<CGraphicsUpdateEvent>::GetCount();
  part.SetTexture("", 0, 0);
  EXPECT_EQ(listeners, CEventPublisher<CGraphicsUpdateEvent>::GetCount());
  part.SetTexture("stone", 0, 0);
  part.SetTexture("stone", 0, 0);
  EXPECT_EQ(listeners + 1, CEventPublisher<CGraphicsUpdateEvent>::GetCount());
  EXPECT_EQ(nullptr, node->getMaterial(0).getTexture(0));
  engine->DrawFrame();
  EXPECT_EQ(texture, node->getMaterial(0).getTexture(0));
  EXPECT_EQ(listeners, CEventPublisher<CGraphicsUpdateEvent>::GetCount());
}

// A material holds two texture names: other layers are refused, and bad
// material indices throw, except for a type that is no type.
TEST_F(GraphicalEntityTest, BadLayersAndIndicesAreRefused) {
  Unit part;
  for (int layer : {-1, 2, 4})
    EXPECT_EQ("[CGraphicalEntity::SetTexture] Invalid texture layer:" + std::to_string(layer),
              ErrorOf([&] { part.SetTexture("stone", layer, 0); }));
  EXPECT_EQ("", part.GetMaterials()[0].m_textureNames[0].m_value);
  EXPECT_EQ("", ErrorOf([&] { part.SetMaterialType(-1, 7); }));
  EXPECT_EQ("[CMaterials::operator[]]Invalid material index:7", ErrorOf([&] { part.SetShininess(1, 7); }));
  EXPECT_EQ(20.0f, part.GetMaterials()[0].m_shininess);
}

TEST_F(GraphicalEntityTest, ANewModelDropsTheNodeAndAssignmentNeverBindsOne) {
  Unit part;
  part.SetModelName("a.obj");
  scene::ISceneNode* node = Bind(part);
  part.SetModelName("a.obj");
  EXPECT_EQ(node, part.GetNode());

  part.SetSolid(false);
  part.GetMaterials().resize(2);
  Unit copy;
  copy = part;
  EXPECT_EQ(nullptr, copy.GetNode());
  EXPECT_EQ(nullptr, copy.GetSceneManager());
  EXPECT_EQ(engine, copy.GetGraphicsEngine());
  EXPECT_FALSE(copy.IsSolid());
  EXPECT_EQ(2, copy.GetMaterials().size());
  EXPECT_EQ("a.obj", copy.GetModelName());
  Unit copied(part);
  EXPECT_EQ(nullptr, copied.GetNode());
  EXPECT_EQ("a.obj", copied.GetModelName());

  part.SetModelName("b.obj");
  EXPECT_EQ(nullptr, part.GetNode());
  EXPECT_FALSE(part.UpdateNode());
  EXPECT_EQ(0u, Scene()->getRootSceneNode()->getChildren().size());
  EXPECT_EQ(engine, part.GetGraphicsEngine());

  // Reset keeps the look of the materials and the drawing flags only.
  part.SetVisible(false);
  part.Reset();
  EXPECT_TRUE(part.IsVisible());
  EXPECT_EQ("", part.GetModelName());
  EXPECT_EQ(nullptr, part.GetGraphicsEngine());
  EXPECT_FALSE(part.IsSolid());
  EXPECT_EQ(2, part.GetMaterials().size());
}

// The facing direction follows rotations, and Run events refresh it.
TEST_F(GraphicalEntityTest, TheFacingDirectionFollowsTheRotation) {
  Unit part;
  part.SetRotation(CVector3f(0, 90, 0));
  EXPECT_EQ("1.000 0.000 -0.000", part.GetFacingDirection().ToString());
  part.SetRotation(CVector3f(0, 0, 0));
  CRunEvent running;
  running.running = true;
  CEventPublisher<CRunEvent>::Publish(running, true);
  EXPECT_EQ("0.000 0.000 1.000", part.GetFacingDirection().ToString());

  // A reset faces +z; the next refresh faces the entity's rotation again,
  // although the rotation has not changed since it was last worked out.
  part.SetRotation(CVector3f(0, 90, 0));
  part.Reset();
  EXPECT_EQ("0.000 0.000 1.000", part.GetFacingDirection().ToString());
  Bind(part);
  EXPECT_EQ("1.000 0.000 -0.000", part.GetFacingDirection().ToString());
}
