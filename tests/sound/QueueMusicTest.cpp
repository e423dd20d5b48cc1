/*
 * Drives the music queue through the sound manager and checks what sounds after given stretches of
 * engine time. A list passes from PlayBkMusic or PlayBkMusic2 to the queue, which starts its first
 * track on a later frame, polls for the track's end, waits out the gap and moves on. The music
 * switch and StopBkMusic both fade the current track, but only the switch keeps the list for a
 * restart. Timings depend on the 3 second length of track1 and on the polling.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "sound/QueueMusic.h"
#include "sound/SoundFixture.h"

namespace {

using engine::AudioSource;
using engine::Ref;
using Names = std::vector<std::string>;

class QueueMusicTest : public vtest::SoundFixture {
 protected:
  Vantor::Sound::QueueMusic& queue() { return *sound_->musicQueue; }
  // The track that sounds now, or empty.
  std::string Playing() {
    // A track that is fading out still counts as playing, and track1 wins if both sound.
    for (const char* name : {"track1", "track2"}) {
      AudioSource* s = sound_->GetSound(name);
      if (s != nullptr && s->isPlaying()) return name;
    }
    return {};
  }
};

TEST_F(QueueMusicTest, ATrackPlaysAtTheMusicVolumeAndTheSameListChangesNothing) {
  sound_->BkVolumn = 0.4f;
  sound_->PlayBkMusic2("track1", "track2", 0.0f, false);
  Frames(1);
  EXPECT_EQ(Playing(), "track1");
  // The Ref turns false once its source is destroyed, so the later check on it proves that the
  // same source plays on and wasn't replaced.
  const Ref<AudioSource> first = sound_->GetSound("track1");
  EXPECT_FLOAT_EQ(first->volume(), 0.4f);
  EXPECT_EQ(queue().GetActiveName(), "track1");

  Seconds(1.0f);
  sound_->PlayBkMusic2("track1", "track2", 0.0f, false);
  Seconds(0.5f);
  EXPECT_TRUE(first);
  EXPECT_EQ(Playing(), "track1");
  EXPECT_EQ(queue().index(), 0);
}

TEST_F(QueueMusicTest, TracksFollowEachOtherWithinGapToGapPlusTwoSeconds) {
  sound_->PlayBkMusic2("track1", "track2", 1.0f, false);
  Frames(1);
  // track1 lasts 3 s; its end is seen at the 4 s poll, then 1 s of gap.
  Seconds(3.5f);
  EXPECT_EQ(Playing(), "");
  Seconds(1.0f);
  EXPECT_EQ(Playing(), "");
  // The clock now stands at 5.2 s, just past the 4 s poll plus the 1 s gap.
  Seconds(0.7f);
  EXPECT_EQ(Playing(), "track2");
  EXPECT_EQ(queue().GetActiveName(), "track2");
}

TEST_F(QueueMusicTest, AOneTrackListRepeatsItsTrack) {
  sound_->PlayBkMusic("track1", 0.5f);
  Frames(1);
  const Ref<AudioSource> first = sound_->GetSound("track1");
  ASSERT_TRUE(first);
  Seconds(3.5f);
  EXPECT_EQ(Playing(), "");
  // The repeat is due at 4 + 0.5 = 4.5 s and is checked at 4.7 s.
  Seconds(1.2f);  // seen at 4 s, 0.5 s of gap
  EXPECT_EQ(Playing(), "track1");
  EXPECT_EQ(queue().index(), 0);
}

TEST_F(QueueMusicTest, ANewListFadesTheCurrentTrackOutBeforeItsFirstTrack) {
  sound_->PlayBkMusic("track1", 0.0f);
  Frames(1);
  const Ref<AudioSource> old = sound_->GetSound("track1");
  ASSERT_TRUE(old);
  sound_->PlayBkMusic("track2", 0.0f);
  // The fade is still under way at 0.3 s, so the old track sounds alone; by 0.8 s its source is
  // destroyed and the new list has begun.
  Seconds(0.3f);
  ASSERT_TRUE(old);
  EXPECT_LT(old->volume(), 0.6f);
  EXPECT_EQ(Playing(), "track1");
  Seconds(0.5f);
  EXPECT_FALSE(old);
  EXPECT_EQ(Playing(), "track2");
}

TEST_F(QueueMusicTest, ShuffleMaySwapTheFirstTwoNamesAndTheSwappedListNoLongerMatches) {
  // The random source is replaced to fix the outcome: 0.9 swaps the two names, 0.1 keeps them as
  // given.
  queue().random = [] { return 0.9f; };
  sound_->PlayBkMusic2("track1", "track2", 0.0f, true);
  Frames(1);
  EXPECT_EQ(queue().names(), (Names{"track2", "track1"}));
  EXPECT_EQ(Playing(), "track2");

  queue().random = [] { return 0.1f; };
  sound_->PlayBkMusic2("track1", "track2", 0.0f, true);  // differs from the stored order: restarts
  EXPECT_EQ(queue().names(), (Names{"track1", "track2"}));
  // No frame has run since the call, so the new list is stored but its first track hasn't been
  // taken up yet.
  EXPECT_EQ(queue().index(), -1);
}

TEST_F(QueueMusicTest, MusicOffStoresTheListSilentlyAndOnStartsItFromTheFirstTrack) {
  sound_->SetMusicEnable(false);
  sound_->PlayBkMusic2("track1", "track2", 0.0f, false);
  Seconds(1.0f);
  EXPECT_EQ(Playing(), "");
  EXPECT_FALSE(queue().running());

  sound_->SetMusicEnable(true);
  Frames(1);
  EXPECT_EQ(Playing(), "track1");
}

TEST_F(QueueMusicTest, MusicOffAndOnRestartsTheListFromItsFirstTrack) {
  sound_->PlayBkMusic2("track1", "track2", 0.0f, false);
  // With no gap, the end of track1 at 3 s is seen at the 4 s poll, so track2 is 1.5 s in.
  Seconds(5.5f);  // track2 plays
  ASSERT_EQ(Playing(), "track2");
  sound_->SetMusicEnable(false);
  // The active name is dropped at once, while the sound itself still needs time to fade.
  EXPECT_EQ(queue().GetActiveName(), std::nullopt);
  Seconds(1.0f);
  EXPECT_EQ(Playing(), "");  // faded out
  sound_->SetMusicEnable(true);
  Frames(1);
  EXPECT_EQ(Playing(), "track1");
}

TEST_F(QueueMusicTest, StopBkMusicFadesTheTrackAndDropsTheList) {
  sound_->PlayBkMusic("track1", 0.0f);
  Frames(1);
  sound_->StopBkMusic();
  EXPECT_FALSE(queue().names().has_value());
  Seconds(1.0f);
  EXPECT_EQ(Playing(), "");
  // Switching music off and on restarts a stored list, as the test above shows; here nothing is
  // stored, so it stays silent.
  sound_->SetMusicEnable(false);
  sound_->SetMusicEnable(true);
  Seconds(1.0f);
  EXPECT_EQ(Playing(), "");
}

}  // namespace
