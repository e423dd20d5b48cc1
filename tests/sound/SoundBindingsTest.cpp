/*
 * Runs a Lua chunk against the registered sound bindings and checks its effect from both sides,
 * through Lua globals the chunk leaves behind and through the fixture's sound manager.
 */
#include <gtest/gtest.h>

#include "engine/lua/LuaState.h"
#include "script_host/LuaManager.h"
#include "sound/SoundBindings.h"
#include "sound/SoundFixture.h"

namespace {

class SoundBindingsTest : public vtest::SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    // The bindings are registered before the old Lua state is dropped and a new one started, so
    // the new state comes up with them.
    RegisterSoundBindings();
    LuaManager::Instance().DestroyLuaState();
    LuaManager::Instance().StartInit();
  }
  void TearDown() override {
    LuaManager::Instance().DestroyLuaState();
    SoundFixture::TearDown();
  }
  void Run(const char* code) {
    engine::LuaError error;
    EXPECT_TRUE(LuaManager::Instance().mainState()->DoString(code, "test", nullptr, &error)) << error.message;
  }
};

TEST_F(SoundBindingsTest, ScriptsPlayAndStopSoundsAndChangeTheSettings) {
  // The source is read into globals before sound is switched off, because that ends the loop; Run
  // hands back no result, so globals carry the values out.
  Run(R"(
    local s = SoundManager.Instance
    s:Play("rain", true, 0.5, false)
    local source = s:GetSound("rain")
    Playing = source.isPlaying
    Volume = source.volume
    s.BkVolumn = 0.3
    s.SoundEnable = false
  )");
  engine::LuaState& lua = *LuaManager::Instance().mainState();
  EXPECT_TRUE(lua.GetGlobal("Playing").AsBool());
  EXPECT_NEAR(lua.GetGlobal("Volume").AsNumber(), 0.5, 1e-6);
  EXPECT_FLOAT_EQ(sound_->BkVolumn, 0.3f);
  EXPECT_FALSE(sound_->SoundEnable());
  EXPECT_TRUE(sound_->loopSources.empty());  // switching sound off trimmed the loop
}

}  // namespace
