/*
 * Translates gestures into calls on the script module. Awake attaches the component to the
 * InputManager on its object, which then calls AddInputAction for each gesture; the id selects the
 * script method and the subclass that holds its arguments.
 */
#include "input_guide/SimpleInputHandler.h"

#include "engine/core/GameObject.h"
#include "input_guide/InputAction.h"
#include "input_guide/InputManager.h"

void SimpleInputHandler::Awake() {
  LuaBehaviour::Awake();
  // Attached after the base Awake, so the script has been through its own Awake before this call
  // lets gestures in.
  AttachInput(true);
}

void SimpleInputHandler::AttachInput(bool attach) {
  auto* manager = GetComponent<InputManager>();
  // Detaching empties the manager's slot whichever handler is in it.
  if (manager != nullptr) manager->SetInputHandler(attach ? this : nullptr);
}

void SimpleInputHandler::AddInputAction(const InputAction& action) {
  switch (action.id) {
    case InputActionID::IA_ONEPOINT_CLICK: {
      // The cast is unchecked and relies on the pairing of id and class that the gesture
      // constructors set up.
      const auto& a = static_cast<const IA_OnePointClick&>(action);
      CallMethod("Click", a.pos.x, a.pos.y);
      break;
    }
    case InputActionID::IA_ONEPOINT_DRAG: {
      const auto& a = static_cast<const IA_OnePointDrag&>(action);
      // The script gets only the position; the delta and its time are dropped.
      CallMethod("Drag", a.pos.x, a.pos.y);
      break;
    }
    case InputActionID::IA_ONEPOINT_DRAG_EXIT:
      CallMethod("DragExit");
      break;
    case InputActionID::IA_ONEPOINT_PRESS: {
      const auto& a = static_cast<const IA_OnePointPress&>(action);
      CallMethod("Press", a.pos.x, a.pos.y);
      break;
    }
    case InputActionID::IA_TWOPOINT_CLICK:
      CallMethod("Click2");
      break;
    case InputActionID::IA_TWOPOINT_DRAG: {
      const auto& a = static_cast<const IA_TwoPointDrag&>(action);
      CallMethod("Drag2", a.pos0.x, a.pos0.y, a.pos1.x, a.pos1.y);
      break;
    }
    case InputActionID::IA_TWOPOINT_DRAG_EXIT:
      CallMethod("DragExit2");
      break;
    default:
      break;  // double clicks, the debug tool and unknown ids do not reach the script
  }
}
