/*
 * Turns raw touches into gestures and answers key and mouse queries. Each frame Update checks the
 * handler, MouseFocus and the UI, then ProcessTouches chooses a recogniser by the number of
 * fingers. The recognisers keep the press position and the drag flags between frames and send
 * their result through Deliver, which calls the handler directly. The key and mouse queries share
 * only the focus flags with this path.
 */
#include "input_guide/InputManager.h"

#include "engine/input/Input.h"
#include "engine/ui/UICamera.h"
#include "input_guide/InputAction.h"
#include "input_guide/InputHandler.h"

using engine::Input;
using engine::Touch;
using engine::TouchPhase;
using engine::Vector2;

namespace {

bool IsOver(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }

// The toolkit's "over UI" test at the pointer: the first finger while one touches, else the mouse.
bool PointerOverUI() {
  const Vector2 point = Input::touchCount() > 0 ? Input::GetTouch(0).position
                                                : Vector2(Input::mousePosition().x, Input::mousePosition().y);
  return engine::UICamera::IsOverUI(point);
}

}  // namespace

InputHandler* InputManager::inputHandler() const {
  // handler_ is a raw pointer and would dangle once its object is destroyed, so the tracked
  // reference is asked first. A handler that is not an engine object has no such check and has to
  // be detached before it is freed.
  if (handlerIsObject_ && handlerOwner_.IsNull()) return nullptr;
  return handler_;
}

void InputManager::SetInputHandler(InputHandler* handler) {
  handler_ = handler;
  // InputHandler is unrelated to engine::Object, so this is a cross-cast; it succeeds for a class
  // that derives from both, such as SimpleInputHandler. A null handler gives null here and so
  // detaches.
  auto* object = dynamic_cast<engine::Object*>(handler);
  // Needed beside the reference, since a null reference alone could mean either a destroyed object
  // or a handler that never was one.
  handlerIsObject_ = object != nullptr;
  handlerOwner_ = object;
}

void InputManager::Start() {
  instance = this;
  KeyBoardFocus = true;
  MouseFocus = true;
}

void InputManager::Update() {
  if (inputHandler() == nullptr || !MouseFocus) return;
  // The whole frame is skipped over UI, so a finger's end can go unseen; the recognisers therefore
  // reset their drag flag when a finger begins.
  if (PointerOverUI()) return;
  ProcessTouches();
}

void InputManager::Deliver(const InputAction& action) {
  if (InputHandler* h = inputHandler()) h->AddInputAction(action);
}

void InputManager::ProcessTouches() {
  switch (Input::touchCount()) {
    case 1:
      ProcessOneTouch();
      break;
    case 2:
      ProcessTwoTouches();
      break;
    case 3:
      // No phase is tested, so this is delivered again on each frame in which three fingers are
      // down.
      Deliver(IA_ShowDebugTool());
      break;
    default:
      break;
  }
}

void InputManager::ProcessTwoTouches() {
  const Touch t0 = Input::GetTouch(0);
  const Touch t1 = Input::GetTouch(1);
  // A finger that comes down starts a new pair, whatever happened to the last one unseen.
  if (t0.phase == TouchPhase::Began || t1.phase == TouchPhase::Began) twoPointDragging_ = false;
  // A lift wins over a move in the same frame: with one finger Moved and the other Ended this is
  // false, and a running drag reaches its exit below.
  const bool moving = (t0.phase == TouchPhase::Moved && !IsOver(t1.phase)) ||
                      (t1.phase == TouchPhase::Moved && !IsOver(t0.phase));
  if (moving) {
    // One finger moving more than a pixel is enough. A smaller move delivers nothing but leaves a
    // running drag open.
    if (t0.deltaPosition.magnitude() > kTwoPointMoveThreshold ||
        t1.deltaPosition.magnitude() > kTwoPointMoveThreshold) {
      IA_TwoPointDrag drag;
      drag.pos0 = t0.position;
      drag.pos1 = t1.position;
      drag.deltaPos0 = t0.deltaPosition;
      drag.deltaPos1 = t1.deltaPosition;
      drag.deltaTime0 = t0.deltaTime;
      drag.deltaTime1 = t1.deltaTime;
      twoPointDragging_ = true;
      Deliver(drag);
    }
  } else if ((IsOver(t0.phase) || IsOver(t1.phase)) && twoPointDragging_) {
    // Cleared on the first lift, so one drag gives one exit even when both fingers end together.
    twoPointDragging_ = false;
    Deliver(IA_TwoPointDragExit(t0.position, t1.position));
  }
}

