// The built-in asset types read from bundles: shaders, atlases, data assets, fonts, and the built-ins.
#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetTestSupport.h"
#include "engine/assets/AtlasAsset.h"
#include "engine/assets/DataAsset.h"
#include "engine/assets/Font.h"
#include "engine/assets/Resources.h"
#include "engine/log/LogCapture.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"

using namespace engine;
using vtest::Bytes;

namespace {

// Tests here load bundles and install a resolver, both of which are process-wide state, so the
// cleanup sits in TearDown, which gtest runs even when an ASSERT ends a test body early.
class AssetLoadersTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const auto& bundle : AssetBundle::GetAllLoadedAssetBundles()) bundle->Unload(false);
    // The resolver set in the last test captures a local variable by reference, so it must be gone
    // before another test could call it.
    Resources::SetAssetResolver(nullptr);
  }
};

}  // namespace

TEST_F(AssetLoadersTest, ShadersRegisterByTheirOwnNameAndMaterialsFindThem) {
  auto bundle = AssetBundle::LoadFromMemory(vtest::BuildBundle({
      {"shaders/sprite.shader", "shader",
       Bytes(R"({"name": "Custom/SpriteTransparent", "renderQueue": 3000, "properties": ["_MainTex"]})")},
      {"m.mat", "material", Bytes(R"({"shader": "Custom/SpriteTransparent", "renderQueue": 3005, "keywords": ["A"],
                 "floats": {"_Speed": 2}, "colors": {"_Color": [1, 0, 0]}, "vectors": {"_V": [1, 2]}})")},
  }));
  ASSERT_NE(bundle, nullptr);
  // The bare "sprite" finds "shaders/sprite.shader": folder and extension may be left out. The
  // shader's name still comes from its JSON, not from the path.
  auto shader = bundle->LoadAsset<Shader>("sprite");
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(shader->name(), "Custom/SpriteTransparent");
  // Loading registered the shader as a side effect, and Find returns that same object. The
  // material below refers to it by this name, so the shader is loaded first.
  EXPECT_EQ(Shader::Find("Custom/SpriteTransparent"), shader);
  auto material = bundle->LoadAsset<Material>("m");
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->name(), "m");
  EXPECT_EQ(material->shader(), shader);
  // The material's own 3005 wins over the 3000 its shader declares.
  EXPECT_EQ(material->renderQueue(), 3005);
  EXPECT_TRUE(material->IsKeywordEnabled("A"));
  EXPECT_EQ(material->GetFloat("_Speed"), 2.0f);
  // The JSON color has three numbers, so this also checks that the missing alpha comes out as in
  // Color::red.
  EXPECT_EQ(material->color(), Color::red);
  // A short vector is padded with zeros: [1, 2] becomes (1, 2, 0, 0).
  EXPECT_EQ(material->GetVector("_V"), Vector4(1, 2, 0, 0));
  EXPECT_TRUE(material->HasProperty("_MainTex"));  // declared by the shader
}

TEST_F(AssetLoadersTest, AtlasLoadsIntoTheUiAtlasWithItsTexture) {
  auto bundle = AssetBundle::LoadFromMemory(vtest::BuildBundle({
      {"EmojiAtlas.png", "texture", vtest::SmallPng()},
      {"EmojiAtlas.atlas", "atlas", Bytes(R"({"texture": "EmojiAtlas.png", "sprites": [
          {"name": "smile", "x": 0, "y": 0, "width": 32, "height": 16, "paddingLeft": 2, "borderTop": 1},
          {"name": "cry", "x": 32, "y": 0, "width": 8, "height": 8}]})")},
      {"bad.atlas", "atlas", Bytes(R"({"texture": "EmojiAtlas.png", "sprites": [{"name": "x", "width": 1.5}]})")},
  }));
  // The sprite rectangles are larger than the 2 x 2 PNG, for example 32 x 16 for "smile". The
  // atlas loads anyway, so the sizes here say nothing about the image.
  auto atlas = bundle->LoadAsset<AtlasAsset>("EmojiAtlas.atlas");
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->atlas().texture, "EmojiAtlas.png");
  ASSERT_EQ(atlas->atlas().sprites.size(), 2u);
  const UISpriteData* smile = atlas->atlas().GetSprite("smile");
  ASSERT_NE(smile, nullptr);
  EXPECT_EQ(smile->width, 32);
  EXPECT_EQ(smile->paddingLeft, 2);
  EXPECT_EQ(smile->borderTop, 1);
  // Compares objects, not pixels: the atlas and a direct load by name share one texture.
  EXPECT_EQ(atlas->texture(), bundle->LoadAsset<Texture2D>("EmojiAtlas.png"));
  LogCapture log;
  // One bad sprite fails the whole atlas. The width 1.5 is refused rather than rounded, and the
  // message gives the sprite's index and name so the entry can be found.
  EXPECT_EQ(bundle->LoadAsset("bad.atlas"), nullptr);
  EXPECT_TRUE(log.Contains("sprite 0 ('x') has a \"width\" that is not an integer"));
}

