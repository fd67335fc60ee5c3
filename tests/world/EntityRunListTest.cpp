// Every entity of every kind is in the Run list exactly once for as long as it
// stands, however it was made: built, copied, stored in a map or read from a
// world file. Assignment leaves the registrations as they are.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/EventPublisher.h"
#include "support/ScratchFolder.h"
#include "world/Camera.h"
#include "world/EntityKinds.h"
#include "world/Sky.h"
#include "world/Waypoint.h"
#include "world/WorldManager.h"

namespace {

using RunList = CEventPublisher<CRunEvent>;

bool InRunList(CEntity& entity) { return RunList::IsRegistered(entity.GetGraphicalEntity()); }

template <class T>
class EntityRunListTest : public ::testing::Test {};

using AllKinds = ::testing::Types<CAgent, CUnit, CParticleSystem, CLight, CTrigger, CBillboard, CTerrain, CWater,
                                  CCursor, CCamera, CWaypoint, CSky>;
TYPED_TEST_SUITE(EntityRunListTest, AllKinds);

TYPED_TEST(EntityRunListTest, BuiltAndCopiedEntitiesJoinOnceAndAssignmentChangesNothing) {
  const uint32_t before = RunList::GetCount();
  {
    auto made = std::make_unique<TypeParam>();
    auto copy = std::make_unique<TypeParam>(*made);
    EXPECT_TRUE(InRunList(*made));
    EXPECT_TRUE(InRunList(*copy));
    EXPECT_EQ(before + 2, RunList::GetCount());

    // Both ways between a registered entity and one that has left.
    TypeParam withdrawn;
    withdrawn.Withdraw();
    EXPECT_EQ(before + 2, RunList::GetCount());
    *copy = *made;
    *copy = withdrawn;
    withdrawn = *made;
    *made = *made;
    EXPECT_TRUE(InRunList(*made));
    EXPECT_TRUE(InRunList(*copy));
    EXPECT_FALSE(InRunList(withdrawn));
    EXPECT_EQ(before + 2, RunList::GetCount());
  }
  EXPECT_EQ(before, RunList::GetCount());
}

class EntityRunListWorldTest : public ::testing::Test {
 protected:
  void TearDown() override { world->Unload(); }

  // Each entity the world holds, and the sky, are in the list; nothing else
  // joined it.
  void ExpectEachOnce(uint32_t before, size_t expected) {
    std::vector<CEntity*> units;
    world->GetCollection().GetUnits(units);
    EXPECT_EQ(expected, units.size());
    for (CEntity* unit : units) EXPECT_TRUE(InRunList(*unit)) << unit->GetId();
    EXPECT_TRUE(InRunList(world->GetSky()));
    EXPECT_EQ(before + units.size(), RunList::GetCount());
  }

  // One of each kind made by Create, one copied from it, one stored by
  // Insert under a new id and one stored over the created entity's id.
  template <class T>
  void StoreEachWay(CWorldMap<T>& map) {
    CEntity* created = nullptr;
    map.Create(created);
    CEntity* copied = nullptr;
    map.CopyUnit(created->GetId(), copied);
    T other;
    map.Insert(other);
    T replacement;
    replacement.SetId(created->GetId());
    map.Insert(replacement);
  }

  CWorldManager* world = GetWorldManagerInstance();
};

TEST_F(EntityRunListWorldTest, EntitiesStoredInMapsOrReadFromAWorldFileJoinOnce) {
  world->Unload();
  const uint32_t before = RunList::GetCount();
  StoreEachWay(world->GetAgents());
  StoreEachWay(world->GetUnits());
  StoreEachWay(world->GetParticleSystems());
  StoreEachWay(world->GetLights());
  StoreEachWay(world->GetTriggers());
  StoreEachWay(world->GetBillboards());
  StoreEachWay(world->GetTerrains());
  StoreEachWay(world->GetWaters());
  StoreEachWay(world->GetCursors());
  StoreEachWay(world->GetCameras());
  StoreEachWay(world->GetWaypoints());
  ExpectEachOnce(before, 11 * 3);

  const std::string directory = TestSupport::ScratchPath("runlist");
  for (bool text : {true, false}) {
    SCOPED_TRACE(text ? "text" : "binary");
    ASSERT_TRUE(world->Save(directory, "runlist", "world.dat", text));
    world->Unload();
    EXPECT_EQ(before, RunList::GetCount());
    ASSERT_TRUE(world->Load(directory, "runlist", "world.dat"));
    ExpectEachOnce(before, 11 * 3);
    // Loading over what is there replaces it.
    ASSERT_TRUE(world->Load(directory, "runlist", "world.dat"));
    ExpectEachOnce(before, 11 * 3);
  }
}

}  // namespace
