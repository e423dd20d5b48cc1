#pragma once
// A particle emitter as data: nothing is simulated headless, but the settings and play state a real one
// keeps are here, so scenes can carry one and scripts can switch it.
#include "engine/core/Component.h"

namespace engine {

// How the emitter follows the scale of its transform: the whole hierarchy's, its own local scale only, or
// only its emission shape's.
enum class ParticleSystemScalingMode : int { Hierarchy = 0, Local = 1, Shape = 2 };

class ParticleSystem : public Component {
 public:
  ParticleSystemScalingMode scalingMode() const { return scalingMode_; }
  void SetScalingMode(ParticleSystemScalingMode mode) { scalingMode_ = mode; }
  bool playOnAwake() const { return playOnAwake_; }
  bool loop() const { return loop_; }
  float duration() const { return duration_; }

  bool isPlaying() const { return playing_; }
  void Play() { playing_ = true; }
  void Stop() { playing_ = false; }

  // Fields "scalingMode" (0 to 2), "playOnAwake", "loop", "duration"; an unknown scaling mode is ignored.
  void ReadSavedFields(const SavedFields& fields) override;

 private:
  ParticleSystemScalingMode scalingMode_ = ParticleSystemScalingMode::Local;
  bool playOnAwake_ = true;
  bool loop_ = true;
  float duration_ = 5.0f;
  bool playing_ = false;
};

}  // namespace engine
