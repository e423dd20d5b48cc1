/*
 * Plays built-in video clips through CGManager and follows one cut scene from start to end: the
 * object is shown, the clip plays with sound through an AudioSource, the object is hidden again
 * and the callback runs once. MakeManager builds the object, PlayVideo starts a clip, and Frames
 * moves the time on. Frame steps of 0.25 s add up exactly in floating point, so a clip's end falls
 * on a known frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/log/LogCapture.h"
#include "engine/video/VideoPlayer.h"
#include "startup/CGManager.h"
#include "support/ClientLog.h"
#include "support/EngineTest.h"

namespace {

using engine::Ref;
using engine::VideoPlayer;

// The package's built-in clips "intro" (2 s) and "ZEP" (1 s).
class CGManagerTest : public vtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::BundleWriter writer;
    auto add = [&](const std::string& path, const std::string& json) {
      ASSERT_TRUE(writer.Add(path, "video", std::vector<uint8_t>(json.begin(), json.end())).ok());
    };
    add("Assets/Resources/intro.video", R"({"length": 2.0})");
    add("Assets/Resources/ZEP.video", R"({"length": 1.0})");
    auto bytes = writer.ToBytes();
    ASSERT_TRUE(bytes.ok());
    builtin_ = engine::AssetBundle::LoadFromMemory(std::move(bytes.value()), "builtin_cg");
    ASSERT_NE(builtin_, nullptr);
    engine::Resources::AddBuiltinBundle(builtin_);
  }
  void TearDown() override {
    EngineTest::TearDown();
    // The bundle is taken off the Resources list before it is unloaded, so that no lookup can
    // reach it afterwards.
    engine::Resources::ClearBuiltinBundles();
    builtin_->Unload(true);
  }

  // The object carries the player first, as the cut-scene object does.
  static CGManager* MakeManager(const char* name = "CG") {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->AddComponent<VideoPlayer>();
    return go->AddComponent<CGManager>();
  }

  std::shared_ptr<engine::AssetBundle> builtin_;
};

TEST_F(CGManagerTest, HiddenAtCreationShownWhilePlayingHiddenAgainAtTheEnd) {
  CGManager* cg = MakeManager();
  EXPECT_EQ(CGManager::Instance(), cg);
  ASSERT_TRUE(cg->videoPlayer);
  EXPECT_FALSE(cg->gameObject()->activeSelf());

  int finished = 0;
  cg->PlayVideo("intro", [&] { ++finished; });
  // The player is kept in a local Ref because the manager's own videoPlayer is empty once the clip
  // has ended, and the checks below still need it.
  Ref<VideoPlayer> player = cg->videoPlayer;
  EXPECT_TRUE(cg->gameObject()->activeSelf());
  ASSERT_NE(player->clip(), nullptr);
  EXPECT_EQ(player->clip()->name(), "intro");
  EXPECT_TRUE(player->isPlaying());
  engine::AudioSource* sound = cg->gameObject()->GetComponent<engine::AudioSource>();
  // MakeManager adds no AudioSource, so the one found here came with the manager's own setup.
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(player->GetTargetAudioSource(0), sound);
  EXPECT_EQ(player->audioOutputMode(), VideoPlayer::AudioOutputMode::AudioSource);

  // Seven frames make 1.75 s, just short of the 2 s clip; the eighth reaches 2 s and ends it.
  Frames(7, 0.25f);
  EXPECT_EQ(finished, 0);
  Frames(1, 0.25f);  // 2 s
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(cg->gameObject()->activeSelf());
  EXPECT_FALSE(player->enabled());
  EXPECT_FALSE(player->isPlaying());
  EXPECT_FALSE(cg->videoPlayer);
  // Five more seconds show that the callback is not run a second time.
  Frames(20, 0.25f);
  EXPECT_EQ(finished, 1);
}

TEST_F(CGManagerTest, ASecondPlayBeforeTheEndKeepsOnlyTheLastCallback) {
  CGManager* cg = MakeManager();
  std::vector<std::string> calls;
  cg->PlayVideo("intro", [&] { calls.push_back("first"); });
  Frames(2, 0.25f);
  cg->PlayVideo("intro", [&] { calls.push_back("second"); });
  // These 3 s are longer than the whole clip, so the second play has ended even if it began again
  // from zero.
  Frames(12, 0.25f);
  EXPECT_EQ(calls, std::vector<std::string>{"second"});
}

TEST_F(CGManagerTest, TheCallbackMayStartTheNextCutScene) {
  CGManager* cg = MakeManager();
  std::vector<std::string> calls;
  cg->PlayVideo("intro", [&] {
    calls.push_back("intro");
    // This call runs while the end of "intro" is still being handled. Hiding the object or
    // clearing videoPlayer after the callback would undo the new start, which the checks after
    // frame 8 would catch.
    cg->PlayVideo("ZEP", [&] { calls.push_back("ZEP"); });
  });
  Frames(8, 0.25f);
  EXPECT_EQ(calls, std::vector<std::string>{"intro"});
  EXPECT_TRUE(cg->gameObject()->activeSelf());
  ASSERT_TRUE(cg->videoPlayer);
  EXPECT_TRUE(cg->videoPlayer->isPlaying());
  // "ZEP" lasts 1 s, which is four frames.
  Frames(4, 0.25f);
  EXPECT_EQ(calls, (std::vector<std::string>{"intro", "ZEP"}));
  EXPECT_FALSE(cg->gameObject()->activeSelf());
}

TEST_F(CGManagerTest, AMissingClipEndsAtOnce) {
  CGManager* cg = MakeManager();
  engine::LogCapture log;
  int finished = 0;
  cg->PlayVideo("nothing", [&] { ++finished; });
  // No frame has run: the callback is called inside PlayVideo, so a caller waiting for the end is
  // not left hanging when the clip is missing.
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(cg->gameObject()->activeSelf());
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("No video clip: nothing"));
}

TEST_F(CGManagerTest, TheFirstManagerIsTheInstanceUntilItIsDestroyed) {
  CGManager* first = MakeManager("first");
  MakeManager("second");
  EXPECT_EQ(CGManager::Instance(), first);
  engine::Object::Destroy(first->gameObject());
  // The instance is gone right after Destroy, before a frame runs, and the second manager does not
  // move up to take its place.
  EXPECT_EQ(CGManager::Instance(), nullptr);
  Frames(1);
  EXPECT_EQ(CGManager::Instance(), nullptr);
}

}  // namespace
