/*
 * Runs the playlist as one coroutine on the sound manager, held in routine_. Play and Resume start
 * it, and Pause, Stop or a new list end it before anything else changes. The current track is
 * names_ at index_, where -1 means none.
 */
#include "sound/QueueMusic.h"

#include <utility>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "foundation/MathUtils.h"
#include "sound/SoundManager.h"

namespace Vantor::Sound {
namespace {

// How often the playlist looks whether its track still plays.
constexpr float kPollSeconds = 2.0f;

}  // namespace

QueueMusic::QueueMusic(SoundManager& owner)
    : random([] { return MathUtils::Random(0.0f, 1.0f); }), owner_(owner) {}

void QueueMusic::Play(std::vector<std::string> names, float gap, bool shuffle, bool start) {
  if (names_ && *names_ == names) return;  // the music goes on undisturbed
  // A draw of 0.7 turns {a, b} into {b, a}; 0.5 or less keeps the order. Later names never move.
  if (shuffle && names.size() > 1 && random() > 0.5f) std::swap(names[0], names[1]);
  StopPlaylistRoutine();
  // Must be read before names_ and index_ change, or the old track could no longer be found and
  // faded.
  std::optional<std::string> previous = GetActiveName();
  names_ = std::move(names);
  gap_ = gap;
  index_ = -1;
  if (start) routine_ = owner_.StartCoroutine(FadeOutStart(std::move(previous)));
}

void QueueMusic::Stop() {
  Pause();
  // Comes after Pause, which needs the list to find the track to fade.
  names_.reset();
}

void QueueMusic::Pause() {
  StopPlaylistRoutine();
  if (std::optional<std::string> current = GetActiveName()) {
    // The fade is itself a coroutine on the owner, so it is requested only while the owner's
    // object is active.
    if (owner_.gameObject() != nullptr && owner_.gameObject()->activeInHierarchy()) owner_.FadeOut(*current);
  }
  index_ = -1;
}

void QueueMusic::Resume() {
  if (running() || !names_) return;
  routine_ = owner_.StartCoroutine(FadeOutStart(GetActiveName()));
}

std::optional<std::string> QueueMusic::GetActiveName() const {
  if (!names_ || index_ < 0 || static_cast<size_t>(index_) >= names_->size()) return std::nullopt;
  return (*names_)[static_cast<size_t>(index_)];
}

void QueueMusic::StopPlaylistRoutine() {
  if (!routine_.valid()) return;
  owner_.StopCoroutine(routine_);
  routine_ = engine::RoutineHandle();
}

engine::Routine QueueMusic::FadeOutStart(std::optional<std::string> previous) {
  if (previous) {
    const engine::RoutineHandle fade = owner_.FadeOut(*previous);
    // Waits for the fade to end, so the old and new tracks do not overlap.
    co_await fade;
  }
  // An empty list has nothing to play (and no position to move to).
  if (!names_ || names_->empty()) co_return;
  while (true) {
    // With three names the index runs -1, 0, 1, 2, 0.
    index_ = index_ + 1 >= static_cast<int32_t>(names_->size()) ? 0 : index_ + 1;
    const std::string current = (*names_)[static_cast<size_t>(index_)];
    // The Ref notices a source destroyed during the waits, which ends the polling. When nothing
    // could be played it is null, and the list moves on after one poll and the gap, so even
    // unplayable names never spin without a wait.
    const engine::Ref<engine::AudioSource> source = owner_.PlayInternal(current, false, owner_.BkVolumn, true);
    co_await engine::WaitForSeconds(kPollSeconds);
    while (source && source->isPlaying()) co_await engine::WaitForSeconds(kPollSeconds);
    owner_.Stop(current);
    co_await engine::WaitForSeconds(gap_);
  }
}

}  // namespace Vantor::Sound
