/*
 * Drives world sprites through the engine loop and checks the vertex data they end up with. A test
 * registers images in the fixture's map, asks SpriteManager for a sprite, gives it an image and a
 * size rule, then calls Frames so the sprite can join the RectsGroup for its material. Setters
 * change the sprite's own state and dirty flags at once, while new values reach the group's arrays
 * in a later frame, so a check before Frames and one after it test different things. The last test
 * moves a sprite from the shared batch to a mesh of its own.
 */
#include "visuals/MySprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/log/LogCapture.h"
#include "engine/math/Quaternion.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "visuals/BatchForSprite.h"
#include "visuals/MeshForSprite.h"
#include "visuals/MySpriteFixture.h"
#include "visuals/SpriteManager.h"

using engine::Vector2;
using engine::Vector3;
using Vantor::Sprites::BatchForSprite;
using Vantor::Sprites::MeshForSprite;

namespace {

class MySpriteTest : public vtest::MySpriteFixture {
 protected:
  // Null once the sprite draws through another strategy, as after ChangeToMesh(true), so the
  // result can be dereferenced just while the sprite is batched.
  static BatchForSprite* Batch(MySprite* s) { return dynamic_cast<BatchForSprite*>(s->RenderStrategy()); }
  static void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
  }
};

TEST_F(MySpriteTest, DrawsOnlyOnceItHasAnImageAndASizeRule) {
  AddImage("a.png", 64, 32);
  MySprite* s = SpriteManager::Instance()->CreateSprite();
  EXPECT_EQ(s->gameObject()->name(), "Sprite");
  s->SetRes("a.png");
  Frames(1);
  // An image alone gives no size, so the frame passes without the sprite joining a batch.
  EXPECT_EQ(Batch(s)->group(), nullptr);

  s->SetSize(2.0f, 1.0f);
  s->transform()->SetPosition({10.0f, 0.0f, 5.0f});
  Frames(1);
  RectsGroup* g = Batch(s)->group();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(s->ShaderName(), "Unlit/Texture");
  // The checks below index the group's arrays directly, which works because this sprite's block
  // starts at 0. Its 2 x 1 quad is centred on (10, 0, 5), so x runs from 9 to 11 and y from -0.5
  // to 0.5; corner 0 is bottom-left and corner 3 top-right.
  ASSERT_EQ(Batch(s)->StartIndex(), 0);
  ExpectNear(g->Vertices()[0], {9.0f, -0.5f, 5.0f});
  ExpectNear(g->Vertices()[3], {11.0f, 0.5f, 5.0f});
  EXPECT_EQ(g->UVs()[3], Vector2(1.0f, 1.0f));
  Frames(1);  // a batch made during a frame uploads from the next one on
  EXPECT_EQ(g->GetMesh()->GetTriangles(0), (std::vector<int32_t>{0, 2, 1, 1, 2, 3}));

  // A sprite with nothing new to show leaves its batch alone.
  const uint64_t version = g->GetMesh()->version();
  Frames(3);
  EXPECT_FALSE(g->IsDirty());
  EXPECT_EQ(g->GetMesh()->version(), version);
}

TEST_F(MySpriteTest, SizeRulesFollowTheUntrimmedImage) {
  AddImage("b.png", 40, 20);
  struct Case {
    void (*apply)(MySprite&);
    float width, height, rateX, rateY;
  };
  // One given rate or side fixes the other through the 40 x 20 image: width 4 gives rate 4 / 40 =
  // 0.1 and height 20 * 0.1 = 2. SetSize takes both sides as they are, so its rates can differ: 8
  // / 40 = 0.2 and 1 / 20 = 0.05.
  const Case cases[] = {
      {[](MySprite& s) { s.SetPixelRateX(0.5f); }, 20.0f, 10.0f, 0.5f, 0.5f},
      {[](MySprite& s) { s.SetPixelRateY(0.25f); }, 10.0f, 5.0f, 0.25f, 0.25f},
      {[](MySprite& s) { s.SetWidthConstrain(4.0f); }, 4.0f, 2.0f, 0.1f, 0.1f},
      {[](MySprite& s) { s.SetHeightConstrain(4.0f); }, 8.0f, 4.0f, 0.2f, 0.2f},
      {[](MySprite& s) { s.SetSize(8.0f, 1.0f); }, 8.0f, 1.0f, 0.2f, 0.05f},
  };
  for (const Case& c : cases) {
    MySprite* s = SpriteManager::Instance()->CreateSprite();
    s->SetRes("b.png");
    c.apply(*s);
    // No frame runs here: size, rates and local corners must be right as soon as the setter has
    // returned.
    EXPECT_FLOAT_EQ(s->Width(), c.width);
    EXPECT_FLOAT_EQ(s->Height(), c.height);
    EXPECT_FLOAT_EQ(s->PixelRateX(), c.rateX);
    EXPECT_FLOAT_EQ(s->PixelRateY(), c.rateY);
    ExpectNear(s->LocalVertices()[3], {c.width / 2, c.height / 2, 0.0f});
  }
}

