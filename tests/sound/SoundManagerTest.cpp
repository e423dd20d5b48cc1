/*
 * Plays short built-in clips through one SoundManager and checks which AudioSource objects are
 * created, refused, reused or destroyed. Sources are held as engine::Ref, which tests false once
 * its object is destroyed, so a recycled source can be told from a destroyed one. The tests look
 * into loopSources, oneShotSources and clipCache as well as at what PlayInternal returns, where
 * null means nothing was started. Time moves when Frames or Seconds is called, so clips end and
 * background loads finish between those calls.
 */
#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "sound/SoundFixture.h"
#include "sound/SoundManager.h"
#include "support/ClientLog.h"

namespace {

using engine::AudioSource;
using engine::Ref;

class SoundManagerTest : public vtest::SoundFixture {};

TEST_F(SoundManagerTest, StartsWithItsDefaultsAndASoundChild) {
  EXPECT_EQ(SoundManager::Instance(), sound_);
  EXPECT_FLOAT_EQ(sound_->BkVolumn, 0.6f);
  EXPECT_TRUE(sound_->SoundEnable());
  EXPECT_TRUE(sound_->MusicEnable());
  ASSERT_TRUE(sound_->soundRoot);
  EXPECT_EQ(sound_->soundRoot->name(), "Sound");
  EXPECT_EQ(sound_->soundRoot->transform()->parent(), host_->transform());
}

TEST_F(SoundManagerTest, ASecondLoopOfANameIsRefusedUntilItIsStopped) {
  const Ref<AudioSource> first = sound_->PlayInternal("rain", true, 0.5f, false);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isPlaying());
  EXPECT_TRUE(first->loop());
  EXPECT_FLOAT_EQ(first->volume(), 0.5f);
  EXPECT_EQ(sound_->PlayInternal("rain", true, 0.5f, false), nullptr);

  sound_->Stop("rain");
  // Stop destroys the source at once; no frame has to run before the Ref turns false.
  EXPECT_FALSE(first);
  EXPECT_TRUE(sound_->loopSources.empty());
  // Stop unloaded the clip's data, so the new loop waits a frame for it.
  const Ref<AudioSource> again = sound_->PlayInternal("rain", true, 0.5f, false);
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->isPlaying());
  Frames(1);
  EXPECT_TRUE(again->isPlaying());
}

TEST_F(SoundManagerTest, OneShotsWithinATenthOfASecondDoNotStack) {
  const Ref<AudioSource> first = sound_->PlayInternal("click", false, 1.0f, false);
  ASSERT_TRUE(first);
  EXPECT_EQ(sound_->PlayInternal("click", false, 1.0f, false), nullptr);
  // After this frame the first source has played 0.05 s, still under 0.1 s, so the request is
  // refused and the list stays at one entry. The two frames further down bring it to 0.15 s, and
  // the next request passes.
  Frames(1, 0.05f);
  EXPECT_EQ(sound_->PlayInternal("click", false, 1.0f, false), nullptr);
  EXPECT_EQ(sound_->oneShotSources["click"].size(), 1u);

  // Once the oldest has played 0.1 s a second one plays beside it.
  Frames(2, 0.05f);
  const Ref<AudioSource> second = sound_->PlayInternal("click", false, 1.0f, false);
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_TRUE(first->isPlaying());
  EXPECT_EQ(sound_->oneShotSources["click"].size(), 2u);
}

TEST_F(SoundManagerTest, SingleRefusesWhileOnePlaysAndDropsTheFinishedOnesAheadOfIt) {
  const Ref<AudioSource> a = sound_->PlayInternal("click", false, 1.0f, false);
  // Half a second is well past the 0.1 s limit, so b gets a source of its own. After the next 0.7
  // s, a is 1.2 s into a 1 s clip and done, while b is at 0.7 s.
  Seconds(0.5f);
  const Ref<AudioSource> b = sound_->PlayInternal("click", false, 1.0f, false);
  Seconds(0.7f);  // a has finished, b plays
  ASSERT_FALSE(a->isPlaying());
  ASSERT_TRUE(b->isPlaying());

  EXPECT_EQ(sound_->PlayInternal("click", false, 1.0f, true), nullptr);
  // a was taken out to be recycled, then destroyed when b turned out to be playing.
  EXPECT_FALSE(a);
  ASSERT_EQ(sound_->oneShotSources["click"].size(), 1u);
  EXPECT_EQ(sound_->oneShotSources["click"].front(), b);
}

