// q47sound's entity functions reach an entity of the world by its id.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SonicEntityTestSupport.h"
#include "SoundTestSupport.h"
#include "host/script/ScriptManager.h"
#include "host/ScriptOutputTestSupport.h"
#include "sound/SoundEngine.h"
#include "world/LooseEntityList.h"

using namespace SoundFixtures;

namespace {

class q47soundEntityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    entity = std::make_unique<CTestSonicEntity>("door-1");
    GetLooseEntityList()->Insert(entity.get());
  }
  void TearDown() override {
    GetLooseEntityList()->Erase("door-1");
    GetSoundEngineInstance()->Destroy();
  }
  std::string Run(const std::string& code) { return RunCollectingPuts(manager, code); }

  CScriptManager manager;
  std::unique_ptr<CTestSonicEntity> entity;
};

}  // namespace

TEST_F(q47soundEntityTest, EntityFunctionsReachTheSoundPartById) {
  const std::string wave = SoundFile("entity.wav", PcmWave(Ramp(400), 1, 8000));
  ASSERT_TRUE(GetSoundEngineInstance()->Init("", false));
  GetSoundEngineInstance()->AttachSonicEntity(entity.get());
  entity->SetPosition(CVector3f(1, 2, 3));
  const std::string out = Run(
      "q47sound:loadSound('a', '" + wave + "', false) q47sound:loadSound('b', '" + wave + "', false)\n"
      "put(q47sound:attachEntitySound('door-1', 'a'), q47sound:attachEntitySound('door-1', 'b'),\n"
      "    q47sound:attachEntitySound('door-1', 'a'), q47sound:attachEntitySound('door-1', 'zz'))\n"
      "put(q47sound:getNumberOfEntitySounds('door-1'), q47sound:getPosition('b'))\n"
      // The walk is over the names as they were when it began.
      "function Visit(id, name) put(id, name) q47sound:detachEntitySound(id, 'b') end\n"
      "q47sound:forEachEntitySound('door-1', 'Visit')\n"
      "put(q47sound:detachEntitySound('door-1', 'a'), q47sound:detachEntitySound('door-1', 'b'),\n"
      "    q47sound:getNumberOfEntitySounds('door-1'))\n"
      "put(pcall(q47sound.detachAllEntitySounds, q47sound, 'door-1'))\n"
      "put(q47sound:detachAllEntitySounds('door-1', 'x'), q47sound:getNumberOfEntitySounds('door-1'))\n"
      // Ids no map holds keep their answers.
      "put(q47sound:attachEntitySound('nobody', 'a'), q47sound:detachEntitySound('nobody', 'a'),\n"
      "    q47sound:detachAllEntitySounds('nobody', ''), q47sound:getNumberOfEntitySounds('nobody'))\n"
      "q47sound:forEachEntitySound('nobody', 'Visit')\n");
  EXPECT_EQ(out,
            "true true true false |3 1.000 2.000 3.000 |door-1 a |door-1 b |door-1 a |true false 1 |"
            "false bad argument #3 to `?' (bad argument) |true 0 |false false false 0 |");
}