TEST_F(MySpriteTest, TrimmedImageIsShiftedByItsOffsetAndFlipMirrors) {
  // 20 x 10 drawn pixels in a 24 x 12 untrimmed image: offset (2, -1).
  AddSprite("t", "atlas.png", 20, 10, 4, 0, 2, 0);
  MySprite* s = SpriteManager::Instance()->CreateSprite();
  s->SetRes("t");
  s->SetSize(2.4f, 1.2f);
  // The rate is 2.4 / 24 = 0.1, so the drawn part is 2 x 1 and the offset puts its centre at (0.2,
  // -0.1). The left edge is 0.2 - 1 = -0.8 and the bottom edge -0.1 - 0.5 = -0.6.
  ExpectNear(s->LocalVertices()[0], {-0.8f, -0.6f, 0.0f});
  ExpectNear(s->LocalVertices()[3], {1.2f, 0.4f, 0.0f});
  Frames(1);
  // Taken as a copy, since the frame after the flip writes new values into the group's array.
  const Vector2 uv0 = Batch(s)->group()->UVs()[0];

  s->FlipX(true);
  EXPECT_TRUE(s->UVDirty());
  // The flip mirrors the offset too: the centre goes to x = -0.2, which puts the edges at -1.2 and
  // 0.8.
  ExpectNear(s->LocalVertices()[0], {-1.2f, -0.6f, 0.0f});
  ExpectNear(s->LocalVertices()[3], {0.8f, 0.4f, 0.0f});
  Frames(1);
  RectsGroup* g = Batch(s)->group();
  EXPECT_EQ(g->UVs()[1], uv0);  // bottom-right now shows the old bottom-left
  EXPECT_FLOAT_EQ(g->Vertices()[0].x, -1.2f);
}

TEST_F(MySpriteTest, NewTextureMovesTheSpriteToAnotherBatchNextFrame) {
  AddSprite("s1", "atlas1.png", 8, 8, 0, 0, 0, 0);
  AddSprite("s2", "atlas1.png", 4, 4, 0, 0, 0, 0);
  AddSprite("s3", "atlas2.png", 4, 4, 0, 0, 0, 0);
  MySprite* s = SpriteManager::Instance()->CreateSprite();
  s->SetRes("s1");
  s->SetPixelRateX(1.0f);
  Frames(1);
  RectsGroup* first = Batch(s)->group();
  EXPECT_EQ(s->ShaderName(), "Custom/SpriteTransparent");
  s->SetRes("s2");
  // s1 and s2 are cut from the same atlas texture, so the material stays and the sprite keeps its
  // batch; s3 lies on another texture and needs another batch.
  EXPECT_FALSE(s->MaterialDirty());
  Frames(1);
  EXPECT_EQ(Batch(s)->group(), first);
  s->SetRes("s3");
  EXPECT_TRUE(s->MaterialDirty());
  Frames(1);
  EXPECT_NE(Batch(s)->group(), first);
  EXPECT_EQ(Batch(s)->group()->Items().size(), 1u);
  // The old group survives the loss of its last item, so the pointer can still be read here.
  EXPECT_TRUE(first->Items().empty());
}

