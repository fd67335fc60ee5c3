// q47world's waypoint connections and navigator handles as a script's call
// reaches them: results, and every failure a CQ47Error the call layer reports.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/ArchiveTestSupport.h"
#include "core/Q47Error.h"
#include "world/WorldManager.h"
#include "worldscript/q47world.h"

using ArchiveTest::ErrorOf;

namespace {

// Calls the script class's methods directly from C++ instead of running scripts, so a failure
// reaches ErrorOf as an exception, with its exact text. The waypoints live in the shared world and
// are cleared after each test, while the world member is built anew with each fixture.
class q47worldWaypointsTest : public ::testing::Test {
 protected:
  void TearDown() override { Waypoints().Clear(); }

  static CWorldMap<CWaypoint>& Waypoints() { return GetWorldManagerInstance()->GetWaypoints(); }

  // Returns the id the map gave the new waypoint and not the pointer, since the functions under
  // test take ids.
  std::string NewWaypoint(const std::string& name) {
    CEntity* created = nullptr;
    Waypoints().Create(created);
    created->SetName(name);
    return created->GetId();
  }

  Q47::q47world world{nullptr};
};

// The waypoint map reports a failed lookup in the same words as the other entity maps, so the text
// speaks of a unit here too.
const char* const kNotFound = "[CWorldMap::GetUnit] Unit not found.";

}  // namespace

// Connections are addressed in two ways, by id and by index. Ids stay the same, while an index is
// only a position: deleting the second connection moves the third from index 2 to 1.
TEST_F(q47worldWaypointsTest, ConnectionsKeepTheirOrderThroughCreateAndDelete) {
  const std::string a = NewWaypoint("a"), b = NewWaypoint("b");
  EXPECT_EQ("", world.getWaypointType(a));
  world.setWaypointType(a, "door");
  EXPECT_EQ("door", world.getWaypointType(a));

  const std::string first = world.createWaypointConnection(a);
  const std::string second = world.createWaypointConnection(a);
  const std::string third = world.createWaypointConnection(a);
  EXPECT_EQ(3, world.getWaypointConnectionCount(a));
  EXPECT_EQ(third, world.getWaypointConnectionId(a, 2));
  // A new connection starts without a destination and with cost 0; both are filled in by later
  // calls.
  EXPECT_EQ("", world.getWaypointConnectionDestinationId(a, third));
  EXPECT_EQ(0.0f, world.getWaypointConnectionCost(a, third));

  world.deleteWaypointConnection(a, second);
  // Deleting an unknown connection is silently ignored, unlike reading or setting one, which is an
  // error.
  world.deleteWaypointConnection(a, "not a connection");
  EXPECT_EQ(2, world.getWaypointConnectionCount(a));
  EXPECT_EQ(first, world.getWaypointConnectionId(a, 0));
  EXPECT_EQ(third, world.getWaypointConnectionId(a, 1));

  world.setWaypointConnectionDestinationId(a, first, b);
  world.setWaypointConnectionCost(a, first, 2.5f);
  EXPECT_EQ(b, world.getWaypointConnectionDestinationId(a, first));
  EXPECT_EQ(2.5f, world.getWaypointConnectionCost(a, first));
  EXPECT_EQ("b", world.getWaypointConnectionDestinationName(a, first));
  // The connection keeps only its destination's id, so setting the name through it renames
  // waypoint b itself, for everything that refers to it.
  world.setWaypointConnectionDestinationName(a, first, "renamed");
  EXPECT_EQ("renamed", Waypoints().GetUnit(b)->GetName());
}

