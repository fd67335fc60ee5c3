// The world's eleven maps: their list names, the collection's order over
// them, and what storing gives a copy of each kind.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/ArchiveTestSupport.h"
#include "core/archive/TextArchive.h"
#include "physics/PhysicalEntity.h"
#include "world/WorldManager.h"

using ArchiveTest::ReadFile;
using ArchiveTest::TempPath;

namespace {

struct KindMap {
  const char* name;
  uint32_t bit;
  bool collidable;
  std::function<CWorldMapBase&()> map;
  std::function<CEntity*()> create;
};

template <class T>
KindMap Kind(const char* name, uint32_t bit, bool collidable, CWorldMap<T>& (CWorldManager::*getter)()) {
  return {name, bit, collidable, [getter]() -> CWorldMapBase& { return (GetWorldManagerInstance()->*getter)(); },
          [getter] {
            CEntity* created = nullptr;
            (GetWorldManagerInstance()->*getter)().Create(created);
            return created;
          }};
}

// In the collection's order.
const std::vector<KindMap> kKindMaps = {
    Kind("Cursors", CEntityType::Cursor, false, &CWorldManager::GetCursors),
    Kind("Units", CEntityType::Unit, true, &CWorldManager::GetUnits),
    Kind("Cameras", CEntityType::Camera, false, &CWorldManager::GetCameras),
    Kind("Agents", CEntityType::Agent, true, &CWorldManager::GetAgents),
    Kind("Lights", CEntityType::Light, false, &CWorldManager::GetLights),
    Kind("ParticleSystems", CEntityType::ParticleSystem, true, &CWorldManager::GetParticleSystems),
    Kind("Waypoints", CEntityType::Waypoint, false, &CWorldManager::GetWaypoints),
    Kind("Triggers", CEntityType::Trigger, false, &CWorldManager::GetTriggers),
    Kind("Billboards", CEntityType::Billboard, true, &CWorldManager::GetBillboards),
    Kind("Waters", CEntityType::Water, true, &CWorldManager::GetWaters),
    Kind("Terrains", CEntityType::Terrain, true, &CWorldManager::GetTerrains),
};

class WorldMapKindsTest : public ::testing::Test {
 protected:
  void TearDown() override { world->GetCollection().Clear(); }
  CWorldManager* world = GetWorldManagerInstance();
};

}  // namespace

TEST_F(WorldMapKindsTest, CollectionWalksTheElevenKindsInItsOrder) {
  // Created from the last kind to the first: the walk's order is the collection's.
  for (size_t i = kKindMaps.size(); i-- > 0;) {
    CEntity* created = kKindMaps[i].create();
    EXPECT_EQ(kKindMaps[i].bit, created->GetTypeId()) << kKindMaps[i].name;
    EXPECT_EQ(created, world->FindEntity(created->GetId()));
  }
  CWorldMapIteratorHolder<CEntity> holder;
  ASSERT_TRUE(world->GetCollection().CreateIterator(holder));
  std::vector<uint32_t> walked, expected;
  for (; !holder->AtEnd(); holder->Next()) walked.push_back(holder->Current()->GetTypeId());
  for (const KindMap& kind : kKindMaps) expected.push_back(kind.bit);
  EXPECT_EQ(expected, walked);
  EXPECT_EQ(kKindMaps.size(), world->GetCollection().Count());

  // Each map's list record is named after the map.
  const std::string path = TempPath("kinds.txt");
  for (const KindMap& kind : kKindMaps) {
    {
      CTextArchive out(path, true, "", 0, nullptr);
      dynamic_cast<CSerializable&>(kind.map()).Write(out);
    }
    EXPECT_EQ(0u, ReadFile(path).rfind(std::string("\n") + kind.name + "{\n", 0)) << kind.name;
  }
}

// Stored copies are assigned over a fresh entity of the kind, so their
// collidable flag is the kind's default whatever the source's was.
TEST_F(WorldMapKindsTest, CopiesTakeTheKindsCollidableFlag) {
  for (const KindMap& kind : kKindMaps) {
    CEntity* source = kind.create();
    source->GetPhysicalEntity()->SetCollidable(!kind.collidable);
    source->SetName("source");
    CEntity* copy = nullptr;
    kind.map().CopyUnit(source->GetId(), copy);
    ASSERT_NE(nullptr, copy) << kind.name;
    EXPECT_EQ(kind.collidable, copy->GetPhysicalEntity()->IsCollidable()) << kind.name;
    EXPECT_EQ("source", copy->GetName()) << kind.name;
    EXPECT_NE(source->GetId(), copy->GetId()) << kind.name;
  }
}