TEST_F(MySpriteTest, GridOfTwoByTwo) {
  AddImage("g.png", 10, 10);
  MySprite* s = SpriteManager::Instance()->CreateSprite();
  s->SetGrids(2, 2);
  s->SetRes("g.png");
  s->SetSize(2.0f, 2.0f);
  Frames(1);
  EXPECT_EQ(s->Segments(), 4);
  EXPECT_EQ(s->Vertices().size(), 9u);
  RectsGroup* g = Batch(s)->group();
  // The block holds 2 * 4 + 2 = 10 vertices for four segments, one more than the 9 points of the
  // grid. The spare one belongs to no triangle.
  EXPECT_EQ(g->VertexCount(), 10);
  EXPECT_EQ(g->Triangles().size(), 24u);
  // Points run row by row, three to a row, so the first cell has corners 0, 1, 3 and 4. Point 4 is
  // the middle of the grid and point 8 its top-right corner.
  EXPECT_EQ(std::vector<int32_t>(g->Triangles().begin(), g->Triangles().begin() + 6),
            (std::vector<int32_t>{0, 3, 1, 1, 3, 4}));
  EXPECT_EQ(g->UVs()[4], Vector2(0.5f, 0.5f));
  ExpectNear(g->Vertices()[8], {1.0f, 1.0f, 0.0f});

  // A grid change takes the item out; the next frame brings it back at its new size.
  s->SetGrids(1, 1);
  EXPECT_EQ(Batch(s)->StartIndex(), -1);
  s->SetSize(2.0f, 2.0f);
  Frames(1);
  // The abandoned block of 10 is reclaimed as well, otherwise the count would be 14.
  EXPECT_EQ(g->VertexCount(), 4);
  EXPECT_EQ(g->Triangles().size(), 6u);
}

TEST_F(MySpriteTest, UnknownImageNameKeepsTheCurrentImage) {
  auto a = AddImage("a.png", 4, 4);
  MySprite* s = SpriteManager::Instance()->CreateSprite();
  s->SetRes("a.png");
  engine::LogCapture log;
  s->SetRes("missing.png");
  EXPECT_TRUE(log.Contains("ImageRes doesn't exist: missing.png"));
  EXPECT_TRUE(log.Contains("Null res!"));
  EXPECT_EQ(s->Res(), a);
}

