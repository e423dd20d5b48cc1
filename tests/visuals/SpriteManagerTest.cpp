/*
 * Follows batches through their life in the sprite manager: made on request for a texture, shader
 * and queue offset, shared by sprites that agree on all three, and replaced once destroyed. A
 * material group holds the base material and a list of batches indexed by queue offset. Destroying
 * batches, as a scene load does, leaves the group behind until ReleaseDestroyedGroups or the next
 * request clears it out. The tests hold shared pointers to materials so they can still ask whether
 * those are alive afterwards.
 */
#include "visuals/SpriteManager.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Shader.h"
#include "resources/BundleManager.h"
#include "visuals/MySprite.h"
#include "visuals/MySpriteFixture.h"
#include "visuals/SequentialSprite.h"
#include "visuals/SequentialSpriteGroup.h"

namespace {

class SpriteManagerTest : public vtest::MySpriteFixture {
 protected:
  SpriteManager& sm() { return *SpriteManager::Instance(); }
};

TEST_F(SpriteManagerTest, OneBatchPerQueueOffsetOfATextureAndShader) {
  auto a = AddSprite("a", "atlas.png", 4, 4, 0, 0, 0, 0);
  auto b = AddSprite("b", "atlas.png", 8, 8, 0, 0, 0, 0);
  RectsGroup* g0 = sm().GetRectsGroup(a, "Unlit/Texture", 0);
  // Two images cut from the same atlas file share its texture, so they land in the same batch.
  EXPECT_EQ(sm().GetRectsGroup(b, "Unlit/Texture", 0), g0);
  RectsGroup* g2 = sm().GetRectsGroup(b, "Unlit/Texture", 2);
  ASSERT_NE(g2, g0);
  ASSERT_EQ(sm().MaterialGroups().size(), 1u);
  const SpriteManager::MaterialGroup& mg = *sm().MaterialGroups().begin()->second;
  // Asking for offset 2 stretches the list to three slots, and slot 1 stays empty because nobody
  // asked for it.
  EXPECT_EQ(mg.groups().Count(), 3);
  EXPECT_TRUE(mg.groups().Get(1).IsNull());
  EXPECT_EQ(g2->Material()->renderQueue(), mg.material()->renderQueue() + 2);
  EXPECT_EQ(g0->Material()->renderQueue(), mg.material()->renderQueue());
  // The render queue belongs to the material, so a batch at another offset needs a material of its
  // own; the texture is carried over from the base.
  EXPECT_TRUE(g2->OwnsMaterial());
  EXPECT_NE(g2->Material(), mg.material());
  EXPECT_EQ(g2->Material()->mainTexture(), mg.material()->mainTexture());
  EXPECT_EQ(g2->gameObject()->name(), "batch_" + g2->Material()->name());
  EXPECT_EQ(sm().GetMaterial(a, "Unlit/Texture", 2), g2->Material());

  // Another shader on the same texture is another material group.
  sm().GetRectsGroup(a, "Custom/SpriteTransparent", 0);
  EXPECT_EQ(sm().MaterialGroups().size(), 2u);
}

// Texture ids only grow; once they pass 1024 a texture and shader pair must still get its own group.
TEST_F(SpriteManagerTest, EveryTextureAndShaderPairHasItsOwnGroupWhateverTheIds) {
  auto a = AddImage("ka.png", 4, 4);
  auto b = AddImage("kb.png", 4, 4);
  const int shaderId = BundleManager::Instance().shaderCache().GetShaderId("Unlit/Texture");
  // Where textureId + 1024 x shader id would be the same number for both.
  b->textureId = a->textureId + 1024 * (shaderId + 1);
  EXPECT_NE(SpriteManager::GetMaterialKey(*a, "Unlit/Texture"), SpriteManager::GetMaterialKey(*b, "No/Such/Shader"));
  EXPECT_EQ(SpriteManager::GetMaterialKey(*a, "Unlit/Texture"), SpriteManager::GetMaterialKey(*a, "Unlit/Texture"));

  MySprite* first = sm().CreateSprite();
  first->SetRes("ka.png");
  first->SetSize(1, 1);
  MySprite* second = sm().CreateSprite();
  second->SetShaderName("No/Such/Shader");
  second->SetRes("kb.png");
  second->SetSize(1, 1);
  // The sprites join their batches during the frame, so the item counts below need it.
  Frames(1);
  EXPECT_EQ(sm().MaterialGroups().size(), 2u);
  RectsGroup* g = sm().GetRectsGroup(b, "No/Such/Shader", 0);
  ASSERT_NE(g, nullptr);
  RectsGroup* other = sm().GetRectsGroup(a, "Unlit/Texture", 0);
  EXPECT_NE(g, other);
  EXPECT_EQ(g->Items().size(), 1u);
  EXPECT_EQ(other->Items().size(), 1u);
}

TEST_F(SpriteManagerTest, ReleaseForgetsGroupsWhoseBatchesAreGone) {
  auto a = AddImage("r.png", 4, 4);
  RectsGroup* g = sm().GetRectsGroup(a, "Unlit/Texture", 0);
  std::shared_ptr<engine::Material> base = sm().MaterialGroups().begin()->second->material();
  std::shared_ptr<engine::Material> copy = g->Material();
  engine::Engine::Instance().DestroyAllExceptSurvivors();  // what a scene load does to the batches
  // The batch at offset 0 also has its own copy: it dies with the batch while the base lives on in
  // the material group.
  EXPECT_FALSE(copy->IsAlive());
  EXPECT_TRUE(base->IsAlive());
  sm().ReleaseDestroyedGroups();
  EXPECT_FALSE(base->IsAlive());
  EXPECT_TRUE(sm().MaterialGroups().empty());
  RectsGroup* again = sm().GetRectsGroup(a, "Unlit/Texture", 0);
  ASSERT_NE(again, nullptr);
  // The old base is still held here, so its address cannot be reused and different pointers really
  // mean a new material.
  EXPECT_NE(sm().MaterialGroups().begin()->second->material(), base);
}

TEST_F(SpriteManagerTest, DestroyedBatchBesideALiveOneIsRemade) {
  auto a = AddImage("d.png", 4, 4);
  RectsGroup* g0 = sm().GetRectsGroup(a, "Unlit/Texture", 0);
  RectsGroup* g1 = sm().GetRectsGroup(a, "Unlit/Texture", 1);
  std::shared_ptr<engine::Material> base = sm().MaterialGroups().begin()->second->material();
  g1->Destroy();
  // The destroyed batch is gone once a frame has run, so the release that follows can find it
  // missing.
  Frames(1);
  sm().ReleaseDestroyedGroups();
  // One live batch is enough to keep the group and its base material, and only the missing slot is
  // filled again.
  ASSERT_EQ(sm().MaterialGroups().size(), 1u);
  RectsGroup* remade = sm().GetRectsGroup(a, "Unlit/Texture", 1);
  // Compared through Ref, because a bare pointer says nothing about whether the object behind it
  // still lives.
  EXPECT_NE(engine::Ref<RectsGroup>(remade), engine::Ref<RectsGroup>());
  EXPECT_EQ(sm().MaterialGroups().begin()->second->material(), base);
  EXPECT_EQ(sm().GetRectsGroup(a, "Unlit/Texture", 0), g0);

  // All batches gone without a release: the next request replaces the group at once.
  g0->Destroy();
  remade->Destroy();
  Frames(1);
  sm().GetRectsGroup(a, "Unlit/Texture", 0);
  // The request found no live batch in the group, so it threw the group away, base material
  // included, and built another under the same key.
  EXPECT_FALSE(base->IsAlive());
  EXPECT_EQ(sm().MaterialGroups().size(), 1u);
}

TEST_F(SpriteManagerTest, FactoryMakesNamedObjects) {
  SequentialSprite* seq = sm().CreateSequentialSprite();
  EXPECT_EQ(seq->gameObject()->name(), "Seq");
  SequentialSpriteGroup* group = sm().CreateSequentialSpriteGroup();
  ASSERT_NE(group->Sprite(), nullptr);
  // The group and its sprite are two components on one object, so destroying that object takes
  // both.
  EXPECT_EQ(group->Sprite()->gameObject(), group->gameObject());

  auto mine = std::make_shared<SpriteManager>();
  SpriteManager::SetInstance(mine);
  EXPECT_EQ(SpriteManager::Instance(), mine);
}

TEST_F(SpriteManagerTest, SpriteAsksAgainAfterItsBatchWentAway) {
  AddImage("s.png", 4, 4);
  MySprite* s = sm().CreateSprite();
  // Without this the sprite would be destroyed together with its batch, and nothing would be left
  // to ask for a new one.
  s->gameObject()->SetSurvivesSceneLoad(true);
  s->SetRes("s.png");
  s->SetSize(1.0f, 1.0f);
  Frames(1);
  engine::Engine::Instance().DestroyAllExceptSurvivors();
  sm().ReleaseDestroyedGroups();
  s->SetQueueOffset(1);  // a material refresh takes a new batch
  Frames(1);
  ASSERT_EQ(sm().MaterialGroups().size(), 1u);
  // The slot index is the queue offset set above, so the new batch sits at 1 and not at 0.
  RectsGroup* g = sm().MaterialGroups().begin()->second->groups().Get(1).get();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Items().size(), 1u);
}

