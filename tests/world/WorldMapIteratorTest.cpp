// Iterators over one map and over the collection, and the holder that owns them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorldMapTestSupport.h"
#include "world/WorldMap.h"
#include "world/WorldMapCollection.h"

namespace {

using Things = CWorldMap<CTestThing>;
using List = std::vector<std::string>;
using Holder = CWorldMapIteratorHolder<CEntity>;

void Store(Things& map, std::initializer_list<const char*> ids) {
  for (const char* id : ids) map.Insert(CTestThing(id, id));
}

std::string Where(CWorldMapIterator<CEntity>& iterator) {
  return iterator.AtEnd() ? "end" : iterator.Current()->GetId();
}

List Forward(CWorldMapIterator<CEntity>& iterator) {
  List ids;
  for (iterator.First(); !iterator.AtEnd(); iterator.Next()) ids.push_back(iterator.Current()->GetId());
  return ids;
}

// Last, then Prev until AtBegin; a Prev that does not move fails the walk
// instead of hanging it.
List Backward(CWorldMapIterator<CEntity>& iterator) {
  List ids;
  iterator.Last();
  while (!iterator.AtBegin()) {
    const std::string before = Where(iterator);
    iterator.Prev();
    if (Where(iterator) == before) {
      ADD_FAILURE() << "Prev stuck at " << before << " before the beginning";
      break;
    }
    ids.push_back(Where(iterator));
  }
  return ids;
}

// Counts its destructions, to see who owns it.
class CCountedIterator : public CWorldMapIterator<CEntity> {
 public:
  explicit CCountedIterator(int& destroyed) : m_destroyed(destroyed) {}
  ~CCountedIterator() override { ++m_destroyed; }
  void First() override {}
  void Last() override {}
  void Next() override {}
  void Prev() override {}
  bool AtBegin() override { return true; }
  bool AtEnd() override { return true; }
  CEntity* Current() override { return nullptr; }

 private:
  int& m_destroyed;
};

}  // namespace

TEST(WorldMapIterator, WalksOneMapInIdOrderBothWays) {
  Things map("Things");
  Store(map, {"c", "a", "b"});
  Holder holder;
  ASSERT_TRUE(map.CreateIterator(holder));
  EXPECT_EQ("a", Where(*holder));
  EXPECT_TRUE(holder->AtBegin());
  EXPECT_TRUE(holder->IsValid());
  EXPECT_EQ((List{"a", "b", "c"}), Forward(*holder));
  EXPECT_EQ((List{"c", "b", "a"}), Backward(*holder));

  // Prev at the first entity and Next at the end stay put.
  holder->First();
  holder->Prev();
  EXPECT_EQ("a", Where(*holder));
  EXPECT_TRUE(holder->AtBegin());
  holder->Last();
  holder->Next();
  EXPECT_TRUE(holder->AtEnd());
  EXPECT_EQ(nullptr, holder->Current());
  holder->Prev();
  EXPECT_EQ("c", Where(*holder));

  // A start id places the iterator there, or at the end when it is not stored.
  ASSERT_TRUE(map.CreateIterator(holder, "b"));
  EXPECT_EQ("b", Where(*holder));
  ASSERT_TRUE(map.CreateIterator(holder, "bb"));
  EXPECT_TRUE(holder->AtEnd());
  holder->Prev();
  EXPECT_EQ("c", Where(*holder));

  // Storing and removing others leaves the position usable.
  holder->First();
  holder->Next();
  Store(map, {"ab", "d"});
  map.Remove("c");
  EXPECT_EQ("b", Where(*holder));
  holder->Next();
  EXPECT_EQ("d", Where(*holder));
}

TEST(WorldMapIterator, EmptyMapIsAtBeginAndEnd) {
  Things map("Things");
  Holder holder;
  ASSERT_TRUE(map.CreateIterator(holder));
  for (auto move : {&CWorldMapIterator<CEntity>::First, &CWorldMapIterator<CEntity>::Last,
                    &CWorldMapIterator<CEntity>::Next, &CWorldMapIterator<CEntity>::Prev}) {
    ((*holder).*move)();
    EXPECT_TRUE(holder->AtBegin());
    EXPECT_TRUE(holder->AtEnd());
  }
}

