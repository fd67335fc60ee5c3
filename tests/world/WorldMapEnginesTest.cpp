// Storing over an entity that is still in the engines takes it out of them
// first: otherwise its body would go on moving the overwritten entity.

#include <gtest/gtest.h>

#include "WorldMapTestSupport.h"
#include "physics/PhysicsTestSupport.h"
#include "world/WorldMap.h"

using WorldMapEnginesTest = PhysicsEngineTest;

TEST_F(WorldMapEnginesTest, InsertOverAnEntityWithABodyDestroysTheBody) {
  CWorldMap<CTestThing> map("Things");
  CTestThing falling("T", "falling");
  falling.SetPosition(CVector3f(0, 10, 0));
  falling.SetMass(1.0f);
  CEntity* stored = nullptr;
  map.Insert(falling, stored);
  CPhysicalEntity* physical = stored->GetPhysicalEntity();
  engine->CreateBody(physical);
  ASSERT_NE(nullptr, physical->GetBody());
  Steps(5);
  EXPECT_LT(stored->GetPosition().y, 10.0f) << "the body moves its entity";

  CEntity* replaced = nullptr;
  map.Insert(CTestThing("T", "resting"), replaced);
  EXPECT_EQ(stored, replaced);
  EXPECT_EQ(nullptr, physical->GetEngine());
  Steps(5);
  EXPECT_EQ(0.0f, stored->GetPosition().y) << "no body is left to move the new content";
  EXPECT_EQ("resting", stored->GetName());
}
