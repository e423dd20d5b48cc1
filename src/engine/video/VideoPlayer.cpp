/*
 * Advances a playback clock over the clip's length, with `playing_` and `paused_` as its state.
 * Play starts or resumes it, Update moves it while it runs, and reaching the length either wraps
 * or ends it before ReportEnd calls the listeners. Disabling the player stops it and rewinds.
 */
#include "engine/video/VideoPlayer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/assets/SavedFields.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// More tracks than any container carries; refuses nonsense indices.
constexpr uint16_t kMaxTracks = 64;

}  // namespace

void VideoPlayer::SetClip(std::shared_ptr<VideoClip> clip) {
  // Setting the same clip again does not interrupt its playback.
  if (clip == clip_) return;
  Stop();
  clip_ = std::move(clip);
}

void VideoPlayer::Play() {
  const std::string owner = gameObject() != nullptr ? gameObject()->name() : std::string();
  if (!isActiveAndEnabled()) {
    Log::Warning("VideoPlayer.Play: the player on '" + owner + "' is disabled");
    return;
  }
  if (clip_ == nullptr) {
    Log::Warning("VideoPlayer.Play: the player on '" + owner + "' has no clip");
    return;
  }
  // Only a stopped or ended player rewinds; a paused one still has `playing_` set and resumes
  // where it was.
  if (!playing_) time_ = 0.0;
  playing_ = true;
  paused_ = false;
}

void VideoPlayer::Pause() {
  if (playing_) paused_ = true;
}

void VideoPlayer::Stop() {
  playing_ = false;
  paused_ = false;
  time_ = 0.0;
}

void VideoPlayer::SetTargetAudioSource(uint16_t track, engine::AudioSource* source) {
  if (track >= kMaxTracks) {
    Log::Warning("VideoPlayer.SetTargetAudioSource: no audio track " + std::to_string(track));
    return;
  }
  // Grows the list up to this index; tracks skipped on the way get the defaults, enabled and
  // without a source.
  if (tracks_.size() <= track) tracks_.resize(track + 1u);
  tracks_[track].source = source;
}

engine::AudioSource* VideoPlayer::GetTargetAudioSource(uint16_t track) const {
  return track < tracks_.size() ? tracks_[track].source.get() : nullptr;
}

void VideoPlayer::EnableAudioTrack(uint16_t track, bool enabled) {
  if (track >= kMaxTracks) return;
  if (tracks_.size() <= track) tracks_.resize(track + 1u);
  tracks_[track].enabled = enabled;
}

bool VideoPlayer::IsAudioTrackEnabled(uint16_t track) const {
  // A track without an entry counts as enabled, matching the default of Track, as long as its
  // index is below the limit.
  return track < tracks_.size() ? tracks_[track].enabled : track < kMaxTracks;
}

VideoPlayer::HandlerId VideoPlayer::AddLoopPointReached(EndHandler handler) {
  const HandlerId id = nextId_++;
  listeners_.push_back({id, std::move(handler)});
  return id;
}

void VideoPlayer::RemoveLoopPointReached(HandlerId id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void VideoPlayer::ReportEnd() {
  // Iterates over a copy, because a handler may add or remove listeners. One added during the
  // report is first called at the next end.
  const std::vector<Listener> listeners = listeners_;
  for (const Listener& l : listeners) {
    // Checks the live list, so a listener removed by an earlier handler in this same report is not
    // called.
    const bool stillListening =
        std::any_of(listeners_.begin(), listeners_.end(), [&](const Listener& x) { return x.id == l.id; });
    if (stillListening && l.handler) l.handler(*this);
  }
}

void VideoPlayer::OnEnable() {
  if (playOnAwake_ && clip_ != nullptr) Play();
}

void VideoPlayer::OnDisable() { Stop(); }

void VideoPlayer::Update() {
  if (!isPlaying() || clip_ == nullptr) return;
  time_ += Time::unscaledDeltaTime();
  const double length = clip_->length();
  if (time_ < length) return;
  if (isLooping_) {
    // Carries the overshoot into the next round: 10.2 seconds of a 10 second clip continue at 0.2.
    // A frame spanning several rounds still reports one end. Length 0 is kept away from fmod,
    // which would give NaN.
    time_ = length > 0.0 ? std::fmod(time_, length) : 0.0;
  } else {
    // Cleared before the report, so a handler that calls Play starts again from 0.
    playing_ = false;
    time_ = length;
  }
  // Comes last, so handlers see the final state and their own Play or Stop is not overwritten.
  ReportEnd();
}

void VideoPlayer::ReadSavedFields(const SavedFields& fields) {
  if (fields.Has("clip")) clip_ = fields.GetAsset<VideoClip>("clip");
  playOnAwake_ = fields.GetBool("playOnAwake", playOnAwake_);
  isLooping_ = fields.GetBool("isLooping", isLooping_);
}

}  // namespace engine
