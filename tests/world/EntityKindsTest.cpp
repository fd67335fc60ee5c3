/*
 * Checks what entities report when new, after Clear and after a trip through a file. The
 * table-driven tests build each map kind from its row, while the sky, which has no row, is tested
 * by hand. Fill gives an entity recognisable values, SaveEntity and LoadEntity carry it through a
 * file, and ExpectSameState compares the two ends. Other tests write record text themselves to pin
 * the key order, the error messages and the older versions.
 */
#include <gtest/gtest.h>

#include "EntityKindCases.h"
#include "WorldTestSupport.h"
#include "host/ArchiveTestSupport.h"
#include "core/archive/AutoArchive.h"
#include "core/archive/BinaryArchive.h"
#include "core/archive/TextArchive.h"
#include "world/Sky.h"

using namespace ArchiveTest;

namespace {

// A single-entity file: the kind's type tag, the version record, one record.
void SaveEntity(CEntity& entity, const std::string& path, bool text) {
  EXPECT_TRUE(SaveRecordFile(entity, path, text));
}

bool LoadEntity(CEntity& entity, const std::string& path) { return LoadRecordFile(entity, path); }

// The values are picked to expose mistakes: the name holds a space, so the text form must keep two
// words as one value, and the three axes of each vector differ, so swapped components show. The
// fractions are exact in binary and need at most three decimals, so printing loses nothing.
void Fill(CEntity& entity) {
  entity.SetName("two words");
  entity.SetPosition(CVector3f(1.5f, -2.25f, 3.125f));
  entity.SetRotation(CVector3f(10, 20, 30));
  entity.SetScale(CVector3f(2, 3, 4));
  entity.SetScript("unit.q47script");
  entity.GetData().Set("key", "value");
  entity.GetPhysicalEntity()->SetMass(12.5f);
  entity.GetGraphicalEntity()->SetModelName("models/box.x");
}

// Vectors are compared as printed, with three decimals, so a smaller difference passes unnoticed;
// the mass is compared exactly, which works because 12.5 has an exact float form.
void ExpectSameState(CEntity& expected, CEntity& actual) {
  EXPECT_EQ(expected.GetId(), actual.GetId());
  EXPECT_EQ(expected.GetName(), actual.GetName());
  EXPECT_EQ(expected.GetPosition().ToString(), actual.GetPosition().ToString());
  EXPECT_EQ(expected.GetRotation().ToString(), actual.GetRotation().ToString());
  EXPECT_EQ(expected.GetScale().ToString(), actual.GetScale().ToString());
  EXPECT_EQ(expected.GetScript(), actual.GetScript());
  EXPECT_EQ(expected.GetData().GetEntries(), actual.GetData().GetEntries());
  EXPECT_EQ(expected.GetPhysicalEntity()->GetMass(), actual.GetPhysicalEntity()->GetMass());
  EXPECT_EQ(expected.GetGraphicalEntity()->GetModelName(), actual.GetGraphicalEntity()->GetModelName());
}

}  // namespace

TEST(EntityKinds, EachKindReportsItsBitTagAndCollidableFlag) {
  for (const EntityKindCase& kind : EntityKindCases()) {
    SCOPED_TRACE(kind.typeTag);
    std::unique_ptr<CEntity> entity = kind.make();
    EXPECT_EQ(kind.bit, entity->GetTypeId());
    // The graphical part must report the same bit as the entity that owns it.
    EXPECT_EQ(kind.bit, entity->GetGraphicalEntity()->GetTypeId());
    EXPECT_STREQ(kind.typeTag, entity->GetTypeName());
    EXPECT_EQ(kind.collidable, entity->GetPhysicalEntity()->IsCollidable());
  }
  CSky sky;
  EXPECT_EQ(CEntityType::Sky, sky.GetTypeId());
  EXPECT_STREQ("Q47SKY", sky.GetTypeName());
  EXPECT_TRUE(sky.enabled);
}

TEST(EntityKinds, NewEntityHasDefaultsAndAFreshId) {
  CUnit a, b;
  EXPECT_NE(a.GetId(), b.GetId());
  // The length of a UUID in text: 32 hex digits and 4 hyphens.
  EXPECT_EQ(36u, a.GetId().size());
  EXPECT_EQ("", a.GetName());
  EXPECT_EQ("0.000 0.000 0.000", a.GetPosition().ToString());
  EXPECT_EQ("0.000 0.000 0.000", a.GetRotation().ToString());
  EXPECT_EQ("1.000 1.000 1.000", a.GetScale().ToString());
  EXPECT_EQ("", a.GetScript());
  EXPECT_TRUE(a.GetData().GetEntries().empty());
  EXPECT_FALSE(a.GetEditMode());
  EXPECT_TRUE(a.Refresh());
}

