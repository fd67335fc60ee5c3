// One kind's entity map: selection, lookup failures, storing and copying,
// visibility, byte order and the list record.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WorldMapTestSupport.h"
#include "host/ArchiveTestSupport.h"
#include "core/Q47Error.h"
#include "core/archive/TextArchive.h"
#include "world/UnitNotFoundError.h"
#include "world/WorldMap.h"

using ArchiveTest::ReadFile;
using ArchiveTest::TempPath;
using ArchiveTest::WriteFile;

namespace {

using Things = CWorldMap<CTestThing>;

void StoreIds(Things& map, std::initializer_list<const char*> ids) {
  for (const char* id : ids) map.Insert(CTestThing(id, std::string("name of ") + id));
}

std::vector<std::string> Ids(const std::vector<CEntity*>& units) {
  std::vector<std::string> ids;
  for (CEntity* unit : units) ids.push_back(unit ? unit->GetId() : "(null)");
  return ids;
}

std::vector<std::string> SelectedIds(Things& map) {
  std::vector<std::string> ids;
  map.GetSelectedIds(ids);
  return ids;
}

using List = std::vector<std::string>;

}  // namespace

TEST(WorldMap, SelectionKeepsSelectionOrderAndOnlyStoredIds) {
  Things map("Things");
  StoreIds(map, {"A", "B", "C"});
  EXPECT_TRUE(map.Select("B"));
  EXPECT_TRUE(map.Select("A"));
  EXPECT_TRUE(map.Select("C"));
  EXPECT_FALSE(map.Select("A")) << "already selected";
  EXPECT_FALSE(map.Select("D")) << "not stored";
  EXPECT_EQ((List{"B", "A", "C"}), SelectedIds(map));
  EXPECT_EQ("B", map.GetSelectedUnit(0u)->GetId());
  EXPECT_TRUE(map.IsSelected("C"));
  EXPECT_FALSE(map.IsSelected("D"));

  // Past the selection there is no entity.
  EXPECT_EQ(nullptr, map.GetSelectedUnit(3u));
  EXPECT_EQ(nullptr, map.GetSelectedUnit(1000u));

  map.Remove("A");
  EXPECT_EQ((List{"B", "C"}), SelectedIds(map));
  EXPECT_FALSE(map.Deselect("A"));
  EXPECT_TRUE(map.Deselect("C"));
  EXPECT_FALSE(map.Deselect("C"));

  StoreIds(map, {"A"});
  map.SelectAll();
  List appended{"kept"};
  map.GetSelectedIds(appended);
  EXPECT_EQ((List{"kept", "A", "B", "C"}), appended);
  EXPECT_EQ(3u, map.SelectedCount());
  map.DeselectAll();
  EXPECT_EQ(0u, map.SelectedCount());
  EXPECT_EQ(3u, map.Count());
}

// SelectAll takes the ids the entities report, which need not be their keys
// and may repeat: each occurrence is selected once and deselected once.
TEST(WorldMap, SelectionCountsAnIdAsOftenAsItWasSelected) {
  Things map("Things");
  StoreIds(map, {"A", "B"});
  map.GetUnit("B")->SetId("A");
  map.SelectAll();
  EXPECT_EQ((List{"A", "A"}), SelectedIds(map));
  EXPECT_TRUE(map.Deselect("A"));
  EXPECT_TRUE(map.IsSelected("A")) << "selected a second time";
  EXPECT_EQ(1u, map.SelectedCount());
  EXPECT_FALSE(map.Select("A")) << "still selected";
  EXPECT_TRUE(map.Deselect("A"));
  EXPECT_FALSE(map.IsSelected("A"));
  EXPECT_FALSE(map.Deselect("A"));
  EXPECT_TRUE(map.Select("A"));
  map.Clear();
  EXPECT_FALSE(map.IsSelected("A"));
}

