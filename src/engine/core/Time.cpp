/*
 * Advances the frame clocks by one delta per call, with real time read from either the summed
 * deltas or the steady clock. Reset leaves the choice of clock alone.
 */
#include "engine/core/Time.h"

#include <chrono>

namespace engine {
namespace {
const auto kStartup = std::chrono::steady_clock::now();
}

double Time::realtimeSinceStartup() {
  if (!wallClock_) return virtualRealtime_;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - kStartup).count();
}

void Time::Reset() {
  deltaTime_ = 0;
  unscaledDeltaTime_ = 0;
  time_ = 0;
  unscaledTime_ = 0;
  virtualRealtime_ = 0;
  frameCount_ = 0;
  timeScale_ = 1;
}

void Time::Advance(float unscaledDelta) {
  if (!(unscaledDelta >= 0)) unscaledDelta = 0;  // NaN or negative: the clock never runs back
  ++frameCount_;
  unscaledDeltaTime_ = unscaledDelta;
  // A delta of 0.02 at scale 0.5 adds 0.01 to time_ but 0.02 to unscaledTime_.
  deltaTime_ = unscaledDelta * timeScale_;
  unscaledTime_ += unscaledDelta;
  time_ += deltaTime_;
  virtualRealtime_ += unscaledDelta;
}

}  // namespace engine
