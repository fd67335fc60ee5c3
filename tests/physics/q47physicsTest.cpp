// q47physics driven through a script state: answers without a world or for
// unknown ids, the init count, and the forEach walks with callbacks that
// change what is walked.

#include <gtest/gtest.h>

#include <string>

#include "host/Q47Error.h"
#include "host/script/ScriptManager.h"
#include "host/ScriptOutputTestSupport.h"
#include "PhysicsTestSupport.h"
#include "world/LooseEntityList.h"

namespace {

class q47physicsTest : public ::testing::Test {
 protected:
  void TearDown() override { GetPhysicsEngineInstance()->Destroy(); }
  std::string Run(const std::string& code) { return RunCollectingPuts(manager, code); }
  CScriptManager manager;
};

}  // namespace

TEST_F(q47physicsTest, WithoutAWorldEveryFunctionAnswersEmptyHanded) {
  GetPhysicsEngineInstance()->Destroy();
  const std::string out = Run(
      "put(q47physics:isInitialised(), q47physics:getNumberOfTypes(), q47physics:typeExists('default'))\n"
      "put(q47physics:rayCast('0 1 0', '0 -1 0'), q47physics:getNumberOfSimulatingEntitites())\n"
      "q47physics:update(10) q47physics:setDebug(true) q47physics:setDebug(false)\n"
      "put(q47physics:getEntitySpeed('nobody'), q47physics:getEntityTorque('nobody'), q47physics:isEntityCollidable('nobody'))\n"
      "put(q47physics:saveGeometryCache('nobody', '.'), q47physics:getEntityCollisionType('nobody'))\n"
      "put(q47physics:createJointUpVector('j', 'nobody', '0 1 0'), q47physics:jointExists('j'))\n"
      "put(pcall(q47physics.getEntityMass, q47physics, 5))\n"
      "put(pcall(q47physics.init, q47physics, 0, 0, 0.6, 0.5, 0, 0, 1000, false, 60, 0))\n");
  EXPECT_EQ(out,
            "false 0 false |nil 0 |0 0.000 0.000 0.000 false |false 0 |false false |"
            "false bad argument #2 to `?' (bad argument) |false bad argument #12 to `?' (bad argument) |");
}

TEST_F(q47physicsTest, InitCountsPerModuleObjectAndADestroyTooManyChangesNothing) {
  CScriptManager other;
  const std::string init = "q47physics:init(0, 0, 0.6, 0.5, 0, 0, 1000, false, 60, 0, true)";
  EXPECT_EQ(Run("q47physics:destroy() put(" + init + ", " + init + ")"), "true true |");
  // The other state's own count is 0: its init makes a new world, its
  // destroy takes the world down although this state still counts 1.
  const std::string otherInit = "ok = " + init;
  ASSERT_TRUE(other.RunScriptBuffer(otherInit.data(), otherInit.size(), "=other"));
  EXPECT_EQ(Run("put(q47physics:isInitialised())"), "true |");
  const std::string destroy = "q47physics:destroy()";
  ASSERT_TRUE(other.RunScriptBuffer(destroy.data(), destroy.size(), "=other"));
  EXPECT_EQ(Run("put(q47physics:isInitialised()) q47physics:destroy() q47physics:destroy() put(" + init + ")"),
            "false |true |");
}

