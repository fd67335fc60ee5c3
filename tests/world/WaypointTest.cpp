/*
 * Checks one waypoint at a time: how its connections are replaced, looked up, saved and copied,
 * and when it draws them. Connections are told apart by their own ids, not by destination, and
 * most of the checks rest on that. Drawing runs through events: edit mode subscribes the waypoint
 * to CDrawPostSceneEvent, DrawFrame publishes one, and a derived waypoint answers the lookups from
 * a local table and records the lines instead of drawing them.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "WorldTestSupport.h"
#include "core/EventPublisher.h"
#include "host/ArchiveTestSupport.h"
#include "world/Waypoint.h"

using namespace ArchiveTest;

namespace {

// Leaves m_id as the constructor made it. The tests rely on two calls giving different ids, even
// for the same destination.
CWaypointConnection Connection(const std::string& destination, float cost) {
  CWaypointConnection connection;
  connection.m_destination = destination;
  connection.m_cost = cost;
  return connection;
}

std::vector<std::string> Destinations(CWaypoint& waypoint) {
  std::vector<std::string> out;
  for (const CWaypointConnection& connection : waypoint.GetConnections()) out.push_back(connection.m_destination);
  return out;
}

struct Line {
  std::string end;
  std::string color;
};

// A waypoint that finds its neighbours in a local table and records the
// lines it draws.
class CDrawingWaypoint : public CWaypoint {
 public:
  // Not owned: the entries point at waypoints local to the test.
  std::map<std::string, CEntity*> world;
  bool selected = false;
  std::vector<Line> lines;

 protected:
  CEntity* FindWaypoint(const std::string& id) override {
    auto found = world.find(id);
    // Null stands for a destination the world no longer has, and the waypoint then draws no line
    // for it.
    return found == world.end() ? nullptr : found->second;
  }
  bool IsSelected() override { return selected; }
  // Kept as text, so the expected values compare as fixed decimals. The line's starting point is
  // not recorded.
  void DrawLine(const CVector3f&, const CVector3f& end, const CColor& color) override {
    lines.push_back({end.ToString(), color.ToString()});
  }
};

std::vector<Line> DrawFrame(CDrawingWaypoint& waypoint) {
  // Lines pile up across events, so they are emptied first and the result holds one frame only.
  waypoint.lines.clear();
  CEventPublisher<CDrawPostSceneEvent>::Publish(CDrawPostSceneEvent{}, false);
  return waypoint.lines;
}

}  // namespace

TEST(Waypoint, ReplacedConnectionMovesToTheEnd) {
  CWaypoint waypoint;
  CWaypointConnection a = Connection("a", 1), b = Connection("b", 2), c = Connection("c", 3);
  waypoint.AddConnection(a);
  waypoint.AddConnection(b);
  waypoint.AddConnection(c);
  // The local copy keeps its id while its destination changes, so the next AddConnection replaces
  // the first entry. The new one goes to the back: a, b, c becomes b, c, a2.
  a.m_destination = "a2";
  waypoint.AddConnection(a);
  EXPECT_EQ((std::vector<std::string>{"b", "c", "a2"}), Destinations(waypoint));

  // The lookup returns a reference into the list, so the new cost shows at index 0, where b now
  // stands.
  waypoint.GetConnection(b.m_id.GetText()).m_cost = 7;
  EXPECT_EQ(7, waypoint.GetConnections()[0].m_cost);

  // Ids match by exact case: the same id in capitals is not found, and the error repeats it as it
  // was asked for.
  std::string upper = c.m_id.GetText();
  for (char& ch : upper) ch = static_cast<char>(toupper(ch));
  EXPECT_EQ("Invalid waypoint connection id:" + upper, ErrorOf([&] { waypoint.GetConnection(upper); }));
}

TEST(Waypoint, RecordCarriesTypeAndConnections) {
  CWaypoint waypoint, other;
  waypoint.SetWaypointType("cover");
  waypoint.AddConnection(Connection(other.GetId(), 1.5f));
  // Same destination as the one before, but another id, so both are kept.
  waypoint.AddConnection(Connection(other.GetId(), 2.5f));
  std::string path = TempPath("waypoint.txt");
  for (bool text : {true, false}) {
    ASSERT_TRUE(SaveRecordFile(waypoint, path, text));
    CWaypoint read;
    EXPECT_TRUE(LoadRecordFile(read, path));
    EXPECT_EQ("cover", read.GetWaypointType());
    ASSERT_EQ(2u, read.GetConnections().size());
    // The id is read from the record, not made anew on loading.
    EXPECT_EQ(std::string(waypoint.GetConnections()[1].m_id.GetText()), read.GetConnections()[1].m_id.GetText());
    EXPECT_EQ(other.GetId(), read.GetConnections()[1].m_destination);
    EXPECT_EQ(2.5f, read.GetConnections()[1].m_cost);
  }

  // An empty list consumes both closing braces: the next record follows.
  CWaypoint empty;
  ASSERT_TRUE(SaveRecordFile(empty, path, true, "next"));
  EXPECT_NE(std::string::npos, ReadFile(path).find("Connections{\n\t\t\n\t}\n}"));
  CAutoArchive in(path, false, "Q47WAYPOINT", 1, nullptr);
  CWaypoint read;
  EXPECT_TRUE(read.Read(in));
  EXPECT_TRUE(read.GetConnections().empty());
  // Reading the marker written after the record shows that Read stopped exactly at the record's
  // end.
  EXPECT_EQ("next", in.ReadString());
}

TEST(Waypoint, CopyKeepsConnectionIds) {
  CWaypoint waypoint;
  waypoint.AddConnection(Connection("x", 4));
  CWaypoint copy(waypoint);
  ASSERT_EQ(1u, copy.GetConnections().size());
  EXPECT_STREQ(waypoint.GetConnections()[0].m_id.GetText(), copy.GetConnections()[0].m_id.GetText());
  CWaypoint assigned;
  assigned = waypoint;
  // Assignment takes over the waypoint's own id as well, not just its connections.
  EXPECT_EQ(waypoint.GetId(), assigned.GetId());
  EXPECT_EQ(1u, assigned.GetConnections().size());
}

// Lines go to the destinations the world still has: half-strength red while
// the waypoint is not selected, full red once it is. Only a visible waypoint
// in edit mode draws.
TEST(Waypoint, EditModeDrawsConnectionsInSelectionColours) {
  CDrawingWaypoint waypoint;
  CWaypoint near, far;
  near.SetPosition(CVector3f(1, 0, 0));
  far.SetPosition(CVector3f(9, 0, 0));
  waypoint.world = {{near.GetId(), &near}, {far.GetId(), &far}};
  waypoint.AddConnection(Connection(near.GetId(), 1));
  waypoint.AddConnection(Connection("gone", 1));
  waypoint.AddConnection(Connection(far.GetId(), 1));

  EXPECT_TRUE(DrawFrame(waypoint).empty());
  waypoint.SetEditMode(true);
  // Setting the mode twice must leave a single subscription, or every line would be drawn twice
  // per frame.
  waypoint.SetEditMode(true);
  EXPECT_EQ(1u, CEventPublisher<CDrawPostSceneEvent>::GetCount());
  std::vector<Line> lines = DrawFrame(waypoint);
  // Three connections but two lines: "gone" is not in the table and is skipped, and the others
  // keep their order.
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("1.000 0.000 0.000", lines[0].end);
  EXPECT_EQ("9.000 0.000 0.000", lines[1].end);
  // Alpha is halved along with the red.
  EXPECT_EQ("0.50 0.00 0.00 0.50", lines[0].color);
  EXPECT_EQ("0.50 0.00 0.00 0.50", lines[1].color);

  // The selection is asked for at each drawing, so the next frame changes colour with no further
  // call.
  waypoint.selected = true;
  lines = DrawFrame(waypoint);
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("1.00 0.00 0.00 1.00", lines[0].color);

  // Hiding and showing again keeps the subscription; hidden, nothing is drawn.
  waypoint.SetVisible(false);
  EXPECT_TRUE(DrawFrame(waypoint).empty());
  waypoint.SetVisible(true);
  EXPECT_EQ(2u, DrawFrame(waypoint).size());

  // Clearing ends the drawing but keeps the flag.
  waypoint.Clear();
  EXPECT_TRUE(waypoint.GetEditMode());
  EXPECT_TRUE(waypoint.GetConnections().empty());
  EXPECT_EQ(0u, CEventPublisher<CDrawPostSceneEvent>::GetCount());
}
