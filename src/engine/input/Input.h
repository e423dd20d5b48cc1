#pragma once
// The device input a frame sees: touches, mouse, keyboard and gyroscope. Read anywhere on the main thread;
// changed only at the start of a frame, from what InputFeed queued, so every reader in a frame sees the same
// state. "Down" and "Up" states last exactly one frame; a touch goes Began, then Moved or Stationary, then
// Ended or Canceled, and is gone the frame after it ended. An event that would cut short a state shown this
// frame (a release in the frame of the press, a second touch of a finger in the frame its first ended) waits
// for the next frame, so no press, release or touch phase is ever skipped.
#include <string_view>

#include "engine/input/Gyroscope.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

class Input {
 public:
  // A new touch counts as a further tap when it begins this soon (seconds) after the last tap ended,
  // this close to it (pixels), and that tap moved no farther than the same distance.
  static constexpr float kMultiTapTime = 0.3f;
  static constexpr float kMultiTapDistance = 40.0f;
  static constexpr int kMouseButtons = 7;

  // --- touches, in the order the fingers went down ---
  static int touchCount();
  // A neutral touch (fingerId -1) with an error line for an index out of range.
  static Touch GetTouch(int index);
  // When off, a finger that goes down while another touches is ignored until it lifts. On at start.
  static bool multiTouchEnabled();
  static void SetMultiTouchEnabled(bool enabled);

  // --- mouse ---
  // Pixels from the bottom-left; z is 0.
  static Vector3 mousePosition();
  // Held now / pressed this frame / released this frame; false for a button out of range.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  // Wheel movement in this frame.
  static Vector2 mouseScrollDelta();
  // "Mouse ScrollWheel": the wheel's vertical movement in this frame. Other names log an error and give 0.
  static float GetAxis(std::string_view name);

  // --- keyboard ---
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  // By key name (see KeyCodeFromName); an unknown name logs an error and gives false.
  static bool GetKey(std::string_view name);
  static bool GetKeyDown(std::string_view name);
  static bool GetKeyUp(std::string_view name);
  // Any key or mouse button held / pressed this frame.
  static bool anyKey();
  static bool anyKeyDown();

  // --- gyroscope ---
  static Gyroscope& gyro();

  // Applies what InputFeed queued. The engine calls it at the start of every frame.
  static void BeginFrame();
  // Forgets every touch, button, key, queued event and gyroscope reading; settings go back to their start
  // values (tests, restart).
  static void Reset();
};

}  // namespace engine