TEST_F(q47physicsTest, ForEachWalksInOrderAndSkipsWhatTheCallbackRemoved) {
  CPhysicsEngine* engine = GetPhysicsEngineInstance();
  ASSERT_TRUE(engine->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, 100, 0, false));
  CTestEntity a("a"), b("b");
  a.SetMass(1);
  b.SetMass(1);
  b.Place(CVector3f(2, 0, 0));
  engine->CreateBody(&a);
  engine->CreateBody(&b);
  for (const char* id : {"b", "a", "c"}) engine->CreateJointHinge(id, CVector3f(1, 0, 0), CVector3f(0, 0, 1), &a, &b);
  const std::string out = Run(
      "function Visit(id) put(id) if id == 'a' then q47physics:destroyJoint('b') end end\n"
      "q47physics:forEachJoint('Visit')\n"
      "put(q47physics:getNumberOfJoints(), q47physics:getJointType('a'), q47physics:getJointChildId('a'),\n"
      "    q47physics:getJointParentId('a'), q47physics:getJointMaxDof('c'))\n"
      "q47physics:createType('stone', 1, 1, 0) q47physics:createType('ice', 0.1, 0.1, 0)\n"
      "function Type(name) put(name) q47physics:deleteType('stone') end\n"
      "q47physics:forEachPhysicsType('Type')\n"
      "put(q47physics:setJointMotor('a', 1, 2), q47physics:isJointMotorised('a'), q47physics:getJointMotorisedDamping('a'))\n");
  EXPECT_EQ(out, "a |c |2 0 a b 6 |default |ice |true true 2 |");
  // An unknown joint id is the engine's error, which the script call layer reports.
  const std::string missing = "q47physics:getJointType('missing')";
  try {
    manager.RunScriptBuffer(missing.data(), missing.size(), "=test");
    ADD_FAILURE() << "no error";
  } catch (const CQ47Error& error) {
    EXPECT_NE(std::string(error.what()).find("[CPhysicsEngine::GetJoint] Joint id not found:missing"), std::string::npos);
  }
}

namespace {

// Entities the script reaches by id, in the world's collection for one test.
class q47physicsWorldTest : public q47physicsTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GetPhysicsEngineInstance()->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, 100, 0, false));
    GetPhysicsEngineInstance()->SetBounds(CVector3f(-100, -100, -100), CVector3f(100, 100, 100));
    for (CTestEntity* e : {&box, &ball, &floor}) GetLooseEntityList()->Insert(e);
    floor.Place(CVector3f(0, -0.5f, 0));
    floor.SetMass(1000);
    box.Place(CVector3f(0, 3, 0));
    box.SetMass(2);
    GetPhysicsEngineInstance()->CreateBody(&floor);
    GetPhysicsEngineInstance()->CreateBody(&box);
  }
  void TearDown() override {
    for (CTestEntity* e : {&box, &ball, &floor}) GetLooseEntityList()->Erase(e->GetId());
    q47physicsTest::TearDown();
  }
  CTestEntity box{"box"}, ball{"ball"}, floor{"floor", CEntityType::Terrain, CVector3f(20, 1, 20)};
};

}  // namespace

TEST_F(q47physicsWorldTest, EntityFunctionsReachThePhysicsPartById) {
  const std::string out = Run(
      "put(q47physics:isEntityInitialised('box'), q47physics:isEntityInitialised('ball'), q47physics:getEntityMass('box'))\n"
      "q47physics:setEntityConstantForce('box', '0 0 0')\n"
      "q47physics:addEntityConstantForce('box', '1 2 3') q47physics:addEntityConstantForce('box', '1 2 3')\n"
      "put(q47physics:getEntityConstantForce('box'), q47physics:getEntityType('box'))\n"
      "q47physics:setEntityConstantForce('box', '0 0 0')\n"
      "q47physics:setEntityImpulseForce('box', '0 100 0') q47physics:update(10)\n"
      "put(q47physics:getEntityImpulseForce('box'), q47physics:getEntityVelocity('box'))\n"
      "put(q47physics:getEntitySpeedInDirection('box', '0 2 0'), q47physics:getNumberOfSimulatingEntitites())\n"
      "q47physics:monitorEntityCollisions('box', true) q47physics:stopEntityMotion('box')\n"
      "for i = 1, 100 do q47physics:update(10) end\n"
      "put(q47physics:isColliding('box', 'floor'), q47physics:isColliding('box', 'FLOOR'), q47physics:isColliding('box', 'box'))\n"
      "function Touch(a, b) put('touch', a, b) end q47physics:forEachCollision('box', 'Touch')\n"
      "put(q47physics:getCollisionData('box', 'floor', 0), type(q47physics:getCollisionData('box', 'floor', 4)))\n"
      "local hit = q47physics:rayCast('0 10 0', '0 -10 0')\n"
      "put(hit.entity, hit.normal, q47physics:rayCastFilter('0 10 0', '0 -10 0', 16))\n");
  EXPECT_EQ(out,
            "true false 2 |2.000 4.000 6.000  |0.000 0.000 0.000 0.000 0.402 0.000 |0.80400007963181 1 |"
            "true false false |touch box floor |nil table |box 0.000 1.000 0.000 nil |");
}