TEST_F(q47worldWaypointsTest, BadIdsAndIndexesAreScriptErrors) {
  const std::string a = NewWaypoint("a");
  const std::string connection = world.createWaypointConnection(a);
  // The destination is stored without a lookup. The bad id only fails later, when a call needs the
  // waypoint behind it, as the two destination cases in the table do.
  world.setWaypointConnectionDestinationId(a, connection, "no such waypoint");
  // The calls are kept as functions so that each runs inside ErrorOf and not while the table is
  // built. With a single connection, index 1 is the first one past the end, and a negative index
  // is reported with its sign.
  const struct {
    const char* name;
    std::function<void()> call;
    std::string error;
  } cases[] = {
      {"unknown waypoint", [&] { world.createWaypointConnection("nope"); }, kNotFound},
      {"upper-case id", [&] { world.getWaypointType(std::string(a.size(), 'A')); }, kNotFound},
      {"unknown connection", [&] { world.getWaypointConnectionCost(a, "c1"); }, "Invalid waypoint connection id:c1"},
      {"unknown connection set", [&] { world.setWaypointConnectionCost(a, "c1", 1); },
       "Invalid waypoint connection id:c1"},
      {"index past the end", [&] { world.getWaypointConnectionId(a, 1); }, "Invalid waypoint connection index:1"},
      {"negative index", [&] { world.getWaypointConnectionId(a, -1); }, "Invalid waypoint connection index:-1"},
      {"destination missing", [&] { world.getWaypointConnectionDestinationName(a, connection); }, kNotFound},
      {"destination missing set", [&] { world.setWaypointConnectionDestinationName(a, connection, "x"); },
       kNotFound},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error, ErrorOf(c.call)) << c.name;
  EXPECT_EQ(1, world.getWaypointConnectionCount(a)) << "nothing added by the failed create";
}

// Follows one navigator from creation through search and solution to destruction, then checks what
// its number means afterwards. The goal and a start have to be set before the search.
TEST_F(q47worldWaypointsTest, NavigatorHandlesAreLiveNumbersOnly) {
  const std::string a = NewWaypoint("a"), b = NewWaypoint("b");
  const std::string connection = world.createWaypointConnection(a);
  world.setWaypointConnectionDestinationId(a, connection, b);
  world.setWaypointConnectionCost(a, connection, 4);

  const int handle = world.createWaypointNavigator();
  // Zero is kept out of the numbers given out because it has a meaning of its own: calls on it get
  // fixed answers instead of errors.
  EXPECT_NE(0, handle);
  world.setWaypointNavigatorGoal(handle, b);
  world.addWaypointNavigatorStart(handle, a);
  EXPECT_TRUE(world.doWaypointNavigatorSearch(handle));
  EXPECT_TRUE(world.isWaypointNavigatorSearchComplete(handle));
  // Two iterations suffice for two waypoints joined by one connection. The solution's cost of 4 is
  // the cost of that connection.
  EXPECT_EQ(2, world.getWaypointNavigatorSearchIterations(handle));
  EXPECT_EQ(1, world.getWaypointNavigatorSolutionCount(handle));
  EXPECT_EQ(4.0f, world.getWaypointNavigatorSolutionCost(handle));
  EXPECT_TRUE(world.moveWaypointNavigatorSolutionStart(handle));
  EXPECT_EQ(a, world.getWaypointNavigatorSolutionCurrentId(handle));
  EXPECT_TRUE(world.moveWaypointNavigatorSolutionNext(handle));
  EXPECT_TRUE(world.isWaypointNavigatorSolutionValid(handle));
  EXPECT_EQ(b, world.getWaypointNavigatorSolutionCurrentId(handle));
  // Stepping past the last waypoint answers false and also leaves the position invalid, so a loop
  // can stop on the result. Asking for the current id from there is an error and not an empty
  // string.
  EXPECT_FALSE(world.moveWaypointNavigatorSolutionNext(handle));
  EXPECT_FALSE(world.isWaypointNavigatorSolutionValid(handle));
  EXPECT_EQ("Invalid solution iterator", ErrorOf([&] { world.getWaypointNavigatorSolutionCurrentId(handle); }));
  EXPECT_EQ(kNotFound, ErrorOf([&] { world.addWaypointNavigatorStart(handle, "nope"); }));

  const int other = world.createWaypointNavigator();
  EXPECT_NE(handle, other);
  // Having no goal is an error, whereas a search without a start merely ends as failed.
  EXPECT_EQ("The waypoint navigator has no goal", ErrorOf([&] { world.doWaypointNavigatorSearch(other); }));
  EXPECT_TRUE(world.destroyWaypointNavigator(handle));
  // A destroyed handle is refused by further calls, including a second destroy, with the number in
  // the message.
  const std::string stale = "Not a live waypoint navigator handle: " + std::to_string(handle);
  EXPECT_EQ(stale, ErrorOf([&] { world.doWaypointNavigatorSearch(handle); }));
  EXPECT_EQ(stale, ErrorOf([&] { world.destroyWaypointNavigator(handle); }));
  EXPECT_EQ("Not a live waypoint navigator handle: -3",
            ErrorOf([&] { world.isWaypointNavigatorSearchComplete(-3); }));
  // The first navigator is already gone, yet its number is not handed out again. A stale handle in
  // a script therefore cannot come to mean a different navigator.
  EXPECT_GT(world.createWaypointNavigator(), other) << "numbers are never given twice";
}

