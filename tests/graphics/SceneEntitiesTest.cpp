// The graphics engine's nodes for world entities, by kind, on the NULL driver.
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "GraphicalEntityTestSupport.h"
#include "GraphicalFixtures.h"
#include "graphics/entities/GraphicalAgent.h"
#include "graphics/entities/GraphicalBillboard.h"
#include "graphics/entities/GraphicalCamera.h"
#include "graphics/entities/GraphicalCursor.h"
#include "graphics/entities/GraphicalLight.h"
#include "graphics/particles/GraphicalParticleSystem.h"
#include "graphics/entities/GraphicalSky.h"
#include "graphics/entities/GraphicalTerrain.h"
#include "graphics/entities/GraphicalTrigger.h"
#include "graphics/entities/GraphicalUnit.h"
#include "graphics/entities/GraphicalWater.h"
#include "graphics/entities/GraphicalWaypoint.h"
#include "host/app/Application.h"

using namespace GraphicsTest;
using namespace irr;

namespace {

template <class G>
using Entity = CTestGraphicalEntity<G>;

// A part whose kind bit is none of the twelve.
class CStrangeEntity : public Entity<CGraphicalUnit> {
 public:
  uint32_t GetTypeId() const override { return 3; }
};

int CountChildrenOfType(scene::ISceneNode* node, scene::ESCENE_NODE_TYPE type) {
  int count = 0;
  for (scene::ISceneNode* child : node->getChildren()) count += child->getType() == type ? 1 : 0;
  return count;
}

class SceneEntitiesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(InitNull());
    cube = WriteObjCube();
  }
  void TearDown() override {
    // Parts leave their nodes to the engine; the scene goes before them.
    engine->ClearScene();
    EngineTest::TearDown();
  }
  std::string cube;
};

}  // namespace

// Every kind gets its node type, its node id and the entity's id as name.
TEST_F(SceneEntitiesTest, EachKindGetsItsNode) {
  const std::string heightmap = WriteHeightmap(Driver());
  struct Case {
    std::unique_ptr<CGraphicalEntity> part;
    scene::ESCENE_NODE_TYPE type;
    s32 id;
    const char* name;
  };
  auto make = [&](auto* part, bool editMode) {
    part->SetEditMode(editMode);
    part->SetModelName(cube);
    return std::unique_ptr<CGraphicalEntity>(part);
  };
  auto terrain = new Entity<CGraphicalTerrain>();
  terrain->SetHeightMapName(heightmap);
  Case cases[] = {
      {make(new Entity<CGraphicalAgent>(), false), scene::ESNT_ANIMATED_MESH, 16, "entity-id"},
      {make(new Entity<CGraphicalUnit>(), false), scene::ESNT_MESH, 32, "entity-id"},
      {make(new Entity<CGraphicalParticleSystem>(), false), scene::ESNT_PARTICLE_SYSTEM, 64, "entity-id"},
      {make(new Entity<CGraphicalLight>(), false), scene::ESNT_LIGHT, 128, "entity-id"},
      {make(new Entity<CGraphicalWaypoint>(), true), scene::ESNT_CUBE, 256, "entity-id"},
      {make(new Entity<CGraphicalTrigger>(), true), scene::ESNT_CUBE, 512, "entity-id"},
      {make(new Entity<CGraphicalBillboard>(), false), scene::ESNT_BILLBOARD, 1024, "entity-id"},
      {make(new Entity<CGraphicalSky>(), false), scene::ESNT_SKY_BOX, 0, "entity-id"},
      {make(terrain, false), scene::ESNT_TERRAIN, 4096, "entity-id"},
      {make(new Entity<CGraphicalWater>(), false), scene::ESNT_WATER_SURFACE, 8192, "entity-id"},
      {make(new Entity<CGraphicalCamera>(), false), scene::ESNT_CAMERA, -1, "entity-id"},
      {make(new Entity<CGraphicalCursor>(), true), scene::ESNT_CUBE, 32768, "cursor"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.part->GetTypeId());
    engine->Add(c.part.get());
    scene::ISceneNode* node = c.part->GetNode();
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(c.type, node->getType());
    EXPECT_EQ(c.id, node->getID());
    EXPECT_STREQ(c.name, node->getName());
    EXPECT_EQ(engine, c.part->GetGraphicsEngine());
    EXPECT_EQ(Scene(), c.part->GetSceneManager());
    EXPECT_EQ(Scene()->getRootSceneNode(), node->getParent());
    engine->Remove(c.part.get());
    EXPECT_EQ(nullptr, c.part->GetNode());
  }
  EXPECT_EQ(0u, Scene()->getRootSceneNode()->getChildren().size());
}

