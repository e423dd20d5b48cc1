/*
 * Feeds a ShadersCache with bundles built in memory and checks what a lookup by name returns: a
 * shader from the bundle, one the renderer already has, or the one named as fallback. A captured
 * log tells a plain hit, a fallback and a miss apart; messages that depend on client logging are
 * expected just when kClientLogOn is set.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetTestSupport.h"
#include "engine/log/LogCapture.h"
#include "engine/render/Shader.h"
#include "resources/ShadersCache.h"
#include "support/ClientLog.h"

using engine::LogCapture;
using Vantor::AssetsRes::ShadersCache;
using vtest::Bytes;

namespace {

// The name is pasted in unescaped, so it must hold no quotes or backslashes.
std::string ShaderJson(const std::string& name, int queue) {
  return R"({"name": ")" + name + R"(", "renderQueue": )" + std::to_string(queue) + "}";
}

class ShadersCacheTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const auto& bundle : engine::AssetBundle::GetAllLoadedAssetBundles()) bundle->Unload(false);
  }
  static std::shared_ptr<engine::AssetBundle> Bundle(const std::vector<vtest::Entry>& entries) {
    auto bundle = engine::AssetBundle::LoadFromMemory(vtest::BuildBundle(entries), "shaders");
    // An ASSERT macro can't stand here because it returns without a value, so the test goes on
    // even with a null bundle.
    EXPECT_NE(bundle, nullptr);
    return bundle;
  }
};

TEST_F(ShadersCacheTest, KeepsTheBundlesShadersByTheirOwnNames) {
  ShadersCache cache;
  auto bundle = Bundle({
      {"Assets/HotRes/shaders/a.shader", "shader", Bytes(ShaderJson("Cache/Sprite", 3000))},
      {"Assets/HotRes/shaders/b.shader", "shader", Bytes(ShaderJson("Cache/Ground", 2000))},
      {"Assets/HotRes/shaders/c.shader", "shader", Bytes(ShaderJson("Cache/Sprite", 3100))},  // same name, later
      {"Assets/HotRes/shaders/notes.txt", "text", Bytes("not a shader")},
  });
  LogCapture log;
  cache.LoadBundle(bundle);
  // Three shader entries carry two names: the 3100 of c.shader replaces the 3000 of a.shader.
  EXPECT_EQ(cache.Count(), 2u);
  ASSERT_NE(cache.Get("Cache/Sprite"), nullptr);
  EXPECT_EQ(cache.Get("Cache/Sprite")->renderQueue(), 3100);
  EXPECT_EQ(cache.Get("Cache/Ground")->name(), "Cache/Ground");
  EXPECT_EQ(log.Count(engine::LogType::Error), 0u);  // other entries are simply skipped

  // Found even after the bundle is gone: the cache holds them.
  bundle->Unload(false);
  EXPECT_NE(cache.Get("Cache/Ground"), nullptr);
  EXPECT_EQ(cache.GetShaderId("Cache/Ground"), cache.Get("Cache/Ground")->GetInstanceID());

  // Loading null still empties the cache, from 2 shaders to 0.
  cache.LoadBundle(nullptr);
  EXPECT_EQ(cache.Count(), 0u);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("No bundle of shaders!"));
}

TEST_F(ShadersCacheTest, FallsBackToTheRendererAndTheFallbackName) {
  ShadersCache cache;
  LogCapture log;
  auto diffuse = cache.Get("Mobile/Diffuse");
  ASSERT_NE(diffuse, nullptr);  // the renderer's own, not added to the cache
  EXPECT_EQ(cache.Count(), 0u);
  EXPECT_EQ(log.Count(engine::LogType::Warning), 0u);

  EXPECT_EQ(cache.Get("Cache/Missing", "Mobile/Diffuse"), diffuse);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Fallback shader from Cache/Missing to Mobile/Diffuse"));
  EXPECT_FALSE(log.Contains("No shader for Cache/Missing"));

  // Must follow the check above that this message is absent, since the log keeps collecting for
  // the whole test.
  EXPECT_EQ(cache.Get("Cache/Missing", "Cache/AlsoMissing"), nullptr);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("No shader for Cache/Missing"));
  EXPECT_EQ(cache.Get("mobile/diffuse"), nullptr);  // shader names are exact

  // -1 marks an unknown name; a shader of the renderer has an ID although the cache is empty.
  EXPECT_EQ(cache.GetShaderId("Cache/Unknown"), -1);
  EXPECT_EQ(cache.GetShaderId("Mobile/Diffuse"), diffuse->GetInstanceID());
}

}  // namespace
