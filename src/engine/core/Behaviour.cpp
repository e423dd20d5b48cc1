/*
 * Decides when a behaviour gets Awake, OnEnable and OnDisable. Reconcile compares the wanted
 * state, enabled on an active object, with what has been fired so far and fires what is missing.
 * Each flag is set before its handler runs, so a handler that calls SetEnabled meets an up-to-date
 * state. Start is only queued here; the engine fires it.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Engine.h"
#include "engine/core/EventGuard.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/routine/RoutineScheduler.h"

namespace engine {

Behaviour::~Behaviour() {
  if (!routines_.empty()) RoutineScheduler::Instance().StopAll(this);
}

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Reconcile();
}

bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && gameObject() != nullptr && gameObject()->activeInHierarchy() && IsAlive();
}

void Behaviour::Reconcile() {
  GameObject* go = gameObject();
  if (go == nullptr || destroyRequested_) return;
  // Awake depends on the object alone: a disabled behaviour on an active object is awoken too.
  if (!awoken_ && go->activeInHierarchy()) FireAwake();
  // Awake may have asked for this component's destruction, so the mark is read again.
  if (destroyRequested_ || !awoken_) return;
  const bool shouldRun = enabled_ && go->activeInHierarchy();
  if (shouldRun && !enableFired_) {
    FireEnable();
  } else if (!shouldRun && enableFired_) {
    FireDisable();
  }
}

void Behaviour::FireAwake() {
  awoken_ = true;
  detail::GuardEvent(this, "Awake", [this] { Awake(); });
}

void Behaviour::FireEnable() {
  enableFired_ = true;
  Engine& engine = Engine::Instance();
  // Listed before OnEnable runs, so that if OnEnable disables the behaviour, FireDisable finds the
  // slots to clear.
  engine.EnterUpdateList(this);
  // startPending_ prevents a second entry when the behaviour goes off and on again before the
  // queue runs.
  if (!started_ && !startPending_) engine.QueueStart(this);
  detail::GuardEvent(this, "OnEnable", [this] { OnEnable(); });
}

void Behaviour::FireDisable() {
  enableFired_ = false;
  Engine::Instance().LeaveUpdateList(this);
  detail::GuardEvent(this, "OnDisable", [this] { OnDisable(); });
}

RoutineHandle Behaviour::StartCoroutine(Routine routine) {
  GameObject* go = gameObject();
  // enabled_ is not asked: a disabled behaviour on an active object can still start a routine.
  if (go == nullptr || !IsAlive() || !go->activeInHierarchy()) {
    Log::Error("Routine not started: the object '" + (go ? go->name() : std::string()) + "' is inactive");
    return RoutineHandle();
  }
  return RoutineScheduler::Instance().Start(std::move(routine), this);
}

void Behaviour::StopCoroutine(const RoutineHandle& routine) { RoutineScheduler::Instance().Stop(routine); }

void Behaviour::StopAllCoroutines() { RoutineScheduler::Instance().StopAll(this); }

}  // namespace engine