// Zero stands for no navigator: calls on it do nothing and raise no error, unlike other numbers
// that are not live. Even the unknown waypoint "nope" passes, so the handle is checked before the
// id is looked up. The search counts as complete, which lets a script that steps until completion
// stop at once. Counts and cost answer -1 to differ from a real 0.
TEST_F(q47worldWaypointsTest, HandleZeroGetsFixedAnswers) {
  EXPECT_FALSE(world.destroyWaypointNavigator(0));
  world.addWaypointNavigatorStart(0, "nope");
  world.setWaypointNavigatorGoal(0, "nope");
  world.resetWaypointNavigator(0);
  EXPECT_FALSE(world.doWaypointNavigatorSearch(0));
  EXPECT_FALSE(world.doWaypointNavigatorSearchStep(0));
  EXPECT_TRUE(world.isWaypointNavigatorSearchComplete(0));
  EXPECT_EQ(-1, world.getWaypointNavigatorSearchIterations(0));
  EXPECT_EQ(-1, world.getWaypointNavigatorSolutionCount(0));
  EXPECT_EQ(-1.0f, world.getWaypointNavigatorSolutionCost(0));
  EXPECT_FALSE(world.moveWaypointNavigatorSolutionStart(0));
  EXPECT_FALSE(world.moveWaypointNavigatorSolutionEnd(0));
  EXPECT_FALSE(world.moveWaypointNavigatorSolutionNext(0));
  EXPECT_FALSE(world.moveWaypointNavigatorSolutionPrevious(0));
  EXPECT_FALSE(world.isWaypointNavigatorSolutionValid(0));
  EXPECT_EQ("", world.getWaypointNavigatorSolutionCurrentId(0));
}

// A search ends found or failed and stays so until a reset: a start added
// after a search that had none waits for the reset, which forgets it too.
TEST_F(q47worldWaypointsTest, AnEndedSearchAnswersTheSameUntilAReset) {
  const std::string a = NewWaypoint("a"), b = NewWaypoint("b");
  world.setWaypointConnectionDestinationId(a, world.createWaypointConnection(a), b);
  const int handle = world.createWaypointNavigator();
  world.setWaypointNavigatorGoal(handle, b);
  // Without a start there is nothing to expand, so the search fails after 0 iterations, and that
  // failure is kept.
  EXPECT_FALSE(world.doWaypointNavigatorSearch(handle));
  world.addWaypointNavigatorStart(handle, a);
  EXPECT_FALSE(world.doWaypointNavigatorSearch(handle));
  EXPECT_FALSE(world.doWaypointNavigatorSearchStep(handle));
  EXPECT_EQ(0, world.getWaypointNavigatorSearchIterations(handle));
  world.resetWaypointNavigator(handle);
  // The reset dropped the start added above, so this search fails as well and a second reset is
  // needed before the next try.
  EXPECT_FALSE(world.doWaypointNavigatorSearch(handle));
  world.resetWaypointNavigator(handle);
  world.addWaypointNavigatorStart(handle, a);
  // The goal was set once, before the first search, and two resets have passed since. Success here
  // shows that a reset keeps the goal although it forgets the starts.
  EXPECT_TRUE(world.doWaypointNavigatorSearch(handle));
  EXPECT_EQ(1, world.getWaypointNavigatorSolutionCount(handle));
  world.destroyWaypointNavigator(handle);
}