TEST_F(SceneEntitiesTest, UnknownKindsAreRefusedAndNothingHappensWithoutDevice) {
  CStrangeEntity strange;
  EXPECT_EQ("[CGraphicsEngine::Add] Typeid not recognised", ErrorOf([&] { engine->Add(&strange); }));
  EXPECT_EQ("[CGraphicsEngine::Update] Typeid not recognised", ErrorOf([&] { engine->Update(&strange); }));
  EXPECT_EQ("[CGraphicsEngine::Remove] Typeid not recognised", ErrorOf([&] { engine->Remove(&strange); }));

  engine->Destroy();
  Entity<CGraphicalUnit> unit;
  unit.SetModelName(cube);
  engine->Add(&unit);
  engine->Update(&unit);
  engine->Remove(&unit);
  engine->Add(&strange);
  EXPECT_EQ(nullptr, unit.GetNode());
  EXPECT_EQ(nullptr, unit.GetGraphicsEngine());
}

// Models and heightmaps that are not there leave no node and the world box as
// it was; removal never shrinks the box.
TEST_F(SceneEntitiesTest, MissingFilesLeaveNoNodeAndTheWorldBoxGrowsOnlyWithNodes) {
  const CVector3f min0 = engine->GetWorldMin(), max0 = engine->GetWorldMax();
  Entity<CGraphicalUnit> missing;
  missing.SetModelName(ScratchPath("no_such_model.obj"));
  Entity<CGraphicalTerrain> flat;
  flat.SetHeightMapName(ScratchPath("no_such_heightmap.bmp"));
  Entity<CGraphicalAgent> agent;
  agent.SetModelName("");
  // Files that are there but hold no model or image.
  const std::string garbage = ScratchPath("garbage.obj");
  std::ofstream(garbage) << "\x01\x02 not a model f 9 9 9\n";
  const std::string garbageImage = ScratchPath("garbage.bmp");
  std::ofstream(garbageImage) << "BM\x10\x00";
  Entity<CGraphicalUnit> broken;
  broken.SetModelName(garbage);
  Entity<CGraphicalTerrain> brokenTerrain;
  brokenTerrain.SetHeightMapName(garbageImage);
  for (CGraphicalEntity* part :
       std::initializer_list<CGraphicalEntity*>{&missing, &flat, &agent, &broken, &brokenTerrain}) {
    engine->Add(part);
    EXPECT_EQ(nullptr, part->GetNode());
  }
  EXPECT_EQ(min0.ToString(), engine->GetWorldMin().ToString());
  EXPECT_EQ(max0.ToString(), engine->GetWorldMax().ToString());

  Entity<CGraphicalUnit> unit;
  unit.SetModelName(cube);
  unit.SetPosition(CVector3f(100, 0, 0));  // the node's own box counts, unmoved
  unit.SetScale(CVector3f(3, 3, 3));
  engine->Add(&unit);
  ASSERT_NE(nullptr, unit.GetNode());
  ASSERT_NE(nullptr, unit.GetMesh());
  EXPECT_EQ("-1.000 -1.000 -1.000", engine->GetWorldMin().ToString());
  EXPECT_EQ("1.000 1.000 1.000", engine->GetWorldMax().ToString());
  EXPECT_EQ("100.000 0.000 0.000", CVector3f(unit.GetNode()->getPosition().X, 0, 0).ToString());
  engine->Remove(&unit);
  EXPECT_EQ("1.000 1.000 1.000", engine->GetWorldMax().ToString());
}

