// q47physics driven through a script state: answers without a world or for
// unknown ids, the init count, and the forEach walks with callbacks that
// change what is walked.

#include <gtest/gtest.h>

#include <string>

#include "core/Q47Error.h"
#include "host/script/ScriptManager.h"
#include "host/ScriptOutputTestSupport.h"
#include "PhysicsTestSupport.h"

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

// To a script one update is one step, however many substeps it takes: an
// impulse acts over exactly the update, whatever the rate (mass 4 pushed by
// 40 gains 10 units per second of update; a unit box of inertia 2/3 turned
// by 1 gains 1.5 rad/s per second); thresholds count updates. An update of
// more than 10 s simulates 10 s; one of no time, or a time that is no count
// of milliseconds, moves nothing, takes no impulse and counts for nothing.
TEST_F(q47physicsTest, AnUpdateOfAnyLengthIsOneStepAndABadTimeMovesNothing) {
  struct Length {
    const char* text;
    double seconds;  // simulated; 0: nothing moves
  };
  CPhysicsEngine* engine = GetPhysicsEngineInstance();
  for (unsigned rate : {10u, 30u, 60u, 100u}) {
    const std::string period = std::to_string(1000 / rate);
    const Length lengths[] = {{period.c_str(), (1000 / rate) / 1000.0},
                              {"100", 0.1},
                              {"1000", 1},
                              {"1e7", 10},
                              {"4294967295", 10},
                              {"0", 0},
                              {"-1", 0},
                              {"-2147483648", 0},
                              {"4294967296", 0},
                              {"1e300", 0},
                              {"0/0", 0}};
    for (const Length& length : lengths) {
      SCOPED_TRACE("rate " + std::to_string(rate) + ", update(" + length.text + ")");
      CPhysicsEngine::SetGravity(CVector3f(0, 0, 0));
      ASSERT_TRUE(engine->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, rate, 0, false));
      engine->SetBounds(CVector3f(-1e4f, -1e4f, -1e4f), CVector3f(1e4f, 1e4f, 1e4f));
      CTestEntity pushed("pushed"), resting("resting");
      pushed.SetMass(4);
      engine->CreateBody(&pushed);
      resting.Place(CVector3f(0, 50, 0));
      resting.SetMass(1);
      engine->CreateBody(&resting);
      resting.SetThresholds(0.5f, 0.5f, 3);
      pushed.SetImpulseForce(CVector3f(40, 0, 0));
      pushed.SetImpulseTorque(CVector3f(0, 0, 1));
      const std::string update = std::string("q47physics:update(") + length.text + ")";
      Run(update);

      const bool moves = length.seconds > 0;
      float v[3], w[3];
      NewtonBodyGetVelocity(pushed.GetBody(), v);
      NewtonBodyGetOmega(pushed.GetBody(), w);
      EXPECT_NEAR(v[0], 10 * length.seconds, 1e-4 * (1 + 10 * length.seconds));
      EXPECT_NEAR(w[2], 1.5 * length.seconds, 1e-4 * (1 + 1.5 * length.seconds));
      EXPECT_EQ(pushed.GetImpulseForce().x, moves ? 0.0f : 40.0f);
      EXPECT_EQ(pushed.GetImpulseTorque().z, moves ? 0.0f : 1.0f);
      if (!moves) {
        EXPECT_EQ(pushed.GetPosition().x, 0.0f);
      }

      // Asleep after the third calm update, not before; a bad time counts
      // for nothing.
      EXPECT_TRUE(resting.IsActive());
      Run(update);
      EXPECT_TRUE(resting.IsActive());
      Run(update);
      EXPECT_EQ(resting.IsActive(), !moves);
      if (moves) {
        // Pushed gently just after waking, it is not put back to sleep by
        // the next update.
        resting.SetConstantForce(CVector3f(0.1f, 0, 0));
        Run(update);
        EXPECT_TRUE(resting.IsActive());
      }
      engine->Destroy();
    }
  }
  CPhysicsEngine::SetGravity(CVector3f(0, -9.8f, 0));
}
