// Entities whose parts are registered with the engines: the NULL video
// driver, a physics world and OpenAL Soft's null driver.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <type_traits>

#include "core/Geometry.h"
#include "graphics/GraphicalFixtures.h"
#include "graphics/GraphicsEngine.h"
#include "core/Singleton.h"
#include "physics/PhysicsEngine.h"
#include "sound/Sound.h"
#include "sound/SoundEngine.h"
#include "support/Wait.h"
#include "world/Camera.h"
#include "world/EntityKinds.h"
#include "world/EntityParts.h"
#include "world/Sky.h"
#include "world/Waypoint.h"
#include "world/WorldManager.h"

namespace {

// Set before the first OpenAL call of the process.
struct NullSoundDriver {
  NullSoundDriver() {
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
  }
} const g_nullSoundDriver;

// A short mono 8-bit WAVE file.
std::string WriteWave() {
  const std::string path = GraphicsTest::ScratchPath("tone.wav");
  std::string samples(800, '\x80');
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  std::string format = u16(1) + u16(1) + u32(8000) + u32(8000) + u16(1) + u16(8);
  std::string body = "WAVEfmt " + u32(static_cast<uint32_t>(format.size())) + format + "data" +
                     u32(static_cast<uint32_t>(samples.size())) + samples;
  std::ofstream(path, std::ios::binary) << "RIFF" << u32(static_cast<uint32_t>(body.size())) << body;
  return path;
}

std::string NodePosition(CEntity& entity) {
  irr::scene::ISceneNode* node = entity.GetGraphicalEntity()->GetNode();
  if (!node) return "no node";
  const irr::core::vector3df p = node->getPosition();
  return CVector3f(p.X, p.Y, p.Z).ToString();
}

std::string NodeScale(CEntity& entity) {
  const irr::core::vector3df s = entity.GetGraphicalEntity()->GetNode()->getScale();
  return CVector3f(s.X, s.Y, s.Z).ToString();
}

class EntityEnginesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SingletonDestroyer<CGraphicsEngine>().Destroy();
    graphics = GetGraphicsEngineInstance();
    ASSERT_TRUE(graphics->Init("NULL", 640, 480, false, 16, false, false, false, 1000, true));
    physics = GetPhysicsEngineInstance();
    CPhysicsEngine::SetGravity(CVector3f(0, -9.8f, 0));
    ASSERT_TRUE(physics->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, 100, 0, false));
    physics->SetBounds(CVector3f(-1000, -1000, -1000), CVector3f(1000, 1000, 1000));
    sound = GetSoundEngineInstance();
    ASSERT_TRUE(sound->Init("", false));
    std::string name = "tone";
    ASSERT_TRUE(sound->LoadSound(name, nullptr, WriteWave(), false));
    // The world follows moved bodies on every frame.
    GetWorldManagerInstance();
  }
  void TearDown() override {
    sound->Destroy();
    physics->Destroy();
    SingletonDestroyer<CGraphicsEngine>().Destroy();
  }

  // Registers every part, as adding an entity to the world does.
  void AddToEngines(CEntity& entity, float mass) {
    entity.GetGraphicalEntity()->SetModelName(GraphicsTest::WriteObjCube());
    graphics->Add(entity.GetGraphicalEntity());
    entity.GetPhysicalEntity()->SetMass(mass);
    physics->CreateBody(entity.GetPhysicalEntity());
    sound->AttachSonicEntity(entity.GetSonicEntity());
    ASSERT_TRUE(entity.GetSonicEntity()->AttachSound("tone"));
  }
  void RemoveFromEngines(CEntity& entity) {
    sound->DetachSonicEntity(entity.GetSonicEntity());
    physics->DestroyBody(entity.GetPhysicalEntity());
    graphics->Remove(entity.GetGraphicalEntity());
  }
  std::string SoundPosition() {
    CSound* tone = nullptr;
    EXPECT_TRUE(sound->GetSound("tone", &tone));
    return tone ? tone->GetPosition().ToString() : "no sound";
  }

  CGraphicsEngine* graphics = nullptr;
  CPhysicsEngine* physics = nullptr;
  CSoundEngine* sound = nullptr;
};

}  // namespace