TEST_F(MySpriteTest, ColorSetOnlyMarksRealChanges) {
  AddImage("a.png", 4, 4);
  MySprite* s = SpriteManager::Instance()->CreateSprite();
  s->SetRes("a.png");
  s->SetSize(1.0f, 1.0f);
  Frames(1);
  EXPECT_FALSE(s->ColorDirty());
  // A new sprite is already white, so this call changes nothing.
  s->SetColor(engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
  EXPECT_FALSE(s->ColorDirty());
  s->SetColor(engine::Color(1.0f, 0.0f, 0.0f, 0.5f));
  EXPECT_TRUE(s->ColorDirty());
  Frames(1);
  EXPECT_EQ(Batch(s)->group()->Colors()[2], engine::Color(1.0f, 0.0f, 0.0f, 0.5f));
}

TEST_F(MySpriteTest, BillboardRollFollowsAngle) {
  AddImage("a.png", 4, 4);
  engine::GameObject* cam = engine::GameObject::Create("cam");
  cam->transform()->SetRotation(engine::Quaternion::Euler(20.0f, 90.0f, 0.0f));
  MySprite* s = SpriteManager::Instance()->CreateSprite();
  s->SetRes("a.png");
  s->SetSize(1.0f, 1.0f);
  s->SetAngle(std::numbers::pi_v<float> / 2);
  s->SetBillboard(cam->transform());
  Frames(1);
  // Forward alone would match without any roll. The angle is in radians: a quarter turn carries
  // the sprite's up axis onto the camera's right axis.
  ExpectNear(s->transform()->forward(), cam->transform()->forward());
  ExpectNear(s->transform()->up(), cam->transform()->right());
}

TEST_F(MySpriteTest, DisableLeavesTheBatchAndEnableRejoins) {
  AddImage("a.png", 4, 4);
  MySprite* s = SpriteManager::Instance()->CreateSprite();
  s->SetRes("a.png");
  s->SetSize(1.0f, 1.0f);
  Frames(1);
  RectsGroup* g = Batch(s)->group();
  s->gameObject()->SetActive(false);
  // Disabling takes the item out at once, while rejoining after enabling waits for a frame.
  EXPECT_TRUE(g->Items().empty());
  s->gameObject()->SetActive(true);
  Frames(1);
  EXPECT_EQ(g->Items().size(), 1u);
  engine::Object::Destroy(s->gameObject());
  Frames(2);  // destroyed at the end of one frame, compacted in the next
  EXPECT_TRUE(g->Items().empty());
  EXPECT_EQ(g->VertexCount(), 0);
}

TEST_F(MySpriteTest, MovedSpriteReachesTheBatchEvenAfterGetBounds) {
  AddImage("a.png", 4, 4);
  MySprite* s = SpriteManager::Instance()->CreateSprite();
  s->SetRes("a.png");
  s->SetSize(2.0f, 2.0f);
  Frames(1);
  RectsGroup* g = Batch(s)->group();
  s->transform()->SetPosition({5.0f, 0.0f, 0.0f});
  // Reading the bounds between the move and the frame must not use up the pending change, or the
  // batch would keep the old corners.
  const engine::Bounds b = s->GetBounds();
  ExpectNear(b.center, {5.0f, 0.0f, 0.0f});
  ExpectNear(b.size(), {2.0f, 2.0f, 0.0f});
  Frames(1);
  ExpectNear(g->Vertices()[0], {4.0f, -1.0f, 0.0f});
  ExpectNear(g->GetMesh()->vertices()[3], {6.0f, 1.0f, 0.0f});
}

TEST_F(MySpriteTest, ChangeToMeshDrawsWithItsOwnMesh) {
  // 20 x 10 drawn pixels in a 24 x 12 untrimmed image of a 256 x 256 atlas.
  AddSprite("t", "atlas.png", 20, 10, 4, 0, 2, 0);
  MySprite* s = SpriteManager::Instance()->CreateSprite();
  s->SetRes("t");
  s->SetSize(2.4f, 1.2f);
  s->transform()->SetPosition({3.0f, 0.0f, 0.0f});
  Frames(1);
  RectsGroup* batch = Batch(s)->group();
  s->ChangeToMesh(true);
  s->ChangeToMesh(true);  // a mesh sprite already: nothing
  EXPECT_TRUE(batch->Items().empty());
  auto* mesh = dynamic_cast<MeshForSprite*>(s->RenderStrategy());
  ASSERT_NE(mesh, nullptr);
  // The renderer stays off until a frame has filled the mesh.
  EXPECT_FALSE(mesh->meshRenderer()->enabled());
  Frames(1);
  const engine::Mesh& m = *mesh->mesh();
  EXPECT_TRUE(mesh->meshRenderer()->enabled());
  EXPECT_EQ(mesh->meshRenderer()->sharedMaterial(), batch->Material());
  EXPECT_EQ(s->gameObject()->GetComponent<engine::MeshFilter>()->sharedMesh(), mesh->mesh());
  EXPECT_EQ(m.GetTriangles(0), (std::vector<int32_t>{0, 2, 1, 1, 2, 3}));
  // Local positions: the mesh moves with its object.
  ExpectNear(m.vertices()[0], {-0.8f, -0.6f, 0.0f});
  EXPECT_EQ(m.uv().size(), 4u);
  ASSERT_EQ(m.uv2().size(), 4u);
  // Inside the untrimmed 24 x 12 image: the drawn part starts 4 pixels in and ends 2 below the top.
  EXPECT_NEAR(m.uv2()[0].x, 4.0f / 24, 1e-6f);
  EXPECT_NEAR(m.uv2()[0].y, 0.0f, 1e-6f);
  EXPECT_NEAR(m.uv2()[3].x, 1.0f, 1e-6f);
  EXPECT_NEAR(m.uv2()[3].y, 1.0f - 2.0f / 12, 1e-6f);
  // For a mesh sprite the bounds are local: the centre is the trim offset (0.2, -0.1), without the
  // object's x of 3.
  const engine::Bounds b = s->GetBounds();
  ExpectNear(b.center, {0.2f, -0.1f, 0.0f});

  // This pointer keeps the C++ object readable, so IsAlive can be asked after the engine has
  // destroyed the mesh.
  std::shared_ptr<engine::Mesh> kept = mesh->mesh();
  engine::Object::Destroy(s->gameObject());
  Frames(1);
  EXPECT_FALSE(kept->IsAlive());
}

}  // namespace
