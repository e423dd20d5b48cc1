/*
 * Builds asset bundles in memory or in a scratch folder and checks how assets are found, cached,
 * released and reported when they are damaged. Sample supplies a small bundle whose material
 * refers to a texture in the same bundle. Loaded bundles are kept in a list shared by the whole
 * program, so TearDown unloads whatever a test leaves behind. Asynchronous loads make progress
 * only when a test runs frames.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetTestSupport.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "engine/log/LogCapture.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"
#include "support/EngineTest.h"

using namespace engine;
using vtest::Bytes;

namespace {

// The texture is given by its file name alone, so it has to be looked up in the bundle that holds
// the material.
const char* kMaterial = R"({"shader": "Unlit/Texture", "textures": {"_MainTex": "Grass.png"}})";
const char* kTemplate = R"({"objects": [{"name": "Grass"}]})";

class AssetBundleTest : public vtest::EngineTest {
 protected:
  void TearDown() override {
    // A bundle left loaded would still be found by its name in the next test. This comes before
    // the base TearDown, while the engine is still up.
    for (const auto& bundle : AssetBundle::GetAllLoadedAssetBundles()) bundle->Unload(false);
    vtest::EngineTest::TearDown();
  }
  // Grass.png and Grass.prefab share the short name Grass on purpose, so that lookups by type have
  // something to choose from. The text begins with a UTF-8 byte order mark; its last escape ends
  // at the h, while a letter from a to f in that place would be read as part of it.
  static std::shared_ptr<AssetBundle> Sample(std::string name = "sample") {
    return AssetBundle::LoadFromMemory(vtest::BuildBundle({
                                           {"Assets/HotRes/ui/Grass.png", "texture", vtest::SmallPng()},
                                           {"Assets/HotRes/ui/Grass.prefab", "template", Bytes(kTemplate)},
                                           {"Assets/HotRes/mat/Ground.mat", "material", Bytes(kMaterial)},
                                           {"readme.txt", "text", Bytes("\xEF\xBB\xBFhello")},
                                       }),
                                       std::move(name));
  }
};

}  // namespace

TEST_F(AssetBundleTest, NamesAreFullPathsFileNamesOrShortNamesInAnyCase) {
  auto bundle = Sample();
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->GetAllAssetNames(),
            (std::vector<std::string>{"Assets/HotRes/ui/Grass.png", "Assets/HotRes/ui/Grass.prefab",
                                      "Assets/HotRes/mat/Ground.mat", "readme.txt"}));
  auto texture = bundle->LoadAsset<Texture2D>("Assets/HotRes/ui/Grass.png");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->name(), "Grass");
  // Equal pointers show that the different spellings lead to one cached object and not to a second
  // load.
  EXPECT_EQ(bundle->LoadAsset<Texture2D>("grass.PNG"), texture);
  EXPECT_EQ(bundle->LoadAsset<Texture2D>("GRASS"), texture);
  EXPECT_EQ(bundle->LoadAsset<Texture>("assets/hotres/ui/grass.png"), texture);  // a Texture2D is a Texture
  // The short name "Grass" is two entries: the type picks one.
  EXPECT_NE(bundle->LoadAsset<ObjectTemplate>("Grass"), nullptr);
  EXPECT_TRUE(bundle->Contains("ground.mat"));
  // A name with an extension must match the extension too: the short name Ground exists, but as
  // Ground.mat.
  EXPECT_FALSE(bundle->Contains("Ground.png"));
  // The byte order mark is not part of the text.
  EXPECT_EQ(bundle->LoadAsset<TextAsset>("readme")->text(), "hello");

  LogCapture log;
  // The name matches two entries, but neither is a Material. The result is null with a log line,
  // and a missing name behaves the same way below.
  EXPECT_EQ(bundle->LoadAsset<Material>("Grass"), nullptr);
  EXPECT_TRUE(log.Contains("is not a Material"));
  EXPECT_EQ(bundle->LoadAsset("missing.png"), nullptr);
  EXPECT_TRUE(log.Contains("'missing.png' is not in bundle 'sample'"));
}

TEST_F(AssetBundleTest, MaterialTexturesResolveInTheirBundle) {
  auto bundle = Sample();
  auto material = bundle->LoadAsset<Material>("Ground.mat");
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->shader(), Shader::Find("Unlit/Texture"));
  // The material holds the same object that a direct load returns, so the texture exists once
  // however it is reached.
  EXPECT_EQ(material->mainTexture(), bundle->LoadAsset<Texture2D>("Grass.png"));
  // Filtering by the base class Texture finds the one Texture2D; without a filter all four entries
  // are loaded.
  EXPECT_EQ(bundle->LoadAllAssets(Texture::StaticClass()).size(), 1u);
  EXPECT_EQ(bundle->LoadAllAssets().size(), 4u);
}

TEST_F(AssetBundleTest, UnloadKeepsHandedOutAssetsAlive) {
  auto bundle = Sample();
  auto material = bundle->LoadAsset<Material>("Ground");
  auto kept = bundle->LoadAsset<Texture2D>("Grass.png");
  // False leaves the loaded objects alone. The bundle leaves the list of loaded ones and refuses
  // further loads, while the material keeps its texture.
  bundle->Unload(false);
  EXPECT_FALSE(bundle->isLoaded());
  EXPECT_EQ(AssetBundle::FindLoaded("sample"), nullptr);
  EXPECT_TRUE(material->IsAlive());
  EXPECT_EQ(material->mainTexture(), kept);
  EXPECT_EQ(kept->width(), 2);
  LogCapture log;
  EXPECT_EQ(bundle->LoadAsset("Grass.png"), nullptr);
  EXPECT_TRUE(log.Contains("unloaded bundle"));

  // Unloading with its objects destroys them; holders still hold a valid object.
  auto second = Sample("second");
  auto texture = second->LoadAsset<Texture2D>("Grass.png");
  // True destroys the assets in the engine's sense, so IsAlive turns false. The shared pointer
  // still keeps the memory, and the four pixels of the 2 by 2 image can be read.
  second->Unload(true);
  EXPECT_FALSE(texture->IsAlive());
  EXPECT_EQ(texture->GetPixels32().size(), 4u);
}

TEST_F(AssetBundleTest, UnloadUnusedAssetsDropsOnlyWhatNobodyHolds) {
  auto bundle = Sample();
  // Weak pointers leave the bundle's cache as the owner. A shared pointer here would keep the
  // asset in use and defeat the test.
  std::weak_ptr<Texture2D> texture = bundle->LoadAsset<Texture2D>("Grass.png");
  std::weak_ptr<Material> material = bundle->LoadAsset<Material>("Ground.mat");
  auto kept = bundle->LoadAsset<ObjectTemplate>("Grass.prefab");
  // The texture is counted too, although the material also refers to it: texture, material and
  // template.
  EXPECT_EQ(bundle->cachedCount(), 3u);
  Resources::UnloadUnusedAssets();
  // The texture was held only by the material, which only the cache held: both go.
  EXPECT_TRUE(material.expired());
  EXPECT_TRUE(texture.expired());
  // Only the template is left, because kept holds it. Dropping the material frees its hold on the
  // texture, so one call has to release both.
  EXPECT_EQ(bundle->cachedCount(), 1u);
  EXPECT_EQ(bundle->LoadAsset<ObjectTemplate>("Grass.prefab"), kept);
  EXPECT_NE(bundle->LoadAsset<Texture2D>("Grass.png"), nullptr);  // loads again on demand
}

// Entries are decoded when they are asked for, so a bundle with damaged ones still loads and each
// fails by itself with its own message. A bundle loaded without a name is reported as <memory>.
TEST_F(AssetBundleTest, CorruptEntriesAndBundlesFailClearly) {
  auto bundle = AssetBundle::LoadFromMemory(vtest::BuildBundle({
      {"bad.png", "texture", Bytes("not an image")},
      {"bad.mat", "material", Bytes("{\"shader\": ")},
      {"typo.mat", "material", Bytes(R"({"shader": "Unlit/Texture", "floats": {"_A": "x"}})")},
      {"odd.thing", "nosuchtype", Bytes("x")},
      {"noshader.mat", "material", Bytes(R"({"shader": "Custom/Missing"})")},
  }));
  ASSERT_NE(bundle, nullptr);
  LogCapture log;
  EXPECT_EQ(bundle->LoadAsset("bad.png"), nullptr);
  EXPECT_TRUE(log.Contains("Failed to load asset 'bad.png' from bundle '<memory>': not a PNG image"));
  EXPECT_EQ(bundle->LoadAsset("bad.mat"), nullptr);
  EXPECT_TRUE(log.Contains("'bad.mat' from bundle '<memory>': not valid JSON"));
  EXPECT_EQ(bundle->LoadAsset("typo.mat"), nullptr);
  EXPECT_TRUE(log.Contains("float '_A' is not a number"));
  EXPECT_EQ(bundle->LoadAsset("odd.thing"), nullptr);
  EXPECT_TRUE(log.Contains("no loader for type 'nosuchtype'"));
  // A missing shader is a warning: the material loads with the error shader.
  auto material = bundle->LoadAsset<Material>("noshader.mat");
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->shader(), Shader::ErrorShader());

  std::vector<uint8_t> broken = vtest::BuildBundle({{"a.txt", "text", Bytes("abc")}});
  // Cutting off two bytes damages the bundle itself, so the load fails as a whole and not at the
  // first asset.
  broken.resize(broken.size() - 2);
  EXPECT_EQ(AssetBundle::LoadFromMemory(broken, "broken"), nullptr);
  EXPECT_TRUE(log.Contains("Failed to load AssetBundle 'broken' from memory"));
}

TEST_F(AssetBundleTest, FilesLoadOnceByNameAndAsynchronouslyInTheNextFrame) {
  vtest::TempDir dir;
  const std::vector<uint8_t> bytes = vtest::BuildBundle({{"a.txt", "text", Bytes("abc")}});
  {
    std::FILE* f = std::fopen((dir / "Login").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Closing flushes the buffered bytes, so the file is complete before the bundle is loaded from
    // it.
    std::fclose(f);
  }
  auto bundle = AssetBundle::LoadFromFile(dir / "Login");
  ASSERT_NE(bundle, nullptr);
  // The bundle takes its name from the file, and the lookup ignores case.
  EXPECT_EQ(AssetBundle::FindLoaded("login"), bundle);
  LogCapture log;
  EXPECT_EQ(AssetBundle::LoadFromFile(dir / "Login"), nullptr);
  EXPECT_TRUE(log.Contains("already loaded"));
  // Needed for the next step: while the bundle is loaded, a second load of the same file is
  // refused.
  bundle->Unload(false);

  auto request = AssetBundle::LoadFromFileAsync(dir / "Login");
  // Nothing is finished at the call, even for a small file; the result is there after one frame.
  EXPECT_FALSE(request->finished);
  Frames(1);
  ASSERT_TRUE(request->isDone());
  ASSERT_NE(request->assetBundle(), nullptr);
  EXPECT_EQ(request->assetBundle()->LoadAsset<TextAsset>("a")->text(), "abc");

  auto missing = AssetBundle::LoadFromFileAsync(dir / "nothing");
  Frames(1);
  // A missing file also finishes in the next frame, with failed() set and no bundle, so waiting
  // code is not left hanging.
  EXPECT_TRUE(missing->finished);
  EXPECT_TRUE(missing->failed());
  EXPECT_EQ(missing->assetBundle(), nullptr);
}

TEST_F(AssetBundleTest, RoutinesAwaitTheAsyncLoad) {
  vtest::TempDir dir;
  const std::vector<uint8_t> bytes = vtest::BuildBundle({{"a.txt", "text", Bytes("abc")}});
  std::FILE* f = std::fopen((dir / "b").c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);

  struct Host : Behaviour {};
  Host* host = GameObject::Create("host")->AddComponent<Host>();
  std::string text;
  // The routine reads its captures through this lambda object, not from its own frame. The lambda
  // therefore has to stay a named local that outlives the routine; a temporary called in place
  // would leave dangling references.
  auto load = [&]() -> Routine {
    auto request = AssetBundle::LoadFromFileAsync(dir / "b");
    co_await request;
    text = std::string(request->assetBundle()->LoadAsset<TextAsset>("a.txt")->text());
  };
  host->StartCoroutine(load());
  // The routine is waiting for the load, and no frame has run yet.
  EXPECT_TRUE(text.empty());
  // One frame completes a load, as the test before shows; the second leaves room for the routine
  // to resume and store the text.
  Frames(2);
  EXPECT_EQ(text, "abc");
}