// Ids taken out of the selection leave it in order, wherever they stood,
// however many went, and with every index still naming the right entity: a
// run of selects and deselects against a plain list.
TEST(WorldMap, DeselectingKeepsTheOrderAndTheIndexesOfTheRest) {
  Things map("Things");
  List stored;
  for (int i = 0; i < 60; ++i) {
    stored.push_back("id" + std::to_string(100 + i));
    map.Insert(CTestThing(stored.back(), ""));
  }
  List model;
  auto check = [&](const std::string& step) {
    ASSERT_EQ(model, SelectedIds(map)) << step;
    ASSERT_EQ(model.size(), map.SelectedCount()) << step;
    for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(model[i], map.GetSelectedUnit(i)->GetId()) << step << " " << i;
    ASSERT_EQ(nullptr, map.GetSelectedUnit(static_cast<unsigned>(model.size()))) << step;
  };
  auto deselect = [&](const std::string& id) {
    EXPECT_TRUE(map.Deselect(id));
    model.erase(std::find(model.begin(), model.end(), id));
  };
  for (const std::string& id : stored) {
    map.Select(id);
    model.push_back(id);
  }
  // The first ones one at a time, each time asking for the first.
  for (int i = 0; i < 5; ++i) {
    deselect(model.front());
    EXPECT_EQ(model.front(), map.GetSelectedUnit(0u)->GetId());
  }
  check("front");
  for (size_t i = 0; i < stored.size(); i += 3)
    if (map.IsSelected(stored[i])) deselect(stored[i]);
  check("every third");
  // Selected again, they come last.
  for (const char* id : {"id100", "id103", "id130"}) {
    EXPECT_TRUE(map.Select(id));
    model.push_back(id);
  }
  check("selected again");
  // Most go, so that what stays is fewer than the gaps.
  while (model.size() > 4) deselect(model[model.size() / 2]);
  check("most gone");
  EXPECT_FALSE(map.Deselect("id101"));
  map.Remove(model[1]);
  model.erase(model.begin() + 1);
  check("removed");
  while (!model.empty()) deselect(model.back());
  check("none");
  EXPECT_TRUE(map.Select("id101"));
  model.push_back("id101");
  check("after all went");
}

TEST(WorldMap, MissingIdsThrowTheMapsOwnTextsAndChangeNothing) {
  Things map("Things");
  StoreIds(map, {"A"});
  map.Select("A");
  CEntity* out = reinterpret_cast<CEntity*>(&map);
  EXPECT_EQ("[CWorldMap::GetUnit] Unit not found.", LookupErrorOf([&] { map.GetUnit("a", out); }));
  EXPECT_EQ("[CWorldMap::GetUnit] Unit not found.", LookupErrorOf([&] { map.GetUnit("A "); }));
  CTestThing* typed = nullptr;
  EXPECT_EQ("[CWorldMap::GetUnit] Unit not found.", LookupErrorOf([&] { map.GetUnit("", typed); }));
  EXPECT_EQ("[CWorldMap::CopyUnit] Unit not found.", LookupErrorOf([&] { map.CopyUnit("B", out); }));
  EXPECT_EQ(reinterpret_cast<CEntity*>(&map), out) << "a failed lookup leaves the out argument alone";
  EXPECT_EQ(nullptr, typed);

  EXPECT_FALSE(map.Exists("B"));
  map.Remove("B");
  EXPECT_EQ(1u, map.Count());
  EXPECT_EQ((List{"A"}), SelectedIds(map));
  EXPECT_EQ("A", map.GetUnit("A")->GetId());
  EXPECT_EQ("name of A", map.GetUnit("A", typed)->GetName());
}

// Keys compare byte by byte as unsigned bytes, a prefix first: what a world
// file's entity order and every walk follow.
TEST(WorldMap, EntitiesAreOrderedByTheBytesOfTheirIds) {
  Things map("Things");
  StoreIds(map, {"b", "\xe9", "ab", "B", "a"});
  std::vector<CEntity*> units;
  map.GetUnits(units);
  const List expected{"B", "a", "ab", "b", "\xe9"};
  EXPECT_EQ(expected, Ids(units));

  std::vector<CEntity*> appended{nullptr};
  map.GetUnits(appended);
  EXPECT_EQ(6u, appended.size()) << "GetUnits appends";

  map.SelectAll();
  EXPECT_EQ(expected, SelectedIds(map));
}

TEST(WorldMap, CreateInsertAndCopyStoreValuesUnderTheirIds) {
  Things map("Things");
  CEntity* first = nullptr;
  CEntity* second = nullptr;
  map.Create(first);
  map.Create(second);
  ASSERT_NE(nullptr, first);
  EXPECT_NE(first->GetId(), second->GetId());
  EXPECT_EQ(36u, first->GetId().size());
  EXPECT_EQ(first, map.GetUnit(first->GetId()));

  // Overwriting in place: same element, same count, same place in the selection.
  StoreIds(map, {"X"});
  map.Select(first->GetId());
  map.Select("X");
  CEntity* stored = map.GetUnit("X");
  CEntity* replaced = nullptr;
  map.Insert(CTestThing("X", "replacement"), replaced);
  EXPECT_EQ(stored, replaced);
  EXPECT_EQ("replacement", stored->GetName());
  EXPECT_EQ(3u, map.Count());
  EXPECT_EQ((List{first->GetId(), "X"}), SelectedIds(map));

  // A copy: a new id, the source's state, not selected; the source untouched.
  CEntity* copy = nullptr;
  map.CopyUnit("X", copy);
  ASSERT_NE(nullptr, copy);
  EXPECT_NE("X", copy->GetId());
  EXPECT_EQ("replacement", copy->GetName());
  EXPECT_EQ(copy, map.GetUnit(copy->GetId()));
  EXPECT_FALSE(map.IsSelected(copy->GetId()));
  CEntity* another = nullptr;
  map.CopyUnit("X", another);
  EXPECT_NE(copy->GetId(), another->GetId());
  EXPECT_EQ(5u, map.Count());
  EXPECT_EQ(stored, map.GetUnit("X")) << "storing others does not move an entity";
  EXPECT_EQ("replacement", stored->GetName());
}

