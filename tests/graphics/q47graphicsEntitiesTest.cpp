// q47graphics' entity look functions driven from a script, on an agent of the
// world, made as q47world:createAgent makes one; scripts name it by its id,
// held in the global `e1`.
#include <gtest/gtest.h>

#include "GraphicsTestSupport.h"
#include "Md2Writer.h"
#include "host/ScriptOutputTestSupport.h"
#include "host/script/ScriptManager.h"
#include "world/WorldManager.h"

namespace {

// Gives each test one agent from the world's agent map, with its id for scripts and a typed
// pointer for checks in C++. The agent has no scene node until AddAnimatedAgent runs, so tests
// that skip it see only the values stored in the entity.
class q47graphicsEntitiesTest : public GraphicsTest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    CEntity* made = nullptr;
    // Create hands back a plain CEntity, so the agent is fetched again by its id to get the CAgent
    // pointer that the materials, model name and node are reached through.
    GetWorldManagerInstance()->GetAgents().Create(made);
    id = made->GetId();
    GetWorldManagerInstance()->GetAgents().GetUnit(id, agent);
  }
  void TearDown() override {
    // The node leaves the scene while the agent still exists; after Remove the pointer must not be
    // used.
    if (agent->GetNode() != nullptr) engine->Remove(agent);
    GetWorldManagerInstance()->GetAgents().Remove(id);
    EngineTest::TearDown();
  }
  // The agent on the null driver with a model of "stand" and "run" frames.
  void AddAnimatedAgent() {
    // A failed ASSERT here returns from this helper only, which is why callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(InitNull());
    const std::string model = GraphicsTest::ScratchPath("agent.md2");
    WriteMd2(model, {"stand1", "stand2", "run1", "run2"});
    agent->SetModelName(model);
    engine->Add(agent);
    ASSERT_NE(nullptr, agent->GetNode());
  }
  std::string WithId(const std::string& code) { return "e1 = '" + id + "'\n" + code; }
  std::string Run(const std::string& code) { return RunCollectingPuts(manager, WithId(code)); }
  // The error a script line ends with, or "" when it runs through.
  std::string ErrorOfScript(const std::string& code) {
    try {
      const std::string chunk = WithId(code);
      manager.RunScriptBuffer(chunk.data(), chunk.size(), "=test");
    } catch (const CQ47Error& error) {
      return error.what();
    }
    return "";
  }

  CScriptManager manager;
  std::string id;
  CAgent* agent = nullptr;
};

}  // namespace

TEST_F(q47graphicsEntitiesTest, MaterialsAreReadAndSetOneOrAllAtATime) {
  agent->GetMaterials().resize(3);
  // Three materials give the indices 0 to 2, and -1 makes the ambient and shininess setters reach
  // them all. The colour '255 0 0 255' reads back as 1 0 0 1, while '0 0.5 0 1' stays as written.
  // Setting the type at index 9 raises no error, and material 1 still gives -1 afterwards.
  EXPECT_EQ(Run("q47graphics:setEntityAmbientColor(e1, -1, '255 0 0 255')\n"
                "q47graphics:setEntityDiffuseColor(e1, 1, '0 0.5 0 1')\n"
                "put(q47graphics:getEntityAmbientColor(e1, 0), q47graphics:getEntityAmbientColor(e1, 2))\n"
                "put(q47graphics:getEntityDiffuseColor(e1, 0), q47graphics:getEntityDiffuseColor(e1, 1))\n"
                "q47graphics:setEntityShininess(e1, -1, 7) q47graphics:setEntityMaterialTypeParam(e1, 2, 0.25)\n"
                "q47graphics:setEntityMaterialType(e1, 9, -5) q47graphics:setEntityMaterialType(e1, 0, 3)\n"
                "q47graphics:setEntityTextureName(e1, 1, 2, 'wall.png')\n"
                "put(q47graphics:getEntityShininess(e1, 1), q47graphics:getEntityMaterialTypeParam(e1, 2),\n"
                "    q47graphics:getEntityMaterialType(e1, 0), q47graphics:getEntityMaterialType(e1, 1),\n"
                "    q47graphics:getEntityTextureName(e1, 1, 2), q47graphics:getEntityMaterialCount(e1))\n"),
            "1.00 0.00 0.00 1.00 1.00 0.00 0.00 1.00 |1.00 1.00 1.00 0.00 0.00 0.50 0.00 1.00 |"
            "7 0.25 3 -1 wall.png 3 |");

  // The getter refuses the -1 that the ambient setter takes as all. For texture names the first
  // number is the layer, so 2 is refused although layer 1 worked above.
  const struct {
    const char* code;
    const char* error;
  } failures[] = {
      {"q47graphics:setEntityAmbientColor(e1, 3, '1 1 1 1')", "Invalid material index:3"},
      {"q47graphics:getEntityAmbientColor(e1, -1)", "Invalid material index:-1"},
      {"q47graphics:getEntityTextureName(e1, 2, 0)", "Invalid texture layer:2"},
      {"q47graphics:setEntityTextureName(e1, -1, 0, 'a.png')", "Invalid texture layer:-1"},
      {"q47graphics:isEntityVisible('nobody')", "[CWorldMap::GetUnit] Unit not found."},
      {"q47graphics:setEntityMaterialType('nobody', 0, 1)", "[CWorldMap::GetUnit] Unit not found."},
  };
  for (const auto& failure : failures)
    EXPECT_NE(std::string::npos, ErrorOfScript(failure.code).find(failure.error)) << failure.code;
}