void InputManager::ProcessOneTouch() {
  const Touch t = Input::GetTouch(0);
  switch (t.phase) {
    case TouchPhase::Began:
      // A new finger starts afresh: a drag whose end was never seen (over a widget, or while the
      // recogniser was off) must not turn this tap into a drag exit.
      onePointDragging_ = false;
      pressPosition_ = t.position;
      Deliver(IA_OnePointPress(t.position));
      break;
    case TouchPhase::Moved:
      if (!onePointDragging_) {
        // Squared lengths are compared: a move of (20, 30) gives 1300 and is still a tap, (30, 30)
        // gives 1800 and starts a drag. Once started, the drag goes on even if the finger returns
        // to its press.
        if ((t.position - pressPosition_).sqrMagnitude() < kDragThresholdSqr) break;
        onePointDragging_ = true;
      }
      Deliver(IA_OnePointDrag(t.position, t.deltaPosition, t.deltaTime));
      break;
    case TouchPhase::Ended:
      // The drag is tested first so that its end is not also reported as a click.
      if (onePointDragging_) {
        onePointDragging_ = false;
        Deliver(IA_OnePointDragExit(t.position));
      } else if (t.tapCount == 1) {
        // The distance is checked again because the finger may end far from its press without a
        // Moved phase having been handled.
        if ((t.position - pressPosition_).sqrMagnitude() < kDragThresholdSqr) Deliver(IA_OnePointClick(t.position));
      } else if (t.tapCount == 2) {
        Deliver(IA_OnePointDoubleClick(t.position));
      }
      break;
    case TouchPhase::Canceled:
      // A cancelled touch closes a running drag but never counts as a click.
      if (onePointDragging_) {
        onePointDragging_ = false;
        Deliver(IA_OnePointDragExit(t.position));
      }
      break;
    case TouchPhase::Stationary:
      break;
  }
}

void InputManager::SimulateClick(const engine::Vector3& point) {
  if (inputHandler() == nullptr) return;
  // Goes past the MouseFocus and UI checks of Update, and neither sends a press nor touches the
  // drag state.
  Deliver(IA_OnePointClick(Vector2(point.x, point.y)));
}

bool InputManager::GetKey(int32_t id) const {
  if (!KeyBoardFocus) return false;
  const auto it = keyMap_.find(id);
  return it != keyMap_.end() && Input::GetKey(it->second);
}

bool InputManager::GetKeyDown(int32_t id) const {
  if (!KeyBoardFocus) return false;
  const auto it = keyMap_.find(id);
  return it != keyMap_.end() && Input::GetKeyDown(it->second);
}

bool InputManager::GetKeyUp(int32_t id) const {
  if (!KeyBoardFocus) return false;
  const auto it = keyMap_.find(id);
  return it != keyMap_.end() && Input::GetKeyUp(it->second);
}

void InputManager::SetKeyMap(const std::unordered_map<int32_t, engine::KeyCode>* map) {
  // The map is copied, so later changes to the caller's map have no effect here.
  if (map != nullptr) keyMap_ = *map;
}

// Overwrites an existing mapping, where a plain insert would keep the old key.
void InputManager::SetKeyCode(int32_t id, engine::KeyCode key) { keyMap_.insert_or_assign(id, key); }

void InputManager::RemoveKeyCode(int32_t id) { keyMap_.erase(id); }

bool InputManager::ContainsKey(int32_t id) const { return keyMap_.contains(id); }

engine::KeyCode InputManager::GetKeyCode(int32_t id) const {
  const auto it = keyMap_.find(id);
  // An id mapped to KeyCode::None gives the same answer as an unmapped one; ContainsKey tells them
  // apart.
  return it != keyMap_.end() ? it->second : engine::KeyCode::None;
}

bool InputManager::MouseButton(int button) const { return MouseFocus && Input::GetMouseButton(button); }
bool InputManager::MouseButtonDown(int button) const { return MouseFocus && Input::GetMouseButtonDown(button); }
bool InputManager::MouseButtonUp(int button) const { return MouseFocus && Input::GetMouseButtonUp(button); }
float InputManager::GetMouseAxis() const { return MouseFocus ? Input::GetAxis("Mouse ScrollWheel") : 0.0f; }
// Unlike the button and wheel queries, this does not depend on MouseFocus.
engine::Vector3 InputManager::MousePosition() { return Input::mousePosition(); }
bool InputManager::AnyKey() { return Input::anyKey(); }
bool InputManager::AnyKeyDown() { return Input::anyKeyDown(); }
