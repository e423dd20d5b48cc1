#include "engine/input/InputFeed.h"

#include <mutex>
#include <string>

#include "engine/input/Input.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

struct Queue {
  std::mutex mutex;
  std::vector<InputFeed::Event> events;
};

Queue& TheQueue() {
  static auto* queue = new Queue();  // the player may still feed while statics are torn down
  return *queue;
}

}  // namespace

void InputFeed::Push(const Event& event) {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  q.events.push_back(event);
}

void InputFeed::TakeAll(std::vector<Event>& out) {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  out.insert(out.end(), q.events.begin(), q.events.end());
  q.events.clear();
}

void InputFeed::Clear() {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  q.events.clear();
}

void InputFeed::TouchBegin(int fingerId, Vector2 position) {
  Push({Kind::TouchBegin, fingerId, Vector3(position.x, position.y, 0.0f), {}});
}
void InputFeed::TouchMove(int fingerId, Vector2 position) {
  Push({Kind::TouchMove, fingerId, Vector3(position.x, position.y, 0.0f), {}});
}
void InputFeed::TouchEnd(int fingerId, Vector2 position) {
  Push({Kind::TouchEnd, fingerId, Vector3(position.x, position.y, 0.0f), {}});
}
void InputFeed::TouchCancel(int fingerId, Vector2 position) {
  Push({Kind::TouchCancel, fingerId, Vector3(position.x, position.y, 0.0f), {}});
}

void InputFeed::MouseMove(Vector2 position) { Push({Kind::MouseMove, 0, Vector3(position.x, position.y, 0.0f), {}}); }

void InputFeed::MouseDown(int button) {
  if (button < 0 || button >= Input::kMouseButtons) {
    Log::Warning("InputFeed: no mouse button " + std::to_string(button));
    return;
  }
  Push({Kind::MouseDown, button, {}, {}});
}

void InputFeed::MouseUp(int button) {
  if (button < 0 || button >= Input::kMouseButtons) {
    Log::Warning("InputFeed: no mouse button " + std::to_string(button));
    return;
  }
  Push({Kind::MouseUp, button, {}, {}});
}

void InputFeed::MouseScroll(Vector2 delta) { Push({Kind::MouseScroll, 0, Vector3(delta.x, delta.y, 0.0f), {}}); }

void InputFeed::KeyDown(KeyCode key) {
  if (!IsKeyCode(static_cast<int>(key))) {
    Log::Warning("InputFeed: no key code " + std::to_string(static_cast<int>(key)));
    return;
  }
  Push({Kind::KeyDown, static_cast<int>(key), {}, {}});
}

void InputFeed::KeyUp(KeyCode key) {
  if (!IsKeyCode(static_cast<int>(key))) {
    Log::Warning("InputFeed: no key code " + std::to_string(static_cast<int>(key)));
    return;
  }
  Push({Kind::KeyUp, static_cast<int>(key), {}, {}});
}

void InputFeed::SetGyroAttitude(const Quaternion& attitude) { Push({Kind::GyroAttitude, 0, {}, attitude}); }
void InputFeed::SetGyroRotationRate(const Vector3& rate) { Push({Kind::GyroRate, 0, rate, {}}); }
void InputFeed::SetGyroGravity(const Vector3& gravity) { Push({Kind::GyroGravity, 0, gravity, {}}); }
void InputFeed::SetGyroUserAcceleration(const Vector3& acceleration) {
  Push({Kind::GyroUserAcceleration, 0, acceleration, {}});
}

}  // namespace engine
