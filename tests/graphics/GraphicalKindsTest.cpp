// What the per-kind graphical parts add: their flags, settings and records.
#include <cmath>
#include <functional>
#include <memory>

#include "GraphicalEntityTestSupport.h"
#include "GraphicalFixtures.h"
#include "graphics/entities/GraphicalAgent.h"
#include "graphics/entities/GraphicalBillboard.h"
#include "graphics/entities/GraphicalCamera.h"
#include "graphics/entities/GraphicalCursor.h"
#include "graphics/entities/GraphicalLight.h"
#include "graphics/particles/GraphicalParticleSystem.h"
#include "graphics/entities/GraphicalSky.h"
#include "graphics/entities/GraphicalTerrain.h"
#include "graphics/entities/GraphicalTrigger.h"
#include "graphics/entities/GraphicalUnit.h"
#include "graphics/entities/GraphicalWater.h"
#include "graphics/entities/GraphicalWaypoint.h"

using namespace GraphicsTest;
using namespace irr;

namespace {

// Gives a graphical part the shape of a whole entity, so that the parts can be saved, loaded,
// added to the engine, and owned together through CGraphicalEntity pointers.
template <class G>
using Entity = CTestGraphicalEntity<G>;

// For tests that add entities to the engine. Tests that need no device use plain TEST, outside
// this fixture.
class GraphicalKindsTest : public EngineTest {
 protected:
  void TearDown() override {
    // The scene has to be cleared first: the base TearDown destroys the engine singleton, and the
    // engine pointer must not be used after that.
    engine->ClearScene();
    EngineTest::TearDown();
  }
};

}  // namespace

// The kind ids are single bits, doubling from 16 to 32768, so they can be told apart when
// combined. The type tag does not identify a kind: five of the twelve share Q47ENTITY, which is
// why a failure prints the kind number beside it.
TEST(GraphicalKinds, KindBitsTypeTagsAndSolidFlags) {
  struct Case {
    std::unique_ptr<CGraphicalEntity> part;
    uint32_t kind;
    const char* tag;
    bool solid;
  } cases[] = {
      {std::make_unique<Entity<CGraphicalAgent>>(), 16, "Q47ENTITY", true},
      {std::make_unique<Entity<CGraphicalUnit>>(), 32, "Q47UNIT", true},
      {std::make_unique<Entity<CGraphicalParticleSystem>>(), 64, "Q47PARTICLESYSTEM", true},
      {std::make_unique<Entity<CGraphicalLight>>(), 128, "Q47LIGHT", false},
      {std::make_unique<Entity<CGraphicalWaypoint>>(), 256, "Q47ENTITY", false},
      {std::make_unique<Entity<CGraphicalTrigger>>(), 512, "Q47ENTITY", false},
      {std::make_unique<Entity<CGraphicalBillboard>>(), 1024, "Q47ENTITY", true},
      {std::make_unique<Entity<CGraphicalSky>>(), 2048, "Q47SKY", true},
      {std::make_unique<Entity<CGraphicalTerrain>>(), 4096, "Q47TERRAIN", true},
      {std::make_unique<Entity<CGraphicalWater>>(), 8192, "Q47WATER", true},
      {std::make_unique<Entity<CGraphicalCamera>>(), 16384, "Q47CAMERA", false},
      {std::make_unique<Entity<CGraphicalCursor>>(), 32768, "Q47ENTITY", false},
  };
  for (Case& c : cases) {
    EXPECT_EQ(c.kind, c.part->GetTypeId());
    EXPECT_STREQ(c.tag, c.part->GetTypeName()) << c.kind;
    EXPECT_EQ(c.solid, c.part->IsSolid()) << c.kind;
  }
}