// A model name is looked up once through the search paths, and afresh when
// they change; a name not found is looked for again, so a model written later
// is found. The mesh loaders look for its textures beside the file found.
TEST_F(SceneEntitiesTest, ModelsAreFoundThroughTheSearchPathsAsTheyStand) {
  namespace fs = std::filesystem;
  const fs::path small = ScratchPath("small_models"), large = ScratchPath("large_models");
  fs::create_directories(small);
  fs::create_directories(large);
  auto writeCube = [](const fs::path& file, int half) {
    std::ofstream out(file);
    for (int corner = 0; corner < 8; ++corner)
      out << "v " << (corner & 1 ? half : -half) << ' ' << (corner & 2 ? half : -half) << ' '
          << (corner & 4 ? half : -half) << '\n';
    out << "f 1 2 4\nf 1 4 3\n";
  };
  writeCube(small / "searched.obj", 1);
  writeCube(large / "searched.obj", 4);
  const std::string workingFolder = fs::current_path().string();
  CApplication* application = GetApplicationInstance();
  const int32_t key = 4712;
  // The width of a new unit's node of that model, 0 without a node.
  auto widthOf = [&](const std::string& model) {
    Entity<CGraphicalUnit> unit;
    unit.SetModelName(model);
    engine->Add(&unit);
    const float width = unit.GetNode() ? unit.GetNode()->getBoundingBox().getExtent().X : 0;
    engine->Remove(&unit);
    return width;
  };
  auto texturePath = [&] {
    return std::string(Scene()->getParameters()->getAttributeAsString("CSM_TexturePath").c_str());
  };

  application->AddSearchPath(small.string(), false, key);
  EXPECT_FLOAT_EQ(2.0f, widthOf("searched.obj"));
  EXPECT_EQ(small.string() + "/", texturePath());
  application->ClearSearchPaths(key);
  application->AddSearchPath(large.string(), false, key);
  EXPECT_FLOAT_EQ(8.0f, widthOf("searched.obj"));
  EXPECT_EQ(large.string() + "/", texturePath());

  EXPECT_FLOAT_EQ(0.0f, widthOf("later.obj"));
  writeCube(large / "later.obj", 2);
  EXPECT_FLOAT_EQ(4.0f, widthOf("later.obj"));

  // A model in the working folder has its textures there, not at the root.
  fs::current_path(small);
  application->ClearSearchPaths(key);
  EXPECT_FLOAT_EQ(2.0f, widthOf("searched.obj"));
  EXPECT_EQ("./", texturePath());
  fs::current_path(workingFolder);
  fs::remove_all(small);
  fs::remove_all(large);
}

TEST_F(SceneEntitiesTest, LightRadiusAndTypeFollowScaleAndType) {
  Entity<CGraphicalLight> light;
  light.SetScale(CVector3f(1, -2, 7));
  struct Case {
    int type;
    video::E_LIGHT_TYPE expected;
  } cases[] = {{CLightType::Point, video::ELT_POINT},
               {CLightType::Spot, video::ELT_POINT},
               {CLightType::Directional, video::ELT_DIRECTIONAL},
               {CLightType::None, video::ELT_POINT}};
  light.GetMaterials()[0].m_diffuse = CColor(1, 0.5f, 0, 1);
  engine->Add(&light);
  auto* node = static_cast<scene::ILightSceneNode*>(light.GetNode());
  ASSERT_NE(nullptr, node);
  EXPECT_FLOAT_EQ(7.0f, node->getRadius());
  EXPECT_FLOAT_EQ(7.0f, node->getLightData().Radius);
  EXPECT_TRUE(node->getLightData().CastShadows);
  EXPECT_FLOAT_EQ(127.0f / 255.0f, node->getLightData().DiffuseColor.g);
  for (const Case& c : cases) {
    light.SetLightType(CLightType(c.type));
    EXPECT_EQ(light.GetNode(), node) << "the light keeps its node";
    EXPECT_EQ(c.expected, node->getLightData().Type) << c.type;
  }
  // A new scale reaches an added light at once.
  light.SetScale(CVector3f(0, 0, -3));
  EXPECT_FLOAT_EQ(3.0f, node->getLightData().Radius);
}

