/*
 * Runs Lua chunks against the sprite classes and checks the outcome from both sides, with asserts
 * in Lua and expectations in C++. The fixture supplies two images through a lookup function and
 * registers the bindings and components before the script host starts. Lua globals carry sprites
 * from one chunk to the next, with engine frames in between so that changes take effect. Separate
 * tests cover a batch built on a bundle material and the registration of component names.
 */
#include "visuals/VisualsBindings.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/lua/LuaBindings.h"
#include "resources/ImageRes.h"
#include "script_host/ScriptHostFixture.h"
#include "visuals/RectsGroup.h"
#include "visuals/SequentialSprite.h"
#include "visuals/SpriteManager.h"

namespace {

class VisualsBindingsTest : public vtest::ScriptHostTest {
 protected:
  void SetUp() override {
    vtest::ScriptHostTest::SetUp();
    // Drops any manager left by an earlier test, so its batches and materials cannot leak into
    // this one.
    SpriteManager::SetInstance(nullptr);
    images_["a.png"] = std::make_shared<ImageRes>("a.png", 40, 20, false, false);
    images_["b.png"] = std::make_shared<ImageRes>("b.png", 40, 20, true, false);
    // The lookup captures this fixture, so TearDown has to clear it before the image map goes
    // away.
    ImageRes::SetLookup([this](std::string_view name) -> std::shared_ptr<ImageRes> {
      auto it = images_.find(std::string(name));
      return it != images_.end() ? it->second : nullptr;
    });
    RegisterVisualsBindings();
    RegisterVisualsComponents();
    // Comes last, so the bindings are already registered when the host starts.
    StartHost();
  }
  void TearDown() override {
    // The registration outlives the fixture; without the removal it would still be there for later
    // tests.
    engine::LuaBindings::Remove(&BindVisualsClasses);
    ImageRes::SetLookup(nullptr);
    SpriteManager::SetInstance(nullptr);
    vtest::ScriptHostTest::TearDown();
  }

