#pragma once
// The gesture recogniser: reads the touches once per frame and hands at most one gesture per frame to its
// handler. Also answers keyboard and mouse queries through a key map, and delivers the simulated click
// the tutorial guides pass through to the map.
#include <cstdint>
#include <unordered_map>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/input/KeyCode.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

class InputHandler;

class InputManager : public engine::Behaviour {
 public:
  static constexpr float DCLICK_TIME = 0.03f;
  static constexpr int BUTTON_LEFT = 0;
  static constexpr int BUTTON_RIGHT = 1;
  static constexpr int BUTTON_MIDDLE = 2;
  // Squared pixels (40 px) a finger must move from its press before it drags.
  static constexpr float kDragThresholdSqr = 1600.0f;
  // Pixels per frame one of two fingers must move for a two-finger drag.
  static constexpr float kTwoPointMoveThreshold = 1.0f;

  InputManager() = default;
  ~InputManager() override = default;

  // The recogniser that started last; none once it is destroyed.
  static InputManager* Instance() { return instance.get(); }

  bool KeyBoardFocus = true;
  bool MouseFocus = true;

  // The handler, or null; a handler that is an engine object reads as null once destroyed.
  InputHandler* inputHandler() const;
  void SetInputHandler(InputHandler* handler);

  // One frame's gesture recognition over the platform's touches.
  void ProcessTouches();
  // A one-point click at the point's x and y when a handler is attached.
  void SimulateClick(const engine::Vector3& point);

  bool GetKey(int32_t id) const;
  bool GetKeyDown(int32_t id) const;
  bool GetKeyUp(int32_t id) const;
  // Replaces the key map; null is ignored.
  void SetKeyMap(const std::unordered_map<int32_t, engine::KeyCode>* map);
  void SetKeyCode(int32_t id, engine::KeyCode key);
  void RemoveKeyCode(int32_t id);
  bool ContainsKey(int32_t id) const;
  // KeyCode::None when the id is not mapped.
  engine::KeyCode GetKeyCode(int32_t id) const;

  bool MouseButton(int button) const;
  bool MouseButtonDown(int button) const;
  bool MouseButtonUp(int button) const;
  float GetMouseAxis() const;
  static engine::Vector3 MousePosition();
  static bool AnyKey();
  static bool AnyKeyDown();

  void Start() override;
  void Update() override;

 private:
  void Deliver(const class InputAction& action);
  void ProcessOneTouch();
  void ProcessTwoTouches();

  static inline engine::Ref<InputManager> instance;

  InputHandler* handler_ = nullptr;
  engine::Ref<engine::Object> handlerOwner_;  // set when the handler is an engine object
  bool handlerIsObject_ = false;
  engine::Vector2 pressPosition_;
  bool onePointDragging_ = false;
  bool twoPointDragging_ = false;
  std::unordered_map<int32_t, engine::KeyCode> keyMap_;
};
