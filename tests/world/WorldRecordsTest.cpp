/*
 * Pins the records of fog settings and waypoint connections by comparing their text form exactly
 * and reading both the text and the binary form back. Saving goes through one helper, and
 * CAutoArchive opens either form under the same type tag. Where a token is written after the
 * record, the file imitates the end of a list, so a second read can show how the list stops.
 */
#include <gtest/gtest.h>

#include "host/ArchiveTestSupport.h"
#include "core/archive/AutoArchive.h"
#include "core/archive/BinaryArchive.h"
#include "core/archive/TextArchive.h"
#include "WorldTestSupport.h"
#include "world/Fog.h"
#include "world/WaypointConnection.h"

using namespace ArchiveTest;

namespace {

template <class T>
void Save(T& object, const std::string& path, bool text, const char* after = nullptr) {
  EXPECT_TRUE(SaveRecordFile(object, path, text, after));
}

const char kHeader[] = "Version{\n\t-Version 1010\n\t\n}\n";

}  // namespace

TEST(Fog, RecordKeepsStartEndColourInThatOrder) {
  CFog fog;
  std::string path = TempPath("fog.txt");
  Save(fog, path, true);
  // Fog starts its record with a line break of its own, giving a blank line after the header; the
  // connection record has none.
  EXPECT_EQ(std::string("Q47FOG\n") + kHeader +
                "\nFog{\n\t-Start 0.000000\n\t-End 0.000000\n\t-Color 0.000000 0.000000 0.000000 0.000000\n\t\n}\n",
            ReadFile(path));

  // These fractions are exact in binary and fit in six decimals, so the text form returns equal
  // floats and plain equality can be used.
  fog.start = 10;
  fog.end = 250.5f;
  fog.color = CColor(0.25f, 0.5f, 0.75f, 1);
  for (bool text : {true, false}) {
    Save(fog, path, text);
    CAutoArchive in(path, false, "Q47FOG", 1, nullptr);
    CFog read;
    EXPECT_TRUE(read.Read(in));
    EXPECT_EQ(10, read.start);
    EXPECT_EQ(250.5f, read.end);
    EXPECT_EQ(0.75f, read.color.GetB());
    EXPECT_EQ(1, read.color.GetA());
  }
}

TEST(Fog, KeysOutOfOrderAreAFormatError) {
  std::string path = TempPath("fogbad.txt");
  WriteFile(path, std::string("Q47FOG\n") + kHeader + "Fog{ -End 1 -Start 0 -Color 0 0 0 0 }\n");
  CAutoArchive in(path, false, "Q47FOG", 1, nullptr);
  CFog fog;
  EXPECT_EQ("Error reading:" + path + ", Line: 6, Expected:-Start, Received:-End",
            ErrorOf([&] { fog.Read(in); }));
}

TEST(WaypointConnection, RecordRoundTripsAndEndsAListAtAnotherToken) {
  CWaypointConnection connection;
  connection.m_destination = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";
  connection.m_cost = 2.5f;
  const std::string id = connection.m_id.GetText();
  std::string path = TempPath("connection.txt");
  Save(connection, path, true);
  EXPECT_EQ(std::string("Q47WAYPOINTCONNECTION\n") + kHeader + "Connection{\n\t-Id " + id +
                "\n\t-Waypoint 6ba7b810-9dad-11d1-80b4-00c04fd430c8\n\t-Cost 2.500000\n\t\n}\n",
            ReadFile(path));
  for (bool text : {true, false}) {
    // The extra brace is what the second Read meets; without it that call would run into the end
    // of the file instead.
    Save(connection, path, text, "}");
    CAutoArchive in(path, false, "Q47WAYPOINTCONNECTION", 1, nullptr);
    CWaypointConnection read;
    EXPECT_TRUE(read.Read(in));
    EXPECT_EQ(id, read.m_id.GetText());
    EXPECT_EQ(connection.m_destination, read.m_destination);
    EXPECT_EQ(2.5f, read.m_cost);
    // The list's closing brace ends it.
    EXPECT_FALSE(read.Read(in));

    // Reset empties the destination and the cost but keeps the id, so the connection can be
    // refilled under the same identity.
    read.Reset();
    EXPECT_EQ("", read.m_destination);
    EXPECT_EQ(0, read.m_cost);
    EXPECT_EQ(id, read.m_id.GetText());
  }
}
