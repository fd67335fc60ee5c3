// q47world's generic entity functions, entity scripts and entity data bags,
// driven from scripts on entities put straight into the world's maps.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <cstdlib>
#include <string>

#include "core/Q47Error.h"
#include "host/ScriptOutputTestSupport.h"
#include "host/script/ScriptManager.h"
#include "script/lua.h"
#include "support/TempDirectoryTest.h"
#include "support/TestFiles.h"
#include "support/Wait.h"
#include "host/app/Application.h"
#include "host/script/ThreadManager.h"
#include "world/EntityKinds.h"
#include "world/WorldManager.h"
#include "worldscript/EntityManipulation.h"

namespace {

// Ids chosen so that id order and kind order differ from insertion order.
const char* const kAgentLow = "00000000-0000-0000-0000-00000000000a";
const char* const kAgentHigh = "00000000-0000-0000-0000-00000000000c";
// By id alone this one sorts between the two agents. A walk in plain id order would give A1, U,
// A2, so the expected U, A1, A2 shows that kind is compared before id.
const char* const kUnit = "00000000-0000-0000-0000-00000000000b";

// Inserts a default-built entity under an id of the caller's choosing, so expected orders can be
// written down beforehand. The id is set before Insert, as the map is given nothing else to find
// the entity by.
template <class T>
void Put(CWorldMap<T>& map, const char* id) {
  T entity;
  entity.SetId(id);
  map.Insert(entity);
}

// The world and the script manager are shared instances that outlive a test, so the fixture fills
// the entity maps before each test and empties them afterwards. Globals set by one script stay in
// the script state for later Run and ErrorOf calls, which is why both assign the ids again.
class q47worldEntitiesTest : public TempDirectoryTest {
 protected:
  // The last argument of setenv is 0, so an ALSOFT_DRIVERS value already in the environment wins
  // over the null driver.
  void SetUp() override {
    TempDirectoryTest::SetUp();
    // Copies and deletions go through the sound engine: headless here.
    setenv("ALSOFT_DRIVERS", "null", 0);
    CWorldManager* world = GetWorldManagerInstance();
    // The higher id goes in first, so a walk that merely kept insertion order would show A2 before
    // A1.
    Put(world->GetAgents(), kAgentHigh);
    Put(world->GetAgents(), kAgentLow);
    Put(world->GetUnits(), kUnit);
    // TearDown makes no deselect call, so whatever an earlier test left selected is dropped here.
    world->GetCollection().DeselectAll();
  }
  // Waypoints are cleared too, although SetUp adds none: the connection test puts its own into the
  // shared map.
  void TearDown() override {
    CWorldManager* world = GetWorldManagerInstance();
    world->GetAgents().Clear();
    world->GetUnits().Clear();
    world->GetWaypoints().Clear();
    TempDirectoryTest::TearDown();
  }
  // Puts the ids in front of the code as the globals A1, A2 and U, then returns what the script's
  // put calls wrote. Each value is followed by a space and each call by a bar, so put('door', '')
  // reads "door  |", with two spaces for the empty string.
  std::string Run(const std::string& code) {
    const std::string ids = std::string("A1 = '") + kAgentLow + "' A2 = '" + kAgentHigh + "' U = '" + kUnit + "'\n";
    return RunCollectingPuts(*GetScriptManagerInstance(), ids + code);
  }
  // The error a script line ends with, or "" when it runs through.
  std::string ErrorOf(const std::string& code) {
    // Only A1 and U are assigned here; a failure case that needs A2 has to have it added to this
    // line.
    const std::string ids = std::string("A1 = '") + kAgentLow + "' U = '" + kUnit + "'\n";
    const std::string text = ids + code;
    try {
      // In Lua a chunk name that starts with '=' is used in messages as it stands, without the
      // sign. The length is passed along, so the buffer's end does not hang on a terminator.
      GetScriptManagerInstance()->RunScriptBuffer(text.data(), text.size(), "=test");
    } catch (const CQ47Error& error) {
      // Only CQ47Error is turned into text. An exception of another type leaves this function and
      // fails the test, which holds script failures to that one type.
      return error.what();
    }
    return "";
  }
};

// Selecting A1 twice and an unknown id still counts three, so duplicates and unknown ids are
// ignored without an error. The walk visits U, A1, A2. getSelectedEntity does not simply return
// the walk's first entity: once U is deselected it answers A2, which was selected before A1,
// although the walk puts A1 first. With nothing selected it gives nil.
TEST_F(q47worldEntitiesTest, SelectionAndWalksFollowKindThenIdOrder) {
  EXPECT_EQ(Run("q47world:selectEntity(A2) q47world:selectEntity(U) q47world:selectEntity(A1)\n"
                "q47world:selectEntity(A1) q47world:selectEntity('nobody')\n"
                "put(q47world:getNumberOfSelectedEntities(), q47world:getSelectedEntity() == U)\n"
                "function visit(id) put(id == U, id == A1, id == A2) end\n"
                "q47world:forEachSelectedEntity('visit')\n"
                "q47world:deselectEntity(U)\n"
                "put(q47world:isEntitySelected(U), q47world:getSelectedEntity() == A2)\n"
                "q47world:deselectAll() put(q47world:getSelectedEntity(), q47world:getNumberOfSelectedEntities())\n"),
            "3 true |true false false |false true false |false false true |false true |nil 0 |");
}

// Removes the entity with the id given, as a script's delete would.
int RemoveFromWorld(lua_State* L) {
  // Index 1 holds the id because scripts call this as a plain global function; a call written with
  // a colon would put the object there first.
  GetWorldManagerInstance()->GetCollection().Remove(lua_tostring(L, 1));
  // The return value tells Lua how many results were pushed, here none.
  return 0;
}

// Two cases are covered at once: U is removed during its own call, and A1 while it is still
// waiting for its turn. The walk has to check that an entity still exists before calling for it,
// yet must go on to A2.
TEST_F(q47worldEntitiesTest, WalkSurvivesDeletionsMadeByTheCalledFunction) {
  // This has to be the state that Run uses, or the script would not find the registered function.
  lua_State* L = GetScriptManagerInstance()->GetLuaState()->GetCState();
  lua_register(L, "removeFromWorld", RemoveFromWorld);
  // The unit comes first (kind order); its call deletes itself and the first
  // agent, which then gets no call.
  EXPECT_EQ(Run("function visit(id) put(id == U, id == A1, id == A2)\n"
                "  if id == U then removeFromWorld(U) removeFromWorld(A1) end end\n"
                "q47world:forEachEntity('visit')\n"
                "put(q47world:entityExists(U), q47world:entityExists(A1), q47world:entityExists(A2))\n"),
            "true false false |false false true |false false true |");
}

// Vectors cross as text with three decimals. A missing third number reads as 0, so the scale '4 5'
// comes back as 4.000 5.000 0.000; so does the unreadable x in the rotation, while 0.0004 is lost
// in the formatting. The type ids are 32 for a unit and 16 for an agent. Ids are compared with
// case, so the upper-case form of U is not found. The joint readers answer zeros here, one as text
// and one as a table of numbers.
TEST_F(q47worldEntitiesTest, AttributesTravelAsValueStrings) {
  EXPECT_EQ(Run("put(q47world:getEntityTypeId(U), q47world:getEntityTypeId(A1), q47world:entityExists(U),\n"
                "    q47world:entityExists(string.upper(U)))\n"
                "q47world:setEntityPosition(U, '1 2 3') q47world:setEntityScale(U, '4 5')\n"
                "q47world:setEntityRotation(U, '-90.5 0.0004 x')\n"
                "put(q47world:getEntityPosition(U), q47world:getEntityScale(U), q47world:getEntityRotation(U))\n"
                "q47world:setEntityName(U, 'crate') q47world:setEntityEditMode(U, true)\n"
                "put(q47world:getEntityName(U), q47world:getEntityEditMode(U), q47world:getEntityEditMode(A1))\n"
                "q47world:refreshEntity(U)\n"
                "q47world:setEntityModelName(U, 'box.x') put(q47world:getEntityModelName(U))\n"
                "local t = q47world:getEntityJointTransformation(U, 'hand')\n"
                "put(q47world:getEntityJointPosition(U, 'hand'), type(t.px), type(t.sz), t.rx)\n"),
            "32 16 true false |1.000 2.000 3.000 4.000 5.000 0.000 -90.500 0.000 0.000 |crate true false |"
            "box.x |0.000 0.000 0.000 number number 0 |");
}

// The first failure uses a dot instead of a colon, so the id lands where the object is expected.
// Types are checked strictly: the string '7' is no integer and nil is no boolean, although Lua
// itself would often convert them. In the closing walk the handler's name is the function's name
// plus _OnError. It returns true and its message appears three times, once per entity, so the walk
// continues after a handled error.
TEST_F(q47worldEntitiesTest, ArgumentRulesAndUnknownIdsAreScriptErrors) {
  // An empty selection never looks for the camera.
  EXPECT_EQ(Run("put(q47world:manipulateSelectedEntities('move', 1, 0, 0))"), "0 |");
  const struct {
    const char* code;
    const char* error;
  } failures[] = {
      {"q47world.entityExists(A1)", "must be userdata or a table with a userdata member called __object"},
      {"q47world:entityExists(5)", "bad argument"},
      {"q47world:setEntityDataInt(A1, 'n', '7')", "bad argument"},
      {"q47world:setEntityEditMode(A1, nil)", "bad argument"},
      {"q47world:getEntityName(string.upper(A1))", "[CWorldMap::GetUnit] Unit not found."},
      {"q47world:setEntityPosition('nobody', '1 1 1')", "[CWorldMap::GetUnit] Unit not found."},
      {"q47world:getEntityTypeId('')", "[CWorldMap::GetUnit] Unit not found."},
      {"q47world:setEntityData('nobody', 'k', 'v')", "[CWorldMap::GetUnit] Unit not found."},
      {"q47world:callEntityScript('nobody', 'open')", "[CWorldMap::GetUnit] Unit not found."},
      {"q47world:attachToEntity(U, A1, 'hand')", "Cannot attach to joint:hand"},
      // no active camera: every mode fails before anything moves
      {"q47world:manipulateEntity(A1, 'Move', 1, 0, 0)", "[CWorldMap::GetUnit] Unit not found."},
      {"q47world:selectEntity(A1) q47world:manipulateSelectedEntities('move', 1, 0, 0)",
       "[CWorldMap::GetUnit] Unit not found."},
  };
  for (const auto& failure : failures) {
    // The reported text may hold more than the expected words, so they are searched for. A line
    // that wrongly runs through gives "", which contains none of them, and fails here as well.
    EXPECT_NE(ErrorOf(failure.code).find(failure.error), std::string::npos) << failure.code;
  }
  // A walk's function failing on an unknown id: its handler is offered the
  // lookup failure like any other script error.
  EXPECT_EQ(Run("function visit(id) q47world:getEntityName('nobody') end\n"
                "function visit_OnError(message) put(message) return true end\n"
                "q47world:forEachEntity('visit')\n"),
            "[CWorldMap::GetUnit] Unit not found. |[CWorldMap::GetUnit] Unit not found. |"
            "[CWorldMap::GetUnit] Unit not found. |");
}

TEST_F(q47worldEntitiesTest, EntityDataBagIsDecimalOnly) {
  // setter, value, then the text stored and the four typed reads
  EXPECT_EQ(Run("local function row(set, value)\n"
                "  q47world[set](q47world, U, 'k', value)\n"
                "  put(q47world:getEntityData(U, 'k'), q47world:getEntityDataInt(U, 'k'),\n"
                "      q47world:getEntityDataFloat(U, 'k'), q47world:getEntityDataBool(U, 'k'))\n"
                "end\n"
                "row('setEntityDataInt', 2.9) row('setEntityDataInt', -2.9)\n"
                "row('setEntityDataFloat', 0.5) row('setEntityDataBool', true) row('setEntityDataBool', false)\n"
                "row('setEntityData', '0x10') row('setEntityData', ' 12abc')\n"
                "put(q47world:getEntityData(U, 'none'), q47world:getEntityDataInt(U, 'none'),\n"
                "    q47world:getEntityDataBool(U, 'none'), q47world:dataExistsEntity(U, 'none'))\n"),
            "2 2 2 true |-2 -2 -2 true |0.500000 0 0.5 false |1 1 1 true |0 0 0 false |"
            "0x10 0 0 false | 12abc 12 12 true | 0 false false |");
}

// The keys are set as b, a but visited as a, b, so the walk goes in key order. The first visit
// already clears the bag and b is still delivered, so the entries must be copied before the first
// call. Clearing U leaves A1's count at 1, and a walk over the emptied bag makes no calls.
TEST_F(q47worldEntitiesTest, EntityDataWalkGoesOverTheBagItStartedWith) {
  EXPECT_EQ(Run("q47world:setEntityData(U, 'b', '2') q47world:setEntityData(U, 'a', '1')\n"
                "q47world:setEntityData(A1, 'x', 'other')\n"
                "function visit(id, key, value) put(id == U, key, value) q47world:clearEntityData(U) end\n"
                "q47world:forEachEntityData(U, 'visit')\n"
                "put(q47world:getEntityDataCount(U), q47world:getEntityDataCount(A1))\n"
                "q47world:forEachEntityData(U, 'visit') q47world:deleteEntityData(A1, 'x')\n"
                "put(q47world:getEntityDataCount(A1))\n"),
            "true a 1 |true b 2 |0 1 |0 |");
}

// The function called is the entity's script name, an underscore and the name given: 'door' and
// 'open' make door_open. A1 has no script, so its call goes to _open. A call whose function does
// not exist still answers true, so the result does not tell whether anything ran.
// callEntityScript1 hands over its value unchanged, even the very same table, and a value left out
// arrives as nil.
TEST_F(q47worldEntitiesTest, EntityScriptCallsBuildTheFunctionName) {
  EXPECT_EQ(Run("q47world:setEntityScript(U, 'door') put(q47world:getEntityScript(U), q47world:getEntityScript(A1))\n"
                "function door_open(id, value) put('open', id == U, value) end\n"
                "function _open(id) put('unnamed', id == A1) end\n"
                "local t = {}\n"
                "function door_take(id, value) put(value == t) end\n"
                "put(q47world:callEntityScript(U, 'open'), q47world:callEntityScript(U, 'missing'))\n"
                "q47world:callEntityScript1(U, 'open', 25) q47world:callEntityScript1(U, 'take', t)\n"
                "q47world:callEntityScript1(U, 'open') q47world:callEntityScript(A1, 'open')\n"),
            "door  |open true nil |true true |open true 25 |true |open true nil |unnamed true |");
}

// A single copy takes over name, position and kind, gets a new id of 36 characters and is not
// selected; an unknown id gives nil. Deleting the copy a second time answers false rather than
// failing. Copying a selection moves the selection to the copies: three originals and three copies
// make six, with no original selected. Deleting the selection therefore removes the copies and
// leaves the originals in place.
TEST_F(q47worldEntitiesTest, CopiesAndDeletionsKeepSelectionAndEnginesInStep) {
  EXPECT_EQ(Run("q47world:setEntityName(U, 'crate') q47world:setEntityPosition(U, '1 2 3')\n"
                "local c = q47world:copyEntity(U)\n"
                "put(c ~= U, string.len(c), q47world:getEntityName(c), q47world:getEntityPosition(c),\n"
                "    q47world:getEntityTypeId(c), q47world:isEntitySelected(c), q47world:copyEntity('nobody'))\n"
                "put(q47world:deleteEntity(c), q47world:deleteEntity(c), q47world:entityExists(c))\n"
                "put(q47world:copySelectedEntities())\n"
                "q47world:selectEntity(A2) q47world:selectEntity(U) q47world:selectEntity(A1)\n"
                "put(q47world:copySelectedEntities(), q47world:getNumberOfSelectedEntities())\n"
                "local n = 0 function count(id) n = n + 1 end q47world:forEachEntity('count')\n"
                "put(n, q47world:isEntitySelected(U), q47world:isEntitySelected(A1), q47world:isEntitySelected(A2))\n"
                "put(q47world:deleteSelectedEntities(), q47world:getNumberOfSelectedEntities())\n"
                "n = 0 q47world:forEachEntity('count')\n"
                "put(n, q47world:entityExists(U), q47world:entityExists(A1), q47world:entityExists(A2))\n"),
            "true 36 crate 1.000 2.000 3.000 32 false nil |true false false |0 |3 3 |6 false false false |3 0 |"
            "3 true true true |");
}

TEST_F(q47worldEntitiesTest, OnlyDeletingSelectedWaypointsDropsConnectionsToThem) {
  const char* const from = "00000000-0000-0000-0000-0000000000f1";
  const char* const toDeleted = "00000000-0000-0000-0000-0000000000f2";
  const char* const toSelected = "00000000-0000-0000-0000-0000000000f3";
  CWorldMap<CWaypoint>& waypoints = GetWorldManagerInstance()->GetWaypoints();
  for (const char* id : {from, toDeleted, toSelected}) Put(waypoints, id);
  for (const char* id : {toDeleted, toSelected}) {
    CWaypointConnection connection;
    // A connection refers to its target by id only, which is why it can outlast the waypoint it
    // names.
    connection.m_destination = id;
    CWaypoint* source = nullptr;
    waypoints.GetUnit(from, source)->AddConnection(connection);
  }
  CWaypoint* source = nullptr;
  // This pointer is used across both script runs, so it relies on the source waypoint staying in
  // place while others are removed from the same map.
  waypoints.GetUnit(from, source);
  Run(std::string("q47world:deleteEntity('") + toDeleted + "')");
  // This is an assertion that ends the test, because a list already shortened here would let the
  // last check pass without proving anything.
  ASSERT_EQ(2u, source->GetConnections().size()) << "a single delete leaves connections";
  // Only the third waypoint is selected, yet the connection to the second, deleted earlier, goes
  // as well. The clean-up thus covers targets that no longer exist, not just those in the
  // selection.
  Run(std::string("q47world:selectEntity('") + toSelected + "') q47world:deleteSelectedEntities()");
  EXPECT_TRUE(source->GetConnections().empty()) << "both dangling connections are gone";
}

// The format word is compared exactly: 'TEXT' writes a text file, while 'text' falls through to
// the binary form and still answers true. An unknown id and a path in a folder that does not exist
// both answer false instead of raising an error.
TEST_F(q47worldEntitiesTest, SaveEntityWritesSingleEntityFilesOrAnswersFalse) {
  const std::string text = Path("agent.txt");
  const std::string binary = Path("agent.bin");
  const std::string unknown = Path("unknown.txt");
  EXPECT_EQ(Run("put(q47world:saveEntity(A1, '" + text + "', 'TEXT'), q47world:saveEntity(A1, '" + binary +
                "', 'text'),\n    q47world:saveEntity('nobody', '" + unknown + "', 'TEXT'),\n"
                "    q47world:saveEntity(A1, '" + Path("missing/folder.txt") + "', 'TEXT'))\n"),
            "true true false false |");
  auto start = [](const std::string& name) { return TestSupport::ReadFile(name).substr(0, 8); };
  EXPECT_EQ("Q47AGENT", start(text));
  EXPECT_EQ("Q47BIN", start(binary).substr(0, 6));
  EXPECT_EQ("", start(unknown)) << "no file for an unknown id";
}

TEST_F(q47worldEntitiesTest, AScriptThreadSeesTheSameEntities) {
  // CreateThread is given the bare name renamer without a folder, so the working directory is set
  // to the test's own first.
  std::filesystem::current_path(m_root);
  WriteFile("renamer.q47script",
            "function OnThreadRun(id)\n"
            "  q47world:setEntityName(id, 'from thread')\n"
            "  q47world:setEntityScript(id, 'crate')\n"
            "  q47world:callEntityScript(id, 'ping')\n"
            "  q47world:callEntityScript1(id, 'take', 25) q47world:callEntityScript1(id, 'take', 'word')\n"
            "  q47world:callEntityScript1(id, 'take', {})\n"
            "  q47app:setOption('test', 'thread', tostring(q47world:entityExists(string.upper(id))))\n"
            "  return false\n"
            "end\n");
  // The wait below ends once this option is not empty, so a value left from before would end it
  // too early.
  GetApplicationInstance()->RemoveOption("test", "thread");
  CScriptManager* main = GetScriptManagerInstance();
  // These functions are defined in the main state only. The thread's script has no crate_ping or
  // crate_take of its own, so their results show where the entity calls ran. Parameter is set here
  // because the thread's argument is read from that global.
  Run("pinged = nil function crate_ping(id) pinged = (id == U) end\nParameter = U\n"
      "taken = '' function crate_take(id, value) taken = taken .. tostring(value) .. ' ' end");
  main->GetThreadManager()->CreateThread(main, "renamer", "renamer", 0, main->GetLuaState()->GetGlobal("Parameter"), "");
  // Both conditions are needed: the script sets the option before OnThreadRun returns, so the
  // option alone does not show that the thread has ended.
  ASSERT_TRUE(TestSupport::WaitUntil([&] {
    return !GetApplicationInstance()->GetOption("test", "thread").empty() &&
           !main->GetThreadManager()->ThreadExists("renamer");
  }));
  // The ended thread's worker is joined here, not left to the process's end.
  main->GetThreadManager()->StopAllThreads();
  // The script looks up the id in upper case, so the answer is false, as in the main state. It is
  // stored as a word, which keeps it apart from an option never set.
  EXPECT_EQ("false", GetApplicationInstance()->GetOption("test", "thread"));
  // The entity's function ran in the main state, called from the thread.
  EXPECT_EQ(Run("put(q47world:getEntityName(U), pinged, taken)"), "from thread true 25 word nil  |");
}

}  // namespace