// Clear keeps the id and the edit flag and puts the scale back to one.
TEST(EntityKinds, ClearKeepsIdAndEditMode) {
  CAgent agent;
  Fill(agent);
  // A new entity has edit mode off, so it must be switched on here for the check after Clear to
  // tell a kept flag from a reset one.
  agent.SetEditMode(true);
  const std::string id = agent.GetId();
  agent.Clear();
  EXPECT_EQ(id, agent.GetId());
  EXPECT_TRUE(agent.GetEditMode());
  EXPECT_EQ("", agent.GetName());
  EXPECT_EQ("1.000 1.000 1.000", agent.GetScale().ToString());
  EXPECT_TRUE(agent.GetData().GetEntries().empty());
  EXPECT_EQ("", agent.GetGraphicalEntity()->GetModelName());
}

TEST(EntityKinds, RecordsRoundTripInBothFormsAndOpenAsTheKindSays) {
  for (const EntityKindCase& kind : EntityKindCases()) {
    SCOPED_TRACE(kind.typeTag);
    std::unique_ptr<CEntity> entity = kind.make();
    Fill(*entity);
    for (bool text : {true, false}) {
      std::string path = TempPath(text ? "entity.txt" : "entity.bin");
      SaveEntity(*entity, path, text);
      if (text) {
        // For a unit the file must begin with the tag line, the version block, an empty line and
        // then "Unit{"; for a trigger "Trigger{" follows the version block at once. The comparison
        // stops after "-Id " because the id differs from run to run.
        const std::string header = std::string(kind.typeTag) + "\nVersion{\n\t-Version 1010\n\t\n}\n";
        const std::string opening = (kind.leadingLineBreak ? "\n" : "") + std::string(kind.blockName) + "\n\t-Id ";
        EXPECT_EQ(header + opening, ReadFile(path).substr(0, header.size() + opening.size()));
      } else {
        EXPECT_EQ("Q47BIN", ReadFile(path).substr(0, 6));
      }
      // The new entity starts with an id of its own, so equal ids afterwards show that the id came
      // from the file.
      std::unique_ptr<CEntity> read = kind.make();
      EXPECT_TRUE(LoadEntity(*read, path));
      ExpectSameState(*entity, *read);
    }
  }
}

// A reader meeting another kind's block answers false and leaves the token
// to the next reader, which is how a list of entities meets its "}".
TEST(EntityKinds, AnotherBlockNameEndsTheReadWithoutChangingTheEntity) {
  CUnit unit;
  Fill(unit);
  std::string path = TempPath("unit.txt");
  SaveEntity(unit, path, true);
  // Once the archive is open, the tag and the version record are already consumed and "Unit{" is
  // the next token.
  CAutoArchive in(path, false, "Q47UNIT", 1, nullptr);
  CAgent agent;
  const std::string id = agent.GetId();
  EXPECT_FALSE(agent.Read(in));
  EXPECT_EQ(id, agent.GetId());
  EXPECT_EQ("", agent.GetName());
  // Reading the token here shows that the failed Read did not use it up.
  EXPECT_EQ("Unit{", in.ReadString());
}