// The engines' passes see the same entities as one of their parts.
TEST(WorldMapIterator, PartIteratorsSeeTheSameEntities) {
  Things map("Things");
  Store(map, {"b", "a"});
  CWorldMapIteratorHolder<CPhysicalEntity> physical;
  map.CreatePartIterator(physical);
  ASSERT_FALSE(physical->AtEnd());
  EXPECT_EQ(map.GetUnit("a")->GetPhysicalEntity(), physical->Current());
  CWorldMapIteratorHolder<CSonicEntity> sonic;
  map.CreatePartIterator(sonic, "b");
  EXPECT_EQ(map.GetUnit("b")->GetSonicEntity(), sonic->Current());
}

TEST(WorldMapIteratorHolder, OwnershipPassesOnAssignment) {
  int destroyedA = 0, destroyedB = 0;
  auto* a = new CCountedIterator(destroyedA);
  auto* b = new CCountedIterator(destroyedB);
  {
    Holder source(a);
    {
      Holder target(b);
      target = source;
      EXPECT_EQ(1, destroyedB) << "the target's own iterator goes";
      EXPECT_EQ(0, destroyedA);
      EXPECT_EQ(a, target.Get());
      EXPECT_EQ(a, source.Get()) << "the source still points at it";
      EXPECT_TRUE(target.Owns());
      EXPECT_FALSE(source.Owns());
    }
    EXPECT_EQ(1, destroyedA) << "destroyed with the target";
  }
  EXPECT_EQ(1, destroyedA) << "the source no longer destroys it";
  EXPECT_EQ(1, destroyedB);

  // The same iterator in both: the target owns it if either did, once.
  int destroyedC = 0;
  auto* c = new CCountedIterator(destroyedC);
  {
    Holder owner(c);
    Holder viewer;
    viewer = owner;
    Holder again;
    again = viewer;
    EXPECT_TRUE(again.Owns());
    again = owner;
    EXPECT_TRUE(again.Owns());
    again.Reset(c);
    again = again;
    EXPECT_EQ(0, destroyedC);
  }
  EXPECT_EQ(1, destroyedC);
}

// The collection in its order over four maps.
class WorldMapCollectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (Things* map : {&cursors, &units, &cameras, &agents}) collection.AddMap(map);
  }

  Things cursors{"Cursors"}, units{"Units"}, cameras{"Cameras"}, agents{"Agents"};
  CWorldMapCollection collection;
};

TEST_F(WorldMapCollectionTest, IteratesMapsInOrderSkippingEmptyOnes) {
  Holder holder;
  ASSERT_TRUE(collection.CreateIterator(holder));
  EXPECT_TRUE(holder->AtEnd()) << "a world without entities ends at once";
  EXPECT_TRUE(holder->AtBegin());
  EXPECT_TRUE(Backward(*holder).empty());

  Store(agents, {"A1"});
  ASSERT_TRUE(collection.CreateIterator(holder));
  EXPECT_EQ("A1", Where(*holder)) << "empty cursors, units and cameras are passed over";

  Store(units, {"U2", "U1"});
  Store(agents, {"A0"});
  EXPECT_EQ((List{"U1", "U2", "A0", "A1"}), Forward(*holder));
  EXPECT_EQ((List{"A1", "A0", "U2", "U1"}), Backward(*holder));

  // Last is the end; Next there does nothing.
  holder->Last();
  EXPECT_TRUE(holder->AtEnd());
  holder->Next();
  EXPECT_TRUE(holder->AtEnd());
  // Prev at the first entity of the first non-empty map stays there, and
  // that is the beginning although the cursors' map comes first.
  holder->First();
  EXPECT_EQ("U1", Where(*holder));
  holder->Prev();
  EXPECT_EQ("U1", Where(*holder));
  EXPECT_TRUE(holder->AtBegin());
  holder->Next();
  holder->Next();
  holder->Prev();
  EXPECT_EQ("U2", Where(*holder)) << "back across the map boundary";
}

TEST_F(WorldMapCollectionTest, AnswersForTheFirstMapHoldingAnId) {
  Store(units, {"U1", "shared"});
  Store(agents, {"shared"});
  EXPECT_EQ(units.GetUnit("shared"), collection.GetUnit("shared"));
  EXPECT_EQ(3u, collection.Count());

  // No map holds the id: null and false, nothing thrown.
  CEntity* out = reinterpret_cast<CEntity*>(&collection);
  EXPECT_EQ(nullptr, collection.GetUnit("nobody", out));
  EXPECT_EQ(nullptr, out);
  EXPECT_FALSE(collection.Select("nobody"));
  EXPECT_FALSE(collection.Exists("nobody"));
  CEntity* copy = nullptr;
  collection.CopyUnit("nobody", copy);
  EXPECT_EQ(nullptr, copy);
  collection.Remove("nobody");
  EXPECT_EQ(3u, collection.Count());

  EXPECT_FALSE(collection.Deselect("U1")) << "stored but not selected";
  collection.CopyUnit("shared", copy);
  ASSERT_NE(nullptr, copy);
  EXPECT_TRUE(units.Exists(copy->GetId()));
  EXPECT_EQ(1u, agents.Count());
  collection.Remove("shared");
  EXPECT_FALSE(units.Exists("shared"));
  EXPECT_TRUE(agents.Exists("shared")) << "only the first holder loses it";
  EXPECT_EQ(agents.GetUnit("shared"), collection.GetUnit("shared"));
}