// The editor's steps against the view direction: x away from the camera along
// the nearest horizontal axis, y up, z along the other horizontal axis.
TEST(EntityManipulationTest, OffsetsFollowTheViewsNearestHorizontalAxis) {
  // Only the view's larger horizontal part and its sign count, not its length. With sign s, a view
  // along x gives (s*x, y, -s*z) and one along z gives (s*z, y, s*x). For the view (0, 0, 1) the
  // steps 5, 3, 2 become 2, 3, 5. The view (0.7, 0, 0.7) still moves the full 5, along z because
  // the parts are equal. y passes through whatever the view.
  const struct {
    CVector3f view;
    float x, y, z;
    const char* offset;
  } cases[] = {
      {{1, 0, 0}, 5, 0, 0, "5.000 0.000 0.000"},
      {{1, 0, 0}, 0, 0, 2, "0.000 0.000 -2.000"},
      {{-1, 0, 0}, 5, 0, 2, "-5.000 0.000 2.000"},
      {{0, 0, -1}, 5, 0, 0, "0.000 0.000 -5.000"},
      {{0, 0, -1}, 0, 0, 2, "-2.000 0.000 0.000"},
      {{0, 0, 1}, 5, 3, 2, "2.000 3.000 5.000"},
      // equal sizes: a view along z
      {{0.7f, 0, 0.7f}, 5, 0, 0, "0.000 0.000 5.000"},
      {{0.6f, 0.5f, 0.6f}, 0, -1, 0, "0.000 -1.000 0.000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.offset, ManipulationOffset(c.view, c.x, c.y, c.z).ToString())
        << c.view.ToString() << " with " << c.x << " " << c.y << " " << c.z;
  }
}

TEST(EntityManipulationTest, ModesAreComparedExactly) {
  CUnit unit;
  unit.SetPosition(CVector3f(1, 1, 1));
  unit.SetScale(CVector3f(1, 1, 1));
  const CVector3f offset(1, 2, 3);
  // Each known mode adds the offset to its own attribute, so 1 1 1 plus 1 2 3 gives 2 3 4, and the
  // rotation grows from zero. 'Move' and the empty mode must change nothing: had 'Move' counted as
  // well, the position would be 3 5 7.
  for (const char* mode : {"move", "scale", "rotate", "Move", ""}) ApplyManipulation(unit, mode, offset);
  EXPECT_EQ("2.000 3.000 4.000", unit.GetPosition().ToString());
  EXPECT_EQ("2.000 3.000 4.000", unit.GetScale().ToString());
  EXPECT_EQ("1.000 2.000 3.000", unit.GetRotation().ToString());
}
