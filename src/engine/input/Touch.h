#pragma once
// One finger on the screen as a frame sees it: where it is, how it moved since the last frame, its phase.
#include <cstdint>

#include "engine/math/Vector2.h"

namespace engine {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  // Stays the same for the life of the touch; a later touch may reuse it.
  int fingerId = -1;
  // Pixels from the bottom-left of the screen.
  Vector2 position;
  // Movement in this frame (zero when the finger did not move).
  Vector2 deltaPosition;
  // Seconds since the touch last changed, on the frames where it moves or ends; 0 otherwise.
  float deltaTime = 0.0f;
  // 1 for a single tap, 2 for the second of two quick taps at the same place, and so on.
  int tapCount = 0;
  TouchPhase phase = TouchPhase::Began;
};

}  // namespace engine
