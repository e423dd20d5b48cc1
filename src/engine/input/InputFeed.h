#pragma once
// Where the player and tests put device input: touches, mouse, keys and gyroscope readings. Events queue up
// (from any thread) and take effect at the start of the next frame, in the order they were fed.
#include <cstdint>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

class InputFeed {
 public:
  // Positions are pixels from the bottom-left of the screen.
  static void TouchBegin(int fingerId, Vector2 position);
  static void TouchMove(int fingerId, Vector2 position);
  static void TouchEnd(int fingerId, Vector2 position);
  // The system took the touch away (an incoming call, a system gesture).
  static void TouchCancel(int fingerId, Vector2 position);

  static void MouseMove(Vector2 position);
  // Buttons 0 (left), 1 (right), 2 (middle) and up to 6.
  static void MouseDown(int button);
  static void MouseUp(int button);
  static void MouseScroll(Vector2 delta);

  static void KeyDown(KeyCode key);
  static void KeyUp(KeyCode key);

  static void SetGyroAttitude(const Quaternion& attitude);
  static void SetGyroRotationRate(const Vector3& rate);
  static void SetGyroGravity(const Vector3& gravity);
  static void SetGyroUserAcceleration(const Vector3& acceleration);

  // Drops everything queued and not yet applied.
  static void Clear();

  // The queued form of one fed event (read by Input when a frame begins).
  enum class Kind : uint8_t {
    TouchBegin, TouchMove, TouchEnd, TouchCancel,
    MouseMove, MouseDown, MouseUp, MouseScroll,
    KeyDown, KeyUp,
    GyroAttitude, GyroRate, GyroGravity, GyroUserAcceleration,
  };
  struct Event {
    Kind kind;
    int id = 0;  // finger, mouse button or key code
    Vector3 value;
    Quaternion rotation;
  };

 private:
  friend class Input;
  static void Push(const Event& event);
  // Moves the queued events to the end of out (keeping the order) and empties the queue.
  static void TakeAll(std::vector<Event>& out);
};

}  // namespace engine
