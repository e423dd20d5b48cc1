/*
 * Sets shader globals by name and reads them by ID, and the other way round, to show that both
 * reach the same value. Globals are static state that outlives a test, so the names are peculiar
 * to this one, and the texture and keywords are cleared again.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"

using namespace engine;

TEST(ShaderGlobalsTest, TexturesFloatsAndKeywordsByNameOrId) {
  auto grab = std::make_shared<RenderTexture>(4, 4);
  EXPECT_EQ(Shader::GetGlobalTexture("_GlobalsTestGrab"), nullptr);
  Shader::SetGlobalTexture("_GlobalsTestGrab", grab);
  EXPECT_EQ(Shader::GetGlobalTexture(Shader::PropertyToID("_GlobalsTestGrab")), grab);
  // Setting null clears the global, after which it reads like a name that was not set.
  Shader::SetGlobalTexture(Shader::PropertyToID("_GlobalsTestGrab"), nullptr);
  EXPECT_EQ(Shader::GetGlobalTexture("_GlobalsTestGrab"), nullptr);

  EXPECT_EQ(Shader::GetGlobalFloat("_GlobalsTestScale"), 0.0f);
  Shader::SetGlobalFloat("_GlobalsTestScale", 0.5f);
  Shader::SetGlobalFloat(Shader::PropertyToID("_GlobalsTestScale"), 0.25f);
  EXPECT_EQ(Shader::GetGlobalFloat("_GlobalsTestScale"), 0.25f);

  EXPECT_FALSE(Shader::IsKeywordEnabled("GLOBALS_TEST_ON"));
  Shader::EnableKeyword("GLOBALS_TEST_ON");
  Shader::EnableKeyword("GLOBALS_TEST_ON");
  // A second keyword stays on to show that disabling one leaves the others alone.
  Shader::EnableKeyword("GLOBALS_TEST_OTHER");
  EXPECT_TRUE(Shader::IsKeywordEnabled("GLOBALS_TEST_ON"));
  Shader::DisableKeyword("GLOBALS_TEST_ON");
  EXPECT_FALSE(Shader::IsKeywordEnabled("GLOBALS_TEST_ON")) << "enabled twice, still one disable turns it off";
  EXPECT_TRUE(Shader::IsKeywordEnabled("GLOBALS_TEST_OTHER"));
  Shader::DisableKeyword("GLOBALS_TEST_OTHER");
}