// Copies never carry a body, a node or an engine: destroying one leaves the
// source's intact.
TEST_F(EntityEnginesTest, CopiesHoldNoBodyOrNodeAndLeaveTheSourcesAlone) {
  CUnit unit;
  unit.SetName("source");
  AddToEngines(unit, 1.0f);
  ASSERT_NE(nullptr, unit.GetNode());
  ASSERT_NE(nullptr, unit.GetBody());
  irr::scene::ISceneNode* node = unit.GetNode();
  NewtonBody* body = unit.GetBody();
  {
    CUnit copy(unit);
    CUnit assigned;
    assigned = unit;
    for (CUnit* c : {&copy, &assigned}) {
      EXPECT_EQ(unit.GetId(), c->GetId());
      EXPECT_EQ("source", c->GetName());
      EXPECT_EQ(1.0f, c->GetMass());
      EXPECT_EQ(nullptr, c->GetNode());
      EXPECT_EQ(nullptr, c->GetBody());
      EXPECT_EQ(nullptr, c->CPhysicalEntity::GetEngine());
      EXPECT_EQ(std::vector<std::string>{"tone"}, c->GetSoundNames());
    }
  }
  EXPECT_EQ(node, unit.GetNode());
  EXPECT_EQ(body, unit.GetBody());
  physics->Step(10);
  GetWorldManagerInstance()->ApplyBodyTransforms();
  EXPECT_EQ(unit.GetPosition().ToString(), NodePosition(unit));

  // Copy construction keeps a cleared collidable flag; assignment keeps the
  // target's.
  CTrigger trigger;
  CUnit passable;
  passable.SetCollidable(false);
  EXPECT_FALSE(CUnit(passable).IsCollidable());
  CUnit fresh;
  fresh = passable;
  EXPECT_TRUE(fresh.IsCollidable());
  RemoveFromEngines(unit);
}

// A step moves the entity at once; its node and its sounds follow when the
// world next follows the moved bodies (every frame), not inside the step; the
// scale stays. A camera's node stands at the body's position plus its
// offset, while the entity keeps the body's position.
TEST_F(EntityEnginesTest, AFallingBodyMovesItsEntityNodeAndSounds) {
  CAgent agent;
  CCamera camera;
  camera.SetOffset(CVector3f(0, 2, 0));
  for (CEntity* entity : {static_cast<CEntity*>(&agent), static_cast<CEntity*>(&camera)}) {
    SCOPED_TRACE(entity->GetTypeName());
    const float offset = entity == &camera ? 2.0f : 0.0f;
    entity->SetPosition(CVector3f(0, 10, 0));
    AddToEngines(*entity, 1.0f);
    ASSERT_NE(nullptr, entity->GetPhysicalEntity()->GetBody());
    for (int i = 0; i < 20; ++i) physics->Step(10);
    const CVector3f position = entity->GetPosition();
    EXPECT_LT(position.y, 9.9f);
    EXPECT_EQ(CVector3f(0, 10 + offset, 0).ToString(), NodePosition(*entity));
    EXPECT_EQ("0.000 10.000 0.000", SoundPosition());
    graphics->DrawFrame();
    EXPECT_EQ(CVector3f(position.x, position.y + offset, position.z).ToString(), NodePosition(*entity));
    EXPECT_EQ(position.ToString(), SoundPosition());
    EXPECT_EQ("1.000 1.000 1.000", entity->GetScale().ToString());
    RemoveFromEngines(*entity);
  }
}

// A hidden entity's node stays where it was; its sounds still move.
TEST_F(EntityEnginesTest, HiddenEntitiesMoveTheirSoundsButNotTheirNode) {
  CUnit unit;
  AddToEngines(unit, 0.0f);
  unit.SetVisible(false);
  unit.SetPosition(CVector3f(4, 5, 6));
  EXPECT_EQ("0.000 0.000 0.000", NodePosition(unit));
  EXPECT_EQ("4.000 5.000 6.000", SoundPosition());
  unit.SetVisible(true);
  unit.SetPosition(CVector3f(1, 2, 3));
  EXPECT_EQ("1.000 2.000 3.000", NodePosition(unit));
  RemoveFromEngines(unit);
}

