/*
 * Checks how named animations map to frame ranges and how nodes play them, on an engine started by
 * InitNull. SetUp writes an MD2 model with three "stand" and four "run" frames and loads it
 * through the engine; the tests read its range table and create nodes from the same mesh. Time is
 * passed to OnAnimate by hand, so playback doesn't depend on the real clock.
 */
#include <gtest/gtest.h>

#include <irrlicht.h>

#include "GraphicsTestSupport.h"
#include "Md2Writer.h"
#include "graphics/scene/AnimatedEntityNode.h"

using namespace irr;

namespace {

// Counts the ends it is told of.
struct EndCounter : public scene::IAnimationEndCallBack {
  // Unhooks itself at the first end, so the node no longer refers to a counter that lives on the
  // test's stack.
  void OnAnimationEnd(scene::IAnimatedMeshSceneNode* node) override {
    ++ends;
    node->setAnimationEndCallback(nullptr);
  }
  int ends = 0;
};

class AnimatedEntityNodeTest : public GraphicsTest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(InitNull());
    const std::string path = GraphicsTest::ScratchPath("agent.md2");
    WriteMd2(path, {"stand1", "stand2", "stand3", "run1", "run2", "run3", "run4"});
    mesh = engine->GetMesh(path);
    ASSERT_NE(nullptr, mesh);
  }

  // Passes 16 as the id and no animation, so a test has to start one itself.
  scene::IAnimatedMeshSceneNode* NewNode() {
    return CAnimatedEntityNode::Create(Scene(), mesh, 16, core::vector3df(), core::vector3df(),
                                       core::vector3df(1, 1, 1));
  }

  scene::IAnimatedMesh* mesh = nullptr;
};

}  // namespace

TEST_F(AnimatedEntityNodeTest, TheMeshTableNamesTheFrameRangesOfItsAnimations) {
  const CAnimatedEntityNode::FrameRanges ranges = CAnimatedEntityNode::ReadFrameRanges(mesh);
  ASSERT_EQ(2u, ranges.size());
  const auto stand = ranges.at("stand");
  const auto run = ranges.at("run");
  // The ranges are checked by their order and outer bounds, not by fixed inner frame numbers. Ends
  // are inclusive, so the last range ends at the frame count minus one.
  EXPECT_EQ(0, stand.start);
  EXPECT_LT(stand.start, stand.end);
  EXPECT_LT(stand.end, run.start);
  EXPECT_EQ(static_cast<s32>(mesh->getFrameCount()) - 1, run.end);
}

TEST_F(AnimatedEntityNodeTest, AMeshOfAnotherKindPlaysItsWholeRangeUnderAnyName) {
  scene::IAnimatedMesh* plane =
      Scene()->addHillPlaneMesh("plane", core::dimension2df(1, 1), core::dimension2du(2, 2));
  ASSERT_NE(nullptr, plane);
  // A mesh without named animations and a null mesh both give an empty table instead of an error.
  EXPECT_TRUE(CAnimatedEntityNode::ReadFrameRanges(plane).empty());
  EXPECT_TRUE(CAnimatedEntityNode::ReadFrameRanges(nullptr).empty());
  scene::IAnimatedMeshSceneNode* node =
      CAnimatedEntityNode::Create(Scene(), plane, 16, core::vector3df(), core::vector3df(), core::vector3df(1, 1, 1));
  ASSERT_NE(nullptr, node);
  // Returns true although the name is in no table, because the whole range is played instead.
  EXPECT_TRUE(CAnimatedEntityNode::SetAnimation(node, "run"));
  EXPECT_EQ(0, node->getStartFrame());
  EXPECT_EQ(static_cast<s32>(plane->getFrameCount()) - 1, node->getEndFrame());
}

TEST_F(AnimatedEntityNodeTest, AgentsSharingAMeshPlayTheirOwnAnimations) {
  scene::IAnimatedMeshSceneNode* standing = NewNode();
  scene::IAnimatedMeshSceneNode* running = NewNode();
  ASSERT_NE(nullptr, standing);
  ASSERT_NE(nullptr, running);
  const auto ranges = CAnimatedEntityNode::ReadFrameRanges(mesh);

  // A new node stands on its first frame until it gets a speed.
  standing->OnAnimate(1000);
  // The second call lets a full second pass, which would move the frame if the node had a speed.
  standing->OnAnimate(2000);
  EXPECT_EQ(0.0f, standing->getFrameNr());

  engine->SetNodeAnimation(standing, "stand", true, 4);
  engine->SetNodeAnimation(running, "run", true, 4);
  // Steps through four seconds with both nodes in turn. If the range were kept in the shared mesh,
  // one node would leave its own bounds.
  for (u32 t = 2000; t < 6000; t += 100) {
    standing->OnAnimate(t);
    running->OnAnimate(t);
    EXPECT_GE(standing->getFrameNr(), ranges.at("stand").start);
    EXPECT_LE(standing->getFrameNr(), ranges.at("stand").end);
    EXPECT_GE(running->getFrameNr(), ranges.at("run").start);
    EXPECT_LE(running->getFrameNr(), ranges.at("run").end);
  }
  // An unknown name plays the whole range.
  engine->SetNodeAnimation(running, "jump", true, 4);
  EXPECT_EQ(0, running->getStartFrame());
  EXPECT_EQ(static_cast<s32>(mesh->getFrameCount()) - 1, running->getEndFrame());
}

TEST_F(AnimatedEntityNodeTest, ANonLoopingAnimationEndsOnce) {
  scene::IAnimatedMeshSceneNode* node = NewNode();
  ASSERT_NE(nullptr, node);
  EndCounter counter;
  node->OnAnimate(0);
  engine->SetNodeAnimation(node, "stand", false, 20);
  node->setAnimationEndCallback(&counter);
  // Goes on well after the end is reached, so the frame checked below shows that the node stays on
  // its last one.
  for (u32 t = 0; t < 5000; t += 50) node->OnAnimate(t);
  EXPECT_EQ(1, counter.ends);
  EXPECT_EQ(static_cast<f32>(CAnimatedEntityNode::ReadFrameRanges(mesh).at("stand").end), node->getFrameNr());
}