// A light's colours are material 0's ambient, diffuse and specular colours,
// through 8 bits: each reaches the added light as it is set, and a refresh
// or an Add of a copy gives the light what its material holds.
TEST_F(SceneEntitiesTest, LightColoursReachTheLightWheneverTheyAreSet) {
  Entity<CGraphicalLight> light;
  engine->Add(&light);
  auto* node = static_cast<scene::ILightSceneNode*>(light.GetNode());
  ASSERT_NE(nullptr, node);
  const video::SLight& data = node->getLightData();
  const CColor color(1, 0.5f, 0.25f, 1);
  const float half = 127.0f / 255.0f, quarter = 63.0f / 255.0f;
  light.SetAmbientColor(color, 0);
  EXPECT_FLOAT_EQ(half, data.AmbientColor.g);
  light.SetDiffuseColor(color, 0);
  EXPECT_FLOAT_EQ(quarter, data.DiffuseColor.b);
  light.SetSpecularColor(color, 0);
  EXPECT_FLOAT_EQ(1.0f, data.SpecularColor.r);
  EXPECT_FLOAT_EQ(half, data.SpecularColor.g);
  // Emissive light is no light's; another material is not the light's.
  light.SetEmissiveColor(CColor(0, 0, 0, 0), 0);
  light.GetMaterials().resize(2);
  light.SetDiffuseColor(CColor(0, 0, 0, 0), 1);
  EXPECT_FLOAT_EQ(1.0f, data.DiffuseColor.r);
  EXPECT_FLOAT_EQ(quarter, data.DiffuseColor.b);

  light.GetMaterials()[0].m_diffuse = CColor(0, 1, 0, 1);
  EXPECT_TRUE(light.Refresh());
  EXPECT_FLOAT_EQ(0.0f, data.DiffuseColor.r);
  EXPECT_FLOAT_EQ(1.0f, data.DiffuseColor.g);

  Entity<CGraphicalLight> copy(light);
  engine->Add(&copy);
  auto* copied = static_cast<scene::ILightSceneNode*>(copy.GetNode());
  ASSERT_NE(nullptr, copied);
  EXPECT_NE(node, copied);
  EXPECT_FLOAT_EQ(1.0f, copied->getLightData().DiffuseColor.g);
  EXPECT_FLOAT_EQ(half, copied->getLightData().AmbientColor.g);
}

TEST_F(SceneEntitiesTest, BillboardSizeIsScaleXByZ) {
  Entity<CGraphicalBillboard> billboard;
  billboard.SetScale(CVector3f(4, 9, 2));
  engine->Add(&billboard);
  auto* node = static_cast<scene::IBillboardSceneNode*>(billboard.GetNode());
  ASSERT_NE(nullptr, node);
  EXPECT_FLOAT_EQ(4.0f, node->getSize().Width);
  EXPECT_FLOAT_EQ(2.0f, node->getSize().Height);
}

// Markers: a wireframe unlit cube per Add in edit mode; an Add outside edit
// mode takes them away, and triggers, waypoints and cursors exist only in
// edit mode.
TEST_F(SceneEntitiesTest, EditModeMarkersComeAndGoWithAdd) {
  Entity<CGraphicalLight> light;
  Entity<CGraphicalCamera> camera;
  for (CGraphicalEntity* part : std::initializer_list<CGraphicalEntity*>{&light, &camera}) {
    part->SetEditMode(true);
    engine->Add(part);
    engine->Add(part);
    scene::ISceneNode* node = part->GetNode();
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(2, CountChildrenOfType(node, scene::ESNT_CUBE));
    scene::ISceneNode* marker = *node->getChildren().begin();
    EXPECT_STREQ("entity-id", marker->getName());
    EXPECT_TRUE(marker->getMaterial(0).Wireframe);
    EXPECT_FALSE(marker->getMaterial(0).Lighting);
    part->SetEditMode(false);
    engine->Add(part);
    EXPECT_EQ(0u, node->getChildren().size());
  }

  Entity<CGraphicalTrigger> trigger;
  engine->Add(&trigger);
  EXPECT_EQ(nullptr, trigger.GetNode());
  trigger.SetEditMode(true);
  trigger.SetPosition(CVector3f(1, 2, 3));
  trigger.SetScale(CVector3f(2, 2, 2));
  engine->Add(&trigger);
  ASSERT_NE(nullptr, trigger.GetNode());
  EXPECT_TRUE(trigger.GetNode()->getMaterial(0).Wireframe);
  EXPECT_FLOAT_EQ(2.0f, trigger.GetNode()->getScale().X);
  EXPECT_FLOAT_EQ(3.0f, trigger.GetNode()->getPosition().Z);
  trigger.SetEditMode(false);
  engine->Add(&trigger);
  EXPECT_EQ(nullptr, trigger.GetNode());

  Entity<CGraphicalWaypoint> waypoint;
  engine->Add(&waypoint);
  EXPECT_EQ(nullptr, waypoint.GetNode());
}