TEST_F(q47physicsWorldTest, CollisionDataTableCountsFromZero) {
  box.Place(CVector3f(0, 0.45f, 0));
  GetPhysicsEngineInstance()->CreateBody(&box);
  const std::string out = Run(
      "local data = q47physics:getCollisionData('box', 'floor', 4)\n"
      "local n = 0 for k, v in pairs(data) do n = n + 1 end\n"
      "put(n <= 4, data[0] ~= nil, data[n] == nil, string.find(data[0].normal, ' 1.000 ') ~= nil,\n"
      "    string.format('%.2f', data[0].penetration))\n");
  // Normals point from the second body (the floor) towards the first.
  EXPECT_EQ(out, "true true true true 0.05 |");
}

TEST_F(q47physicsWorldTest, JointFunctionsCreateReadAndRefuse) {
  ball.Place(CVector3f(5, 0, 0));
  ball.SetMass(1);
  GetPhysicsEngineInstance()->CreateBody(&ball);
  const std::string out = Run(
      "put(q47physics:createJointHinge('h', '', 'ball', '5 1 0', '0 0 1'), q47physics:getJointParentId('h'),\n"
      "    q47physics:getJointChildId('h'))\n"
      "put(q47physics:createJointHinge('h', '', 'nobody', '0 0 0', '0 0 1'), q47physics:getJointType('h'))\n"
      "put(q47physics:createJointHingeLimited('h', 'box', 'ball', '0 0 0', '0 0 1', -45, 30), q47physics:isJointLimited('h'),\n"
      "    string.format('%.2f %.2f', q47physics:getJointLimitMin('h'), q47physics:getJointLimitMax('h')))\n"
      "put(q47physics:createJointPulley('p', 'box', 'ball', '1 0 0', '0 1 0', 2), q47physics:getJointParentPinDirection('p'),\n"
      "    q47physics:getJointChildPinDirection('p'), q47physics:getJointGearRatio('p'), q47physics:getNumberOfJoints())\n"
      "put(q47physics:createJointSlider('s', 'box', 'ball', '0 0 0', '1 0 0'), q47physics:setJointMotor('s', 1, 1),\n"
      "    q47physics:isJointMotorised('s'), q47physics:getJointForce('h', 5))\n");
  EXPECT_EQ(out,
            "true nil ball |false 0 |true true -45.00 30.00 |true 1.000 0.000 0.000 0.000 1.000 0.000 2 2 |"
            "true false false 0 |");
  for (const char* code : {"q47physics:getJointForce('h', 6)", "q47physics:getJointForce('h', -1)",
                           "q47physics:createJointHingeLimited('h', 'box', 'ball', '0 0 0', '0 0 1', 10, 30)"}) {
    const std::string text = code;
    try {
      manager.RunScriptBuffer(text.data(), text.size(), "=test");
      ADD_FAILURE() << code;
    } catch (const CQ47Error& error) {
      EXPECT_TRUE(std::string(error.what()).find("Invalid") != std::string::npos) << error.what();
    }
  }
  EXPECT_FALSE(GetPhysicsEngineInstance()->JointExists("h"));  // replaced, then refused
}
