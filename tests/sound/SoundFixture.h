#pragma once
// A sound service on a persistent-looking object "Main", with built-in clips: "click" (1 s), "long" (10 s),
// "rain" (5 s), "track1" (3 s), "track2" (4 s) and "slow" (2 s, data loaded in the background a frame
// after it is asked for, not preloaded).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioTypes.h"
#include "engine/log/LogCapture.h"
#include "resources/BundleManager.h"
#include "sound/SoundManager.h"
#include "support/EngineTest.h"

namespace vtest {

class SoundFixture : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RegisterAudioTypes();
    BundleManager::Instance().ResetForTests();
    engine::BundleWriter writer;
    auto add = [&](const std::string& name, const std::string& json) {
      ASSERT_TRUE(
          writer.Add("Assets/Resources/" + name + ".audio", "audio", std::vector<uint8_t>(json.begin(), json.end()))
              .ok());
    };
    add("click", R"({"length": 1.0})");
    add("long", R"({"length": 10.0})");
    add("rain", R"({"length": 5.0})");
    add("track1", R"({"length": 3.0})");
    add("track2", R"({"length": 4.0})");
    add("slow", R"({"length": 2.0, "loadInBackground": true, "preloadAudioData": false})");
    auto bytes = writer.ToBytes();
    ASSERT_TRUE(bytes.ok());
    builtin_ = engine::AssetBundle::LoadFromMemory(std::move(bytes.value()), "builtin_sound");
    ASSERT_NE(builtin_, nullptr);
    engine::Resources::AddBuiltinBundle(builtin_);
    host_ = engine::GameObject::Create("Main");
    sound_ = host_->AddComponent<SoundManager>();
    Frames(1);  // Start
  }
  void TearDown() override {
    EngineTest::TearDown();
    engine::Resources::ClearBuiltinBundles();
    builtin_->Unload(true);
    BundleManager::Instance().ResetForTests();
  }

  // Frames of 0.05 s until `seconds` have passed.
  static void Seconds(float seconds) { Frames(static_cast<int>(seconds / 0.05f + 0.5f), 0.05f); }

  size_t SourceCount() const {
    return sound_->soundRoot ? sound_->soundRoot->GetComponents<engine::AudioSource>().size() : 0;
  }

  std::shared_ptr<engine::AssetBundle> builtin_;
  engine::GameObject* host_ = nullptr;
  SoundManager* sound_ = nullptr;
  engine::LogCapture log_;
};

}  // namespace vtest