// Names match by exact case and without trimming, so "Point" and "spot " both give type 0, which
// is written back as "null" and not as the text that was read.
TEST(GraphicalKinds, LightTypeNamesAreExact) {
  struct Case {
    const char* name;
    int type;
    const char* written;
  } cases[] = {{"point", 1, "point"},      {"spot", 2, "spot"},      {"directional", 3, "directional"},
               {"Point", 0, "null"},       {"spot ", 0, "null"},     {"", 0, "null"}};
  for (const Case& c : cases) {
    CLightType type;
    type.FromString(c.name);
    EXPECT_EQ(c.type, type.GetType()) << c.name;
    EXPECT_EQ(c.written, type.ToString());
  }
  Entity<CGraphicalLight> light;
  // A new light is a point light, and its record is the base record followed by the type.
  EXPECT_EQ(Tokens(std::string(BaseRecord()) + "-Type point"), Tokens(SaveRecord(light)));
  light.SetLightType(CLightType(CLightType::None));
  Entity<CGraphicalLight> loaded;
  // The receiving light starts as a point light, so a 0 after loading can only have come from the
  // record. Reset then brings back Point, not None.
  LoadRecord(loaded, SaveRecord(light));
  EXPECT_EQ(0, loaded.GetLightType().GetType());
  loaded.Reset();
  EXPECT_EQ(CLightType::Point, loaded.GetLightType().GetType());
  // Scripts cannot give lights fog.
  loaded.SetFogEnabled(true);
  EXPECT_FALSE(loaded.IsFogEnabled());
}

// The sky's record is its six names, in this order, and nothing else; a reset
// empties the names only.
TEST(GraphicalKinds, SkyRecordHoldsTheSixFacesOnly) {
  Entity<CGraphicalSky> sky;
  const char* names[] = {"front.png", "back.png", "left.png", "right.png", "top.png", "bottom.png"};
  // The face index decides the key a name is saved under: 0 is written after -Front and 5 after
  // -Bottom. The order of the list above must therefore follow the face constants.
  for (int face = 0; face < CGraphicalSky::FaceCount; ++face) sky.SetFaceName(face, names[face]);
  const std::string record = SaveRecord(sky);
  EXPECT_EQ(Tokens("-Front front.png -Back back.png -Left left.png -Right right.png -Top top.png -Bottom bottom.png"),
            Tokens(record));
  Entity<CGraphicalSky> loaded;
  LoadRecord(loaded, record);
  EXPECT_EQ("bottom.png", loaded.GetFaceName(CGraphicalSky::Bottom));
  // These two are set after loading because the sky's record does not carry them. Reset must leave
  // both as they are while it empties the face names.
  loaded.SetModelName("dome.obj");
  loaded.SetVisible(false);
  loaded.Reset();
  EXPECT_EQ("", loaded.GetFaceName(CGraphicalSky::Front));
  EXPECT_EQ("dome.obj", loaded.GetModelName());
  EXPECT_FALSE(loaded.IsVisible());
}

TEST(GraphicalKinds, WaterWavesAreSavedAndReset) {
  Entity<CGraphicalWater> water;
  EXPECT_EQ(Tokens(std::string(BaseRecord()) + "-Height 0.000000 -Speed 0.000000 -Length 0.000000"),
            Tokens(SaveRecord(water)));
  water.SetWaveHeight(1.5f);
  water.SetWaveSpeed(300);
  water.SetWaveLength(10);
  Entity<CGraphicalWater> loaded;
  LoadRecord(loaded, SaveRecord(water));
  EXPECT_EQ(1.5f, loaded.GetWaveHeight());
  EXPECT_EQ(300.0f, loaded.GetWaveSpeed());
  EXPECT_EQ(10.0f, loaded.GetWaveLength());
  loaded.Reset();
  // One sum checks all three values. The loaded ones were 1.5, 300 and 10, all positive, so one
  // that survived the reset could not be cancelled by another.
  EXPECT_EQ(0.0f, loaded.GetWaveHeight() + loaded.GetWaveSpeed() + loaded.GetWaveLength());
}

