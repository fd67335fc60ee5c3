// Storing over an entity that still has a scene node takes the node out of
// the scene first; otherwise it would stay there with no entity to remove it.

#include "GraphicsTestSupport.h"
#include "world/EntityKinds.h"
#include "world/WorldMap.h"

using namespace GraphicsTest;

using WorldMapNodeTest = EngineTest;

TEST_F(WorldMapNodeTest, InsertOverAnEntityWithANodeRemovesTheNode) {
  ASSERT_TRUE(InitNull());
  irr::scene::ISceneNode* root = Scene()->getRootSceneNode();
  const size_t before = root->getChildren().size();
  CWorldMap<CBillboard> billboards("Billboards");
  CEntity* stored = nullptr;
  billboards.Create(stored);
  engine->Add(stored->GetGraphicalEntity());
  ASSERT_NE(nullptr, stored->GetGraphicalEntity()->GetSceneNode());
  EXPECT_EQ(before + 1, root->getChildren().size());

  CBillboard replacement;
  replacement.SetId(stored->GetId());
  replacement.SetName("replacement");
  CEntity* replaced = nullptr;
  billboards.Insert(replacement, replaced);
  EXPECT_EQ(stored, replaced);
  EXPECT_EQ("replacement", stored->GetName());
  EXPECT_EQ(nullptr, stored->GetGraphicalEntity()->GetSceneNode());
  EXPECT_EQ(before, root->getChildren().size());
}
