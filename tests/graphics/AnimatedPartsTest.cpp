// Agents and particle systems as the graphics engine builds them: the named
// animations of agents sharing a mesh, their end events, the geometry
// queries, attachment, and particle nodes rebuilt from their record.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <limits>

#include "core/EngineClock.h"
#include "GraphicsTestSupport.h"
#include "Md2Writer.h"
#include "Md3Writer.h"
#include "GraphicalEntityTestSupport.h"
#include "graphics/scene/AnimatedEntityNode.h"
#include "graphics/particles/BoxEmitter.h"
#include "graphics/entities/GraphicalAgent.h"
#include "graphics/particles/GraphicalParticleSystem.h"

using namespace irr;
using GraphicsTest::ErrorOf;

namespace {

using Agent = CTestGraphicalEntity<CGraphicalAgent>;
using Particles = CTestGraphicalEntity<CGraphicalParticleSystem>;

// Every part a test adds is taken out again with Remove before it goes out of scope, since the
// engine is given a pointer to a local object.
class AnimatedPartsTest : public GraphicsTest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(InitNull());
    model = GraphicsTest::ScratchPath("agent.md2");
    WriteMd2(model, {"stand1", "stand2", "stand3", "run1", "run2", "run3", "run4"});
  }

  // The model name has to be set before Add, which builds the node from it. A failed assertion
  // here returns from this helper only, not from the calling test.
  void AddAgent(Agent& agent) {
    agent.SetModelName(model);
    engine->Add(&agent);
    ASSERT_NE(nullptr, agent.GetNode());
  }

  // The cast is unchecked, so it suits agents only; a particle system has a node of another type.
  scene::IAnimatedMeshSceneNode* NodeOf(CGraphicalEntity& part) {
    return static_cast<scene::IAnimatedMeshSceneNode*>(part.GetNode());
  }

  std::string model;
};

// Gives three decimals per component, so vectors can be compared as text without tiny float
// differences.
std::string Text(const CVector3f& v) { return v.ToString(); }

}  // namespace

TEST_F(AnimatedPartsTest, AgentsSharingAMeshPlayTheirOwnAnimationsAndAnEndIsReportedOnce) {
  Agent walker("a"), runner("b");
  AddAgent(walker);
  AddAgent(runner);
  // Both agents must get the same mesh object; otherwise the test would not show that their ranges
  // are kept apart.
  ASSERT_EQ(NodeOf(walker)->getMesh(), NodeOf(runner)->getMesh());
  const auto ranges = CAnimatedEntityNode::ReadFrameRanges(NodeOf(walker)->getMesh());
  std::vector<CGraphicalEntity*> ended;
  GraphicsTest::ScopedListener<CAnimationCompleteEvent> listener([&](const CAnimationCompleteEvent& event) {
    ended.push_back(event.entity);
    return true;
  });

  // Only the walker's animation can end. The runner loops, so a second entry in the list would
  // mean a wrongly reported end.
  walker.SetAnimation("stand", false, 20);
  runner.SetAnimation("run", true, 20);
  for (u32 t = 0; t < 5000; t += 40) {
    NodeOf(walker)->OnAnimate(t);
    NodeOf(runner)->OnAnimate(t);
    EXPECT_LE(NodeOf(walker)->getFrameNr(), ranges.at("stand").end);
    EXPECT_GE(NodeOf(runner)->getFrameNr(), ranges.at("run").start);
  }
  ASSERT_EQ(1u, ended.size());
  // The cast makes both sides the same pointer type, as the event carries a CGraphicalEntity.
  EXPECT_EQ(static_cast<CGraphicalEntity*>(&walker), ended[0]);
  engine->Remove(&walker);
  engine->Remove(&runner);
}

TEST_F(AnimatedPartsTest, AnEndMetWhileTheSceneIsDrawnIsPublishedWithTheLockLetGo) {
  Agent walker("a");
  AddAgent(walker);
  int ended = 0;
  bool lockHeld = false;
  GraphicsTest::ScopedListener<CAnimationCompleteEvent> listener([&](const CAnimationCompleteEvent&) {
    ++ended;
    // Once set, the flag stays set, so a later event without the lock can't hide an earlier one
    // that held it.
    lockHeld = lockHeld || engine->GetLock().IsHeldByCurrentThread();
    return true;
  });
  walker.SetAnimation("stand", false, 20);
  // Draws up to 25 frames, 200 ms apart, and stops at the first event. The clock is set before
  // each frame because DrawFrame takes no time itself.
  for (u32 t = 0; t < 5000 && ended == 0; t += 200) {
    GetEngineClock().SetTime(t);
    engine->DrawFrame();
  }
  EXPECT_EQ(1, ended);
  EXPECT_FALSE(lockHeld);
  engine->Remove(&walker);
}

