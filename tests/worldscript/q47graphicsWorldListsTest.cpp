// q47graphics' list boxes filled from the world: order, item data, the
// selection, invalid connections and data bags, driven from a script.
#include <gtest/gtest.h>

#include <string>

#include "graphics/GraphicsTestSupport.h"
#include "host/ScriptOutputTestSupport.h"
#include "host/script/ScriptManager.h"
#include "core/DataBag.h"
#include "world/ScenarioManager.h"
#include "world/WorldManager.h"

namespace {

// Runs scripts against list box 7 on a null-device engine. The world and scenario managers are
// shared instances that outlive a test, so what a test puts into them has to be taken out again.
class q47graphicsWorldListsTest : public GraphicsTest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A failure here is fatal: the list box is not created and the test body is skipped, though
    // TearDown still runs.
    ASSERT_TRUE(InitNull());
    Run("q47graphics:createListbox(7, '0 0 0.5 0.5', true)");
  }
  void TearDown() override {
    CWorldManager* world = GetWorldManagerInstance();
    {
      // The entities are removed under the world's lock and before the engine is torn down, while
      // their graphical parts still have an engine.
      CScopedLock lock(world->GetLock());
      world->GetUnits().Clear();
      world->GetWaypoints().Clear();
    }
    GetScenarioManagerInstance()->GetData().WithData([](CDataBag& bag) { bag.Clear(); });
    EngineTest::TearDown();
  }

  // The map owns the new entity and gives it its id. The returned pointer stays good while other
  // entities are stored, but not after the map is cleared.
  template <class Map>
  CEntity* Create(Map& map, const std::string& name) {
    CEntity* created = nullptr;
    map.Create(created);
    created->SetName(name);
    return created;
  }

  // Arguments of one put are joined by spaces and the call ends with " |", so put('selected', 0)
  // comes back as "selected 0 |".
  std::string Run(const std::string& code) { return RunCollectingPuts(manager, code); }
  // Every item as "text=data" in list order, and the selection.
  std::string Items() {
    // Indexes start at 0. An empty box skips the loop and yields only the selection, which is -1
    // when nothing is selected.
    return Run("for i = 0, q47graphics:getListboxCount(7) - 1 do\n"
               "  put(q47graphics:getListboxText(7, i) .. '=' .. q47graphics:getListboxData(7, i))\n"
               "end\n"
               "put('selected', q47graphics:getListboxSelection(7))");
  }
  std::string ErrorOfScript(const std::string& code) {
    return GraphicsTest::ErrorOf([&] { manager.RunScriptBuffer(code.data(), code.size(), "=test"); });
  }

  CScriptManager manager;
};

}  // namespace

TEST_F(q47graphicsWorldListsTest, EntitiesAreListedByNameWithTheirIdsAndSelection) {
  CWorldMap<CUnit>& units = GetWorldManagerInstance()->GetUnits();
  // Created as b, A, a but listed as A, a, b, so the order comes from the names and not from
  // creation.
  const std::string b = Create(units, "b")->GetId();
  const std::string upper = Create(units, "A")->GetId();
  const std::string a = Create(units, "a")->GetId();
  units.Select(upper);

  EXPECT_EQ("3 |", Run("put(q47graphics:loadListboxUnits(7))"));
  EXPECT_EQ("A=" + upper + " |a=" + a + " |b=" + b + " |selected 0 |", Items());
  // The result counts what this call added, so it is 3 again although the box then holds 6 items.
  EXPECT_EQ("3 |", Run("put(q47graphics:loadListboxUnits(7))"));
  EXPECT_EQ("6 |", Run("put(q47graphics:getListboxCount(7))")) << "appended, never cleared";
  EXPECT_EQ("0 |", Run("put(q47graphics:loadListboxCameras(7))")) << "an empty map adds nothing";
}