// A sprite kept across a scene load that took its batch rejoins a batch by itself, with nothing changed.
TEST_F(SpriteManagerTest, ASurvivingSpriteRejoinsABatchAfterTheSceneLoad) {
  AddImage("p.png", 4, 4);
  MySprite* s = sm().CreateSprite();
  s->gameObject()->SetSurvivesSceneLoad(true);
  s->SetRes("p.png");
  s->SetSize(2.0f, 2.0f);
  s->transform()->SetPosition({5, 0, 0});
  Frames(1);
  engine::Engine::Instance().DestroyAllExceptSurvivors();
  sm().ReleaseDestroyedGroups();
  // No property of the sprite is touched between the load and this frame, so the sprite has to
  // notice the lost batch itself.
  Frames(1);
  ASSERT_EQ(sm().MaterialGroups().size(), 1u);
  RectsGroup* g = sm().MaterialGroups().begin()->second->groups().Get(0).get();
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->Items().size(), 1u);
  ASSERT_GE(g->Vertices().size(), 4u);
  // Centre 5 and width 2 put the edges at 5 - 1 = 4 and 5 + 1 = 6; vertices 0 and 3 lie on
  // opposite sides.
  EXPECT_FLOAT_EQ(g->Vertices()[0].x, 4.0f) << "the sprite's own vertices, not a blank item";
  EXPECT_FLOAT_EQ(g->Vertices()[3].x, 6.0f);
}

}  // namespace
