/*
 * Defines the gestures as small value objects that pass from the recogniser to a handler. Each
 * subclass fixes its id in its constructor and adds the positions that belong to that gesture. A
 * handler switches on the id and then casts to the subclass, so the id and the class of an object
 * have to agree.
 */
#pragma once
// One recognised gesture, and the gesture kinds. Positions and deltas are screen pixels, times seconds.
#include <cstdint>

#include "engine/math/Vector2.h"
#include "input_guide/InputActionID.h"

class InputAction {
 public:
  virtual ~InputAction() = default;
  // Changing the id after construction would make a handler cast to the wrong subclass.
  int32_t id = InputActionID::IA_NONE;
  bool used = false;

 protected:
  // Protected, so a bare InputAction cannot be created and an id comes from a subclass.
  explicit InputAction(int32_t actionId) : id(actionId) {}
};

// Sent as soon as a single finger comes down, before it is known whether a click or a drag will
// follow.
class IA_OnePointPress : public InputAction {
 public:
  explicit IA_OnePointPress(engine::Vector2 p = {}) : InputAction(InputActionID::IA_ONEPOINT_PRESS), pos(p) {}
  engine::Vector2 pos;
};

class IA_OnePointClick : public InputAction {
 public:
  explicit IA_OnePointClick(engine::Vector2 p = {}) : InputAction(InputActionID::IA_ONEPOINT_CLICK), pos(p) {}
  engine::Vector2 pos;
};

class IA_OnePointDoubleClick : public InputAction {
 public:
  explicit IA_OnePointDoubleClick(engine::Vector2 p = {})
      : InputAction(InputActionID::IA_ONEPOINT_DOUBLECLICK), pos(p) {}
  engine::Vector2 pos;
};

// The delta is the touch's own latest movement, not the distance from the press: the first drag
// can lie 40 pixels from the press and still carry a delta of a few pixels.
class IA_OnePointDrag : public InputAction {
 public:
  IA_OnePointDrag(engine::Vector2 p = {}, engine::Vector2 delta = {}, float dt = 0)
      : InputAction(InputActionID::IA_ONEPOINT_DRAG), pos(p), deltaPos(delta), deltaTime(dt) {}
  engine::Vector2 pos;
  engine::Vector2 deltaPos;
  float deltaTime = 0;
};

// Ends a drag both when the finger lifts and when the platform cancels the touch.
class IA_OnePointDragExit : public InputAction {
 public:
  explicit IA_OnePointDragExit(engine::Vector2 p = {}) : InputAction(InputActionID::IA_ONEPOINT_DRAG_EXIT), pos(p) {}
  engine::Vector2 pos;
};

class IA_TwoPointClick : public InputAction {
 public:
  IA_TwoPointClick(engine::Vector2 p0 = {}, engine::Vector2 p1 = {})
      : InputAction(InputActionID::IA_TWOPOINT_CLICK), pos0(p0), pos1(p1) {}
  engine::Vector2 pos0;
  engine::Vector2 pos1;
};

class IA_TwoPointDoubleClick : public InputAction {
 public:
  IA_TwoPointDoubleClick(engine::Vector2 p0 = {}, engine::Vector2 p1 = {})
      : InputAction(InputActionID::IA_TWOPOINT_DOUBLECLICK), pos0(p0), pos1(p1) {}
  engine::Vector2 pos0;
  engine::Vector2 pos1;
};

// Has no position parameters; the sender fills the fields after construction, with suffix 0 for
// the first touch and 1 for the second.
class IA_TwoPointDrag : public InputAction {
 public:
  IA_TwoPointDrag() : InputAction(InputActionID::IA_TWOPOINT_DRAG) {}
  engine::Vector2 pos0;
  engine::Vector2 pos1;
  engine::Vector2 deltaPos0;
  engine::Vector2 deltaPos1;
  float deltaTime0 = 0;
  float deltaTime1 = 0;
};

class IA_TwoPointDragExit : public InputAction {
 public:
  IA_TwoPointDragExit(engine::Vector2 p0 = {}, engine::Vector2 p1 = {})
      : InputAction(InputActionID::IA_TWOPOINT_DRAG_EXIT), pos0(p0), pos1(p1) {}
  engine::Vector2 pos0;
  engine::Vector2 pos1;
};

// Carries no position, and its id has a different name from the class.
class IA_ShowDebugTool : public InputAction {
 public:
  IA_ShowDebugTool() : InputAction(InputActionID::IA_THREE_CLICK) {}
};
