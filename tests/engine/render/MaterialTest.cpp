/*
 * Checks the shader registry and the material property table, without the engine fixture. Shaders
 * are looked up by exact name, and properties by name or by the id that PropertyToID gives for it,
 * both reaching the same value.
 */
#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"

using namespace engine;

TEST(ShaderTest, RegistryFindsBuiltinsAndRegisteredShadersWhileHeld) {
  ASSERT_NE(Shader::Find("Unlit/Texture"), nullptr);
  ASSERT_NE(Shader::Find("Mobile/Diffuse"), nullptr);
  EXPECT_EQ(Shader::Find("unlit/texture"), nullptr);  // shader names are exact
  {
    // The registry does not keep shaders alive: once both pointers go out of scope, Find gives
    // null again.
    auto shader = std::make_shared<Shader>("Custom/Test", RenderQueue::Transparent);
    Shader::Register(shader);
    EXPECT_EQ(Shader::Find("Custom/Test"), shader);
    auto newer = std::make_shared<Shader>("Custom/Test");
    // Registering a second shader under a taken name makes the newer one win, even while the older
    // is still held.
    Shader::Register(newer);
    EXPECT_EQ(Shader::Find("Custom/Test"), newer);
    EXPECT_NE(shader->GetInstanceID(), newer->GetInstanceID());
  }
  EXPECT_EQ(Shader::Find("Custom/Test"), nullptr);
  const int id = Shader::PropertyToID("_ScanRange");
  EXPECT_EQ(Shader::PropertyToID("_ScanRange"), id);
  EXPECT_NE(Shader::PropertyToID("_CenterPos"), id);
  EXPECT_EQ(Shader::IDToProperty(id), "_ScanRange");
}

TEST(MaterialTest, PropertiesByNameAndIdAreOneTable) {
  Material m(Shader::Find("Unlit/Texture"));
  m.SetFloat("_Speed", 2.5f);
  EXPECT_EQ(m.GetFloat(Shader::PropertyToID("_Speed")), 2.5f);
  // Without a name the colour goes to "_Color", just as SetMainTexture writes "_MainTex".
  m.SetColor(Color::red);
  EXPECT_EQ(m.GetColor("_Color"), Color::red);
  m.SetVector("_Dir", Vector4(1, 2, 3, 4));
  EXPECT_EQ(m.GetVector("_Dir"), Vector4(1, 2, 3, 4));
  m.SetMatrix("_M", Matrix4x4::Scale(Vector3(2, 2, 2)));
  EXPECT_EQ(m.GetMatrix("_M"), Matrix4x4::Scale(Vector3(2, 2, 2)));
  auto texture = std::make_shared<Texture2D>(1, 1);
  m.SetMainTexture(texture);
  EXPECT_EQ(m.GetTexture("_MainTex"), texture);
  EXPECT_TRUE(m.HasProperty("_Speed"));
  EXPECT_TRUE(m.HasProperty("_MainTex"));
  EXPECT_FALSE(m.HasProperty("_Nothing"));
  // Reading an unset float gives zero rather than failing.
  EXPECT_EQ(m.GetFloat("_Nothing"), 0.0f);
}

TEST(MaterialTest, QueueKeywordsAndCopies) {
  auto transparent = std::make_shared<Shader>("Custom/Queue", RenderQueue::Transparent);
  Material m(transparent);
  // The queue comes from the shader until SetRenderQueue overrides it, and a copy takes over the
  // override.
  EXPECT_EQ(m.renderQueue(), 3000);
  m.SetRenderQueue(3002);
  m.EnableKeyword("FOG_ON");
  m.EnableKeyword("FOG_ON");
  EXPECT_EQ(m.shaderKeywords().size(), 1u);
  m.SetFloat("_A", 1);

  Material copy(m);
  EXPECT_NE(copy.GetInstanceID(), m.GetInstanceID());
  EXPECT_EQ(copy.renderQueue(), 3002);
  EXPECT_TRUE(copy.IsKeywordEnabled("FOG_ON"));
  // Changes to the copy must not reach the original, so the values and keywords cannot be shared.
  copy.SetFloat("_A", 7);
  copy.DisableKeyword("FOG_ON");
  EXPECT_EQ(m.GetFloat("_A"), 1.0f);
  EXPECT_TRUE(m.IsKeywordEnabled("FOG_ON"));
  EXPECT_FALSE(copy.IsKeywordEnabled("FOG_ON"));

  // A null shader is replaced by the error shader, so shader() does not return null here.
  Material none(nullptr);
  EXPECT_EQ(none.shader(), Shader::ErrorShader());
}