// SetPatchSize rounds up to the next size of the form 2^n + 1 between 9 and 129: 10 becomes 17, 34
// becomes 65, and 1000 is held at 129. The largest unsigned value must also end at 129 and not
// wrap round to a small size.
TEST(GraphicalKinds, TerrainPatchSizesRoundUpAndRecordsKeepTheirValues) {
  Entity<CGraphicalTerrain> terrain;
  const std::pair<uint32_t, uint32_t> sizes[] = {{0, 9},   {9, 9},    {10, 17},   {18, 33},        {34, 65},
                                                 {65, 65}, {66, 129}, {1000, 129}, {uint32_t(-1), 129}};
  for (const auto& size : sizes) {
    terrain.SetPatchSize(size.first);
    EXPECT_EQ(size.second, terrain.GetPatchSize()) << size.first;
  }
  Entity<CGraphicalTerrain> fresh;
  EXPECT_EQ(Tokens(std::string(BaseRecord()) + "-Heightmap \"\" -PatchSize 17 -MaxLOD 5 -TextureScales 1.000000 1.000000"),
            Tokens(SaveRecord(fresh)));
  // Before texture scales were saved.
  LoadRecord(fresh, std::string(BaseRecord()) + "-Heightmap hills.bmp -PatchSize 3 -MaxLOD 2", 1002);
  EXPECT_EQ("hills.bmp", fresh.GetHeightMapName());
  // Only the setter rounds. A size read from a record is kept as written, so 3 stays 3 here,
  // although SetPatchSize would make it 9.
  EXPECT_EQ(3u, fresh.GetPatchSize());
  EXPECT_EQ(2u, fresh.GetMaxLOD());
  // The 1002 record has no texture scales, so the value of a new terrain remains.
  EXPECT_EQ(1.0f, fresh.GetTextureScale1());
  fresh.SetTextureScales(4, 8);  // no node: stored only
  EXPECT_EQ(8.0f, fresh.GetTextureScale2());
}

TEST(GraphicalKinds, TerrainQueriesNeedTheNode) {
  Entity<CGraphicalTerrain> terrain;
  std::vector<CVector3f> faces;
  CVector3f size, centre;
  // Each label must be the exact method name, since the loop builds the expected message from it,
  // as in "[CGraphicalTerrain::GetHeight] Graphical scene node not initialised".
  const std::pair<const char*, std::function<void()>> operations[] = {
      {"GetHeight", [&] { terrain.GetHeight(0, 0); }},
      {"GetCenter", [&] { terrain.GetCenter(); }},
      {"SetLODDistance", [&] { terrain.SetLODDistance(1, 10); }},
      {"SetCameraMoveDelta", [&] { terrain.SetCameraMoveDelta(1); }},
      {"SetCameraRotationDelta", [&] { terrain.SetCameraRotationDelta(1); }},
      {"GetMeshFaces", [&] { terrain.GetMeshFaces(faces, size, centre, 0, 0); }},
  };
  for (const auto& operation : operations)
    EXPECT_EQ(std::string("[CGraphicalTerrain::") + operation.first + "] Graphical scene node not initialised",
              ErrorOf(operation.second));
}

TEST_F(GraphicalKindsTest, AddedTerrainsAnswerFromTheirHeightmap) {
  ASSERT_TRUE(InitNull());
  Entity<CGraphicalTerrain> terrain;
  // The heightmap is written with the engine's driver, so the device must exist before this line.
  terrain.SetHeightMapName(WriteHeightmap(Driver()));
  terrain.SetScale(CVector3f(1, 0.1f, 1));
  engine->Add(&terrain);
  ASSERT_NE(nullptr, terrain.GetNode());
  EXPECT_NE(nullptr, terrain.GetMesh());
  // The ramp climbs 25.5 along x (the 3D engine lays images mirrored).
  EXPECT_NEAR(19.2f, std::fabs(terrain.GetHeight(2, 8) - terrain.GetHeight(14, 8)), 0.5f);
  // A centre at 8 means the terrain spans 16 units along x.
  EXPECT_NEAR(8.0f, terrain.GetCenter().x, 0.01f);
  // The first three of these calls throw while there is no node. Here the check is that they run
  // through, as an exception would fail the test.
  terrain.SetLODDistance(0, 100);
  terrain.SetCameraMoveDelta(5);
  terrain.SetCameraRotationDelta(5);
  terrain.SetTextureScales(2, 3);
  terrain.Refresh();
}