TEST_F(AssetLoadersTest, DataAssetsKeepTheirJsonAndResolveReferences) {
  auto bundle = AssetBundle::LoadFromMemory(vtest::BuildBundle({
      {"td_map_data.asset", "data",
       Bytes(R"({"_mapSizeX": 12000, "_decoName": ["tree", "rock"], "tex": {"asset": "t.png", "type": "Texture2D"}})")},
      {"t.png", "texture", vtest::SmallPng()},
      {"broken.asset", "data", Bytes("[1, 2")},
  }));
  auto data = bundle->LoadAsset<DataAsset>("td_map_data.asset");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->data()["_mapSizeX"], 12000);
  // The same JSON is read in two ways: raw through data(), and through the typed getters of
  // SavedFields, which also turn an {"asset", "type"} object into the loaded asset.
  const SavedFields fields = data->fields();
  EXPECT_EQ(fields.GetInt("_mapSizeX"), 12000);
  EXPECT_EQ(fields.GetStrings("_decoName"), (std::vector<std::string>{"tree", "rock"}));
  EXPECT_EQ(fields.GetAsset<Texture2D>("tex"), bundle->LoadAsset<Texture2D>("t"));
  LogCapture log;
  // The array is never closed, so parsing fails during the load and the caller gets null plus a
  // log line.
  EXPECT_EQ(bundle->LoadAsset("broken.asset"), nullptr);
  EXPECT_TRUE(log.Contains("not valid JSON"));
}

TEST_F(AssetLoadersTest, BuiltinsAndTheGlobalResolver) {
  auto texture = Resources::GetBuiltinResource<Texture2D>("default");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetPixel32(1, 1), Color32(255, 255, 255, 255));
  auto font = Resources::GetBuiltinResource<Font>("Arial.ttf");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->name(), "Arial");
  // Load ignores letter case and accepts a base class: asking for a Texture yields the Texture2D
  // fetched above.
  EXPECT_EQ(Resources::Load<Texture>("DEFAULT"), texture);
  EXPECT_EQ(Resources::Load<Font>("default"), nullptr);  // no font of that name
  // Capture starts after the failed Load above, so the count of 1 covers just the
  // GetBuiltinResource miss that follows.
  LogCapture log;
  EXPECT_EQ(Resources::GetBuiltinResource<Texture2D>("nothing.png"), nullptr);
  EXPECT_EQ(log.Count(LogType::Error), 1u);

  // A built-in bundle is served the same way, before the defaults.
  auto builtin = AssetBundle::LoadFromMemory(
      vtest::BuildBundle({{"Resources/default.png", "texture", vtest::MakePng(3, 1, std::vector<Color32>(3))},
                          {"Resources/Arial.ttf", "font", Bytes("font bytes")}}),
      "builtin");
  Resources::AddBuiltinBundle(builtin);
  // "font bytes" is 10 characters long, so a size of 10 shows that the data came from the bundle
  // and not from the default font. The width of 3 below does the same for the texture.
  EXPECT_EQ(Resources::GetBuiltinResource<Font>("Arial.ttf")->data().size(), 10u);
  EXPECT_EQ(Resources::Load<Texture2D>("default")->width(), 3);
  // TearDown does not do this; without it the bundle would go on replacing the defaults in later
  // tests of the same process.
  Resources::ClearBuiltinBundles();

  // A material whose texture lives elsewhere reaches it through the resolver.
  auto shared = std::make_shared<Texture2D>(1, 1);
  // The type passed in is the one the caller wants, so the check runs from Texture2D up to it: a
  // request for Texture2D or one of its bases gets the texture, another type gets null.
  Resources::SetAssetResolver([&](std::string_view name, const AssetClass& type) -> AssetPtr {
    return name == "shared.png" && Texture2D::StaticClass().IsA(type) ? shared : nullptr;
  });
  auto bundle = AssetBundle::LoadFromMemory(vtest::BuildBundle(
      {{"m.mat", "material", Bytes(R"({"shader": "Unlit/Texture", "textures": {"_MainTex": "shared.png",
                                                                              "_Mask": "nowhere.png"}})")}}));
  auto material = bundle->LoadAsset<Material>("m.mat");
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->mainTexture(), shared);
  // A missing texture does not fail the material. Its slot stays null and the problem is logged,
  // while the texture that was found is still set.
  EXPECT_EQ(material->GetTexture("_Mask"), nullptr);
  EXPECT_TRUE(log.Contains("texture 'nowhere.png' for _Mask not found"));
}