// The body's keys are mandatory and in order; an id that is no UUID is a
// format error too, so a reused reader never keeps the previous record's id.
TEST(EntityKinds, MalformedRecordsAreFormatErrors) {
  const std::string header = "Q47UNIT\nVersion{ -Version 1010 }\n";
  const struct {
    std::string body;
    std::string error;
  } cases[] = {
      {"Unit{ -Id 6ba7b810-9dad-11d1-80b4-00c04fd430c8 -Name a -Rotation 0 0 0", "Expected:-Position, Received:-Rotation"},
      {"Unit{ -Id x -Name a", "Expected:a UUID, Received:x"},
      {"Unit{ -Name a", "Expected:-Id, Received:-Name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    std::string path = TempPath("bad.txt");
    WriteFile(path, header + c.body + "\n");
    CUnit unit;
    std::string error = ErrorOf([&] { LoadEntity(unit, path); });
    EXPECT_NE(std::string::npos, error.find(c.error)) << error;
    // Position zero means the message starts with this text, not merely contains it.
    EXPECT_EQ(0u, error.find("Error reading:" + path + ", Line: 3")) << error;
  }
}

TEST(Sky, RecordKeepsEnabledFlagAndFacesOnly) {
  CSky sky;
  sky.enabled = false;
  sky.SetName("not saved");
  // Faces are numbered front, back, left, right, top, bottom, so "face5" ends up on the bottom.
  for (int face = 0; face < CGraphicalSky::FaceCount; ++face) sky.SetFaceName(face, "face" + std::to_string(face));
  std::string path = TempPath("sky.txt");
  SaveEntity(sky, path, true);
  EXPECT_EQ(
      "Q47SKY\nVersion{\n\t-Version 1010\n\t\n}\n\nSky{\n\t-Enabled 0\n\t-Front face0\n\t-Back face1\n\t-Left "
      "face2\n\t-Right face3\n\t-Top face4\n\t-Bottom face5\n\t\n}\n",
      ReadFile(path));
  // Both forms go to the same path and the load is not told which one it gets, so the reader has
  // to find out from the file.
  for (bool text : {true, false}) {
    SaveEntity(sky, path, text);
    // A new sky is enabled and has no name, so the false flag must come from the file, and the
    // empty name shows that "not saved" was not written.
    CSky read;
    EXPECT_TRUE(LoadEntity(read, path));
    EXPECT_FALSE(read.enabled);
    EXPECT_EQ("face5", read.GetFaceName(CGraphicalSky::Bottom));
    EXPECT_EQ("", read.GetName());
  }

  // Clearing empties the faces and keeps the flag.
  sky.Clear();
  EXPECT_FALSE(sky.enabled);
  EXPECT_EQ("", sky.GetFaceName(CGraphicalSky::Front));

  // Both keys are present but swapped, which is still an error because the faces are read in a
  // fixed order.
  WriteFile(path, "Q47SKY\nVersion{ -Version 1010 }\nSky{ -Enabled 1 -Back b -Front f");
  EXPECT_NE(std::string::npos, ErrorOf([&] { LoadEntity(sky, path); }).find("Expected:-Front, Received:-Back"));
}

// One whole record byte for byte: a trigger opens where the archive stands.
TEST(EntityKinds, TriggerFileMatchesItsFixture) {
  CTrigger trigger;
  // A fixed id replaces the generated one, which would make the file differ from the fixture on
  // every run.
  trigger.SetId("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
  trigger.SetName("gate");
  trigger.SetPosition(CVector3f(1, 2, 3));
  trigger.GetData().Set("k", "v");
  std::string path = TempPath("trigger.txt");
  SaveEntity(trigger, path, true);
  EXPECT_EQ(ReadFile(Fixture("../../world/fixtures/trigger.q47trigger")), ReadFile(path));
}

// Files older than 1005 have no camera offset, and older than 1010 carry
// the sounds themselves in the sound block; the entity body is the same.
TEST(EntityKinds, OlderFilesReadTheirPartsOlderForms) {
  const std::string body =
      " -Id 6ba7b810-9dad-11d1-80b4-00c04fd430c8 -Name old -Position 1 2 3 -Rotation 0 0 0 -Scale 1 1 1"
      " -Script \"\" Data{ } -FogEnabled 0 -LightingEnabled 0 -Visible 1 Materials{ } -Model \"\"";
  const std::string physics =
      " Physics{ -Mass 2 -PhysicsDetailLevel 5 -PhysicsType \"\" -CollisionType 0 }"
      " Sounds{ -MinDist 1 -MaxDist 2 -Volume 1 Sound{ -Id hum -File hum.wav -Stream 0 -Loop 1 } }";
  std::string path = TempPath("old.txt");
  // Version 1004 lies below both limits, so this one file covers the missing offset and the inline
  // sounds together. The camera keys go from -Up straight to -Type, and the offset is expected to
  // stay zero.
  WriteFile(path, "Q47CAMERA\nVersion{ -Version 1004 }\nCamera{" + body +
                      " -Near 2 -Far 500 -FOV 2.5 -LookAt 0 0 1 -Up 0 1 0 -Type pivot" + physics + " }\n");
  CCamera camera;
  EXPECT_TRUE(LoadEntity(camera, path));
  EXPECT_EQ("old", camera.GetName());
  EXPECT_EQ("pivot", camera.GetCameraType());
  EXPECT_EQ(500.0f, camera.GetFarClip());
  EXPECT_EQ("0.000 0.000 0.000", camera.GetOffset().ToString());
  EXPECT_EQ(2.0f, camera.GetMass());
  EXPECT_EQ(std::vector<std::string>{"hum"}, camera.GetSoundNames());
}
