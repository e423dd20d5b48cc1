#pragma once
// Frame clock: scaled and unscaled time, delta time, real time since start-up and the frame count.
#include <cstdint>

namespace engine {

class Time {
 public:
  static float deltaTime() { return deltaTime_; }
  static float unscaledDeltaTime() { return unscaledDeltaTime_; }
  static double time() { return time_; }
  static double unscaledTime() { return unscaledTime_; }
  // On the virtual clock the sum of all ticks; on the wall clock the seconds since start-up.
  static double realtimeSinceStartup();
  static int64_t frameCount() { return frameCount_; }
  static float timeScale() { return timeScale_; }
  static void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }

 private:
  friend class Engine;
  static void Reset();
  static void Advance(float unscaledDelta);

  static inline float deltaTime_ = 0;
  static inline float unscaledDeltaTime_ = 0;
  static inline double time_ = 0;
  static inline double unscaledTime_ = 0;
  static inline double virtualRealtime_ = 0;
  static inline int64_t frameCount_ = 0;
  static inline float timeScale_ = 1;
  static inline bool wallClock_ = false;
};

}  // namespace engine