// Shadow volumes need a stencil buffer, which neither the NULL nor the
// software driver has: only the rest of the agent's node is checked here.
TEST_F(SceneEntitiesTest, AgentsGetAnAnimatedNodeOnTheirMesh) {
  Entity<CGraphicalAgent> agent;
  agent.SetModelName(cube);
  engine->Add(&agent);
  engine->Add(&agent);
  ASSERT_NE(nullptr, agent.GetNode());
  EXPECT_EQ(1u, Scene()->getRootSceneNode()->getChildren().size());
  EXPECT_NE(nullptr, agent.GetAnimatedMesh());
  EXPECT_TRUE(agent.GetNode()->getMaterial(0).NormalizeNormals);
}

// A first Add activates the camera once, and the CameraChange listener runs
// with the graphics lock free: another thread can take it meanwhile.
TEST_F(SceneEntitiesTest, AFirstCameraAddActivatesItOnceWithTheLockReleased) {
  Entity<CGraphicalCamera> camera;
  camera.SetLookAt(CVector3f(0, 0, 10));
  int changes = 0;
  bool lockFree = false;
  ScopedListener<CCameraChangeEvent> listener([&](const CCameraChangeEvent& event) {
    ++changes;
    EXPECT_EQ(&camera, event.newCamera);
    auto other = std::async(std::launch::async, [&] {
      CScopedLock lock(engine->GetLock());
      return true;
    });
    lockFree = other.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    return true;
  });
  engine->Add(&camera);
  engine->Add(&camera);
  EXPECT_EQ(1, changes);
  EXPECT_TRUE(lockFree);
  EXPECT_EQ(&camera, engine->GetActiveCamera());
  EXPECT_EQ(camera.GetNode(), Scene()->getActiveCamera());
  auto* node = static_cast<scene::ICameraSceneNode*>(camera.GetNode());
  EXPECT_NEAR(3.14159f / 2.5f, node->getFOV(), 1e-5);
  EXPECT_FLOAT_EQ(10.0f, node->getTarget().Z);

  // Removing it makes the engine forget it: no later change names it.
  engine->Remove(&camera);
  EXPECT_EQ(nullptr, engine->GetActiveCamera());
}

// Material types from 17 on need tangents: the unit's node is rebuilt on a
// tangent copy of its mesh.
TEST_F(SceneEntitiesTest, NormalMappedUnitsGetATangentMesh) {
  Entity<CGraphicalUnit> unit;
  unit.SetModelName(cube);
  engine->Add(&unit);
  scene::ISceneNode* first = unit.GetNode();
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(video::EVT_STANDARD, unit.GetMesh()->getMeshBuffer(0)->getVertexType());
  unit.GetMaterials()[0].m_type = 17;
  engine->Add(&unit);
  ASSERT_NE(nullptr, unit.GetNode());
  EXPECT_EQ(1u, Scene()->getRootSceneNode()->getChildren().size()) << "the first node is gone";
  EXPECT_EQ(video::EVT_TANGENTS, unit.GetMesh()->getMeshBuffer(0)->getVertexType());
  EXPECT_EQ(17, unit.GetNode()->getMaterial(0).MaterialType);
}

