// An entity stored in an indexed world map whose index entry finds no memory
// is not kept: the map holds what it held before, and no entity that a
// lookup across the world's maps would not find.
#include <gtest/gtest.h>

#include <vector>

#include "AllocationSweep.h"
#include "world/WorldMap.h"
#include "world/WorldMapCollection.h"
#include "world/WorldMapTestSupport.h"

namespace {

using Things = CWorldMap<CTestThing>;

// Each map entity is one the collection finds.
void ExpectAllIndexed(Things& map, CWorldMapCollection& world, const char* name, long succeeding) {
  std::vector<CEntity*> units;
  map.GetUnits(units);
  for (CEntity* unit : units)
    EXPECT_EQ(world.GetUnit(unit->GetId()), unit) << name << " after " << succeeding << " allocations";
}

}  // namespace

TEST(WorldMapOutOfMemory, AStoreWithoutMemoryForItsIndexEntryKeepsNoEntity) {
  struct Case {
    const char* name;
    void (*store)(Things& map);
  };
  const Case cases[] = {
      {"a fresh entity",
       [](Things& map) {
         CEntity* unit = nullptr;
         map.Create(unit);
       }},
      {"a copy under a new id", [](Things& map) { map.Insert(CTestThing("copy", "")); }},
  };
  for (const Case& c : cases) {
    Things map("Things");
    CWorldMapCollection world;
    world.AddMap(&map);
    const long rounds = SweepFailingAllocations([&](long succeeding) {
      const FailedAttempt attempt = RunFailingAfter(succeeding, false, [&] { c.store(map); });
      EXPECT_EQ(map.Count(), attempt.threw ? 0u : 1u) << c.name << " after " << succeeding;
      ExpectAllIndexed(map, world, c.name, succeeding);
      map.Clear();  // each round gives back what it made
      return attempt.failed;
    });
    EXPECT_GT(rounds, 1) << c.name;
  }
}