TEST_F(AnimatedPartsTest, QueriesWithoutNodeOrJointLeaveTheirOutputs) {
  Agent agent("a");
  // Called before the agent has a node, so it must cope with there being nothing to animate yet.
  agent.SetAnimation("run", true, 5);
  // The outputs start with odd values, so a query that zeroes or fills them would show in the text
  // below.
  CVector3f min(7, 7, 7), max(8, 8, 8), joint(3, 3, 3);
  agent.GetBoundingBox(min, max);
  agent.GetJointPosition("hand", joint);
  EXPECT_EQ("7.000 7.000 7.000 8.000 8.000 8.000 3.000 3.000 3.000", Text(min) + " " + Text(max) + " " + Text(joint));
  AddAgent(agent);
  // Now the node exists but the model has no joint named "hand", and the output must again stay at
  // 3.
  agent.GetJointPosition("hand", joint);
  CVector3f rotation(1, 2, 3), scale(4, 5, 6);
  agent.GetJointTransformation("hand", joint, rotation, scale);
  EXPECT_EQ("3.000 3.000 3.000 1.000 2.000 3.000", Text(joint) + " " + Text(rotation));
  engine->Remove(&agent);
}

TEST_F(AnimatedPartsTest, MeshQueriesReadTheScaledMeshInAnOriginBox) {
  Agent agent("a");
  std::vector<CVector3f> points;
  CVector3f size, centre;
  // The scale is also the size expected below, since an agent without a mesh is measured as a unit
  // box.
  agent.SetScale(CVector3f(2, 4, 6));
  // Without a mesh: the box of the scale around the origin.
  EXPECT_EQ(0, agent.GetMeshVertices(points, size, centre));
  EXPECT_EQ("2.000 4.000 6.000 0.000 0.000 0.000", Text(size) + " " + Text(centre));

  AddAgent(agent);
  agent.SetScale(CVector3f(2, 1, 1));
  // Frame 0 of the model: (0,0,0), (10,0,0), (0,10,0), with the loader
  // turning the file's z-up space into y-up.
  EXPECT_EQ(3, agent.GetMeshVertices(points, size, centre));
  ASSERT_EQ(3u, points.size());
  // The corner at x = 10 is doubled by the scale to 20. The corner at y = 10 in the file lies on z
  // after the turn, so y has no extent.
  EXPECT_EQ("20.000 0.000 10.000", Text(size));
  // Emptied so that the three points counted next come from GetMeshFaces alone.
  points.clear();
  // The model has a single triangle, which passes a limit of -1 and gives three points. The limit
  // of 1e9 below leaves it out.
  EXPECT_EQ(1, agent.GetMeshFaces(points, size, centre, -1.0f, 0));
  EXPECT_EQ(3u, points.size());
  EXPECT_EQ(0, agent.GetMeshFaces(points, size, centre, 1e9f, 0));
  engine->Remove(&agent);
}

// An MD3 model builds its frames when first asked for one; the agent's box
// is its mesh's from the start, not a placeholder until it is first drawn.
TEST_F(AnimatedPartsTest, AnMd3AgentsBoxIsItsMeshsRightAfterAdding) {
  // File units are 1/64 and z is up: the loader's corners are (1, 3, 2),
  // (-10, 0, 0) and (0, -1, 20).
  const std::string md3 = GraphicsTest::ScratchPath("agent.md3");
  // With 64 units to one, {64, 128, 192} is (1, 2, 3) in the file and (1, 3, 2) once y and z are
  // swapped.
  WriteMd3(md3, {{{64, 128, 192}, {-640, 0, 0}, {0, 1280, -64}}});
  Agent agent("a");
  agent.SetPosition(CVector3f(100, 0, 0));
  agent.SetModelName(md3);
  engine->Add(&agent);
  ASSERT_NE(nullptr, agent.GetNode());
  CVector3f min, max;
  agent.GetBoundingBox(min, max);
  // The position moves only x: -10 + 100 = 90 and 1 + 100 = 101. The y range -1 to 3 and the z
  // range 0 to 20 come straight from the corners.
  EXPECT_EQ("90.000 -1.000 0.000 101.000 3.000 20.000", Text(min) + " " + Text(max));
  // Drawing makes the scene compute its boxes again, and the result must not move.
  engine->DrawFrame();
  agent.GetBoundingBox(min, max);
  EXPECT_EQ("90.000 -1.000 0.000 101.000 3.000 20.000", Text(min) + " " + Text(max));
  engine->Remove(&agent);
}