TEST(WorldMap, VisibilityReachesStoredEntitiesOnly) {
  Things map("Things");
  StoreIds(map, {"A", "B"});
  map.SetVisible(false);
  EXPECT_FALSE(map.IsVisible());
  EXPECT_FALSE(map.GetUnit("A")->GetGraphicalEntity()->IsVisible());
  CEntity* created = nullptr;
  map.Create(created);
  EXPECT_TRUE(created->GetGraphicalEntity()->IsVisible());
  EXPECT_FALSE(map.IsVisible());

  map.Select("A");
  map.Clear();
  EXPECT_EQ(0u, map.Count());
  EXPECT_EQ(0u, map.SelectedCount());
  EXPECT_FALSE(map.IsVisible());
  EXPECT_EQ("Things", map.GetName());
  map.SetVisible(true);
  EXPECT_TRUE(map.IsVisible());
}

TEST(WorldMap, ListRecordRoundTrips) {
  const std::string path = TempPath("things.txt");
  Things map("Things");
  {
    CTextArchive out(path, true, "", 0, nullptr);
    map.Write(out);
  }
  EXPECT_EQ("\nThings{\n\t\n}\n", ReadFile(path));
  {
    CTextArchive in(path, false, "", 0, nullptr);
    EXPECT_TRUE(map.Read(in));
  }
  EXPECT_EQ(0u, map.Count());

  StoreIds(map, {"b", "a"});
  {
    CTextArchive out(path, true, "", 0, nullptr);
    map.Write(out);
  }
  EXPECT_EQ("\nThings{\n\tThing{\n\t\t-Id a\n\t\t-Name \"name of a\"\n\t\t\n\t}\n\tThing{\n\t\t-Id b\n\t\t-Name \"name of "
            "b\"\n\t\t\n\t}\n\t\n}\n",
            ReadFile(path));
  Things reread("Things");
  CTextArchive in(path, false, "", 0, nullptr);
  EXPECT_TRUE(reread.Read(in));
  ASSERT_EQ(2u, reread.Count());
  EXPECT_EQ("name of a", reread.GetUnit("a")->GetName());
  EXPECT_EQ("name of b", reread.GetUnit("b")->GetName());
}

// A record met twice keeps the later content; the list ends with its own
// "}", and any other token there (the end of a file cut short included) is
// the archive's format error, as is a wrong opener.
TEST(WorldMap, ListReadingRules) {
  const std::string path = TempPath("list.txt");
  WriteFile(path,
            "Things{ Thing{ -Id a -Name first } Thing{ -Id b -Name other } Thing{ -Id a -Name second }\n"
            "} next");
  Things map("Things");
  {
    CTextArchive in(path, false, "", 0, nullptr);
    EXPECT_TRUE(map.Read(in));
    EXPECT_EQ("next", in.ReadString());
  }
  EXPECT_EQ(2u, map.Count());
  EXPECT_EQ("second", map.GetUnit("a")->GetName());

  const struct {
    const char* ending;
    const char* received;
  } endings[] = {{"Stray{ } }", "Stray{"}, {"", ""}};
  for (const auto& c : endings) {
    WriteFile(path, std::string("Things{ Thing{ -Id e -Name x } ") + c.ending);
    CTextArchive in(path, false, "", 0, nullptr);
    EXPECT_EQ("Error reading:" + path + ", Line: 1, Expected:}, Received:" + c.received,
              ArchiveTest::ErrorOf([&] { map.Read(in); }));
  }

  WriteFile(path, "Units{ }");
  CTextArchive in(path, false, "", 0, nullptr);
  EXPECT_EQ("Error reading:" + path + ", Line: 1, Expected:Things{, Received:Units{",
            ArchiveTest::ErrorOf([&] { map.Read(in); }));

  // A record broken inside fails there; what came before it stays.
  WriteFile(path, "Things{ Thing{ -Id c -Name third } Thing{ -Id d -Nmae x } }");
  CTextArchive broken(path, false, "", 0, nullptr);
  EXPECT_NE("", ArchiveTest::ErrorOf([&] { map.Read(broken); }));
  EXPECT_TRUE(map.Exists("c"));
  EXPECT_FALSE(map.Exists("d"));
}
