/*
 * Checks a water effect that renders the scene through a hidden camera into a half-size colour
 * texture and a depth texture, both published as shader globals. The first test takes one effect
 * through a frame, a disable and enable, and a hide and show of its object, so its steps depend on
 * their order. The second covers the material factory alone. Screen size, keywords and global
 * textures are static engine state shared between tests, which is why the fixture puts them back.
 */
#include "visuals/Water_DistortionAndBloom.h"

#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRecorder.h"
#include "engine/render/Screen.h"
#include "engine/render/Shader.h"
#include "support/EngineTest.h"

namespace {

class Water_DistortionAndBloomTest : public vtest::EngineTest {
 protected:
  void TearDown() override {
    EngineTest::TearDown();
    engine::Screen::SetResolution(1280, 720);
    engine::Shader::DisableKeyword("DISTORT_OFF");
    engine::Shader::DisableKeyword("_MOBILEDEPTH_ON");
    engine::Shader::SetGlobalTexture("_GrabTexture", nullptr);
    engine::Shader::SetGlobalTexture("_CameraDepthTexture", nullptr);
  }
};

TEST_F(Water_DistortionAndBloomTest, GrabsTheViewOfEachCameraThatDrawsTheWater) {
  // Odd on purpose: at scale 0.5 this gives 640.5 × 360.5, and the expected 640 × 360 shows that
  // the fraction is dropped.
  engine::Screen::SetResolution(1281, 721);
  auto* camera = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
  camera->gameObject()->SetTag("MainCamera");
  // The hidden camera is expected one below this, at depth 1.
  camera->SetDepth(2);
  auto* water = engine::GameObject::Create("Water");
  // Layer 4 is bit 4 of the culling mask, so the grab must use ~(1 << 4), or the water would
  // appear in its own texture.
  water->SetLayer(4);
  water->AddComponent<engine::MeshFilter>()->SetSharedMesh(std::make_shared<engine::Mesh>());
  water->AddComponent<engine::MeshRenderer>();
  auto* effect = water->AddComponent<Water_DistortionAndBloom>();
  Frames(1);

  const auto color = effect->colorTexture();
  const auto depth = effect->depthTexture();
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(color->width(), 640);
  EXPECT_EQ(color->height(), 360);
  EXPECT_EQ(color->depth(), 0);
  EXPECT_EQ(depth->depth(), 8);
  EXPECT_EQ(depth->format(), engine::RenderTextureFormat::Depth);
  EXPECT_TRUE(engine::Shader::IsKeywordEnabled("DISTORT_OFF"));
  EXPECT_TRUE(engine::Shader::IsKeywordEnabled("_MOBILEDEPTH_ON"));
  EXPECT_EQ(engine::Shader::GetGlobalTexture("_GrabTexture"), color);
  EXPECT_EQ(engine::Shader::GetGlobalTexture("_CameraDepthTexture"), depth);
  EXPECT_FLOAT_EQ(engine::Shader::GetGlobalFloat("_GrabTextureScale"), 0.5f);

  // The hidden camera renders once per drawing camera, into both textures, without the water's layer.
  engine::Camera* aux = effect->auxCamera();
  ASSERT_NE(aux, nullptr);
  EXPECT_FALSE(aux->enabled());
  EXPECT_EQ(effect->auxObject()->hideFlags(), engine::HideFlags::HideAndDontSave);
  size_t grabs = 0;
  for (const auto& r : engine::RenderRecorder::Instance().frame()) {
    // The recorder also holds what other cameras drew, so only the hidden camera's entries count
    // as grabs.
    if (r.camera.get() != aux) continue;
    ++grabs;
    EXPECT_EQ(r.target, color);
    EXPECT_EQ(r.depthTarget, depth);
    EXPECT_EQ(r.cullingMask, ~(1u << 4));
  }
  EXPECT_EQ(grabs, 1u);
  EXPECT_FLOAT_EQ(aux->depth(), 1.0f);

  effect->SetEnabled(false);
  EXPECT_EQ(effect->auxObject(), nullptr);
  EXPECT_FALSE(engine::Shader::IsKeywordEnabled("DISTORT_OFF"));
  EXPECT_FALSE(engine::Shader::IsKeywordEnabled("_MOBILEDEPTH_ON"));
  // A further frame shows that the disabled effect does not create its camera again.
  Frames(1);
  EXPECT_EQ(effect->auxCamera(), nullptr);

  // Enabled again (the water object shown again): the keywords and textures are back, no new textures.
  engine::Shader::SetGlobalTexture("_GrabTexture", nullptr);
  // The global was cleared just before, so finding the texture there proves that enabling binds it
  // anew.
  effect->SetEnabled(true);
  EXPECT_TRUE(engine::Shader::IsKeywordEnabled("DISTORT_OFF"));
  EXPECT_TRUE(engine::Shader::IsKeywordEnabled("_MOBILEDEPTH_ON"));
  EXPECT_EQ(engine::Shader::GetGlobalTexture("_GrabTexture"), color);
  EXPECT_EQ(effect->colorTexture(), color);
  // Hiding the whole object must act like disabling the component.
  water->SetActive(false);
  EXPECT_FALSE(engine::Shader::IsKeywordEnabled("DISTORT_OFF"));
  water->SetActive(true);
  EXPECT_TRUE(engine::Shader::IsKeywordEnabled("DISTORT_OFF"));
}

TEST_F(Water_DistortionAndBloomTest, MaterialsOnlyForShadersThatExist) {
  EXPECT_EQ(Water_DistortionAndBloom::CheckShaderAndCreateMaterial(nullptr), nullptr);
  auto m = Water_DistortionAndBloom::CheckShaderAndCreateMaterial(engine::Shader::Find("Unlit/Texture"));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->hideFlags(), engine::HideFlags::DontSave);
}

}  // namespace
