#pragma once
// A component that can be enabled and receives the engine events; hosts resumable routines.
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace engine {

class Behaviour : public Component {
 public:
  // Bits of the events a subclass overrides; only those lists are walked every frame.
  enum EventBits : uint8_t { kUpdate = 1, kLateUpdate = 2 };

  Behaviour() = default;
  ~Behaviour() override;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  // The routine's first step runs inside this call. Fails with a log line on an inactive object.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(const RoutineHandle& routine);
  void StopAllCoroutines();

  // Engine events. Public so the event detector can see which ones a subclass overrides.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  // The application is about to quit (Engine::SetApplicationQuit).
  virtual void OnApplicationQuit() {}

  bool awoken() const { return awoken_; }
  bool started() const { return started_; }
  void SetEventMask(uint8_t mask) { eventMask_ = mask; }
  uint8_t eventMask() const { return eventMask_; }

 private:
  friend class GameObject;
  friend class Engine;
  friend class RoutineScheduler;

  // Brings the enable state in line with enabled && activeInHierarchy, firing events as needed.
  void Reconcile();
  void FireAwake();
  void FireEnable();
  void FireDisable();

  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableFired_ = false;  // OnEnable fired and OnDisable not yet
  bool destroyFired_ = false;
  bool startPending_ = false;
  uint8_t eventMask_ = kUpdate | kLateUpdate;
  int32_t updateSlot_ = -1;
  int32_t lateSlot_ = -1;
  std::vector<RoutineTask*> routines_;
};

// Which every-frame events T overrides; an override in a non-public section counts as one.
template <class T>
constexpr uint8_t BehaviourEventsOf() {
  uint8_t mask = 0;
  if constexpr (requires { &T::Update; }) {
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>) mask |= Behaviour::kUpdate;
  } else {
    mask |= Behaviour::kUpdate;
  }
  if constexpr (requires { &T::LateUpdate; }) {
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>) mask |= Behaviour::kLateUpdate;
  } else {
    mask |= Behaviour::kLateUpdate;
  }
  return mask;
}

}  // namespace engine