TEST_F(SoundManagerTest, AllFinishedReusesTheNewestAtTheNewVolumeAndDestroysTheOlder) {
  const Ref<AudioSource> a = sound_->PlayInternal("click", false, 1.0f, false);
  Seconds(0.5f);
  const Ref<AudioSource> b = sound_->PlayInternal("click", false, 1.0f, false);
  // Both 1 s clips are over by now. Finished sources stay in the list until a later call on that
  // name, which is what leaves b there to be reused.
  Seconds(2.0f);
  ASSERT_FALSE(b->isPlaying());

  AudioSource* c = sound_->PlayInternal("click", false, 0.3f, false);
  // The same pointer comes back, so the source was restarted and not replaced. Its volume is the
  // 0.3 of the new call, not the 1.0 it was created with.
  EXPECT_EQ(c, b.get());
  EXPECT_FALSE(a);
  EXPECT_TRUE(b->isPlaying());
  EXPECT_FLOAT_EQ(b->volume(), 0.3f);
  ASSERT_EQ(sound_->oneShotSources["click"].size(), 1u);
}

TEST_F(SoundManagerTest, SoundSwitchedOffSilencesPlayAndWarmButNotTheMusic) {
  sound_->PlayBkMusic("track1", 0.0f);
  Frames(1);
  sound_->SetSoundEnable(false);
  sound_->Play("click", false, 1.0f, false);
  sound_->Warm("rain");
  // The maps are asked with contains because operator[] would insert the missing entry that the
  // check is about.
  EXPECT_FALSE(sound_->oneShotSources.contains("click"));
  EXPECT_FALSE(sound_->clipCache.contains("rain"));
  AudioSource* track = sound_->GetSound("track1");
  ASSERT_NE(track, nullptr);
  EXPECT_TRUE(track->isPlaying());

  sound_->SetSoundEnable(true);
  sound_->Warm("rain");
  EXPECT_TRUE(sound_->clipCache.contains("rain"));
}

TEST_F(SoundManagerTest, SceneChangeTrimKeepsTheTrackAndPlayingOneShotsAndDropsLoops) {
  sound_->PlayBkMusic("track1", 0.0f);
  const Ref<AudioSource> loop = sound_->PlayInternal("rain", true, 1.0f, false);
  const Ref<AudioSource> shortOne = sound_->PlayInternal("click", false, 1.0f, false);
  const Ref<AudioSource> longOne = sound_->PlayInternal("long", false, 1.0f, false);
  // At 1.5 s the 1 s click is over, while track1 (3 s) and long (10 s) still play. The trim
  // therefore meets a loop, a finished one-shot, a playing one-shot and the music track together.
  Seconds(1.5f);  // click has ended
  const Ref<AudioSource> track = sound_->GetSound("track1");
  ASSERT_TRUE(track);

  sound_->ClearLoopsAndStopped();
  EXPECT_FALSE(loop);
  EXPECT_FALSE(shortOne);
  EXPECT_TRUE(sound_->loopSources.empty());
  EXPECT_FALSE(sound_->oneShotSources.contains("click"));
  EXPECT_TRUE(track->isPlaying());
  EXPECT_EQ(sound_->GetSound("long"), longOne.get());
  Seconds(1.0f);
  EXPECT_TRUE(longOne->isPlaying());
  EXPECT_EQ(sound_->GetSound("long"), longOne.get());
}

TEST_F(SoundManagerTest, AClipStillLoadingStartsOnceLoadedAndWarnsWhenItsSourceWentFirst) {
  // Warm puts the clip into clipCache without playing it, so its loading delay can be changed
  // through at() before the first play. With a delay of 2 the source stays silent after one frame
  // and starts on the second.
  sound_->Warm("slow");
  sound_->clipCache.at("slow")->SetLoadInBackground(true, 2);
  const Ref<AudioSource> source = sound_->PlayInternal("slow", false, 1.0f, false);
  ASSERT_TRUE(source);
  EXPECT_FALSE(source->isPlaying());
  Frames(1);
  EXPECT_FALSE(source->isPlaying());
  Frames(1);
  EXPECT_TRUE(source->isPlaying());

  sound_->Stop("slow");  // unloads the data: the next play waits again
  const Ref<AudioSource> waiting = sound_->PlayInternal("slow", false, 1.0f, false);
  ASSERT_TRUE(waiting);
  EXPECT_FALSE(waiting->isPlaying());
  // The source is destroyed directly and not through Stop, so the pending start finds it gone. It
  // must log that once and not touch the dead source.
  engine::Object::Destroy(waiting.get());
  Frames(1);
  if (vtest::kClientLogOn) EXPECT_EQ(log_.Count("Sound destroyed: slow"), 1u);
}