TEST_F(SceneEntitiesTest, SettingTheOctreeFlagRebuildsTheUnit) {
  Entity<CGraphicalUnit> unit;
  unit.SetModelName(cube);
  unit.SetOctree(true);  // never added: stored only
  EXPECT_EQ(nullptr, unit.GetNode());
  engine->Add(&unit);
  ASSERT_NE(nullptr, unit.GetNode());
  EXPECT_EQ(scene::ESNT_OCTREE, unit.GetNode()->getType());
  unit.SetOctree(false);
  ASSERT_NE(nullptr, unit.GetNode());
  EXPECT_EQ(scene::ESNT_MESH, unit.GetNode()->getType());
  EXPECT_EQ(1u, Scene()->getRootSceneNode()->getChildren().size());
}

// Record values the 3D engine cannot take (patch size 1 divides by zero,
// levels the patch has no room for) reach it rounded; the part keeps them.
TEST_F(SceneEntitiesTest, HostileTerrainRecordsBuildASoundTerrain) {
  const std::string heightmap = WriteHeightmap(Driver());
  struct Case {
    uint32_t patchSize, maxLOD;
  } cases[] = {{1, 5}, {0, 0}, {17, 1000}, {4000000000u, 4000000000u}, {129, 8}};
  Scene()->addCameraSceneNode(nullptr, core::vector3df(8, 50, -20), core::vector3df(8, 0, 8));
  // A heightmap smaller than one patch.
  const std::string tiny = WriteHeightmap(Driver(), 2, "tiny.bmp");
  for (const Case& c : cases) {
    for (const std::string& map : {heightmap, tiny}) {
    SCOPED_TRACE(c.patchSize);
    Entity<CGraphicalTerrain> terrain;
    terrain.SetHeightMapName(heightmap);
    // Stored unchanged, as a world file gives them.
    LoadRecord(terrain, std::string(BaseRecord()) + "-Heightmap " + map + "\n-PatchSize " +
                            std::to_string(c.patchSize) + "\n-MaxLOD " + std::to_string(c.maxLOD) +
                            "\n-TextureScales 1 1\n");
    ASSERT_EQ(c.patchSize, terrain.GetPatchSize());
    engine->Add(&terrain);
    ASSERT_NE(nullptr, terrain.GetNode());
    std::vector<CVector3f> faces;
    CVector3f size, centre;
    terrain.GetMeshFaces(faces, size, centre, -1.0f, 0);
    terrain.GetMeshFaces(faces, size, centre, -1.0f, 1000);
    terrain.GetHeight(1, 1);
    engine->DrawFrame();
    engine->Remove(&terrain);
    }
  }
  EXPECT_EQ(9, CGraphicalTerrain::EnginePatchSize(1));
  EXPECT_EQ(129, CGraphicalTerrain::EnginePatchSize(4000000000u));
  EXPECT_EQ(1, CGraphicalTerrain::EngineMaxLOD(0, 17));
  EXPECT_EQ(5, CGraphicalTerrain::EngineMaxLOD(1000, 17));
  EXPECT_EQ(4, CGraphicalTerrain::EngineMaxLOD(5, 9));
  EXPECT_EQ(8, CGraphicalTerrain::EngineMaxLOD(8, 129));
}