// The collection finds an id in one lookup, so it must hear of every id the
// maps store and drop, also when they are used directly.
TEST_F(WorldMapCollectionTest, LookupsFollowChangesMadeThroughTheMaps) {
  Store(cursors, {"shared"});
  Store(agents, {"shared", "A1"});
  EXPECT_EQ(cursors.GetUnit("shared"), collection.GetUnit("shared"));
  cursors.Clear();
  EXPECT_EQ(agents.GetUnit("shared"), collection.GetUnit("shared")) << "the next holder answers";
  Store(units, {"shared"});
  EXPECT_EQ(units.GetUnit("shared"), collection.GetUnit("shared")) << "an earlier map takes over";
  Store(units, {"shared"});
  EXPECT_EQ(units.GetUnit("shared"), collection.GetUnit("shared")) << "overwritten in place";
  agents.Remove("shared");
  EXPECT_EQ(units.GetUnit("shared"), collection.GetUnit("shared"));
  units.Remove("shared");
  EXPECT_EQ(nullptr, collection.GetUnit("shared"));
  EXPECT_FALSE(collection.Exists("shared"));
  EXPECT_FALSE(collection.Select("shared"));

  CEntity* made = nullptr;
  cameras.Create(made);
  EXPECT_EQ(made, collection.GetUnit(made->GetId()));
  CEntity* copy = nullptr;
  agents.CopyUnit("A1", copy);
  EXPECT_EQ(copy, collection.GetUnit(copy->GetId()));
  EXPECT_EQ(3u, collection.Count());

  // Maps that hold entities before a collection takes them in.
  Things filled{"Filled"};
  Store(filled, {"F1"});
  {
    CWorldMapCollection late;
    late.AddMap(&filled);
    EXPECT_EQ(filled.GetUnit("F1"), late.GetUnit("F1"));
  }
  filled.Clear();  // the ended collection hears nothing
}

TEST_F(WorldMapCollectionTest, SelectionSpansTheMapsInCollectionOrder) {
  Store(cursors, {"C1"});
  Store(units, {"U1", "U2"});
  Store(cameras, {"K1"});
  EXPECT_TRUE(collection.Select("K1"));
  EXPECT_TRUE(collection.Select("U2"));
  EXPECT_TRUE(collection.Select("U1"));
  EXPECT_TRUE(collection.Select("C1"));
  EXPECT_EQ(4u, collection.SelectedCount());
  const List order{"C1", "U2", "U1", "K1"};
  for (unsigned int i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], collection.GetSelectedUnit(i)->GetId());
  EXPECT_EQ(nullptr, collection.GetSelectedUnit(4u));
  List ids{"kept"};
  collection.GetSelectedIds(ids);
  EXPECT_EQ((List{"kept", "C1", "U2", "U1", "K1"}), ids);
  EXPECT_TRUE(collection.IsSelected("K1"));

  EXPECT_TRUE(collection.Deselect("U2"));
  EXPECT_EQ("U1", collection.GetSelectedUnit(1u)->GetId());
  collection.DeselectAll();
  EXPECT_EQ(0u, collection.SelectedCount());
  collection.SelectAll();
  EXPECT_EQ(4u, collection.SelectedCount());
  collection.Clear();
  EXPECT_EQ(0u, collection.Count());
  EXPECT_EQ(0u, collection.SelectedCount());
}

TEST_F(WorldMapCollectionTest, VisibleOnlyWhileEveryMapIs) {
  EXPECT_TRUE(collection.IsVisible());
  cameras.SetVisible(false);
  EXPECT_FALSE(collection.IsVisible());
  collection.SetVisible(true);
  EXPECT_TRUE(cameras.IsVisible());
  EXPECT_TRUE(collection.IsVisible());
  EXPECT_TRUE(CWorldMapCollection().IsVisible());
}
