#pragma once
// Plays an audio clip on its object: the playback position advances on the frame clock (unscaled) and
// a clip that is not looped stops at its end. Nothing is heard; the state is what the game reads.
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"

namespace engine {

class AudioSource : public Behaviour {
 public:
  AudioSource() = default;
  ~AudioSource() override = default;

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  // A new clip stops the playback.
  void SetClip(std::shared_ptr<AudioClip> clip);

  // 0..1; values outside are clamped.
  float volume() const { return volume_; }
  void SetVolume(float volume);
  bool loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  // Muted sources play on silently.
  bool mute() const { return mute_; }
  void SetMute(bool mute) { mute_ = mute; }
  // Plays each time the source is enabled (when it has a clip).
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool play) { playOnAwake_ = play; }

  // From the start of the clip. A clip whose data is not loaded is asked to load, and the position
  // stays at 0 until it has; a clip that failed to load does not play (warning). A disabled source
  // does not play (warning).
  void Play();
  void Stop();
  // Keeps the position; UnPause goes on from it.
  void Pause();
  void UnPause();
  // Playing (also while waiting for the clip's data) and not paused.
  bool isPlaying() const { return state_ == State::Playing; }

  // Playback position in seconds, within 0..clip length.
  float time() const { return time_; }
  void SetTime(float seconds);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  // Fields: "clip" (audio clip reference), "volume", "loop", "mute", "playOnAwake".
  void ReadSavedFields(const SavedFields& fields) override;

 private:
  enum class State : uint8_t { Stopped, Playing, Paused };

  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1.0f;
  bool loop_ = false;
  bool mute_ = false;
  bool playOnAwake_ = true;
  State state_ = State::Stopped;
  bool waitingForData_ = false;
  float time_ = 0.0f;
};

}  // namespace engine
