#pragma once
// The ear of the scene, and the global audio settings: master volume and pause of every source.
#include "engine/core/Behaviour.h"

namespace engine {

class AudioListener : public Behaviour {
 public:
  AudioListener() = default;
  ~AudioListener() override = default;

  // 0..1; values outside are clamped.
  static float volume() { return volume_; }
  static void SetVolume(float volume);
  // While paused no source advances.
  static bool pause() { return pause_; }
  static void SetPause(bool pause) { pause_ = pause; }

 private:
  static inline float volume_ = 1.0f;
  static inline bool pause_ = false;
};

}  // namespace engine
