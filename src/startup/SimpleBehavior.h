#pragma once
// An empty component, added to an object only to host resumable routines on it.
#include "engine/core/Behaviour.h"

class SimpleBehavior : public engine::Behaviour {
 public:
  SimpleBehavior() = default;
  ~SimpleBehavior() override = default;
};
