/*
 * Checks the video player's clock, its end-of-clip listeners, its audio routing and the reading of
 * clip descriptions. Player builds a player that waits for Play and counts reported ends in ends.
 * Playback time advances with Frames, here in steps of 0.25 seconds, so a clip of 1 second ends on
 * the fourth frame. The player needs no real video data for this: a clip is a name, a length and a
 * number of audio tracks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/log/LogCapture.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoPlayer.h"
#include "support/EngineTest.h"

namespace {

using engine::VideoClip;
using engine::VideoPlayer;

class VideoPlayerClock : public vtest::EngineTest {
 protected:
  VideoPlayer* Player(double length) {
    engine::GameObject* go = engine::GameObject::Create("Video");
    auto* player = go->AddComponent<VideoPlayer>();
    // Without this the player could start by itself, and the tests would no longer decide when
    // time starts to count.
    player->SetPlayOnAwake(false);
    player->SetClip(std::make_shared<VideoClip>("ZEP", length));
    player->AddLoopPointReached([this](VideoPlayer&) { ++ends; });
    return player;
  }
  int ends = 0;
};

TEST_F(VideoPlayerClock, EndsAfterTheClipsLength) {
  VideoPlayer* player = Player(1.0);
  player->Play();
  Frames(3, 0.25f);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(ends, 0);
  Frames(1, 0.25f);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(ends, 1);
  // A finished player is stopped, so more frames bring no second report.
  Frames(4, 0.25f);
  EXPECT_EQ(ends, 1);
  player->Play();  // after the end it starts over
  EXPECT_DOUBLE_EQ(player->time(), 0.0);
  Frames(4, 0.25f);
  EXPECT_EQ(ends, 2);
}

TEST_F(VideoPlayerClock, LoopingPlayerReportsEachEndAndGoesOn) {
  VideoPlayer* player = Player(0.5);
  player->SetLooping(true);
  player->Play();
  // 1.25 seconds over a clip of 0.5 pass its end twice and leave 0.25 of the third round.
  Frames(5, 0.25f);
  EXPECT_EQ(ends, 2);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_DOUBLE_EQ(player->time(), 0.25);
}

TEST_F(VideoPlayerClock, PauseHoldsAndStopRewinds) {
  VideoPlayer* player = Player(1.0);
  player->Play();
  Frames(1, 0.25f);
  player->Pause();
  // Two seconds of pause are longer than the whole clip, so a clock that kept running would report
  // an end.
  Frames(8, 0.25f);
  EXPECT_EQ(ends, 0);
  EXPECT_TRUE(player->isPaused());
  player->Play();
  Frames(1, 0.25f);
  // Play after a pause goes on from 0.25 instead of starting over.
  EXPECT_DOUBLE_EQ(player->time(), 0.5);
  player->Stop();
  EXPECT_DOUBLE_EQ(player->time(), 0.0);
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(VideoPlayerClock, ListenerMayStopListeningAndDisableThePlayerAtTheEnd) {
  VideoPlayer* player = Player(0.25);
  std::vector<int> calls;
  // Declared before the first listener so that its lambda can capture it by reference; the real id
  // is filled in below, before playback starts.
  VideoPlayer::HandlerId second = 0;
  const VideoPlayer::HandlerId first = player->AddLoopPointReached([&](VideoPlayer& p) {
    calls.push_back(1);
    p.RemoveLoopPointReached(second);  // removed before its turn: not called
    p.Stop();
    p.SetEnabled(false);
  });
  second = player->AddLoopPointReached([&](VideoPlayer&) { calls.push_back(2); });
  player->Play();
  Frames(1, 0.25f);
  EXPECT_EQ(calls, std::vector<int>{1});
  // The fixture's own listener was registered first, so it has counted before the removal and the
  // stop.
  EXPECT_EQ(ends, 1);
  player->RemoveLoopPointReached(first);
  player->SetEnabled(true);
  engine::LogCapture log;
  player->SetEnabled(false);
  // Play on a disabled player starts nothing and leaves a message in the log.
  player->Play();
  EXPECT_FALSE(player->isPlaying());
  EXPECT_TRUE(log.Contains("disabled"));
}

TEST_F(VideoPlayerClock, PlaysOnEnableAndRoutesAudioTracks) {
  engine::GameObject* go = engine::GameObject::Create("Cut");
  // The object stays inactive while clip and audio are set up, so activating it starts a player
  // that is already complete.
  go->SetActive(false);
  auto* player = go->AddComponent<VideoPlayer>();
  player->SetClip(std::make_shared<VideoClip>("intro", 3.0, 2));
  auto* source = go->AddComponent<engine::AudioSource>();
  player->SetAudioOutputMode(VideoPlayer::AudioOutputMode::AudioSource);
  player->SetTargetAudioSource(0, source);
  go->SetActive(true);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(player->GetTargetAudioSource(0), source);
  // The clip has two tracks, but only track 0 was given a source.
  EXPECT_EQ(player->GetTargetAudioSource(1), nullptr);
  engine::LogCapture log;
  // An index far beyond the tracks is answered with one warning.
  player->SetTargetAudioSource(500, source);
  EXPECT_EQ(log.Count(engine::LogType::Warning), 1u);
}

TEST(VideoClipDescription, ReadsLengthAndTracks) {
  std::string error;
  auto clip = VideoClip::FromJson("ZEP", R"({"length": 12.5, "audioTracks": 2})", error);
  ASSERT_NE(clip, nullptr);
  EXPECT_DOUBLE_EQ(clip->length(), 12.5);
  EXPECT_EQ(clip->audioTrackCount(), 2);
  // In turn: no length, no JSON at all, a negative track count and one that is too large.
  for (const char* bad :
       {"{}", "nope", R"({"length": 1, "audioTracks": -1})", R"({"length": 1, "audioTracks": 999})"}) {
    // Cleared so that a message from the case before cannot satisfy the check.
    error.clear();
    EXPECT_EQ(VideoClip::FromJson("x", bad, error), nullptr) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

}  // namespace