// The node takes the id text exactly as given, and keeps its name through a
// new id; a new scale reaches the node and gives an attached entity a new
// body, and no body to one that is not attached.
TEST_F(EntityEnginesTest, IdsNameTheNodeAndScaleRebuildsTheBody) {
  CUnit unit;
  AddToEngines(unit, 1.0f);
  unit.SetId("6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
  EXPECT_EQ("6ba7b810-9dad-11d1-80b4-00c04fd430c8", unit.GetId());
  EXPECT_STREQ("6BA7B810-9DAD-11D1-80B4-00C04FD430C8", unit.GetNode()->getName());
  unit.NewId();
  EXPECT_NE("6ba7b810-9dad-11d1-80b4-00c04fd430c8", unit.GetId());
  EXPECT_STREQ("6BA7B810-9DAD-11D1-80B4-00C04FD430C8", unit.GetNode()->getName());

  unit.SetScale(CVector3f(2, 2, 2));
  ASSERT_NE(nullptr, unit.GetBody());
  EXPECT_EQ("2.000 2.000 2.000", NodeScale(unit));

  // Clearing refuses while the body is in the world.
  EXPECT_THROW(unit.Clear(), CQ47Error);
  RemoveFromEngines(unit);
  unit.SetScale(CVector3f(3, 3, 3));
  EXPECT_EQ(nullptr, unit.GetBody());
}

// Many entities leave the engines at once (clearing a kind, deleting the
// selection): each loses its node, body and sounds; the others keep theirs.
TEST_F(EntityEnginesTest, ManyLeaveTheEnginesAtOnceAndTheRestStay) {
  std::vector<CUnit> units(6);
  for (size_t i = 0; i < 5; ++i) AddToEngines(units[i], 1.0f);  // the last is never added
  irr::scene::ISceneNode* root = graphics->GetDevice()->getSceneManager()->getRootSceneNode();
  const size_t before = root->getChildren().size();
  std::vector<CEntity*> leaving = {&units[3], &units[0], &units[5], &units[2]};
  TakeEntitiesOutOfEngines(leaving);
  for (size_t i : {0, 2, 3, 5}) {
    EXPECT_EQ(nullptr, units[i].GetNode()) << i;
    EXPECT_EQ(nullptr, units[i].GetBody()) << i;
    EXPECT_EQ(nullptr, units[i].GetSonicEntity()->GetEngine()) << i;
  }
  EXPECT_EQ(before - 3, root->getChildren().size());
  for (size_t i : {1, 4}) {
    ASSERT_NE(nullptr, units[i].GetNode()) << i;
    EXPECT_EQ(root, units[i].GetNode()->getParent()) << i;
    EXPECT_NE(nullptr, units[i].GetBody()) << i;
    EXPECT_EQ(sound, units[i].GetSonicEntity()->GetEngine()) << i;
    RemoveFromEngines(units[i]);
  }
}

// The physics thread writes position and rotation while others read them:
// every reader gets a whole vector (the thread sanitizer run watches this).
TEST_F(EntityEnginesTest, ThreadedStepsAndReadersShareTheTransform) {
  CUnit unit;
  unit.SetPosition(CVector3f(0, 10, 0));
  AddToEngines(unit, 1.0f);
  std::atomic<bool> done{false};
  std::thread stepper([&] {
    for (int i = 0; i < 50; ++i) physics->Step(10);
    done = true;
  });
  float lowest = 10.0f;
  while (!done) {
    const CVector3f position = unit.GetPosition();
    EXPECT_LE(position.y, lowest + 1e-4f);
    lowest = position.y;
    EXPECT_EQ(0.0f, unit.GetScale().x - 1.0f);
  }
  stepper.join();
  EXPECT_LT(unit.GetPosition().y, 10.0f);
  RemoveFromEngines(unit);
}

// A step takes neither the graphics nor the sound lock, so a thread that
// holds them (the frame, a script in a listener) never waits for the physics
// lock held by a step that waits for them. A step that did wait would wait
// until the holder gives up, which fails the test.
TEST_F(EntityEnginesTest, StepsGoOnWhileAnotherThreadHoldsTheGraphicsAndSoundLocks) {
  CUnit unit;
  unit.SetPosition(CVector3f(0, 10, 0));
  AddToEngines(unit, 1.0f);
  std::atomic<bool> held{false}, stepped{false};
  std::thread holder([&] {
    CScopedLock graphicsLock(graphics->GetLock());
    CScopedLock soundLock(GetSoundLock());
    held = true;
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return stepped.load(); })) << "the steps waited for the locks";
  });
  EXPECT_TRUE(TestSupport::WaitUntil([&] { return held.load(); }));
  for (int i = 0; i < 20; ++i) physics->Step(10);
  EXPECT_LT(unit.GetPosition().y, 9.9f);
  stepped = true;
  holder.join();
  GetWorldManagerInstance()->ApplyBodyTransforms();
  EXPECT_EQ(unit.GetPosition().ToString(), NodePosition(unit));
  RemoveFromEngines(unit);
}

