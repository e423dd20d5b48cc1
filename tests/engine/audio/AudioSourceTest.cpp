/*
 * Steps audio sources through frames of a quarter second and checks play state and position along
 * the way. The fixture supplies a source on a fresh object and, where loading is not the subject,
 * a clip whose data is already there. Tests then drive play, pause, loop, enabling and clip
 * changes and read the result, often only after a frame, because the position moves with frames.
 * The last test needs no engine and reads clip descriptions from JSON.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/LogCapture.h"
#include "support/EngineTest.h"

namespace {

using engine::AudioClip;
using engine::AudioDataLoadState;
using engine::AudioSource;

class AudioSourceClock : public vtest::EngineTest {
 protected:
  void TearDown() override {
    // Listener pause is set through a static call and is not tied to one source, so it is lifted
    // here before it can hold back the next test.
    engine::AudioListener::SetPause(false);
    vtest::EngineTest::TearDown();
  }

  AudioSource* Source(std::shared_ptr<AudioClip> clip) {
    auto* source = engine::GameObject::Create("Sound")->AddComponent<AudioSource>();
    source->SetClip(std::move(clip));
    return source;
  }
  // The data is loaded before the clip is returned, so the position moves from the first frame
  // after Play. A clip still loading would hold it at 0 for a while.
  static std::shared_ptr<AudioClip> Clip(float length) {
    auto clip = std::make_shared<AudioClip>("click", length);
    clip->LoadAudioData();
    return clip;
  }
};

TEST_F(AudioSourceClock, TimeAdvancesAndAClipThatIsNotLoopedStopsAtItsEnd) {
  AudioSource* source = Source(Clip(1.0f));
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  Frames(3, 0.25f);
  EXPECT_FLOAT_EQ(source->time(), 0.75f);
  // The fourth quarter brings the position to 1.0, the clip's length. Reaching the end is enough
  // to stop, and the position goes back to 0 instead of staying at the end.
  Frames(1, 0.25f);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->time(), 0.0f);
}

TEST_F(AudioSourceClock, LoopedClipWrapsAround) {
  AudioSource* source = Source(Clip(1.0f));
  source->SetLoop(true);
  source->Play();
  Frames(5, 0.25f);
  EXPECT_TRUE(source->isPlaying());
  // Five steps make 1.25 seconds; less one length of 1.0 this leaves 0.25.
  EXPECT_FLOAT_EQ(source->time(), 0.25f);
}

TEST_F(AudioSourceClock, PauseKeepsThePositionAndPlayStartsOver) {
  AudioSource* source = Source(Clip(2.0f));
  source->Play();
  Frames(2, 0.25f);
  source->Pause();
  Frames(2, 0.25f);
  EXPECT_FALSE(source->isPlaying());
  // Only the two frames before Pause count, 2 x 0.25; the two paused ones add nothing.
  EXPECT_FLOAT_EQ(source->time(), 0.5f);
  source->UnPause();
  Frames(1, 0.25f);
  EXPECT_FLOAT_EQ(source->time(), 0.75f);
  // The listener's pause holds the position although the source itself is not paused.
  engine::AudioListener::SetPause(true);
  Frames(1, 0.25f);
  EXPECT_FLOAT_EQ(source->time(), 0.75f);
  engine::AudioListener::SetPause(false);
  // Play on a source that is already under way starts over from 0, whereas UnPause above went on
  // from 0.5.
  source->Play();
  EXPECT_FLOAT_EQ(source->time(), 0.0f);
  source->SetTime(9);
  // A position past the end is clamped to the clip's length, so 9 becomes 2.
  EXPECT_FLOAT_EQ(source->time(), 2.0f);
}

TEST_F(AudioSourceClock, ClipStillLoadingStartsOnceItsDataHasLoaded) {
  auto clip = std::make_shared<AudioClip>("music", 10.0f);
  // With the value 2, the data is still loading right after Play and is there after two frames.
  clip->SetLoadInBackground(true, 2);
  AudioSource* source = Source(clip);
  source->Play();
  EXPECT_EQ(clip->loadState(), AudioDataLoadState::Loading);
  // A source that waits for its data already counts as playing, although its position stands
  // still.
  EXPECT_TRUE(source->isPlaying());
  Frames(2, 0.25f);
  EXPECT_EQ(clip->loadState(), AudioDataLoadState::Loaded);
  // The frame that completes the load adds no time; the first quarter second is counted in the
  // frame after it.
  EXPECT_FLOAT_EQ(source->time(), 0.0f);
  Frames(1, 0.25f);
  EXPECT_FLOAT_EQ(source->time(), 0.25f);

  // Unloading the data under a playing source stops it.
  clip->UnloadAudioData();
  Frames(1, 0.25f);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceClock, UnreadableDataFailsTheClipAndTheSourceDoesNotPlay) {
  auto clip = std::make_shared<AudioClip>("broken", 1.0f);
  clip->SetDataUnreadable(true);
  AudioSource* source = Source(clip);
  engine::LogCapture log;
  // Nothing has tried to load this clip yet, so Play itself sets off the load and meets the
  // failure.
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(clip->loadState(), AudioDataLoadState::Failed);
  EXPECT_STREQ(engine::AudioDataLoadStateName(clip->loadState()), "Failed");
  EXPECT_TRUE(log.Contains("cannot be loaded"));
}

TEST_F(AudioSourceClock, PlaysOnEnableAndStopsOnDisable) {
  engine::GameObject* go = engine::GameObject::Create("Music");
  // The object is inactive while it is put together, so the clip is in place before the source is
  // first enabled. No other call asks it to play: enabling alone starts it by default.
  go->SetActive(false);
  auto* source = go->AddComponent<AudioSource>();
  source->SetClip(Clip(5.0f));
  go->SetActive(true);
  EXPECT_TRUE(source->isPlaying());
  source->SetEnabled(false);
  EXPECT_FALSE(source->isPlaying());

  engine::LogCapture log;
  source->Play();  // a disabled source stays silent
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(log.Contains("disabled"));
  // With this flag off, enabling the source again no longer starts it.
  source->SetPlayOnAwake(false);
  source->SetEnabled(true);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceClock, VolumeIsClampedAndANewClipStopsPlayback) {
  AudioSource* source = Source(Clip(1.0f));
  // Volume is kept within 0 to 1: 1.5 becomes 1 and -0.4 becomes 0.
  source->SetVolume(1.5f);
  EXPECT_FLOAT_EQ(source->volume(), 1.0f);
  source->SetVolume(-0.4f);
  EXPECT_FLOAT_EQ(source->volume(), 0.0f);
  source->Play();
  source->SetClip(Clip(2.0f));
  EXPECT_FALSE(source->isPlaying());
}

TEST(AudioClipDescription, ReadsLengthAndLoadOptions) {
  std::string error;
  // With no options given the data is loaded straight away, so the state is Loaded without a call
  // to load it.
  auto preloaded = AudioClip::FromJson("a", R"({"length": 2.5})", error);
  ASSERT_NE(preloaded, nullptr);
  EXPECT_FLOAT_EQ(preloaded->length(), 2.5f);
  EXPECT_EQ(preloaded->loadState(), AudioDataLoadState::Loaded);
  auto lazy = AudioClip::FromJson("b", R"({"length": 1, "preloadAudioData": false, "loadInBackground": true})", error);
  ASSERT_NE(lazy, nullptr);
  EXPECT_EQ(lazy->loadState(), AudioDataLoadState::Unloaded);
  EXPECT_TRUE(lazy->loadInBackground());

  // Among the rejected texts are an array in place of an object, a length of the wrong type and an
  // object with no length. The error is cleared in each round so that an earlier message cannot
  // pass for a new one.
  for (const char* bad : {"", "[1]", R"({"length": "long"})", R"({"loop": true})"}) {
    error.clear();
    EXPECT_EQ(AudioClip::FromJson("c", bad, error), nullptr) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  // A negative length becomes 0.
  EXPECT_FLOAT_EQ(AudioClip("d", -3.0f).length(), 0.0f);
}

}  // namespace
