/*
 * Checks that the opening component finds the built-in clip "ZEP" and plays it with sound as soon
 * as it wakes, and stays idle without the clip. BuiltinZep must run before MakeOpening, which
 * wakes the component.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/video/VideoPlayer.h"
#include "startup/OpenCG.h"
#include "support/EngineTest.h"

namespace {

using engine::VideoPlayer;

class OpenCGTest : public vtest::EngineTest {
 protected:
  // Built-in bundles are global; left in place, the clip would still be found by the test that
  // expects none.
  void TearDown() override {
    EngineTest::TearDown();
    engine::Resources::ClearBuiltinBundles();
  }

  // A built-in "ZEP" clip of one second.
  static std::shared_ptr<engine::AssetBundle> BuiltinZep() {
    engine::BundleWriter writer;
    const std::string json = R"({"length": 1.0})";
    EXPECT_TRUE(writer.Add("Assets/Resources/ZEP.video", "video", std::vector<uint8_t>(json.begin(), json.end())).ok());
    auto bytes = writer.ToBytes();
    auto bundle = engine::AssetBundle::LoadFromMemory(std::move(bytes.value()), "builtin_open");
    engine::Resources::AddBuiltinBundle(bundle);
    return bundle;
  }

  // The opening object, its player not playing by itself, woken once the video field is set.
  static VideoPlayer* MakeOpening() {
    engine::GameObject* go = engine::GameObject::Create("Opening");
    // Kept inactive while it is put together: on an active object the component would wake inside
    // AddComponent, before its video field is set.
    go->SetActive(false);
    auto* player = go->AddComponent<VideoPlayer>();
    // With this off, a playing clip proves that the component started it.
    player->SetPlayOnAwake(false);
    go->AddComponent<OpenCG>()->video = player;
    go->SetActive(true);
    return player;
  }
};

TEST_F(OpenCGTest, PlaysZEPWithItsSoundAtCreation) {
  auto bundle = BuiltinZep();
  VideoPlayer* player = MakeOpening();
  ASSERT_NE(player->clip(), nullptr);
  EXPECT_EQ(player->clip()->name(), "ZEP");
  EXPECT_TRUE(player->isPlaying());
  // The test adds no audio source, so the one found here was added at wake-up.
  engine::AudioSource* sound = player->gameObject()->GetComponent<engine::AudioSource>();
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(player->GetTargetAudioSource(0), sound);
  bundle->Unload(true);
}

TEST_F(OpenCGTest, WithoutTheClipNothingPlays) {
  VideoPlayer* player = MakeOpening();
  EXPECT_EQ(player->clip(), nullptr);
  EXPECT_FALSE(player->isPlaying());
}

}  // namespace