namespace {

// Publishes Run (true) on this thread until `done`, counting the
// publications begun and those ended, then ends the loop: the physics
// engine's stepping thread, started by the first publication, stops.
void PublishRunsUntil(const std::atomic<bool>& done, std::atomic<int>& started, std::atomic<int>& ended) {
  CRunEvent running;
  running.running = true;
  while (!done) {
    ++started;
    CEventPublisher<CRunEvent>::Publish(running, false);
    ++ended;
  }
  CEventPublisher<CRunEvent>::Publish(CRunEvent(), false);
}

// Calls `makeAndDrop` with a null pointer of each kind that joins the frames
// in a constructor of its own.
template <class F>
void ForEachFramedKind(F&& makeAndDrop) {
  makeAndDrop(static_cast<CUnit*>(nullptr));
  makeAndDrop(static_cast<CCamera*>(nullptr));
  makeAndDrop(static_cast<CWaypoint*>(nullptr));
  makeAndDrop(static_cast<CSky*>(nullptr));
}

}  // namespace

// Entities are made on any thread (a script thread loads a world) while a
// run loop starts and ends on another: a Run publication reaches only
// entities whose constructors have all finished, the most derived class's
// included. Each pair made waits for a whole publication before it is
// dropped, so that the publisher calls it through the class's table, which
// the thread sanitizer run sees set after the entity joined, if it did.
// Before, a unit joined the Run list from its graphical part's constructor,
// and a publication then called it with its transform lock not yet made, or
// through an interface half built (the run ended "pure virtual method
// called"); then from the managed layer's, before the kind's own.
TEST_F(EntityEnginesTest, RunEventsReachOnlyEntitiesMadeWhole) {
  std::atomic<bool> done{false};
  std::atomic<int> publications{0};
  const auto makeAndDrop = [&](auto* kind) {
    using E = std::remove_pointer_t<decltype(kind)>;
    E* entity = new E();
    E* copy = new E(*entity);
    const int seen = publications.load();
    while (publications.load() < seen + 2) std::this_thread::yield();
    entity->Withdraw();
    copy->Withdraw();
    delete entity;
    delete copy;
  };
  std::thread maker([&] {
    for (int i = 0; i < 500; ++i) ForEachFramedKind(makeAndDrop);
    done = true;
  });
  std::atomic<int> started{0};
  PublishRunsUntil(done, started, publications);
  maker.join();
}

// Entities dropped without Withdraw, as copies and records read on the stack
// are, while frames start on another thread: each leaves the Run list before
// any of its destructors runs. Before, the kinds left it only in the managed
// layer's destructor, after their own had run, and the thread sanitizer run
// reported a publication calling an entity whose table its destructor was
// changing.
TEST_F(EntityEnginesTest, RunEventsReachNoEntityBeingDestroyed) {
  std::atomic<bool> done{false};
  std::atomic<int> started{0};
  // Each pair is dropped while a publication that began after it joined is
  // under way, so that the publisher calls it as it goes.
  const auto makeAndDrop = [&](auto* kind) {
    using E = std::remove_pointer_t<decltype(kind)>;
    for (int i = 0; i < 200; ++i) {
      E entity;
      E copy(entity);
      const int seen = started.load();
      while (started.load() < seen + 1) std::this_thread::yield();
    }
  };
  std::thread maker([&] {
    ForEachFramedKind(makeAndDrop);
    done = true;
  });
  std::atomic<int> ended{0};
  PublishRunsUntil(done, started, ended);
  maker.join();
}

// The Run handler refreshes an entity's facing on the frame's thread while
// another thread turns the entity, assigns another to it and reads where it
// faces, as a script thread does with a world's entity during a run. Before,
// the facing had no lock: the thread sanitizer run reported the handler's
// refresh against the turn and the assignment.
TEST_F(EntityEnginesTest, RunEventsRefreshTheFacingWhileAnotherThreadTurnsTheEntity) {
  CUnit unit, turned;
  turned.SetRotation(CVector3f(0, 90, 0));
  std::atomic<bool> done{false};
  std::atomic<int> publications{0};
  const int turns = 200;
  std::thread turner([&] {
    for (int i = 0; i < turns; ++i) {
      const int seen = publications.load();
      unit = turned;
      unit.SetRotation(CVector3f(0, static_cast<float>(i), 0));
      unit.GetFacingDirection();
      while (publications.load() < seen + 2) std::this_thread::yield();
    }
    done = true;
  });
  std::atomic<int> started{0};
  PublishRunsUntil(done, started, publications);
  turner.join();
  CRunEvent running;
  running.running = true;
  CEventPublisher<CRunEvent>::Publish(running, false);
  const CVector3f expected = GetOrientation(CVector3f(0, static_cast<float>(turns - 1), 0));
  const CVector3f facing = unit.GetFacingDirection();
  EXPECT_FLOAT_EQ(expected.x, facing.x);
  EXPECT_FLOAT_EQ(expected.y, facing.y);
  EXPECT_FLOAT_EQ(expected.z, facing.z);
  CEventPublisher<CRunEvent>::Publish(CRunEvent(), false);
}

