/*
 * Turns the queued input events into per-frame state for touches, mouse, keys and gyroscope, which
 * the query methods then read. BeginFrame clears what belonged to the last frame, then passes
 * waiting and new events to Apply. An event that would hide an earlier one of the same source,
 * such as a release in the frame of its press, waits for the next frame, and later events of that
 * source wait behind it. Queries between two BeginFrame calls therefore see the same events.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/input/InputFeed.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

using Event = InputFeed::Event;
using Kind = InputFeed::Kind;

struct TouchRecord {
  Touch touch;
  Vector2 start;           // where the finger went down, for the tap test
  bool wandered = false;   // went farther from start than a tap may
  double lastChange = 0;   // real time of the last move, for deltaTime
  bool changed = false;    // moved or ended in this frame
};

// The last touch that ended as a tap; a new touch close to it in time and place continues its
// count.
struct LastTap {
  bool valid = false;
  double time = 0;
  Vector2 position;
  int count = 0;
};

struct State {
  std::vector<TouchRecord> touches;
  // Remembered so that the later moves and end of such a finger are dropped without a warning.
  std::vector<int> ignoredFingers;  // went down while multi-touch was off and another finger touched
  bool multiTouch = true;
  LastTap lastTap;

  Vector3 mousePosition;
  // One bit per button: button 2 is bit value 4. Held lasts until release, while down and up last
  // one frame.
  uint32_t mouseHeld = 0, mouseDown = 0, mouseUp = 0;
  Vector2 scroll;
  std::bitset<kKeyCodeCount> keyHeld, keyDown, keyUp;

  Gyroscope gyro;
  Gyroscope::Readings gyroReadings;  // the latest fed, handed to gyro once the frame's events are in

  // Reused every frame so that a frame without input allocates nothing.
  std::vector<Event> work;
  std::vector<Event> deferred;
  std::vector<int64_t> blocked;  // sources with an event waiting: their later events wait too
};

// Created on first use and not deleted, so it stays usable during static destruction.
State& S() {
  static auto* state = new State();
  return *state;
}

bool Ended(const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }

TouchRecord* FindTouch(State& s, int fingerId) {
  for (TouchRecord& r : s.touches)
    if (r.touch.fingerId == fingerId) return &r;
  return nullptr;
}

bool IsIgnored(const State& s, int fingerId) {
  return std::find(s.ignoredFingers.begin(), s.ignoredFingers.end(), fingerId) != s.ignoredFingers.end();
}

// Events of one finger, one mouse button or one key keep their order; mouse moves, wheel and gyroscope
// readings never wait (0).
int64_t SourceOf(const Event& e) {
  int64_t group = 0;
  switch (e.kind) {
    case Kind::TouchBegin: case Kind::TouchMove: case Kind::TouchEnd: case Kind::TouchCancel: group = 1; break;
    case Kind::MouseDown: case Kind::MouseUp: group = 2; break;
    case Kind::KeyDown: case Kind::KeyUp: group = 3; break;
    default: return 0;
  }
  // Key 5 becomes (3 << 32) | 5, which cannot clash with finger 5 or button 5. The unsigned cast
  // keeps a negative id from spreading its sign into the group bits.
  return (group << 32) | static_cast<uint32_t>(e.id);
}

Vector2 PositionOf(const Event& e) { return {e.value.x, e.value.y}; }

// Moves the touch to p within this frame: the frame delta adds up, deltaTime counts from the last change.
void MoveTouch(TouchRecord& r, Vector2 p, double now) {
  // An unchanged position leaves the touch Stationary.
  if (p.x == r.touch.position.x && p.y == r.touch.position.y) return;
  // Several moves in a frame set deltaTime once but add up their deltas: from x 10 to 13 to 17
  // gives a delta of 7.
  if (!r.changed) {
    r.touch.deltaTime = static_cast<float>(now - r.lastChange);
    r.lastChange = now;
    r.changed = true;
  }
  r.touch.deltaPosition += p - r.touch.position;
  r.touch.position = p;
  r.touch.phase = TouchPhase::Moved;
  // Stays set until the touch is gone, so a finger that strays and comes back is still no tap.
  if (Vector2::Distance(r.start, p) > Input::kMultiTapDistance) r.wandered = true;
}

// Applies one event; true when it must wait for the next frame.
bool Apply(State& s, const Event& e, double now) {
  switch (e.kind) {
    case Kind::TouchBegin: {
      const Vector2 p = PositionOf(e);
      if (TouchRecord* r = FindTouch(s, e.id)) {
        if (Ended(r->touch)) return true;  // the finger's last touch is still shown ending
        Log::Warning("Input: finger " + std::to_string(e.id) + " went down twice");
        return false;
      }
      if (IsIgnored(s, e.id)) {
        Log::Warning("Input: finger " + std::to_string(e.id) + " went down twice");
        return false;
      }
      // With multi-touch off, a finger is also turned away while an ended touch is still in the
      // list.
      if (!s.multiTouch && !s.touches.empty()) {
        s.ignoredFingers.push_back(e.id);
        return false;
      }
      // The time runs from the end of the previous tap to this touch going down. If that tap had
      // count 2 and both limits hold, this touch gets 3; otherwise it starts again at 1.
      int taps = 1;
      const LastTap& last = s.lastTap;
      if (last.valid && now - last.time <= Input::kMultiTapTime &&
          Vector2::Distance(p, last.position) <= Input::kMultiTapDistance)
        taps = last.count + 1;
      TouchRecord r;
      r.touch.fingerId = e.id;
      r.touch.position = p;
      r.touch.tapCount = taps;
      r.touch.phase = TouchPhase::Began;
      r.start = p;
      r.lastChange = now;
      r.changed = true;
      s.touches.push_back(r);
      return false;
    }
    case Kind::TouchMove:
    case Kind::TouchEnd:
    case Kind::TouchCancel: {
      // A begin and an end fed together show as Began in one frame and Ended in the next, and the
      // touch is removed in the frame after that.
      TouchRecord* r = FindTouch(s, e.id);
      if (r == nullptr) {
        if (IsIgnored(s, e.id)) {
          // The end frees the id, so the finger's next touch is judged afresh.
          if (e.kind != Kind::TouchMove) std::erase(s.ignoredFingers, e.id);
        } else {
          Log::Warning("Input: no touch of finger " + std::to_string(e.id));
        }
        return false;
      }
      // A touch shows Began for a whole frame, and nothing follows its end in the same frame.
      if (r->touch.phase == TouchPhase::Began || Ended(r->touch)) return true;
      const Vector2 p = PositionOf(e);
      if (e.kind == Kind::TouchMove) {
        MoveTouch(*r, p, now);
        return false;
      }
      MoveTouch(*r, p, now);
      // MoveTouch returned early if the finger lifted without moving, so the time since the last
      // change is filled in here.
      if (!r->changed) {
        r->touch.deltaTime = static_cast<float>(now - r->lastChange);
        r->lastChange = now;
        r->changed = true;
      }
      const bool canceled = e.kind == Kind::TouchCancel;
      // Set after MoveTouch, which may have set the phase to Moved.
      r->touch.phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
      if (!canceled && !r->wandered) {
        s.lastTap = {true, now, p, r->touch.tapCount};
      } else {
        // A drag or a cancelled touch breaks the chain, so the next tap counts as 1.
        s.lastTap.valid = false;
      }
      return false;
    }
    case Kind::MouseMove:
      s.mousePosition = e.value;
      return false;
    case Kind::MouseDown: {
      // The shift needs an id from 0 to 31.
      const uint32_t bit = 1u << e.id;
      // Press, release and press fed in one frame show as down, up and down over three frames. A
      // press of a button already held is dropped.
      if (s.mouseHeld & bit) return false;
      if (s.mouseUp & bit) return true;
      s.mouseHeld |= bit;
      s.mouseDown |= bit;
      return false;
    }
    case Kind::MouseUp: {
      const uint32_t bit = 1u << e.id;
      // Tested before the held bit, so that a press stays visible as held for its whole frame.
      if (s.mouseDown & bit) return true;
      if (!(s.mouseHeld & bit)) return false;
      s.mouseHeld &= ~bit;
      s.mouseUp |= bit;
      return false;
    }
    case Kind::MouseScroll:
      // Wheel steps add up within a frame, whereas for mouse moves the last position wins.
      s.scroll += Vector2(e.value.x, e.value.y);
      return false;
    case Kind::KeyDown: {
      // The bitset's operator[] does not check bounds, so the id must be below kKeyCodeCount.
      const auto k = static_cast<size_t>(e.id);
      if (s.keyHeld[k]) return false;  // held keys do not repeat their press
      if (s.keyUp[k]) return true;
      s.keyHeld[k] = true;
      s.keyDown[k] = true;
      return false;
    }
    case Kind::KeyUp: {
      const auto k = static_cast<size_t>(e.id);
      if (s.keyDown[k]) return true;
      if (!s.keyHeld[k]) return false;
      s.keyHeld[k] = false;
      s.keyUp[k] = true;
      return false;
    }
    case Kind::GyroAttitude:
      s.gyroReadings.attitude = e.rotation;
      return false;
    case Kind::GyroRate:
      s.gyroReadings.rotationRate = e.value;
      return false;
    case Kind::GyroGravity:
      s.gyroReadings.gravity = e.value;
      return false;
    case Kind::GyroUserAcceleration:
      s.gyroReadings.userAcceleration = e.value;
      return false;
  }
  return false;
}

bool ValidButton(int button) { return button >= 0 && button < Input::kMouseButtons; }

bool ValidKey(KeyCode key) { return IsKeyCode(static_cast<int>(key)); }

bool KeyByName(std::string_view name, KeyCode& key) {
  if (KeyCodeFromName(name, key)) return true;
  Log::Error("Input: unknown key name '" + std::string(name) + "'");
  return false;
}

}  // namespace

void Input::BeginFrame() {
  State& s = S();
  // Read once, so all events applied in this frame share one time, and tap intervals are measured
  // from frame to frame.
  const double now = Time::realtimeSinceStartup();

  // Ended touches have been shown for a frame by now. Removing them before the events run lets a
  // waiting begin of the same finger go through.
  std::erase_if(s.touches, [](const TouchRecord& r) { return Ended(r.touch); });
  for (TouchRecord& r : s.touches) {
    r.touch.phase = TouchPhase::Stationary;
    r.touch.deltaPosition = Vector2::zero;
    r.touch.deltaTime = 0.0f;
    r.changed = false;
  }
  s.mouseDown = s.mouseUp = 0;
  s.scroll = Vector2::zero;
  s.keyDown.reset();
  s.keyUp.reset();

  // What waited from the last frame is older than anything fed since.
  s.work.clear();
  // Swapping with the cleared list leaves deferred empty for this frame and keeps both buffers'
  // capacity.
  s.work.swap(s.deferred);
  InputFeed::TakeAll(s.work);
  s.blocked.clear();
  for (const Event& e : s.work) {
    const int64_t source = SourceOf(e);
    // Without this check, the second press in press, release, press would reach Apply while the
    // button still counts as held and be lost.
    if (source != 0 && std::find(s.blocked.begin(), s.blocked.end(), source) != s.blocked.end()) {
      s.deferred.push_back(e);
      continue;
    }
    // Kinds with source 0 never return true from Apply, so 0 does not enter the blocked list.
    if (Apply(s, e, now)) {
      s.deferred.push_back(e);
      s.blocked.push_back(source);
    }
  }
  // Copied even while the gyroscope is off; its getters hide the values, so switching it on shows
  // the latest readings at once.
  s.gyro.readings_ = s.gyroReadings;
}

// Drops waiting events and clears held buttons and keys without reporting them as released. The
// gyroscope ends up switched off and multi-touch on.
void Input::Reset() {
  InputFeed::Clear();
  State& s = S();
  s.touches.clear();
  s.ignoredFingers.clear();
  s.multiTouch = true;
  s.lastTap = {};
  s.mousePosition = Vector3::zero;
  s.mouseHeld = s.mouseDown = s.mouseUp = 0;
  s.scroll = Vector2::zero;
  s.keyHeld.reset();
  s.keyDown.reset();
  s.keyUp.reset();
  s.gyro = Gyroscope();
  s.gyroReadings = {};
  s.work.clear();
  s.deferred.clear();
  s.blocked.clear();
}

int Input::touchCount() { return static_cast<int>(S().touches.size()); }

Touch Input::GetTouch(int index) {
  const State& s = S();
  if (index < 0 || index >= static_cast<int>(s.touches.size())) {
    Log::Error("Input.GetTouch: index " + std::to_string(index) + " out of range (" +
               std::to_string(s.touches.size()) + " touches)");
    return Touch{};
  }
  return s.touches[static_cast<size_t>(index)].touch;
}

bool Input::multiTouchEnabled() { return S().multiTouch; }
// Affects touches that begin later; fingers already down carry on.
void Input::SetMultiTouchEnabled(bool enabled) { S().multiTouch = enabled; }

Vector3 Input::mousePosition() { return S().mousePosition; }
// The range check comes first because it keeps the shift valid. The shift binds tighter than &:
// with held bits 101, button 2 gives 1.
bool Input::GetMouseButton(int button) { return ValidButton(button) && (S().mouseHeld >> button & 1u) != 0; }
bool Input::GetMouseButtonDown(int button) { return ValidButton(button) && (S().mouseDown >> button & 1u) != 0; }
bool Input::GetMouseButtonUp(int button) { return ValidButton(button) && (S().mouseUp >> button & 1u) != 0; }
Vector2 Input::mouseScrollDelta() { return S().scroll; }

// The name must match exactly, letter case included; other names log an error and read as 0.
float Input::GetAxis(std::string_view name) {
  if (name == "Mouse ScrollWheel") return S().scroll.y;
  Log::Error("Input: no axis named '" + std::string(name) + "'");
  return 0.0f;
}

bool Input::GetKey(KeyCode key) { return ValidKey(key) && S().keyHeld[static_cast<size_t>(key)]; }
bool Input::GetKeyDown(KeyCode key) { return ValidKey(key) && S().keyDown[static_cast<size_t>(key)]; }
bool Input::GetKeyUp(KeyCode key) { return ValidKey(key) && S().keyUp[static_cast<size_t>(key)]; }

// An unknown name reads as not pressed and logs an error on each call.
bool Input::GetKey(std::string_view name) {
  KeyCode key = KeyCode::None;
  return KeyByName(name, key) && GetKey(key);
}
bool Input::GetKeyDown(std::string_view name) {
  KeyCode key = KeyCode::None;
  return KeyByName(name, key) && GetKeyDown(key);
}
bool Input::GetKeyUp(std::string_view name) {
  KeyCode key = KeyCode::None;
  return KeyByName(name, key) && GetKeyUp(key);
}

// Touches do not count here, just keys and mouse buttons.
bool Input::anyKey() { return S().keyHeld.any() || S().mouseHeld != 0; }
bool Input::anyKeyDown() { return S().keyDown.any() || S().mouseDown != 0; }

// The reference stays valid across Reset, which assigns to the same object.
Gyroscope& Input::gyro() { return S().gyro; }

}  // namespace engine