TEST_F(AnimatedPartsTest, AttachmentRefusesCyclesAndMissingJoints) {
  Agent parent("p"), child("c"), grandchild("g");
  AddAgent(parent);
  AddAgent(child);
  AddAgent(grandchild);
  // An empty joint name attaches to the node itself.
  parent.AttachToEntity(&child, "");
  EXPECT_EQ(parent.GetNode(), child.GetNode()->getParent());
  child.AttachToEntity(&grandchild, "");

  EXPECT_NE("", ErrorOf([&] { parent.AttachToEntity(&parent, ""); }));
  // The chain is already parent, child, grandchild, so this call would close it into a ring.
  EXPECT_NE("", ErrorOf([&] { grandchild.AttachToEntity(&parent, ""); }));
  EXPECT_NE(std::string::npos, ErrorOf([&] { parent.AttachToEntity(&child, "hand"); }).find("hand"));
  // Never added to the engine, so it has no node that could be attached.
  Agent loose("l");
  EXPECT_NE("", ErrorOf([&] { parent.AttachToEntity(&loose, ""); }));
  // The parent's own parent is still the root, which has none, so the refused calls have left the
  // tree as it was.
  EXPECT_EQ(nullptr, parent.GetNode()->getParent()->getParent());

  // Removing the parent leaves the children's nodes alive and in the scene.
  engine->Remove(&parent);
  ASSERT_NE(nullptr, child.GetNode());
  EXPECT_EQ(Scene()->getRootSceneNode(), child.GetNode()->getParent());
  // Moves the former child to show that its node can still be used once the parent is gone.
  child.SetPosition(CVector3f(1, 2, 3));
  engine->Remove(&child);
  engine->Remove(&grandchild);
}

TEST_F(AnimatedPartsTest, AParticleSystemNodeFollowsItsRecordAtEveryRefresh) {
  Particles particles("s");
  particles.SetScale(CVector3f(2, 0, -3));
  engine->Add(&particles);
  auto* node = static_cast<scene::IParticleSystemSceneNode*>(particles.GetNode());
  ASSERT_NE(nullptr, node);
  EXPECT_EQ(scene::ESNT_PARTICLE_SYSTEM, node->getType());
  EXPECT_EQ(CEntityType::ParticleSystem, node->getID());
  auto* emitter = static_cast<scene::IParticleBoxEmitter*>(node->getEmitter());
  ASSERT_NE(nullptr, emitter);
  // Scale 2 gives a box from -1 to 1 on x. The 0 and the -3 are both treated as 1, which gives
  // -0.5 to 0.5 on y and z.
  EXPECT_EQ(core::aabbox3df(-1, -0.5f, -0.5f, 1, 0.5f, 0.5f), emitter->getBox());
  EXPECT_EQ(1u, node->getAffectors().size());

  particles.GetEmitterParams().SetGravityTime(0);
  particles.GetEmitterParams().SetParticlesPerSecondMin(7);
  // Changing the record alone doesn't touch the node; the new values arrive with Refresh.
  EXPECT_EQ(emitter, node->getEmitter());
  particles.Refresh();
  // Fetched again because the old pointer may no longer be valid after Refresh. With a gravity
  // time of 0 the single affector is gone too.
  emitter = static_cast<scene::IParticleBoxEmitter*>(node->getEmitter());
  EXPECT_EQ(7u, emitter->getMinParticlesPerSecond());
  EXPECT_EQ(0u, node->getAffectors().size());

  engine->Remove(&particles);
  EXPECT_EQ(nullptr, particles.GetNode());
}

TEST_F(AnimatedPartsTest, HostileEmitterValuesDrawBoundedFrames) {
  Particles particles("s");
  CParticleEmitterParams& params = particles.GetEmitterParams();
  params.SetParticlesPerSecondMin(std::numeric_limits<float>::infinity());
  params.SetParticlesPerSecondMax(std::numeric_limits<float>::infinity());
  params.SetAngleVariance(1e30f);
  // The minimum lifetime lies far above the maximum of 3, so the range is upside down and must
  // still be usable.
  params.SetLifetimeMin(0xFFFFFFFFu);
  params.SetLifetimeMax(3);
  params.SetFadeoutTime(10);
  engine->Add(&particles);
  auto* node = static_cast<scene::IParticleSystemSceneNode*>(particles.GetNode());
  ASSERT_NE(nullptr, node);
  // The variance of 1e30 must be limited to a full turn before it becomes an integer.
  EXPECT_EQ(360, node->getEmitter()->getMaxAngleDegrees());
  // Ten steps of 20 ms make the emitter work with these values; the test passes if they finish.
  for (u32 t = 0; t < 200; t += 20) node->OnAnimate(t);
  engine->Remove(&particles);
}
