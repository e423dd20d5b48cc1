/*
 * Moves a playback position through the states Stopped, Playing and Paused. Play starts at 0 and,
 * if the clip's data is not there yet, sets waitingForData_; Update holds the position until the
 * clip reports Loaded, then adds the frame time. Disabling the source, changing the clip, losing
 * the data and reaching the end without looping all go through Stop, which also clears the
 * position and the wait.
 */
#include "engine/audio/AudioSource.h"

#include <cmath>
#include <string>

#include "engine/assets/SavedFields.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"

namespace engine {

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  // Setting the same clip again leaves the playback running.
  if (clip == clip_) return;
  Stop();
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) { volume_ = std::isnan(volume) ? 0.0f : Mathf::Clamp01(volume); }

void AudioSource::Play() {
  if (clip_ == nullptr) return;
  if (!isActiveAndEnabled()) {
    Log::Warning("AudioSource.Play: the source of '" + clip_->name() + "' is disabled");
    return;
  }
  time_ = 0.0f;
  // Stays true even when LoadAudioData finishes at once: the first Update then only clears it, and
  // the second moves the position.
  waitingForData_ = clip_->loadState() != AudioDataLoadState::Loaded;
  if (waitingForData_ && !clip_->LoadAudioData()) {
    Log::Warning("AudioSource.Play: the data of '" + clip_->name() + "' cannot be loaded");
    Stop();
    return;
  }
  state_ = State::Playing;
}

void AudioSource::Stop() {
  state_ = State::Stopped;
  waitingForData_ = false;
  time_ = 0.0f;
}

void AudioSource::Pause() {
  if (state_ == State::Playing) state_ = State::Paused;
}

void AudioSource::UnPause() {
  if (state_ == State::Paused) state_ = State::Playing;
}

void AudioSource::SetTime(float seconds) {
  const float length = clip_ != nullptr ? clip_->length() : 0.0f;
  // Without a clip the range is 0..0, so the position stays at 0.
  time_ = std::isnan(seconds) ? 0.0f : Mathf::Clamp(seconds, 0.0f, length);
}

void AudioSource::OnEnable() {
  if (playOnAwake_ && clip_ != nullptr) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Update() {
  if (state_ != State::Playing || AudioListener::pause() || clip_ == nullptr) return;
  const AudioDataLoadState data = clip_->loadState();
  if (waitingForData_) {
    if (data == AudioDataLoadState::Loaded) {
      waitingForData_ = false;  // the position moves from the next frame on
    } else if (data == AudioDataLoadState::Failed) {
      Log::Warning("AudioSource: the data of '" + clip_->name() + "' failed to load");
      Stop();
    } else if (data == AudioDataLoadState::Unloaded) {
      // The data was unloaded during the wait, so it is asked for again. If that fails, the clip
      // turns Failed and the next Update stops the source.
      clip_->LoadAudioData();
    }
    return;
  }
  if (data != AudioDataLoadState::Loaded) {  // unloaded under the playing source
    Stop();
    return;
  }
  time_ += Time::unscaledDeltaTime();
  const float length = clip_->length();
  if (time_ < length) return;
  if (loop_ && length > 0.0f) {
    // Keeps the overshoot: a 2 s clip that reaches 2.5 s goes on at 0.5 s. The length test above
    // keeps fmod from a zero divisor.
    time_ = std::fmod(time_, length);
  } else {
    Stop();
  }
}

void AudioSource::ReadSavedFields(const SavedFields& fields) {
  // Set directly, without the Stop in SetClip, as fields are read before any engine event.
  if (fields.Has("clip")) clip_ = fields.GetAsset<AudioClip>("clip");
  SetVolume(fields.GetFloat("volume", volume_));
  loop_ = fields.GetBool("loop", loop_);
  mute_ = fields.GetBool("mute", mute_);
  playOnAwake_ = fields.GetBool("playOnAwake", playOnAwake_);
}

}  // namespace engine