TEST_F(q47graphicsEntitiesTest, FlagsAreStoredWithoutANode) {
  // With no node the answers come from the entity: starting flags first, changed ones next, then a
  // zero box and empty mesh tables. Setting an animation must simply pass.
  EXPECT_EQ(Run("put(q47graphics:isEntityInitialised(e1), q47graphics:isEntityVisible(e1),\n"
                "    q47graphics:getEntitySolid(e1), q47graphics:getEntityGouraud(e1),\n"
                "    q47graphics:getEntityFogEnabled(e1), q47graphics:getEntityLightingEnabled(e1),\n"
                "    q47graphics:getEntityBoundingBoxEnabled(e1))\n"
                "q47graphics:setEntityVisible(e1, false) q47graphics:setEntitySolid(e1, false)\n"
                "q47graphics:setEntityGouraud(e1, false) q47graphics:setEntityFogEnabled(e1, true)\n"
                "q47graphics:setEntityLightingEnabled(e1, true) q47graphics:setEntityBoundingBoxEnabled(e1, true)\n"
                "put(q47graphics:isEntityVisible(e1), q47graphics:getEntitySolid(e1),\n"
                "    q47graphics:getEntityGouraud(e1), q47graphics:getEntityFogEnabled(e1),\n"
                "    q47graphics:getEntityLightingEnabled(e1), q47graphics:getEntityBoundingBoxEnabled(e1))\n"
                "local box = q47graphics:getBoundingBox(e1) put(box.min, box.max)\n"
                "put(table.getn(q47graphics:getEntityVertices(e1)), table.getn(q47graphics:getEntityFaces(e1, -1)))\n"
                "q47graphics:setEntityAnimation(e1, 'run', true, 10)\n"),
            "false true true true false false false |false false false true true true |"
            "0.000 0.000 0.000 0.000 0.000 0.000 |0 0 |");
}

TEST_F(q47graphicsEntitiesTest, AnAddedEntityShowsItsMeshAndItsFlagsOnRefresh) {
  ASSERT_NO_FATAL_FAILURE(AddAnimatedAgent());
  // The model is one triangle: three vertices, and for the faces a table of three corner
  // positions. Lua tables count from 1, so faces[2] is the second corner.
  EXPECT_EQ(Run("put(q47graphics:isEntityInitialised(e1), q47graphics:getEntityMaterialCount(e1))\n"
                "local faces = q47graphics:getEntityFaces(e1, -1) put(table.getn(faces), faces[2])\n"
                "put(table.getn(q47graphics:getEntityVertices(e1)))\n"
                "q47graphics:setEntitySolid(e1, false)\n"),
            "true 1 |3 10.000 0.000 0.000 |3 |");
  // setEntitySolid changed the entity only; the node's material turns to wireframe when Refresh
  // carries the flag over.
  EXPECT_FALSE(agent->GetNode()->getMaterial(0).Wireframe);
  agent->Refresh();
  EXPECT_TRUE(agent->GetNode()->getMaterial(0).Wireframe);
}

// An animation played once names its world entity to the script handlers of
// AnimationComplete.
TEST_F(q47graphicsEntitiesTest, AnimationCompleteNamesTheEntityToScriptHandlers) {
  ASSERT_NO_FATAL_FAILURE(AddAnimatedAgent());
  Run("function Ended(id) ended = id end\n"
      "q47events:subscribeAnimationComplete('Ended')\n"
      "q47graphics:setEntityAnimation(e1, 'run', false, 20)\n");
  // No main loop runs, so the test moves the node's clock itself: 50 calls from 0 to 1960, enough
  // for the two run frames to end.
  for (irr::u32 t = 0; t < 2000; t += 40) agent->GetNode()->OnAnimate(t);
  // Both scripts run in the same manager, so the global that Ended set is still there.
  EXPECT_EQ(Run("put(ended == e1, ended)"), "true " + id + " |");
}
