#pragma once
// Plays a video clip on its object for the clip's length on the frame clock (unscaled) and reports the
// end to its listeners. Nothing is drawn; the audio tracks can be routed to audio sources.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/video/VideoClip.h"

namespace engine {

class AudioSource;

class VideoPlayer : public Behaviour {
 public:
  enum class AudioOutputMode : uint8_t { None, AudioSource, Direct };
  using EndHandler = std::function<void(VideoPlayer& player)>;
  using HandlerId = uint64_t;

  VideoPlayer() = default;
  ~VideoPlayer() override = default;

  const std::shared_ptr<VideoClip>& clip() const { return clip_; }
  // A new clip stops the playback.
  void SetClip(std::shared_ptr<VideoClip> clip);
  // Plays each time the player is enabled (when it has a clip).
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
  // A looping player starts over at the end (the end is still reported).
  bool isLooping() const { return isLooping_; }
  void SetLooping(bool looping) { isLooping_ = looping; }

  // From the present position (the start after Stop or an end). Warns and does nothing when the
  // player is disabled or has no clip.
  void Play();
  void Pause();
  // Back to the start.
  void Stop();
  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return paused_; }
  double time() const { return time_; }

  AudioOutputMode audioOutputMode() const { return audioOutputMode_; }
  void SetAudioOutputMode(AudioOutputMode mode) { audioOutputMode_ = mode; }
  // Routes an audio track (0 .. clip's track count - 1) to a source.
  void SetTargetAudioSource(uint16_t track, engine::AudioSource* source);
  engine::AudioSource* GetTargetAudioSource(uint16_t track) const;
  void EnableAudioTrack(uint16_t track, bool enabled);
  bool IsAudioTrackEnabled(uint16_t track) const;

  // Listeners of the clip's end; one may remove itself or others while the end is reported.
  HandlerId AddLoopPointReached(EndHandler handler);
  void RemoveLoopPointReached(HandlerId id);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  // Fields: "clip" (video clip reference), "playOnAwake", "isLooping".
  void ReadSavedFields(const SavedFields& fields) override;

 private:
  struct Track {
    Ref<engine::AudioSource> source;
    bool enabled = true;
  };
  struct Listener {
    HandlerId id;
    EndHandler handler;
  };
  void ReportEnd();

  std::shared_ptr<VideoClip> clip_;
  bool playOnAwake_ = true;
  bool isLooping_ = false;
  bool playing_ = false;
  bool paused_ = false;
  double time_ = 0.0;
  AudioOutputMode audioOutputMode_ = AudioOutputMode::Direct;
  std::vector<Track> tracks_;
  std::vector<Listener> listeners_;
  HandlerId nextId_ = 1;
};

}  // namespace engine