// The physics thread steps while frames hand the moved bodies to their nodes
// and sounds and another thread takes units out of the world and puts new
// ones in, under the world lock as q47world does (the thread sanitizer run
// watches this). Once the thread has stopped, one more frame leaves every
// node where its entity is.
TEST_F(EntityEnginesTest, FramesFollowTheThreadsStepsWhileUnitsComeAndGo) {
  CWorldManager* world = GetWorldManagerInstance();
  const auto add = [&](float x) {
    CScopedLock lock(world->GetLock());
    CEntity* unit = nullptr;
    world->GetUnits().Create(unit);
    unit->SetPosition(CVector3f(x, 10, 0));
    AddToEngines(*unit, 1.0f);
    return unit->GetId();
  };
  std::vector<std::string> ids;
  for (int i = 0; i < 8; ++i) ids.push_back(add(2.0f * i));
  CRunEvent running;
  running.running = true;
  CEventPublisher<CRunEvent>::Publish(running, false);
  std::atomic<bool> done{false};
  std::thread churn([&] {
    for (std::string& id : ids) {
      {
        CScopedLock lock(world->GetLock());
        RemoveFromEngines(*world->GetUnits().GetUnit(id));
        world->GetUnits().Remove(id);
      }
      id = add(-3.0f);
    }
    done = true;
  });
  // Frames run until the churn is done.
  EXPECT_TRUE(TestSupport::WaitUntil([&] {
    graphics->DrawFrame();
    return done.load();
  }));
  churn.join();
  CEventPublisher<CRunEvent>::Publish(CRunEvent(), false);
  graphics->DrawFrame();
  for (const std::string& id : ids) {
    CEntity* unit = world->GetUnits().GetUnit(id);
    EXPECT_EQ(unit->GetPosition().ToString(), NodePosition(*unit));
    RemoveFromEngines(*unit);
    world->GetUnits().Remove(id);
  }
}

// A frame waits for the world lock to follow moved bodies while a thread
// holds it (a q47world call, which may itself be waiting for the step under
// way). The next step waits until that frame has had the lock: otherwise the
// holder, or whoever takes the lock next, waited for that step as well, and
// the frame with them, one step after another.
TEST_F(EntityEnginesTest, AFrameWaitingForTheWorldHasItBeforeTheNextStepBegins) {
  CWorldManager* world = GetWorldManagerInstance();
  CEntity* unit = nullptr;
  {
    CScopedLock lock(world->GetLock());
    world->GetUnits().Create(unit);
    unit->SetPosition(CVector3f(0, 10, 0));
    AddToEngines(*unit, 1.0f);
  }
  std::atomic<bool> framed{false}, stepped{false};
  std::unique_ptr<CScopedLock> call = std::make_unique<CScopedLock>(world->GetLock());
  std::thread frame([&] {
    world->ApplyBodyTransforms();
    framed = true;
  });
  const bool frameWaited = TestSupport::WaitUntil([&] { return world->GetLock().CountWaiters() == 1; });
  std::thread step([&] {
    physics->Step(10);
    stepped = true;
  });
  // The step waits behind the frame, which waits for the call.
  const bool stepWaited = TestSupport::WaitUntil([&] { return world->GetLock().CountBehind() == 1; });
  const bool steppedMeanwhile = stepped.load();
  call.reset();
  frame.join();
  step.join();
  EXPECT_TRUE(frameWaited);
  EXPECT_TRUE(stepWaited) << "the step did not wait for the frame";
  EXPECT_FALSE(steppedMeanwhile);
  EXPECT_TRUE(framed.load() && stepped.load());
  CScopedLock lock(world->GetLock());
  RemoveFromEngines(*unit);
  world->GetUnits().Remove(unit->GetId());
}
