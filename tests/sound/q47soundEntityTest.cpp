// q47sound's entity functions reach an entity of the world by its id, and
// its init hands sound to a world and a camera set up before it.

#include <AL/al.h>
#include <gtest/gtest.h>

#include <string>

#include "SoundTestSupport.h"
#include "core/EventKinds.h"
#include "host/script/ScriptManager.h"
#include "host/ScriptOutputTestSupport.h"
#include "sound/SoundEngine.h"
#include "world/WorldManager.h"

using namespace SoundFixtures;

namespace {

// A unit of the world, made as q47world:createUnit makes one; scripts name it
// by its id, held in the global `door`.
class q47soundEntityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetWorldManagerInstance()->GetUnits().Create(entity);
    id = entity->GetId();
  }
  void TearDown() override {
    GetSoundEngineInstance()->DetachSonicEntity(entity->GetSonicEntity());
    GetWorldManagerInstance()->GetUnits().Remove(id);
    GetSoundEngineInstance()->Destroy();
  }
  std::string Run(const std::string& code) { return RunCollectingPuts(manager, "door = '" + id + "'\n" + code); }
  // The expected text with the unit's id in place of `door`.
  std::string Expected(std::string text) {
    for (size_t at; (at = text.find("door")) != std::string::npos;) text.replace(at, 4, id);
    return text;
  }

  CScriptManager manager;
  CEntity* entity = nullptr;
  std::string id;
};

}  // namespace

TEST_F(q47soundEntityTest, EntityFunctionsReachTheSoundPartById) {
  const std::string wave = SoundFile("entity.wav", PcmWave(Ramp(400), 1, 8000));
  ASSERT_TRUE(GetSoundEngineInstance()->Init("", false));
  GetSoundEngineInstance()->AttachSonicEntity(entity->GetSonicEntity());
  entity->SetPosition(CVector3f(1, 2, 3));
  const std::string out = Run(
      "q47sound:loadSound('a', '" + wave + "', false) q47sound:loadSound('b', '" + wave + "', false)\n"
      "put(q47sound:attachEntitySound(door, 'a'), q47sound:attachEntitySound(door, 'b'),\n"
      "    q47sound:attachEntitySound(door, 'a'), q47sound:attachEntitySound(door, 'zz'))\n"
      "put(q47sound:getNumberOfEntitySounds(door), q47sound:getPosition('b'))\n"
      // The walk is over the names as they were when it began.
      "function Visit(id, name) put(id, name) q47sound:detachEntitySound(id, 'b') end\n"
      "q47sound:forEachEntitySound(door, 'Visit')\n"
      "put(q47sound:detachEntitySound(door, 'a'), q47sound:detachEntitySound(door, 'b'),\n"
      "    q47sound:getNumberOfEntitySounds(door))\n"
      "put(pcall(q47sound.detachAllEntitySounds, q47sound, door))\n"
      "put(q47sound:detachAllEntitySounds(door, 'x'), q47sound:getNumberOfEntitySounds(door))\n"
      // Ids no map holds keep their answers.
      "put(q47sound:attachEntitySound('nobody', 'a'), q47sound:detachEntitySound('nobody', 'a'),\n"
      "    q47sound:detachAllEntitySounds('nobody', ''), q47sound:getNumberOfEntitySounds('nobody'))\n"
      "q47sound:forEachEntitySound('nobody', 'Visit')\n");
  EXPECT_EQ(out, Expected("true true true false |3 1.000 2.000 3.000 |door a |door b |door a |true false 1 |"
                          "false bad argument #3 to `?' (bad argument) |true 0 |false false false 0 |"));
}

// A camera made active and auto-processed before the device opened is
// followed from the init on, the listener jumping to it without velocity.
TEST_F(q47soundEntityTest, TheListenerFollowsACameraSetUpBeforeTheDevice) {
  CWorldManager* world = GetWorldManagerInstance();
  CCamera made;
  made.SetPosition(CVector3f(4, 5, 6));
  made.SetLookAt(CVector3f(4, 5, 10));
  CEntity* camera = nullptr;
  world->GetCameras().Insert(made, camera);
  world->SetActiveCameraId(camera->GetId());
  world->SetActiveCameraAutoProcessed(true);
  EXPECT_FALSE(CEventPublisher<CTickEvent>::IsRegistered(world));

  Run("q47sound:init('', false)");
  EXPECT_TRUE(CEventPublisher<CTickEvent>::IsRegistered(world));
  auto listener = [](ALenum what) {
    ALfloat v[3];
    alGetListenerfv(what, v);
    return CVector3f(v[0], v[1], -v[2]).ToString();
  };
  EXPECT_EQ("4.000 5.000 6.000", listener(AL_POSITION));
  EXPECT_EQ("0.000 0.000 0.000", listener(AL_VELOCITY));
  camera->SetPosition(CVector3f(5, 5, 6));
  CTickEvent tick;
  tick.time = 1000;
  world->OnEvent(tick);
  EXPECT_EQ("5.000 5.000 6.000", listener(AL_POSITION));

  Run("q47sound:destroy()");
  world->ResetActiveCamera();
  world->GetCameras().Remove(camera->GetId());
}