  std::map<std::string, std::shared_ptr<ImageRes>> images_;
};

TEST_F(VisualsBindingsTest, ScriptsDriveSpritesAndBatches) {
  // The image is 40 x 20. A width of 4 gives a rate of 4 / 40 = 0.1 and a height of 20 * 0.1 = 2,
  // and a 2 x 1 grid makes 2 segments.
  Run(R"lua(
    local s = SpriteManager.Instance:CreateSprite()
    s:SetGrids(2, 1)
    s:SetRes("a.png")
    s:SetWidthConstrain(4)
    s.QueueOffset = 1
    s.Angle = 0.5
    s.Color = Color.New(1, 0, 0, 1)
    Sprite = s
  )lua");
  Frames(2);
  // The bounds come out as 4 x 2 although the sprite has an angle, so they describe it before
  // rotation. A shader name set to nil reads back as nil until a later frame puts the default in
  // its place.
  Run(R"lua(
    local s = Sprite
    assert(s.Segments == 2)
    assert(s.Width == 4 and s.Height == 2 and math.abs(s.PixelRateX - 0.1) < 1e-6)
    assert(s.QueueOffset == 1 and s.ShaderName == "Unlit/Texture")
    assert(s.Color.r == 1 and s.Color.g == 0)
    local b = s:GetBounds()
    assert(math.abs(b.size.x - 4) < 1e-5 and math.abs(b.size.y - 2) < 1e-5, tostring(b.size.x))
    s.ShaderName = nil
    assert(s.ShaderName == nil)
    s:ChangeToMesh(false)
  )lua");
  Frames(1);
  EXPECT_TRUE(Run("return Sprite.ShaderName").AsString() == "Unlit/Texture");

  // Switching the batch off and on must not disturb HasNormal, so the two flags are changed one
  // after the other and read together.
  Run(R"lua(
    local g = RectsGroup.Create("no_material", true, false, false)
    assert(g.active and not g.HasNormal)
    g.HasNormal = true
    g.active = false
    assert(not g.active and g.HasNormal)
    g:Destroy()
    local q = RectsMesh.New("no_material")
    q:Add(0, 0, 0, 2, 2)
    assert(q.Segments == 1)
    q:Destroy()
  )lua");
}

TEST_F(VisualsBindingsTest, SequencesCallTheirLuaFinishHandler) {
  Run(R"lua(
    local g = SpriteManager.Instance:CreateSequentialSpriteGroup()
    g:Initiate({"a.png", "b.png", "a.png", "b.png"}, 2)
    local s = g.Sprite
    s:SetSize(1, 1)
    s.FrameDuration = 0.1
    s.TotalCount = 1
    Finished = 0
    s.finishHandler = function() Finished = Finished + 1 end
    s:Play()
    assert(s.IsAnimating and not s.IsStoped and not s.Loop)
    g:SetGroup(1)
    Seq = s
  )lua");
  // The chosen list has two images, so the second step ends the single pass. The other two frames
  // show that the handler is not called again.
  for (int i = 0; i < 4; ++i) Frames(1, 0.11f);
  EXPECT_EQ(Run("return Finished").AsNumber(), 1.0);
  EXPECT_TRUE(Run("return Seq.IsStoped").AsBool());

  Run(R"lua(
    local s = SpriteManager.Instance:CreateSprite()
    local f = s.gameObject:AddComponent("FakeSprite3d")
    f:Initiate(s, {"b.png", "a.png"})
    f.LowY = 0.2
    f.HighY = 0.7
    assert(math.abs(f.LowY - 0.2) < 1e-6 and math.abs(f.HighY - 0.7) < 1e-6)
    f:Clear()
  )lua");
}

// A grid set on a sprite that already shows an image under a size rule keeps the sprite's size, batched or
// with its own mesh.
TEST_F(VisualsBindingsTest, SetGridsKeepsAnImageItsSize) {
  // Covers both size rules: a width of 4 on a 40 x 20 image gives 4 x 2, while the meshed sprite
  // gets 2 x 1 outright, whatever the image's proportions.
  Run(R"lua(
    local s = SpriteManager.Instance:CreateSprite()
    s:SetRes("a.png")
    s:SetWidthConstrain(4)
    Batched = s
    local m = SpriteManager.Instance:CreateSprite()
    m:SetRes("a.png")
    m:SetSize(2, 1)
    m:ChangeToMesh(false)
    Meshed = m
  )lua");
  // Lets both sprites show their image first; setting the grid beforehand would not test a rebuild
  // of an existing one.
  Frames(1);
  Run(R"lua(
    Batched:SetGrids(2, 2)
    Meshed:SetGrids(3, 1)
  )lua");
  Frames(1);
  Run(R"lua(
    local b = Batched:GetBounds()
    assert(math.abs(b.size.x - 4) < 1e-5 and math.abs(b.size.y - 2) < 1e-5, b.size.x .. " x " .. b.size.y)
    local m = Meshed:GetBounds()
    assert(math.abs(m.size.x - 2) < 1e-5 and math.abs(m.size.y - 1) < 1e-5, m.size.x .. " x " .. m.size.y)
  )lua");
}

// Initiate again while on frame 0 shows the new list's first frame; a frame duration of 0 steps every frame.
TEST_F(VisualsBindingsTest, SequencesShowANewListAtOnceAndStepEveryFrameAtDurationZero) {
  Run(R"lua(
    local s = SpriteManager.Instance:CreateSequentialSprite()
    s.gameObject.name = "seq"
    s:SetSize(1, 1)
    s:Initiate({"a.png", "b.png"})
    s:Initiate({"b.png", "a.png"})
    local g = SpriteManager.Instance:CreateSequentialSpriteGroup()
    g.gameObject.name = "group"
    g.Sprite:SetSize(1, 1)
    g:Initiate({"a.png", "b.png"}, 1)
    g:Initiate({"b.png", "a.png"}, 1)
    Seq = s
  )lua");
  // The names given in the script are how the C++ side finds the same objects again.
  auto* seq = engine::GameObject::Find("seq")->GetComponent<SequentialSprite>();
  auto* group = engine::GameObject::Find("group")->GetComponent<SequentialSprite>();
  ASSERT_NE(seq->Res(), nullptr);
  EXPECT_EQ(seq->Res()->resName, "b.png");
  ASSERT_NE(group->Res(), nullptr);
  EXPECT_EQ(group->Res()->resName, "b.png");

  Run("Seq.FrameDuration = 0 Seq.Loop = true Seq:Play()");
  EXPECT_EQ(Run("return Seq.FrameDuration").AsNumber(), 0);
  // The steps go to 1, past the end and back to 0, which counts one pass, then to 1 again.
  Frames(3);
  EXPECT_EQ(seq->Frame(), 1) << "0, 1, 0, 1: three steps";
  EXPECT_EQ(seq->PassCount(), 1);
  // Progress is a share of the frame duration, so a duration of 0 needs its own answer instead of
  // a division.
  EXPECT_FLOAT_EQ(seq->Progress(), 0);
  Run("Seq = nil");
}

// Grid sides and group counts are capped where scripts set them; a refused value changes nothing.
TEST_F(VisualsBindingsTest, SpriteGridsAndGroupCountsAreCapped) {
  Run("S = SpriteManager.Instance:CreateSprite() S:SetGrids(2, 3)");
  // Covers values far too large, one step past either end of 1..256, and 0/0, which is NaN and
  // compares false with both bounds.
  for (const char* grids : {"50000, 50000", "2^31 - 1, 1", "1, 257", "0, 1", "0/0, 1"}) {
    const std::string error = Fail(std::string("S:SetGrids(") + grids + ")");
    EXPECT_NE(error.find("to 'MySprite:SetGrids' (number out of range: integer 1..256)"), std::string::npos)
        << grids << ": " << error;
  }
  // Still 2 * 3 from the first call, so none of the refused grids was applied in part.
  EXPECT_EQ(Run("return S.Segments").AsNumber(), 6);
  // The upper bound itself is accepted on both sides: 256 * 256 = 65536.
  EXPECT_EQ(Run("S:SetGrids(256, 256) return S.Segments").AsNumber(), 65536);
  // One image name is enough, because the count is refused for its size and not for lack of
  // images.
  const std::string error = Fail("SpriteManager.Instance:CreateSequentialSpriteGroup():Initiate({'a.png'}, 2^31 - 1)");
  EXPECT_NE(error.find("(number out of range: integer 0..4096)"), std::string::npos) << error;
}

// RectsGroup.Create takes the bundle's material as it is and leaves it alone when the batch goes.
class RectsGroupBundleTest : public vtest::ScriptHostTest {};

TEST_F(RectsGroupBundleTest, CreateUsesTheBundleMaterialWithoutOwningIt) {
  fetcher_.Put("lines", WriteScripts("lines", {{"Assets/HotRes/lines/Line.mat", "material",
                                                vtest::Bytes(R"({"shader": "Unlit/Texture", "renderQueue": 3100})")}}));
  // The bundle has to be in the fetcher before this call, and the call has to come before Create
  // looks the material up.
  UseFetcher(fetcher_);
  RectsGroup* g = RectsGroup::Create("Line.mat", true, true, true);
  ASSERT_NE(g->Material(), nullptr);
  // 3100 is the queue written in the bundle, so Create did not shift it.
  EXPECT_EQ(g->Material()->renderQueue(), 3100);
  EXPECT_EQ(g->gameObject()->name(), "batch_" + g->Material()->name());
  EXPECT_FALSE(g->OwnsMaterial());
  // Holding the pointer keeps the C++ object around after the batch is gone, so IsAlive reports
  // whether the engine destroyed the material.
  std::shared_ptr<engine::Material> material = g->Material();
  g->Destroy();
  Frames(1);
  EXPECT_TRUE(material->IsAlive());
}

TEST(VisualsComponentsTest, SpriteTypesAreRegisteredByName) {
  // Called here as well so the test passes when run alone. The fixture above makes the same call
  // for each of its tests, so repeated registration has to be harmless.
  RegisterVisualsComponents();
  for (const char* name : {"RectsGroup", "MySprite", "SequentialSprite", "SequentialSpriteGroup", "FakeSprite3d"}) {
    EXPECT_TRUE(engine::ComponentRegistry::Has(name)) << name;
  }
}

}  // namespace