TEST_F(q47graphicsWorldListsTest, ConnectionsToMissingWaypointsAreListedAsInvalid) {
  CWorldMap<CWaypoint>& waypoints = GetWorldManagerInstance()->GetWaypoints();
  CWaypoint* from = dynamic_cast<CWaypoint*>(Create(waypoints, "W1"));
  const std::string to = Create(waypoints, "W2")->GetId();
  CWaypointConnection valid, invalid;
  valid.m_destination = to;
  valid.m_cost = 2.5f;
  invalid.m_destination = "gone";
  from->AddConnection(valid);
  from->AddConnection(invalid);

  EXPECT_EQ("2 |", Run("put(q47graphics:loadListboxWaypointConnections(7, '" + from->GetId() + "'))"));
  // A valid connection shows the target's name and cost, with the connection's own id as data. A
  // missing target shows the raw destination with the marker and has empty data.
  EXPECT_EQ(std::string("W2 [Cost:2.500000]=") + valid.m_id.GetText() + " |gone*** Invalid ***= |selected -1 |", Items());
  // Only a missing destination is tolerated; a missing source waypoint is a script error.
  EXPECT_EQ("[CWorldMap::GetUnit] Unit not found.",
            ErrorOfScript("q47graphics:loadListboxWaypointConnections(7, 'nope')"));
}

TEST_F(q47graphicsWorldListsTest, DataBagsListKeyAndValueWithTheKeyAsData) {
  CEntity* unit = Create(GetWorldManagerInstance()->GetUnits(), "u");
  unit->GetData().Set("colour", "red");
  unit->GetData().Set("long", std::string(2000, 'x'));
  GetScenarioManagerInstance()->GetData().WithData([](CDataBag& bag) { bag.Set("level", "3"); });

  EXPECT_EQ("2 |", Run("put(q47graphics:loadListboxEntityData(7, '" + unit->GetId() + "'))"));
  EXPECT_EQ("1 |", Run("put(q47graphics:loadListboxScenarioData(7))"));
  // Unlike the connection list, an unknown entity gives -1 here instead of an error, and adds no
  // item.
  EXPECT_EQ("-1 |", Run("put(q47graphics:loadListboxEntityData(7, 'nope'))"));
  // "long [" takes 6 bytes, so 1017 of the 2000 x's fit and the closing bracket is lost. The key
  // stored as data is not affected.
  EXPECT_EQ("colour [red]=colour |" + ("long [" + std::string(2000, 'x')).substr(0, 1023) +
                "=long |level [3]=level |selected -1 |",
            Items())
      << "texts are cut at 1023 bytes";
  // The unit exists, so the error can only come from list box 8, which was never created.
  EXPECT_EQ("[CGuiManager::GetElement] Cannot find selected element:8",
            ErrorOfScript("q47graphics:loadListboxEntityData(8, '" + unit->GetId() + "')"));

  // The world's own bag appends after what the list holds.
  GetWorldManagerInstance()->GetData().GetData().Set("weather", "rain");
  EXPECT_EQ("1 |", Run("put(q47graphics:loadListboxWorldData(7))"));
  EXPECT_NE(std::string::npos, Items().find("weather [rain]=weather |"));
  // TearDown does not empty the world's own bag, so the entry has to go here or later tests would
  // list it.
  GetWorldManagerInstance()->GetData().GetData().Clear();
}

namespace {

// Counts the sky box nodes of the whole scene, so a leftover node from an earlier update would
// show up as 2.
int SkyNodes(CGraphicsEngine* engine) {
  irr::core::array<irr::scene::ISceneNode*> nodes;
  engine->GetDevice()->getSceneManager()->getSceneNodesFromType(irr::scene::ESNT_SKY_BOX, nodes);
  return static_cast<int>(nodes.size());
}

}  // namespace

// updateSky replaces the world sky's node, and takes it away while the sky is
// disabled.
TEST_F(q47graphicsWorldListsTest, UpdateSkyGivesTheWorldSkyOneNodeWhileEnabled) {
  CSky& sky = GetWorldManagerInstance()->GetSky();
  ASSERT_TRUE(sky.enabled);
  EXPECT_EQ("true |", Run("put(q47graphics:updateSky())"));
  EXPECT_EQ(1, SkyNodes(engine));
  // A second update must drop the old node before or after adding the new one, or the count would
  // grow.
  Run("q47graphics:updateSky()");
  EXPECT_EQ(1, SkyNodes(engine));
  Run("q47world:setSkyEnabled(false) q47graphics:updateSky()");
  EXPECT_EQ(0, SkyNodes(engine));
  // The sky belongs to the shared world and TearDown does not reset it; left disabled, it would
  // break the assertion this test starts with.
  Run("q47world:setSkyEnabled(true)");
}
