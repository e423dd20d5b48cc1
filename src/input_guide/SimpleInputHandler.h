#pragma once
// Forwards the gestures the scripts use to the script module as calls by name ("Click", "Drag", "DragExit",
// "Press", "Click2", "Drag2", "DragExit2"); attaches itself to the recogniser on its object when created.
#include "input_guide/InputHandler.h"
#include "script_host/LuaBehaviour.h"

class SimpleInputHandler : public LuaBehaviour, public InputHandler {
 public:
  SimpleInputHandler() = default;
  ~SimpleInputHandler() override = default;

  // Sets the handler of the InputManager on this object (when there is one) to this component or to none.
  void AttachInput(bool attach);
  void AddInputAction(const InputAction& action) override;

  // The script's "Awake" first, then AttachInput(true).
  void Awake() override;
};