TEST_F(SoundManagerTest, MissingAndFailedClipsPlayNothing) {
  EXPECT_EQ(sound_->PlayInternal("nothing", false, 1.0f, false), nullptr);
  if (vtest::kClientLogOn) EXPECT_TRUE(log_.Contains("Sound does not exist: nothing"));

  sound_->Warm("click");
  // The order matters: Warm may already have loaded the data, so it is dropped first, then marked
  // unreadable, and the reload fails. The clip itself exists, which makes this a different case
  // from the unknown name above.
  sound_->clipCache.at("click")->UnloadAudioData();
  sound_->clipCache.at("click")->SetDataUnreadable(true);
  sound_->clipCache.at("click")->LoadAudioData();
  EXPECT_EQ(sound_->PlayInternal("click", false, 1.0f, false), nullptr);
  if (vtest::kClientLogOn) EXPECT_TRUE(log_.Contains("Clip cannot play: click. State: Failed"));
}

TEST_F(SoundManagerTest, GetSoundSkipsFinishedOneShotsThenFallsBackToTheLoop) {
  // A loop and a one-shot of the same name live side by side, since the two kinds are kept in
  // separate maps.
  const Ref<AudioSource> loop = sound_->PlayInternal("click", true, 1.0f, false);
  const Ref<AudioSource> shot = sound_->PlayInternal("click", false, 1.0f, false);
  EXPECT_EQ(sound_->GetSound("click"), shot.get());
  Seconds(1.5f);
  EXPECT_EQ(sound_->GetSound("click"), loop.get());
  // The lookup itself removes the finished one-shot; frames alone leave finished sources in place.
  EXPECT_FALSE(shot);
  EXPECT_EQ(sound_->GetSound("unknown"), nullptr);
}

TEST_F(SoundManagerTest, FadeOutLowersTheVolumeByOnePerSecondThenStops) {
  const Ref<AudioSource> source = sound_->PlayInternal("long", false, 0.6f, false);
  // From 0.6 at 1 per second the volume reaches 0.3 after 0.3 s and 0 after 0.6 s, so the fade is
  // over at the 0.7 s this test runs. The tolerance of 0.06 leaves room for one frame of 0.05 s.
  const engine::RoutineHandle fade = sound_->FadeOut("long");
  Seconds(0.3f);
  ASSERT_TRUE(source);
  EXPECT_NEAR(source->volume(), 0.3f, 0.06f);
  EXPECT_FALSE(fade.done());
  Seconds(0.4f);
  EXPECT_TRUE(fade.done());
  EXPECT_FALSE(source);
  EXPECT_FALSE(sound_->oneShotSources.contains("long"));
}

TEST_F(SoundManagerTest, ClearDestroysEverythingAndDestroyTakesTheSoundChild) {
  const Ref<AudioSource> loop = sound_->PlayInternal("rain", true, 1.0f, false);
  const Ref<AudioSource> shot = sound_->PlayInternal("click", false, 1.0f, false);
  sound_->PlayBkMusic("track1", 0.0f);
  sound_->Clear();
  EXPECT_FALSE(loop);
  EXPECT_FALSE(shot);
  EXPECT_TRUE(sound_->clipCache.empty());
  EXPECT_FALSE(sound_->musicQueue->names().has_value());

  // The child is held in its own Ref because sound_ belongs to host_ and must not be used once the
  // host is destroyed.
  const Ref<engine::GameObject> root = sound_->soundRoot;
  engine::Object::Destroy(host_);
  Frames(1);
  EXPECT_FALSE(root);
  EXPECT_EQ(SoundManager::Instance(), nullptr);
}

}  // namespace
