#pragma once
// Receives the gestures of the recogniser it is attached to.
class InputAction;

class InputHandler {
 public:
  virtual ~InputHandler() = default;
  // The action lives only for the call.
  virtual void AddInputAction(const InputAction& action) = 0;
};