// Removing a node with other entities' nodes attached below it hands those
// back to the root, where they keep their place in the world.
TEST_F(SceneEntitiesTest, RemovingAParentKeepsItsAttachedChildrenAlive) {
  Entity<CGraphicalUnit> parent("parent"), child("child"), grandchild("grandchild");
  for (auto* part : {&parent, &child, &grandchild}) {
    part->SetModelName(cube);
    engine->Add(part);
    ASSERT_NE(nullptr, part->GetNode());
  }
  parent.SetPosition(CVector3f(10, 0, 0));
  child.SetPosition(CVector3f(0, 5, 0));
  engine->AttachNodeToJoint(parent.GetNode(), child.GetNode(), "");
  engine->AttachNodeToJoint(child.GetNode(), grandchild.GetNode(), "");
  engine->Remove(&parent);
  ASSERT_EQ(Scene()->getRootSceneNode(), child.GetNode()->getParent());
  EXPECT_EQ(child.GetNode(), grandchild.GetNode()->getParent());
  child.GetNode()->updateAbsolutePosition();
  EXPECT_FLOAT_EQ(10.0f, child.GetNode()->getAbsolutePosition().X);
  EXPECT_FLOAT_EQ(5.0f, child.GetNode()->getAbsolutePosition().Y);
  // The freed parent left no dangling pointer behind: the children work on.
  child.SetPosition(CVector3f(1, 1, 1));
  grandchild.SetVisible(false);
  engine->Remove(&child);
  EXPECT_EQ(Scene()->getRootSceneNode(), grandchild.GetNode()->getParent());

  // Taking a light's markers away leaves what is attached to it.
  Entity<CGraphicalLight> light("light");
  light.SetEditMode(true);
  engine->Add(&light);
  engine->AttachNodeToJoint(light.GetNode(), grandchild.GetNode(), "");
  light.SetEditMode(false);
  engine->Add(&light);
  ASSERT_EQ(1u, light.GetNode()->getChildren().size());
  EXPECT_EQ(grandchild.GetNode(), *light.GetNode()->getChildren().begin());
}

// Many parts at once, in the order of their nodes in the scene rather than
// the order given: every part as Remove leaves it, attached ones included,
// whichever comes first, and nodes that are no entity's stay.
TEST_F(SceneEntitiesTest, RemovingManyPartsLeavesEachAsRemovingItAlone) {
  std::vector<std::unique_ptr<Entity<CGraphicalUnit>>> units;
  for (int i = 0; i < 6; ++i) {
    units.push_back(std::make_unique<Entity<CGraphicalUnit>>("unit" + std::to_string(i)));
    units.back()->SetModelName(cube);
    engine->Add(units.back().get());
    ASSERT_NE(nullptr, units.back()->GetNode());
  }
  Entity<CGraphicalParticleSystem> particles("particles");
  engine->Add(&particles);
  Entity<CGraphicalCamera> camera("camera");
  engine->Add(&camera);
  engine->AttachNodeToJoint(units[1]->GetNode(), units[4]->GetNode(), "");
  engine->AttachNodeToJoint(units[4]->GetNode(), units[5]->GetNode(), "");
  scene::ISceneNode* bystander = Scene()->addEmptySceneNode();
  Entity<CGraphicalUnit> kept("kept");
  kept.SetModelName(cube);
  engine->Add(&kept);

  std::vector<CGraphicalEntity*> parts{&camera, units[5].get(), units[3].get(), units[1].get(),
                                       &particles, units[0].get(), units[4].get(), units[2].get()};
  engine->Remove(parts);
  for (CGraphicalEntity* part : parts) EXPECT_EQ(nullptr, part->GetNode());
  EXPECT_EQ(nullptr, engine->GetActiveCamera());
  const core::list<scene::ISceneNode*>& left = Scene()->getRootSceneNode()->getChildren();
  EXPECT_EQ(2u, left.size());
  EXPECT_EQ(Scene()->getRootSceneNode(), bystander->getParent());
  ASSERT_NE(nullptr, kept.GetNode());
  EXPECT_EQ(Scene()->getRootSceneNode(), kept.GetNode()->getParent());
  engine->Remove(parts);  // parts without nodes: nothing happens
}

TEST_F(SceneEntitiesTest, ParticleSystemsAndWatersGetTheirNodes) {
  Entity<CGraphicalParticleSystem> particles;
  engine->Add(&particles);
  ASSERT_NE(nullptr, particles.GetNode());
  engine->Update(&particles);
  engine->Remove(&particles);
  EXPECT_EQ(nullptr, particles.GetNode());

  Entity<CGraphicalWater> water;
  water.SetModelName(cube);
  water.SetWaveHeight(2);
  engine->Add(&water);
  ASSERT_NE(nullptr, water.GetNode());
  EXPECT_NE(nullptr, water.GetMesh());
}
